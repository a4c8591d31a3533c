#pragma once

#include "main/app_export.h"

#include "main/app_context.h"
#include "models/drawing.h"
#include "models/project.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace markora {

class DrawingFileDialog;
class DrawingGridView;
class IconButton;
class ProgressRing;
class ProjectBanner;
class FirstArticleSheet;
class ThumbnailChoices;
class TitleBar;

// One project: its status banner and its drawings as cards. Imports drawings (a copy of the
// picked file goes into the project's documents folder), deletes them, chooses what each card
// shows, and opens a drawing, or the built-in demo drawing, in the viewer.
class MARKORA_APP_EXPORT ProjectDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectDetailScreen)

public:
    ProjectDetailScreen(AppContext context, Project project, QWidget *parent = nullptr);
    ~ProjectDetailScreen() override;

    // The project the screen was opened with.
    const Project &project() const { return m_project; }
    // The project as the projects list holds it now (so a status change shows at once), or
    // the one the screen was opened with when it is no longer listed.
    Project shownProject() const;

    QList<Drawing> drawings() const;
    bool importing() const { return m_importing; }
    ThumbnailChoices &thumbnailChoices() const { return *m_choices; }
    // The first-article sheet while it is open.
    FirstArticleSheet *firstArticleSheet() const;
    DrawingGridView *grid() const { return m_grid; }

    // The sample drawing of this project: never stored, but its balloons are, under its id.
    Drawing demoDrawing() const;

    // Replaces the system file dialog the import asks (tests answer it themselves).
    void setFileDialog(std::unique_ptr<DrawingFileDialog> dialog);
    // Where the copies of imported files go; the user's documents folder unless set.
    void setDocumentsFolder(const QString &folder) { m_documentsFolder = folder; }

    void importDrawing();
    void openDrawing(const Drawing &drawing);
    void openDemoDrawing();
    void confirmDelete(const Drawing &drawing);
    void changeStatus(ProjectStatus status);
    void choosePage(const Drawing &drawing);
    void openThumbnailManager();
    // The project's first-article facts, edited in their sheet and stored with the project.
    void openFirstArticle();
    void saveFirstArticle(const FirstArticle &facts);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTitleBar();
    QWidget *buildEmptyState();
    void afterFirstFrame();
    void refresh();
    void applyTheme();
    void setImporting(bool importing);

    AppContext m_context;
    Project m_project;
    std::unique_ptr<DrawingFileDialog> m_fileDialog;
    QString m_documentsFolder;
    bool m_importing = false;
    bool m_shown = false;

    ThumbnailChoices *m_choices = nullptr;
    TitleBar *m_titleBar = nullptr;
    QLabel *m_titleName = nullptr;
    QLabel *m_titleDetails = nullptr;
    IconButton *m_setThumbnails = nullptr;
    IconButton *m_firstArticle = nullptr;
    QPointer<FirstArticleSheet> m_firstArticleSheet;
    QPushButton *m_importButton = nullptr;
    ProgressRing *m_importRing = nullptr;
    ProjectBanner *m_banner = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_emptyState = nullptr;
    DrawingGridView *m_grid = nullptr;
    QPushButton *m_demoButton = nullptr;
};

} // namespace markora
