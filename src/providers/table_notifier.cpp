#include "providers/table_notifier.h"

namespace markora {

TableNotifier::TableNotifier(QObject *parent)
    : QObject(parent)
{
}

void TableNotifier::setSearch(const QString &text)
{
    TableState next = m_state;
    next.search = text;
    publish(std::move(next));
}

void TableNotifier::setFilter(
    const std::optional<QString> &criticality, const std::optional<QString> &status)
{
    TableState next = m_state;
    next.criticalityFilter = criticality;
    next.statusFilter = status;
    publish(std::move(next));
}

void TableNotifier::reset()
{
    publish(TableState {});
}

void TableNotifier::publish(TableState state)
{
    // Watchers refilter a thousand rows on every change; a repeated value is not a change.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

} // namespace markora
