#pragma once

#include "models/enums.h"

#include <QAbstractButton>

namespace markora {

// A project's status as a pill in the status's colours, with its icon, its label and a
// drop-down arrow: pressing it offers the other statuses.
class StatusPillButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPillButton)

public:
    explicit StatusPillButton(QWidget *parent = nullptr);

    ProjectStatus status() const { return m_status; }
    void setStatus(ProjectStatus status);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ProjectStatus m_status = ProjectStatus::inProgress;
    bool m_hovered = false;
};

} // namespace markora
