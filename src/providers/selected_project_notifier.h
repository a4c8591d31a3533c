#pragma once

#include "models/project.h"

#include <QObject>

#include <optional>

namespace markora {

// The project whose detail screen is open, so that the drawing viewer's reports carry it.
// None until a project is opened.
class SelectedProjectNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedProjectNotifier)

public:
    explicit SelectedProjectNotifier(QObject *parent = nullptr);

    std::optional<Project> state() const { return m_state; }
    void setState(const std::optional<Project> &project);

Q_SIGNALS:
    void changed();

private:
    std::optional<Project> m_state;
};

} // namespace markora
