#pragma once

#include "models/enums.h"

#include <QDateTime>
#include <QRgb>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace markora {

// Reads the fields of one row map with the defaults and fallbacks the records apply. Rows
// come from the store, from old files and from archives, so a field of the wrong kind is
// reported as an Error naming the table and the field instead of being trusted. Null and
// absent values are treated alike.
class RowReader final
{
public:
    RowReader(const QVariantMap &map, const QString &table);

    QString text(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;

    double real(const QString &key) const;
    double realOr(const QString &key, double fallback) const;
    std::optional<double> optionalReal(const QString &key) const;

    int integer(const QString &key) const;
    int integerOr(const QString &key, int fallback) const;
    std::optional<int> optionalInteger(const QString &key) const;

    // Colours are unsigned ARGB; anything wider is cut to 32 bits, as a colour would be.
    QRgb colorOr(const QString &key, QRgb fallback) const;

    // True when the stored value, or valueWhenAbsent if there is none, equals 1.
    bool flag(const QString &key, int valueWhenAbsent) const;

    // Unknown or absent names fall back; values that are not text count as unknown.
    template<typename E> E enumOr(const QString &key, E fallback) const
    {
        const QVariant *v = find(key);
        if (!v || !isText(*v))
            return fallback;
        return enumFromName<E>(v->toString(), fallback);
    }

    // Absent gives none; a present value that names no value gives `unknown`.
    template<typename E> std::optional<E> optionalEnum(const QString &key, E unknown) const
    {
        const QVariant *v = find(key);
        if (!v)
            return std::nullopt;
        if (!isText(*v))
            return unknown;
        return enumFromName<E>(v->toString(), unknown);
    }

    // Strict: a missing or unparsable value fails the read.
    QDateTime dateTime(const QString &key) const;
    // Strict when present.
    std::optional<QDateTime> optionalDateTime(const QString &key) const;
    // Lenient: unparsable or non-text values read as none.
    std::optional<QDateTime> lenientDateTime(const QString &key) const;

    // The value under key, or nullptr when absent or null.
    const QVariant *find(const QString &key) const;

    [[noreturn]] void fail(const QString &key, const QString &problem) const;

    static bool isText(const QVariant &v);
    static bool isInteger(const QVariant &v);
    static bool isNumber(const QVariant &v);

private:
    const QVariantMap &m_map;
    QString m_table;
};

} // namespace markora
