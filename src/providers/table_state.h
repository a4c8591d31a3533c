#pragma once

#include "models/enums.h"

#include <QString>

#include <optional>

namespace markora {

// The inspection table's search and filters, one for the whole run: it survives switching
// drawings and is never stored.
struct TableState final
{
    QString search = {};
    // A Criticality value name, or none for every class.
    std::optional<QString> criticalityFilter = {};
    // An InspectionStatus value name, or none for every result.
    std::optional<QString> statusFilter = {};

    // Whether the search or a filter narrows the table (the toolbar then offers "Reset").
    bool isNarrowed() const
    {
        return !search.isEmpty() || criticalityFilter.has_value() || statusFilter.has_value();
    }

    bool operator==(const TableState &) const = default;
};

} // namespace markora
