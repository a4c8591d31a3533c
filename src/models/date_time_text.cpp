/*
 * Writes date-times in one fixed local ISO form and reads them back. Reading first tries a
 * fixed-position check for exactly the written form, then a general ISO-8601 pattern for anything
 * else. parseStoredForm reports whether it handled the text, so when it rejects an impossible
 * date, the parse ends there without trying the pattern. Zoned input is converted to local time,
 * and zoneless input is taken as local.
 */
#include "models/date_time_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

QString toStoredDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Built by hand: toString(format) re-parses its format on every call, and the store
    // formats two times for each of hundreds of rows in one sync.
    return u"%1-%2-%3T%4:%5:%6.%7"_s.arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

namespace {

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        // Any non-digit returns -1, which callers treat as a failed field; counts here are at most
        // four digits, so the value cannot overflow.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form this application writes (2024-05-01T14:03:22.123, any number of fraction digits),
// read without the general pattern: a drawing's records hold two dates each and are read
// hundreds at a time. Returns false when the text has another form.
bool parseStoredForm(QStringView text, std::optional<QDateTime> &result)
{
    // The shortest accepted text is the 19 characters of 2024-05-01T14:03:22, with each separator
    // at a fixed offset.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T'
        || text[13] != u':' || text[16] != u':')
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    int msec = 0;
    if (text.size() > 19) {
        // A dot with no digits after it, or any other character at offset 19, sends the text on to
        // the general pattern.
        if (text[19] != u'.' || text.size() == 20)
            return false;
        for (qsizetype i = 20; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return false;
        }
        // Only the first three fraction digits count, and fewer are scaled up: .5 gives 500 ms,
        // and .1234567 gives 123 ms.
        const qsizetype digits = std::min<qsizetype>(3, text.size() - 20);
        msec = digitsAt(text, 20, digits);
        for (qsizetype i = digits; i < 3; ++i)
            msec *= 10;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Returns true even for an impossible date such as month 13, with result left empty, so the
    // caller reports no date.
    result.reset();
    if (date.isValid() && time.isValid()) {
        QDateTime local(date, time);
        if (local.isValid())
            result = local;
    }
    return true;
}

} // namespace

std::optional<QDateTime> parseStoredDateTime(QStringView text)
{
    if (std::optional<QDateTime> stored; parseStoredForm(text, stored))
        return stored;

    // Date, then optionally time (hours, minutes, seconds, fraction), then optionally a zone.
    static const QRegularExpression pattern(
        uR"(^([+-]?\d{4,6})(-?)(\d\d)\2(\d\d))"
        uR"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        uR"(\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"_s);
    // The backreference \2 needs both date separators present or both absent, so 20240501 and
    // 2024-05-01 match but 2024-0501 does not.
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(
        m.capturedView(1).toInt(), m.capturedView(3).toInt(), m.capturedView(4).toInt());
    if (!date.isValid())
        return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (m.hasCaptured(5))
        hour = m.capturedView(5).toInt();
    if (m.hasCaptured(6))
        minute = m.capturedView(6).toInt();
    if (m.hasCaptured(7))
        second = m.capturedView(7).toInt();
    if (m.hasCaptured(8)) {
        // Pads with zeros and keeps three digits, truncating rather than rounding: 5 becomes 500,
        // and 1234 becomes 123.
        const QString digits = QString(m.captured(8) + u"00"_s).left(3);
        msec = digits.toInt();
    }
    // Hour 24 or minute 60 gives an invalid time, so the text is rejected.
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;

    QDateTime result;
    if (!m.hasCaptured(9)) {
        result = QDateTime(date, time);
    } else {
        const QStringView zone = m.capturedView(9);
        if (zone == u"Z" || zone == u"z") {
            result = QDateTime(date, time, QTimeZone::utc());
        } else {
            // An offset such as +05:30 or -0530 becomes seconds: 5*3600+30*60 = 19800, negated for
            // a minus sign.
            const int sign = zone.front() == u'-' ? -1 : 1;
            const QString digits = zone.mid(1).toString().remove(u':');
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            result = QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
        }
        // Only zoned results are moved to local time; zoneless ones were built as local already.
        result = result.toLocalTime();
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace markora
