#pragma once

#include "models/enums.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace markora {

// One customer job. Stored in the `projects` table, one column per field.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct Project final
{
    QString id = {};
    QString name = {};
    QString partNumber = {};
    QString revision = {};
    QString customer = {};
    ProjectStatus status = ProjectStatus::inProgress;
    QDateTime createdAt = {};
    QDateTime updatedAt = {};
    std::optional<QString> notes = {};

    struct Changes
    {
        std::optional<ProjectStatus> status = {};
    };

    static Project fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    // Always moves updatedAt to now: the projects list is ordered by the last change.
    Project copyWith(const Changes &changes) const;

    bool operator==(const Project &) const = default;
};

} // namespace markora
