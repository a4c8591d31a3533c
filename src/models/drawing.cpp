/*
 * Converts between a `drawings` row map and Drawing, keeping the revision list as JSON text
 * through RevisionEntry, and applies the two allowed changes.
 */
#include "models/drawing.h"

#include "models/date_time_text.h"
#include "models/row_reader.h"

using namespace Qt::StringLiterals;

namespace markora {

Drawing Drawing::fromMap(const QVariantMap &map)
{
    const RowReader r(map, u"drawings"_s);
    QList<RevisionEntry> revisions;
    // Revisions are parsed only from non-empty text; a missing, non-text or empty column leaves
    // the list empty.
    if (const QVariant *stored = r.find(u"revisions"_s);
        stored && RowReader::isText(*stored) && !stored->toString().isEmpty())
        revisions = RevisionEntry::listFromJson(stored->toString());
    return Drawing {
        .id = r.text(u"id"_s),
        .projectId = r.text(u"projectId"_s),
        .name = r.text(u"name"_s),
        .filePath = r.text(u"filePath"_s),
        .type = r.enumOr(u"type"_s, DrawingType::pdf),
        .pageCount = r.integerOr(u"pageCount"_s, 1),
        .importedAt = r.dateTime(u"importedAt"_s),
        .revisions = std::move(revisions),
    };
}

QVariantMap Drawing::toMap() const
{
    // importedAt goes through toStoredDateTime and revisions through listToJson, the forms fromMap
    // reads back.
    return {
        {u"id"_s, id},
        {u"projectId"_s, projectId},
        {u"name"_s, name},
        {u"filePath"_s, filePath},
        {u"type"_s, enumName(type)},
        {u"pageCount"_s, pageCount},
        {u"importedAt"_s, toStoredDateTime(importedAt)},
        {u"revisions"_s, RevisionEntry::listToJson(revisions)},
    };
}

Drawing Drawing::copyWith(const Changes &changes) const
{
    Drawing d = *this;
    // A set revisions change replaces the whole list, so an empty list given here clears it.
    if (changes.filePath)
        d.filePath = *changes.filePath;
    if (changes.revisions)
        d.revisions = *changes.revisions;
    return d;
}

} // namespace markora
