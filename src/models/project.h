#pragma once

#include "models/enums.h"
#include "models/first_article.h"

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
    // Stored in the `firstArticle` column as JSON text.
    FirstArticle firstArticle = {};

    struct Changes
    {
        std::optional<ProjectStatus> status = {};
        std::optional<FirstArticle> firstArticle = {};
    };

    static Project fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    // Always moves updatedAt to now: the projects list is ordered by the last change.
    Project copyWith(const Changes &changes) const;

    bool operator==(const Project &) const = default;
};

} // namespace markora
