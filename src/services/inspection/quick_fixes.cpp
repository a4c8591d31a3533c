/*
 * Quick fixes rewrite a characteristic's edit fields into a standard form: given tolerances, a
 * basic or reference dimension, an H7 fit, or a symbol prefix, each returning a changed copy.
 * nominalDigits strips counts, fit codes and chamfer angles so the remaining digits read as the
 * size, and the tolerance, basic, reference and fit fixes start from it. The fit and symbol fixes
 * rebuild a callout text, run it through the shared dimension parser and copy back what it
 * recognised. Limits are written with three decimals.
 */
#include "services/inspection/quick_fixes.h"

#include "common/lenient_number.h"
#include "models/parsed_dimension.h"
#include "services/recognition/engineering_dimension_parser.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace markora::inspection {

namespace {

QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

// An absent value gives "", so applyIsoFit clears a limit the parser could not compute.
QString fixed3(const std::optional<double> &value)
{
    return value ? fixed3(*value) : QString();
}

} // namespace

QString nominalDigits(const QString &nominal)
{
    // What is not the size goes before the digits are gathered: a count in front ("2X Ø 6.5"
    // is 6.5, not 26.5), a fit code after the number ("12.5 H7" is 12.5, not 12.57) and the
    // angle of a chamfer ("0.5 x 45°" is 0.5). A decimal comma is a point.
    static const QRegularExpression count(u"^\\s*\\d+\\s*[xX\u00D7]\\s*"_s);
    // The lookbehind requires a digit or point before the code; then one or two letters and one or
    // two digits not followed by another digit.
    static const QRegularExpression fitCode(u"(?<=[0-9.])\\s*[A-Za-z]{1,2}[0-9]{1,2}(?![0-9])"_s);
    static const QRegularExpression chamferAngle(
        u"(?<=[0-9.])\\s*[xX\u00D7]\\s*[0-9]+(?:\\.[0-9]+)?\\s*\u00B0\\s*$"_s);
    // The decimal comma becomes a point first, so "12,5" keeps its separator through the filter.
    // "2X Ø 6.5 H7" loses "2X " and " H7" and leaves "6.5".
    QString size = withDecimalPoints(nominal);
    size.remove(count);
    size.remove(chamferAngle);
    size.remove(fitCode);
    // Only digits and points survive, so a minus sign is dropped too; no digits gives "".
    QString digits;
    for (const QChar c : std::as_const(size)) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            digits += c;
    }
    return digits;
}

// Plus and minus are magnitudes; minus is subtracted. Nominal "10" with 0.1 and 0.05 gives
// "+0.100", "-0.050", "10.100" and "9.950". With an unreadable nominal the limits keep their text.
InspectionEditFields applyTolerance(const InspectionEditFields &fields, double plus, double minus)
{
    InspectionEditFields out = fields;
    out.tolerancePlus = u'+' + fixed3(plus);
    out.toleranceMinus = u'-' + fixed3(minus);
    if (const std::optional<double> nominal = readLenientNumber(nominalDigits(fields.nominal))) {
        out.upperLimit = fixed3(*nominal + plus);
        out.lowerLimit = fixed3(*nominal - minus);
    }
    return out;
}

// The tolerances are zeroed and the method is set even when the nominal is unreadable; only
// nominal and limits need a number.
InspectionEditFields applyBasic(const InspectionEditFields &fields)
{
    InspectionEditFields out = fields;
    out.tolerancePlus = u"0.000"_s;
    out.toleranceMinus = u"0.000"_s;
    const QString digits = nominalDigits(fields.nominal);
    if (const std::optional<double> nominal = readLenientNumber(digits)) {
        out.nominal = u'[' + digits + u']';
        out.upperLimit = fixed3(*nominal);
        out.lowerLimit = fixed3(*nominal);
    }
    out.method = u"Laser Gauge CMM"_s;
    return out;
}

// The limits are left as they are; the nominal is wrapped in parentheses only when digits remain.
InspectionEditFields applyRef(const InspectionEditFields &fields)
{
    InspectionEditFields out = fields;
    out.tolerancePlus.clear();
    out.toleranceMinus.clear();
    const QString digits = nominalDigits(fields.nominal);
    if (!digits.isEmpty())
        out.nominal = u'(' + digits + u')';
    return out;
}

// Nominal "12.5" is parsed as "12.5 H7". Unlike autoRecalculateFromNominal, every field is
// replaced, even by empty parser results.
std::optional<InspectionEditFields> applyIsoFit(const InspectionEditFields &fields)
{
    const QString digits = nominalDigits(fields.nominal);
    if (digits.isEmpty())
        return std::nullopt;
    const QString callout = digits + u" H7"_s;
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(callout);
    InspectionEditFields out = fields;
    out.nominal = d.nominal.value_or(callout);
    out.tolerancePlus = d.plusTol.value_or(QString());
    out.toleranceMinus = d.minusTol.value_or(QString());
    out.upperLimit = fixed3(d.upperLimit);
    out.lowerLimit = fixed3(d.lowerLimit);
    out.method = d.method;
    return out;
}

// The prefix is added only once, so repeating the fix does not double it; the result is then
// parsed again.
InspectionEditFields insertSymbol(const InspectionEditFields &fields, const QString &prefix)
{
    InspectionEditFields out = fields;
    if (!out.nominal.startsWith(prefix))
        out.nominal = prefix + out.nominal;
    return autoRecalculateFromNominal(out);
}

// Fields the parser did not produce keep their text; empty tolerances leave trailing spaces in the
// callout.
InspectionEditFields autoRecalculateFromNominal(const InspectionEditFields &fields)
{
    const QString callout
        = fields.nominal + u' ' + fields.tolerancePlus + u' ' + fields.toleranceMinus;
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(callout);
    InspectionEditFields out = fields;
    if (d.nominal && !d.nominal->isEmpty())
        out.nominal = *d.nominal;
    if (d.plusTol)
        out.tolerancePlus = *d.plusTol;
    if (d.minusTol)
        out.toleranceMinus = *d.minusTol;
    if (d.upperLimit)
        out.upperLimit = fixed3(*d.upperLimit);
    if (d.lowerLimit)
        out.lowerLimit = fixed3(*d.lowerLimit);
    if (!d.method.isEmpty())
        out.method = d.method;
    if (!d.description.isEmpty())
        out.description = d.description;
    return out;
}

// Without a record the returned choice carries nothing to store.
GdtSymbolChoice setGdtSymbol(const std::optional<InspectionData> &record, GdtSymbol symbol)
{
    GdtSymbolChoice choice;
    if (record)
        choice.recordToStore = record->copyWith({.gdtType = symbol});
    return choice;
}

} // namespace markora::inspection
