/*
 * Reads typed fields of one row map. find turns absent and null values alike into nullptr, the
 * optional readers return none for that, and the strict and fallback readers build on the optional
 * ones. fail throws an Error naming the table and the field. Type checks use the QVariant's type
 * id, so a number stored as text is not converted.
 */
#include "models/row_reader.h"

#include "common/error.h"
#include "models/date_time_text.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace markora {

// Keeps a reference to map, not a copy, so the map must outlive the reader.
RowReader::RowReader(const QVariantMap &map, const QString &table)
    : m_map(map)
    , m_table(table)
{
}

const QVariant *RowReader::find(const QString &key) const
{
    const auto it = m_map.constFind(key);
    if (it == m_map.constEnd())
        return nullptr;
    const QVariant &v = *it;
    // A null value, or one typed Nullptr as a JSON null converts to, counts as absent.
    if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr)
        return nullptr;
    return &v;
}

void RowReader::fail(const QString &key, const QString &problem) const
{
    throw Error(
        u"Cannot read a stored row of table \"%1\": field \"%2\" %3."_s.arg(m_table, key, problem));
}

bool RowReader::isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool RowReader::isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool RowReader::isNumber(const QVariant &v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString RowReader::text(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v || !isText(*v))
        fail(key, u"is missing or not text"_s);
    return v->toString();
}

std::optional<QString> RowReader::optionalText(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v)
        return std::nullopt;
    if (!isText(*v))
        fail(key, u"is not text"_s);
    return v->toString();
}

double RowReader::real(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v || !isNumber(*v))
        fail(key, u"is missing or not a number"_s);
    return v->toDouble();
}

double RowReader::realOr(const QString &key, double fallback) const
{
    return optionalReal(key).value_or(fallback);
}

std::optional<double> RowReader::optionalReal(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v)
        return std::nullopt;
    if (!isNumber(*v))
        fail(key, u"is not a number"_s);
    return v->toDouble();
}

int RowReader::integer(const QString &key) const
{
    if (const auto value = optionalInteger(key))
        return *value;
    // fail is [[noreturn]], so no return is needed after it.
    fail(key, u"is missing"_s);
}

int RowReader::integerOr(const QString &key, int fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<int> RowReader::optionalInteger(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v)
        return std::nullopt;
    if (!isInteger(*v))
        fail(key, u"is not an integer"_s);
    // ULongLong is checked on its own because toLongLong would wrap large values into negatives,
    // e.g. the largest quint64 into -1, which would pass the int range check.
    if (v->typeId() == QMetaType::ULongLong) {
        if (v->toULongLong() > quint64(std::numeric_limits<int>::max()))
            fail(key, u"is out of range"_s);
        return int(v->toULongLong());
    }
    const qlonglong n = v->toLongLong();
    // E.g. 3000000000 stored as LongLong exceeds the int maximum of 2147483647 and fails as out of
    // range.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(key, u"is out of range"_s);
    return int(n);
}

QRgb RowReader::colorOr(const QString &key, QRgb fallback) const
{
    const QVariant *v = find(key);
    if (!v)
        return fallback;
    if (!isInteger(*v))
        fail(key, u"is not an integer colour"_s);
    // Keeps the low 32 bits: a LongLong of -1 reads as 0xFFFFFFFF, opaque white.
    return QRgb(v->toULongLong() & 0xFFFFFFFFu);
}

bool RowReader::flag(const QString &key, int valueWhenAbsent) const
{
    const QVariant *v = find(key);
    if (!v)
        return valueWhenAbsent == 1;
    // Unlike the other readers, a flag never fails: integers and reals are true only when exactly
    // 1, so 2 reads false, and a value of any other kind reads false.
    if (isInteger(*v))
        return v->toLongLong() == 1;
    if (isNumber(*v))
        return v->toDouble() == 1.0;
    return false;
}

QDateTime RowReader::dateTime(const QString &key) const
{
    if (const auto value = optionalDateTime(key))
        return *value;
    fail(key, u"is missing"_s);
}

std::optional<QDateTime> RowReader::optionalDateTime(const QString &key) const
{
    const QVariant *v = find(key);
    if (!v)
        return std::nullopt;
    if (!isText(*v))
        fail(key, u"is not a date"_s);
    const auto parsed = parseStoredDateTime(v->toString());
    if (!parsed)
        fail(key, u"is not a date"_s);
    return parsed;
}

std::optional<QDateTime> RowReader::lenientDateTime(const QString &key) const
{
    const QVariant *v = find(key);
    // Unlike optionalDateTime, a non-text value gives none instead of failing.
    if (!v || !isText(*v))
        return std::nullopt;
    return parseStoredDateTime(v->toString());
}

} // namespace markora
