/*
 * Converts one revision-history line to and from a row map, and a whole history to and from JSON
 * text. listToJson writes the array by hand, with appendJsonString escaping each value, so the
 * keys keep the order rev, description, date, author. listFromJson parses with QJsonDocument and
 * builds each entry through fromMap.
 */
#include "models/revision_entry.h"

#include "common/clock.h"
#include "common/error.h"
#include "models/date_time_text.h"
#include "models/row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// QJsonObject sorts its keys; the stored text keeps the field order instead, so the
// object is written by hand.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        case u'\b':
            out += u"\\b"_s;
            break;
        case u'\f':
            out += u"\\f"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

} // namespace

RevisionEntry RevisionEntry::fromMap(const QVariantMap &map)
{
    const RowReader r(map, u"revisions"_s);
    // Read leniently: a missing or unparsable date becomes the current time instead of failing,
    // and the text fields default to empty.
    std::optional<QDateTime> date = r.lenientDateTime(u"date"_s);
    return RevisionEntry {
        .rev = r.optionalText(u"rev"_s).value_or(QString()),
        .description = r.optionalText(u"description"_s).value_or(QString()),
        .date = date ? *date : Clock::now(),
        .author = r.optionalText(u"author"_s).value_or(QString()),
    };
}

QVariantMap RevisionEntry::toMap() const
{
    return {
        {u"rev"_s, rev},
        {u"description"_s, description},
        {u"date"_s, toStoredDateTime(date)},
        {u"author"_s, author},
    };
}

QString RevisionEntry::listToJson(const QList<RevisionEntry> &entries)
{
    QString out = u"["_s;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RevisionEntry &e = entries[i];
        // A comma goes before every entry but the first, so one entry gives [{...}] and none gives
        // [].
        if (i > 0)
            out += u',';
        out += u"{\"rev\":"_s;
        appendJsonString(out, e.rev);
        out += u",\"description\":"_s;
        appendJsonString(out, e.description);
        out += u",\"date\":"_s;
        appendJsonString(out, toStoredDateTime(e.date));
        out += u",\"author\":"_s;
        appendJsonString(out, e.author);
        out += u'}';
    }
    out += u']';
    return out;
}

QList<RevisionEntry> RevisionEntry::listFromJson(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Invalid JSON, or a top level that is not an array, gives the empty list.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<RevisionEntry> entries;
    const QJsonArray array = doc.array();
    entries.reserve(array.size());
    try {
        for (const QJsonValue &value : array) {
            // One non-object element drops the whole list rather than keeping the entries before
            // it.
            if (!value.isObject())
                return {};
            entries.append(fromMap(value.toObject().toVariantMap()));
        }
    } catch (const Error &) {
        return {};
    }
    return entries;
}

} // namespace markora
