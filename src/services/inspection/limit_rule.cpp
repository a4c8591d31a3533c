#include "services/inspection/limit_rule.h"

#include "common/lenient_number.h"
#include "services/inspection/quick_fixes.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora::inspection {

namespace {

// A limit within this of where its tolerance puts it agrees: the texts carry rounded values.
constexpr double agreement = 5e-7;

std::optional<double> nominalOf(const QString &nominal)
{
    // Most nominals are a plain number; only the others need the symbols taken away.
    if (const std::optional<double> plain = readLenientNumber(nominal))
        return plain;
    return readLenientNumber(nominalDigits(nominal));
}

// Decimals written after the point (or decimal comma) of a number text.
int decimalsOf(const QString &text)
{
    const QString plain = withDecimalPoints(text.trimmed());
    const qsizetype point = plain.indexOf(u'.');
    if (point < 0)
        return 0;
    int count = 0;
    for (qsizetype i = point + 1; i < plain.size() && plain.at(i).isDigit(); ++i)
        ++count;
    return count;
}

int decimalsFor(std::initializer_list<QString> texts)
{
    int decimals = 3;
    for (const QString &text : texts)
        decimals = std::max(decimals, decimalsOf(text));
    return std::min(decimals, 6);
}

// The upper deviation: "+0.1", "0.1" and "±0.1" lie above the nominal, "-0.02" below it.
std::optional<double> upperDeviation(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'\u00B1'))
        t.remove(0, 1);
    return readLenientNumber(t);
}

// The lower deviation as an offset from the nominal: "-0.05", "0.05" and "±0.05" lie below
// it; only an explicit "+0.02" lies above.
std::optional<double> lowerDeviation(const QString &text)
{
    QString t = withDecimalPoints(text.trimmed());
    if (t.startsWith(u'\u00B1'))
        t.remove(0, 1);
    const std::optional<double> value = readLenientNumber(t);
    if (!value)
        return std::nullopt;
    return t.startsWith(u'+') ? *value : -std::abs(*value);
}

QString fixed(double value, int decimals)
{
    // No "-0.000" for a value that rounds to zero.
    const double rounded = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return QString::number(rounded, 'f', decimals);
}

QString signedFixed(double value, int decimals, QChar zeroSign)
{
    const QString magnitude = fixed(std::abs(value), decimals);
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        return zeroSign + magnitude;
    return (value < 0 ? u'-' : u'+') + magnitude;
}

void upperFromTolerance(InspectionEditFields &f, double nominal)
{
    if (const std::optional<double> plus = upperDeviation(f.tolerancePlus))
        f.upperLimit = fixed(nominal + *plus, decimalsFor({f.nominal, f.tolerancePlus}));
}

void lowerFromTolerance(InspectionEditFields &f, double nominal)
{
    if (const std::optional<double> minus = lowerDeviation(f.toleranceMinus))
        f.lowerLimit = fixed(nominal + *minus, decimalsFor({f.nominal, f.toleranceMinus}));
}

InspectionEditFields fieldsOf(const InspectionData &r)
{
    return {
        .nominal = r.nominalValue.value_or(QString()),
        .tolerancePlus = r.tolerancePlus.value_or(QString()),
        .toleranceMinus = r.toleranceMinus.value_or(QString()),
        .upperLimit = r.upperLimit.value_or(QString()),
        .lowerLimit = r.lowerLimit.value_or(QString()),
    };
}

// Writes back only what the rule changed, so an absent field stays absent.
InspectionData withFields(
    InspectionData r, const InspectionEditFields &before, const InspectionEditFields &after)
{
    if (after.tolerancePlus != before.tolerancePlus)
        r.tolerancePlus = after.tolerancePlus;
    if (after.toleranceMinus != before.toleranceMinus)
        r.toleranceMinus = after.toleranceMinus;
    if (after.upperLimit != before.upperLimit)
        r.upperLimit = after.upperLimit;
    if (after.lowerLimit != before.lowerLimit)
        r.lowerLimit = after.lowerLimit;
    return r;
}

} // namespace

InspectionEditFields followEdit(const InspectionEditFields &fields, LimitField edited)
{
    InspectionEditFields f = fields;
    const std::optional<double> nominal = nominalOf(f.nominal);
    if (!nominal)
        return f;
    switch (edited) {
    case LimitField::nominal:
        upperFromTolerance(f, *nominal);
        lowerFromTolerance(f, *nominal);
        break;
    case LimitField::tolerancePlus:
        upperFromTolerance(f, *nominal);
        break;
    case LimitField::toleranceMinus:
        lowerFromTolerance(f, *nominal);
        break;
    case LimitField::upperLimit:
        if (const std::optional<double> upper = readLenientNumber(f.upperLimit)) {
            f.tolerancePlus
                = signedFixed(*upper - *nominal, decimalsFor({f.nominal, f.upperLimit}), u'+');
        }
        break;
    case LimitField::lowerLimit:
        if (const std::optional<double> lower = readLenientNumber(f.lowerLimit)) {
            f.toleranceMinus
                = signedFixed(*lower - *nominal, decimalsFor({f.nominal, f.lowerLimit}), u'-');
        }
        break;
    }
    return f;
}

InspectionData followEdit(const InspectionData &before, const InspectionData &after)
{
    const InspectionEditFields was = fieldsOf(before);
    const InspectionEditFields now = fieldsOf(after);
    InspectionEditFields out = now;
    if (now.nominal != was.nominal) {
        // A nominal typed together with new limits keeps them.
        if (now.upperLimit == was.upperLimit && now.lowerLimit == was.lowerLimit)
            out = followEdit(now, LimitField::nominal);
        return withFields(after, now, out);
    }
    // Each side on its own; a side whose tolerance and limit both changed was given whole.
    if (now.tolerancePlus != was.tolerancePlus && now.upperLimit == was.upperLimit)
        out.upperLimit = followEdit(now, LimitField::tolerancePlus).upperLimit;
    else if (now.upperLimit != was.upperLimit && now.tolerancePlus == was.tolerancePlus)
        out.tolerancePlus = followEdit(now, LimitField::upperLimit).tolerancePlus;
    if (now.toleranceMinus != was.toleranceMinus && now.lowerLimit == was.lowerLimit)
        out.lowerLimit = followEdit(now, LimitField::toleranceMinus).lowerLimit;
    else if (now.lowerLimit != was.lowerLimit && now.toleranceMinus == was.toleranceMinus)
        out.toleranceMinus = followEdit(now, LimitField::lowerLimit).toleranceMinus;
    return withFields(after, now, out);
}

bool limitsDisagree(const InspectionData &record)
{
    // Asked of every record whenever the list changes: the cheap readings come first.
    if (!record.upperLimit || !record.lowerLimit || !record.tolerancePlus || !record.toleranceMinus
        || !record.nominalValue) {
        return false;
    }
    const InspectionEditFields f = fieldsOf(record);
    const std::optional<double> upper = readLenientNumber(f.upperLimit);
    const std::optional<double> lower = readLenientNumber(f.lowerLimit);
    const std::optional<double> plus = upperDeviation(f.tolerancePlus);
    const std::optional<double> minus = lowerDeviation(f.toleranceMinus);
    if (!upper || !lower || !plus || !minus)
        return false;
    const std::optional<double> nominal = nominalOf(f.nominal);
    if (!nominal)
        return false;
    // Compared at the precision the limits are written with.
    const double slack = std::max(agreement, 0.5 * std::pow(10.0, -decimalsOf(f.upperLimit)));
    const double slackLower = std::max(agreement, 0.5 * std::pow(10.0, -decimalsOf(f.lowerLimit)));
    return std::abs(*nominal + *plus - *upper) > slack
        || std::abs(*nominal + *minus - *lower) > slackLower;
}

InspectionData withLimitsFromTolerances(const InspectionData &record)
{
    if (!limitsDisagree(record))
        return record;
    const InspectionEditFields f = fieldsOf(record);
    return withFields(record, f, followEdit(f, LimitField::nominal));
}

} // namespace markora::inspection
