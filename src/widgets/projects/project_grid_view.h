#pragma once

#include "main/app_export.h"

#include "models/project.h"

#include "widgets/card_grid_view.h"

#include <QHash>
#include <QList>
#include <QPixmap>

namespace markora {

// The grid of project cards; only the visible rows are drawn, each card from a cached picture.
class MARKORA_APP_EXPORT ProjectGridView final : public CardGridView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectGridView)

public:
    static constexpr int kSpacing = 14;
    static constexpr int kPadding = 20;
    static constexpr qreal kAspect = 1.5;
    static constexpr int kBreakpoint = 600;

    explicit ProjectGridView(QWidget *parent = nullptr);

    void setProjects(const QList<Project> &projects);
    const QList<Project> &projects() const { return m_projects; }

    // The widest a cell may be for a window of this width.
    static int maxCellWidth(int windowWidth);
    int columnCount() const override;
    QSizeF cellSize() const override;
    qreal spacing() const override { return kSpacing; }
    qreal padding() const override { return kPadding; }

    // The hot spots of a card, relative to its own rectangle.
    static QRectF moreButtonRect(const QRectF &card);
    QRectF statusPillRect(const QRectF &card, const Project &project) const;

Q_SIGNALS:
    void openRequested(const markora::Project &project);
    void statusRequested(const markora::Project &project, markora::ProjectStatus status);
    void deleteRequested(const markora::Project &project);

public:
    int cardCount() const override { return int(m_projects.size()); }
    QString cardAccessibleName(int index) const override;
    QString cardAccessibleDescription(int index) const override;

protected:
    void activateCard(int index) override;
    void showCardMenu(int index, const QPoint &globalPos) override;
    void requestCardDelete(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void paintCard(QPainter &p, const QRectF &rect, const Project &project) const;
    // Cards are drawn once into a picture and reused: shaping their texts is the costly part.
    const QPixmap &cardPicture(const Project &project, const QSizeF &size);
    void openCardMenu(const Project &project, const QPoint &globalPos);
    void showStatusMenu(const Project &project, const QPoint &globalPos);

    QList<Project> m_projects;
    QHash<QString, QPixmap> m_cardCache;
    QSizeF m_cacheCellSize;
};

} // namespace markora
