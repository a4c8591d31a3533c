#include "common/lenient_number.h"

#include <QString>

#include <cmath>

namespace markora {

namespace {

constexpr QChar kMinusSign = u'\u2212';

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isDecimalLiteral(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-' || s[i] == kMinusSign))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    // Only one separator is read, so in "1,2.3" the point is left over and the final i == n check
    // fails.
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits before and after the point count together: ".5" and "3." pass, while a lone "." or a
    // lone sign fails.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

std::optional<double> readLenientNumber(QStringView text)
{
    const QStringView s = text.trimmed();
    if (!isDecimalLiteral(s))
        return std::nullopt;
    bool ok = false;
    double value = 0.0;
    if (s.contains(u',') || s.contains(kMinusSign)) {
        QString plain = s.toString();
        plain.replace(u',', u'.');
        plain.replace(kMinusSign, u'-');
        value = plain.toDouble(&ok);
    } else {
        value = s.toDouble(&ok);
    }
    // A literal such as 1e999 passes the shape check but overflows to infinity, so isfinite
    // refuses it.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString withDecimalPoints(const QString &text)
{
    if (!text.contains(u',') && !text.contains(kMinusSign))
        return text;
    QString out = text;
    out.replace(kMinusSign, u'-');
    // The loop starts at 1 and stops before the last character, so both neighbours exist: "3,40"
    // becomes "3.40", while "A, B" stays as it is.
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (out[i] == u',' && isDigit(out[i - 1]) && isDigit(out[i + 1]))
            out[i] = u'.';
    }
    return out;
}

} // namespace markora
