#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace markora {

// One line of a drawing's revision history; stored only inside the drawing's `revisions`
// JSON text.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct RevisionEntry final
{
    QString rev = {};
    QString description = {};
    QDateTime date = {};
    QString author = {};

    static RevisionEntry fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    // JSON array text of the entries in list order, keys in the order rev, description,
    // date, author; an empty list is "[]".
    static QString listToJson(const QList<RevisionEntry> &entries);
    // Any failure while decoding gives an empty list: a damaged history must not make the
    // drawing itself unreadable.
    static QList<RevisionEntry> listFromJson(const QString &json);

    bool operator==(const RevisionEntry &) const = default;
};

} // namespace markora
