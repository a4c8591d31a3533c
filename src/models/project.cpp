/*
 * Converts a Project to and from a row map of the projects table and applies a patch of status and
 * first-article data.
 */
#include "models/project.h"

#include "common/clock.h"
#include "models/date_time_text.h"
#include "models/row_reader.h"

using namespace Qt::StringLiterals;

namespace markora {

Project Project::fromMap(const QVariantMap &map)
{
    // Strict reads such as text and dateTime throw an Error naming the table when a field is
    // missing or of the wrong kind; an unknown status falls back to inProgress.
    const RowReader r(map, u"projects"_s);
    return Project {
        .id = r.text(u"id"_s),
        .name = r.text(u"name"_s),
        .partNumber = r.text(u"partNumber"_s),
        .revision = r.text(u"revision"_s),
        .customer = r.text(u"customer"_s),
        .status = r.enumOr(u"status"_s, ProjectStatus::inProgress),
        .createdAt = r.dateTime(u"createdAt"_s),
        .updatedAt = r.dateTime(u"updatedAt"_s),
        .notes = r.optionalText(u"notes"_s),
        .firstArticle
        = FirstArticle::fromJson(r.optionalText(u"firstArticle"_s).value_or(QString())),
    };
}

QVariantMap Project::toMap() const
{
    // A null QVariant stands for absent notes and for a first article that isEmpty, so fromMap
    // reads both back as absent or empty.
    return {
        {u"id"_s, id},
        {u"name"_s, name},
        {u"partNumber"_s, partNumber},
        {u"revision"_s, revision},
        {u"customer"_s, customer},
        {u"status"_s, enumName(status)},
        {u"createdAt"_s, toStoredDateTime(createdAt)},
        {u"updatedAt"_s, toStoredDateTime(updatedAt)},
        {u"notes"_s, notes ? QVariant(*notes) : QVariant()},
        {u"firstArticle"_s, firstArticle.isEmpty() ? QVariant() : QVariant(firstArticle.toJson())},
    };
}

Project Project::copyWith(const Changes &changes) const
{
    Project p = *this;
    p.status = changes.status.value_or(status);
    p.firstArticle = changes.firstArticle.value_or(firstArticle);
    p.updatedAt = Clock::now();
    return p;
}

} // namespace markora
