/*
 * Holds an optional project and emits changed() on every setState() call, even when the value is
 * the same.
 */
#include "providers/selected_project_notifier.h"

namespace markora {

SelectedProjectNotifier::SelectedProjectNotifier(QObject *parent)
    : QObject(parent)
{
}

void SelectedProjectNotifier::setState(const std::optional<Project> &project)
{
    m_state = project;
    Q_EMIT changed();
}

} // namespace markora
