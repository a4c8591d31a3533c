#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace markora {

// Stored form of every date-time: local time, ISO-8601 without a zone designator, with
// milliseconds (2024-05-01T14:03:22.123). QDateTime holds milliseconds only, so the
// microsecond digits that other writers may append are never produced here.
QString toStoredDateTime(const QDateTime &dateTime);

// Reads any ISO-8601 date or date-time (extended or basic form, 'T' or space between date
// and time, any number of fraction digits, optional Z or offset) as a local date-time.
// Fraction digits beyond milliseconds are dropped rather than rounded, so a read never moves
// a time across a second boundary. Returns nothing for text that is not such a date.
std::optional<QDateTime> parseStoredDateTime(QStringView text);

} // namespace markora
