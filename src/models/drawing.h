#pragma once

#include "models/enums.h"
#include "models/revision_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace markora {

// One imported drawing file of a project. Stored in the `drawings` table; the revision
// history is kept as JSON text in the `revisions` column.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct Drawing final
{
    QString id = {};
    QString projectId = {};
    QString name = {};
    // Absolute path of the drawing copy; empty for the built-in demo drawing.
    QString filePath = {};
    DrawingType type = DrawingType::pdf;
    int pageCount = 1;
    QDateTime importedAt = {};
    QList<RevisionEntry> revisions = {};

    struct Changes
    {
        std::optional<QString> filePath = {};
        std::optional<QList<RevisionEntry>> revisions = {};
    };

    static Drawing fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    Drawing copyWith(const Changes &changes) const;

    bool operator==(const Drawing &) const = default;
};

} // namespace markora
