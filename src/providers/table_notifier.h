#pragma once

#include "providers/table_state.h"

#include <QObject>
#include <QString>

#include <optional>

namespace markora {

// Holds the inspection table's TableState; every change publishes a new state.
class TableNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableNotifier)

public:
    explicit TableNotifier(QObject *parent = nullptr);

    const TableState &state() const { return m_state; }

    // Replaces the search text and keeps both filters.
    void setSearch(const QString &text);
    // Replaces both filters and keeps the search text.
    void setFilter(const std::optional<QString> &criticality, const std::optional<QString> &status);
    // The toolbar's "Reset": no search, no filters.
    void reset();

Q_SIGNALS:
    void changed();

private:
    void publish(TableState state);

    TableState m_state;
};

} // namespace markora
