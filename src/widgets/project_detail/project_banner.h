#pragma once

#include "main/app_export.h"

#include "models/project.h"

#include <QScrollArea>

class QLabel;

namespace markora {

class StatusPillButton;

// The strip under the title bar of a project: its status (a pill that opens the status menu),
// customer, creation date and notes, in one row that scrolls sideways when the window is
// narrow.
class MARKORA_APP_EXPORT ProjectBanner final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectBanner)

public:
    explicit ProjectBanner(QWidget *parent = nullptr);

    void setProject(const Project &project);
    StatusPillButton *statusPill() const { return m_pill; }

    // Opens the status menu under the pill and waits for a choice.
    void showStatusMenu();

Q_SIGNALS:
    void statusRequested(markora::ProjectStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Project m_project;
    StatusPillButton *m_pill = nullptr;
    QLabel *m_customerIcon = nullptr;
    QLabel *m_customer = nullptr;
    QLabel *m_dateIcon = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_notesIcon = nullptr;
    QLabel *m_notes = nullptr;
};

} // namespace markora
