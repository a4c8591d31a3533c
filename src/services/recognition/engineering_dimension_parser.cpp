#include "services/recognition/engineering_dimension_parser.h"

#include "common/lenient_number.h"
#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/gdt_detector.h"
#include "services/recognition/iso_fits.h"
#include "services/recognition/text_pattern.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

constexpr QChar kDiameter = u'\u00D8';
constexpr QChar kPlusMinus = u'\u00B1';
constexpr QChar kDegree = u'\u00B0';

// Counterbore, countersink and depth: signs that stand before the size they qualify.
constexpr QStringView kFeatureSigns = u"\u2334\u2335\u21A7";

// Number texts here are runs of digits and points; "1.2.3" or "." do not convert, and a run
// long enough to overflow is no number either rather than an infinite limit.
std::optional<double> toNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

// Decimal places of the first number in a text: "+0.500°" has 3, "10.5 H7" has 1.
int decimalsIn(QStringView text)
{
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = point + 1;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return int(end - point - 1);
}

// The value as the decimal with `places` decimals that it approximates: 12.5 + 0.01 is
// 12.510000000000002 in binary and 12.51 here, so a band of ±0.010 is 0.02 and no more.
// Values too large or too finely written for a double to hold the decimal stay as they are.
double toPlaces(double value, int places)
{
    static constexpr std::array<double, 13> kPowersOfTen {
        1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    if (places < 0 || places >= int(kPowersOfTen.size()) || !std::isfinite(value))
        return value;
    const double scale = kPowersOfTen[std::size_t(places)];
    const double scaled = value * scale;
    if (std::abs(scaled) > 4.0e15)
        return value;
    return std::round(scaled) / scale;
}

QString withoutLeadingR(const QString &text)
{
    return text.startsWith(u'R') ? text.mid(1) : text;
}

ParsedDimension informational(const QString &description, std::optional<int> quantity)
{
    ParsedDimension d;
    d.description = description;
    d.criticality = u"informational"_s;
    d.method = u"Visual Inspection"_s;
    d.quantity = quantity;
    return d;
}

// A form whose limits overflow (two numbers near the largest double) is treated like one whose
// numbers do not convert, so that no caller ever sees an infinite limit.
std::optional<ParsedDimension> finiteOnly(ParsedDimension d)
{
    if (!std::isfinite(d.upperLimit.value_or(0.0)) || !std::isfinite(d.lowerLimit.value_or(0.0)))
        return std::nullopt;
    return d;
}

int quantityFrom(const QString &digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 1;
}

bool startsWithDigit(const QString &s)
{
    return !s.isEmpty() && isAsciiDigit(s.front());
}

// Patterns are compiled once. Where a pattern as usually written could backtrack
// super-linearly on a long hostile callout, it is written in an equivalent form (same matches,
// same captures) with possessive or atomic parts; the comments say why each one is equivalent.
struct Patterns
{
    QRegularExpression roughness = textPattern(
        u"(?:Ra|Rz|RMS|\u221A\\s*Ra)\\s*([\\d.]+)", QRegularExpression::CaseInsensitiveOption);
    QRegularExpression thread = textPattern(
        u"^(?:(\\d+)[Xx]\\s*)?(M\\d+(?:\\s*[xX\u00D7]\\s*[\\d.]+)?(?:\\s*-\\s*[0-9A-Za-z]+)?"
        u"|\\d+/\\d+-\\d+\\s*(?:UNC|UNF|UNEF)(?:\\s*-[0-9A-Za-z]+)?)",
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpression count = textPattern(u"^(\\d+)\\s*[xX\u00D7\\-]\\s*(.*)$");
    // "10 -0.1": a hyphen with a space before it and a number glued after it that is smaller
    // than the figures before it is a lower deviation of that size, not a count.
    QRegularExpression deviationAfterSize
        = textPattern(u"^(\\d+)\\s+-((?>\\d+(?:\\.\\d*)?|\\.\\d+))(?:[\\s/]|$)");
    // A size and what follows it: "8 +0.3", "25.40 +0.05/0", "10 -0.1 +0".
    QRegularExpression sizeThenRest = textPattern(u"^(R?(?>\\d+(?:\\.\\d*)?|\\.\\d+))(.*)$");
    QRegularExpression frameCount = textPattern(u"^(\\d+)\\s*[xX\u00D7]\\s*(.*)$");
    QRegularExpression basic = textPattern(u"^[\\[\\|]([\\d.]+)[\\]\\|]");
    QRegularExpression reference = textPattern(u"^\\(([\\d.]+)\\)$");
    // A match starting inside a run of digits exists exactly when one from the run's start
    // does (the run is taken whole either way), so the lookbehind changes no result and keeps
    // a long run from being rescanned once per digit.
    QRegularExpression chamfer
        = textPattern(u"(?:C\\s*([\\d.]+)|(?<![\\d.])([\\d.]+)\\s*[xX\u00D7]\\s*(\\d+)\u00B0?)");
    QRegularExpression spaceBeforeCode = textPattern(u"D\\s+(?=[A-Za-z]\\d)");

    QRegularExpression symmetric = textPattern(u"^([R]?[\\d.]+)\\s*\u00B1\\s*([\\d.]+)");
    // \d+\.?\d* is \d+(?:\.\d*)? and the group is followed by spaces, which it cannot hold, so
    // it may be atomic; the plain form splits a long digit run in quadratically many ways.
    QRegularExpression spaced = textPattern(u"^([R]?(?>\\d+(?:\\.\\d*)?))\\s+(0\\.\\d{1,4})$");
    QRegularExpression glued = textPattern(u"^([R]?\\d+\\.\\d{2})0\\.(\\d{1,4})$");
    // "\s*(?:[\/\-\s]+)\s*-\s*" accepts exactly a non-empty run of slashes, hyphens and spaces,
    // then a hyphen, then spaces; this spelling of it backtracks linearly instead of cubically.
    QRegularExpression asymmetric
        = textPattern(u"^([R]?[\\d.]+)\\s*\\+\\s*([\\d.]+)[\\/\\-\\s]+-\\s*+([\\d.]+)");
    QRegularExpression limitPair = textPattern(u"^R?([\\d.]+)\\s*[\\/\\-]\\s*R?([\\d.]+)$");
    QRegularExpression isoFit = textPattern(u"^([R\u00D8]?[\\d.]+)\\s*([A-Za-z]{1,2}\\d{1,2})");
    QRegularExpression bare = textPattern(u"^[R\u00D8]?([\\d.]+)");

    // The frame's tolerance is its first number, as written: "0.05", ".020", "1.5". No match
    // starts inside a number, so "1.5" is read whole and never from its point on.
    QRegularExpression frameTolerance = textPattern(u"(?<![\\d.])(\\d+(?:\\.\\d*)?|\\.\\d+)");
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

} // namespace

const EngineeringDimensionParser &EngineeringDimensionParser::instance()
{
    static const EngineeringDimensionParser parser;
    patterns();
    return parser;
}

std::optional<EngineeringDimensionParser::FitDeviation> EngineeringDimensionParser::fitDeviation(
    QStringView code, double nominal)
{
    const std::optional<IsoFits::Deviation> d = IsoFits::deviation(code, nominal);
    if (!d)
        return std::nullopt;
    return FitDeviation {d->upper / 100'000.0, d->lower / 100'000.0};
}

double EngineeringDimensionParser::getDefaultTolerance(QStringView numberText, bool isAngle)
{
    if (isAngle)
        return 0.5;
    const qsizetype dot = numberText.indexOf(u'.');
    if (dot < 0)
        return 0.5;
    // The second piece when the text is split at '.': up to the next point, if any.
    QStringView decimals = numberText.mid(dot + 1);
    const qsizetype nextDot = decimals.indexOf(u'.');
    if (nextDot >= 0)
        decimals = decimals.left(nextDot);
    if (decimals.size() == 1)
        return 0.2;
    if (decimals.size() == 2)
        return 0.05;
    return 0.01;
}

namespace {

QString prefixOf(const EngineeringDimensionParser::NumericForm &f)
{
    QString size;
    if (f.isControlledRadius)
        size = u"CR "_s;
    else if (f.isDiameter)
        size = (f.isSpherical ? u"S"_s : QString()) + kDiameter + u' ';
    else if (f.isRadius)
        size = f.isSpherical ? u"SR "_s : u"R "_s;
    return f.featurePrefix + size;
}

// An angle keeps its degree sign on the nominal and the tolerances, so that reading the
// fields again still finds an angle.
QString degrees(const QString &text, bool isAngle)
{
    if (!isAngle || text.isEmpty() || text.endsWith(kDegree))
        return text;
    return text + kDegree;
}

QString countText(int quantity)
{
    return quantity >= 2 ? QString::number(quantity) + u"X "_s : QString();
}

// Instruments by tolerance band. The band arrives rounded to its written decimals, so the
// comparisons with these decimal thresholds are exact.
QString methodFor(const EngineeringDimensionParser::NumericForm &f, std::optional<double> band)
{
    if (f.isAngle)
        return u"Bevel Protractor / CMM"_s;
    if (band && *band <= 0.015)
        return u"CMM / Height Gauge"_s;
    if (!f.isDiameter || f.nominalValue > 25)
        return band && *band > 0.05 ? u"Digital Caliper"_s : u"Digital Micrometer"_s;
    return u"Micrometer / Bore Gauge"_s;
}

// A fit code the ISO tables do not cover at this size (a nominal above 500 mm, a grade or
// letter the standard does not have) yields the callout without limits: no limits is right,
// a made-up one would accept or reject parts wrongly.
ParsedDimension fitWithoutLimits(const EngineeringDimensionParser::NumericForm &f)
{
    const QString prefix = prefixOf(f);
    ParsedDimension d;
    d.nominal = prefix + f.nominalText;
    d.nominalValue = f.nominalValue;
    d.quantity = f.quantity;
    d.criticality = u"major"_s;
    d.method = methodFor(f, std::nullopt);
    d.description
        = countText(f.quantity) + prefix + f.nominalText + u" (outside the ISO 286 tables)"_s;
    return d;
}

} // namespace

ParsedDimension EngineeringDimensionParser::buildNumericResult(const NumericForm &f)
{
    const int places = std::max(
        {f.decimals, decimalsIn(f.nominalText), decimalsIn(f.plusText), decimalsIn(f.minusText)});
    const double upper
        = toPlaces(f.upperOverride ? *f.upperOverride : f.nominalValue + f.plusValue, places);
    const double lower
        = toPlaces(f.lowerOverride ? *f.lowerOverride : f.nominalValue - f.minusValue, places);
    const double band = toPlaces(std::abs(upper - lower), places);

    const QString prefix = prefixOf(f);

    QString criticality;
    if (band <= 0.02)
        criticality = u"critical"_s;
    else if (band <= 0.08)
        criticality = u"major"_s;
    else
        criticality = u"minor"_s;

    const QString nominalText = degrees(f.nominalText, f.isAngle);
    const QString plusText = degrees(f.plusText, f.isAngle);
    const QString minusText = degrees(f.minusText, f.isAngle);

    ParsedDimension d;
    d.nominal = prefix + nominalText;
    d.nominalValue = f.nominalValue;
    d.plusTol = plusText;
    d.minusTol = minusText;
    d.upperLimit = upper;
    d.lowerLimit = lower;
    d.quantity = f.quantity;
    d.criticality = criticality;
    d.method = methodFor(f, band);
    d.description = countText(f.quantity) + prefix + nominalText + u" ("_s + plusText + u" / "_s
        + minusText + u')';
    return d;
}

ParsedDimension EngineeringDimensionParser::parseGdt(
    const QString &text, std::optional<GdtSymbol> symbol, const std::optional<QString> &datum)
{
    const GdtSymbol characteristic = symbol.value_or(GdtSymbol::flatnessSurface);
    QString tolerance = u"0.05"_s;
    double value = 0.05;
    const QRegularExpressionMatch m = patterns().frameTolerance.match(text);
    if (m.hasMatch()) {
        // A run too long for a double keeps the default rather than an infinite zone.
        if (const std::optional<double> parsed = toNumber(m.captured(1))) {
            tolerance = m.captured(1);
            value = *parsed;
        }
    }

    const QString glyph = GdtCatalogue::glyph(characteristic);
    ParsedDimension d;
    // The symbol stays with the tolerance: read again, "⊕ 0.1" is the same frame, where a bare
    // "0.1" would be a plain dimension.
    d.nominal = glyph + u' ' + tolerance;
    d.nominalValue = value;
    d.plusTol = tolerance;
    d.minusTol = u"0.000"_s;
    d.upperLimit = value;
    d.lowerLimit = 0.0;
    const bool withDatum = datum && !datum->isEmpty();
    d.description
        = u'[' + glyph + u' ' + tolerance + (withDatum ? u" | "_s + *datum : QString()) + u']';
    d.criticality = u"critical"_s;
    d.method = u"CMM"_s;
    d.datum = datum;
    d.gdtSymbol = characteristic;
    return d;
}

namespace {

// Every spelling of a sign that the rules below read in one way: the diameter look-alikes
// (including ⌀ U+2300 and ∅ U+2205 of CAD text layers), the plus-minus spellings, dashes, the
// minus sign U+2212 and decimal commas.
void normalise(QString &s)
{
    for (QChar &c : s) {
        switch (c.unicode()) {
        case 0x00F8: // ø
        case 0x03A6: // Φ
        case 0x03C6: // φ
        case 0x2300: // ⌀
        case 0x2205: // ∅
            c = kDiameter;
            break;
        case 0x2014: // —
        case 0x2013: // –
            c = u'-';
            break;
        default:
            break;
        }
    }
    if (s.contains(u'+')) {
        s.replace(u"+-"_s, QString(kPlusMinus));
        s.replace(u"+/-"_s, QString(kPlusMinus));
    }
    s = withDecimalPoints(s);
}

bool isNumberChar(QChar c)
{
    return isAsciiDigit(c) || c == u'.';
}

bool isNumberText(QStringView t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), isNumberChar)
        && std::any_of(t.begin(), t.end(), isAsciiDigit);
}

// OCR and PDF text layers read a stacked tolerance in reading order, the upper deviation
// first: "+0.05 28.40-0.02". The nominal is what stands between the two deviations; the
// callout is rewritten in its usual order, "28.40 +0.05 -0.02".
std::optional<QString> unstacked(const QString &s)
{
    if (!s.startsWith(u'+'))
        return std::nullopt;
    qsizetype i = 1;
    while (i < s.size() && isTextSpace(s[i]))
        ++i;
    const qsizetype upperStart = i;
    while (i < s.size() && isNumberChar(s[i]))
        ++i;
    const QStringView upper = QStringView(s).mid(upperStart, i - upperStart);
    if (!isNumberText(upper) || i >= s.size() || !isTextSpace(s[i]))
        return std::nullopt;
    const qsizetype dash = s.lastIndexOf(u'-');
    if (dash <= i)
        return std::nullopt;
    const QStringView lower = QStringView(s).mid(dash + 1).trimmed();
    const QStringView middle = QStringView(s).mid(i, dash - i).trimmed();
    if (!isNumberText(lower) || middle.isEmpty() || !isAsciiDigit(middle.back())
        || middle.contains(u'+') || middle.contains(kPlusMinus)) {
        return std::nullopt;
    }
    return middle.toString() + u" +"_s + upper + u" -"_s + lower;
}

// Zero tolerances after a basic dimension, as the "Basic" quick fix writes them: "0.000".
bool onlyZeroTolerances(QStringView rest)
{
    for (const QStringView token : rest.split(u' ', Qt::SkipEmptyParts)) {
        const QStringView number = token.startsWith(kPlusMinus) ? token.mid(1) : token;
        const std::optional<double> value = readLenientNumber(number);
        if (!value || *value != 0.0)
            return false;
    }
    return true;
}

QString roughnessParameter(QStringView match)
{
    if (match.contains(u"RMS"_s, Qt::CaseInsensitive))
        return u"RMS"_s;
    if (match.startsWith(u"Rz"_s, Qt::CaseInsensitive))
        return u"Rz"_s;
    return u"Ra"_s;
}

} // namespace

ParsedDimension EngineeringDimensionParser::parse(const QString &input) const
{
    const Patterns &p = patterns();

    QString s = input.trimmed();
    if (s.isEmpty())
        return informational(u"Empty callout"_s, std::nullopt);

    normalise(s);
    if (std::optional<QString> reordered = unstacked(s))
        s = *reordered;

    // GD&T. detect() falls back to isGdtFrame() itself and always names a symbol for a frame,
    // so "no symbol" already means "not a frame".
    const GdtDetector &detector = GdtDetector::instance();
    if (const std::optional<GdtSymbol> symbol = detector.detect(s)) {
        // "3X ⊕ .020|A|B|C": the count is the quantity, not the frame's tolerance.
        QString frame = s;
        std::optional<int> quantity;
        if (startsWithDigit(s)) {
            const QRegularExpressionMatch m = p.frameCount.match(s);
            if (m.hasMatch() && !m.captured(2).trimmed().isEmpty()) {
                quantity = quantityFrom(m.captured(1));
                frame = m.captured(2).trimmed();
            }
        }
        ParsedDimension d = parseGdt(frame, symbol, detector.detectDatum(frame));
        d.quantity = quantity;
        return d;
    }

    // Surface roughness.
    if (s.contains(u'R', Qt::CaseInsensitive) || s.contains(u'\u221A')) {
        const QRegularExpressionMatch m = p.roughness.match(s);
        if (m.hasMatch()) {
            const QString number = m.captured(1);
            const std::optional<double> value = toNumber(number);
            ParsedDimension d;
            // The parameter stays with the number, so that reading it again is roughness.
            d.nominal = roughnessParameter(m.capturedView(0)) + u' ' + number;
            d.nominalValue = value;
            d.upperLimit = value;
            d.lowerLimit = value ? std::optional<double>(0.0) : std::nullopt;
            d.description = u"Surface Roughness Ra "_s + number + u" \u00B5m"_s;
            d.criticality = u"major"_s;
            d.method = u"Surface Roughness Tester"_s;
            return d;
        }
    }

    // Thread: a metric thread has an M, a unified one a slash.
    if ((startsWithDigit(s) || s.startsWith(u'M', Qt::CaseInsensitive))
        && (s.contains(u'M', Qt::CaseInsensitive) || s.contains(u'/'))) {
        const QRegularExpressionMatch m = p.thread.match(s);
        if (m.hasMatch()) {
            const QString thread = m.captured(2);
            ParsedDimension d;
            d.nominal = thread;
            d.description = u"Thread "_s + thread;
            d.criticality = u"major"_s;
            d.method = u"Thread Plug / Ring Gauge"_s;
            d.quantity = m.hasCaptured(1) ? quantityFrom(m.captured(1)) : 1;
            return d;
        }
    }

    // Count prefix ("4X", "4x", "4×", and also "4-").
    int quantity = 1;
    if (startsWithDigit(s)
        && (s.contains(u'x', Qt::CaseInsensitive) || s.contains(u'\u00D7') || s.contains(u'-'))) {
        const QRegularExpressionMatch deviation = p.deviationAfterSize.match(s);
        const bool lowerDeviation = deviation.hasMatch()
            && toNumber(deviation.captured(2)).value_or(0)
                < toNumber(deviation.captured(1)).value_or(0);
        const QRegularExpressionMatch m = p.count.match(s);
        if (m.hasMatch() && !lowerDeviation) {
            quantity = quantityFrom(m.captured(1));
            // A count of nothing ("4X" alone) is described by the whole text.
            if (m.captured(2).trimmed().isEmpty())
                return informational(s, quantity);
            s = m.captured(2).trimmed();
        }
    }

    // Counterbore, countersink and depth signs qualify the size that follows them.
    const QString working = s;
    QString featurePrefix;
    while (s.size() > 1 && kFeatureSigns.contains(s.front())) {
        featurePrefix += s.front() + u' ';
        s = s.mid(1).trimmed();
    }

    // Basic dimension, with the zero tolerances the "Basic" quick fix writes beside it.
    if (s.startsWith(u'[') || s.startsWith(u'|')) {
        const QRegularExpressionMatch m = p.basic.match(s);
        if (m.hasMatch() && onlyZeroTolerances(QStringView(s).mid(m.capturedEnd(0)))) {
            const QString number = m.captured(1);
            const std::optional<double> value = toNumber(number);
            ParsedDimension d;
            d.nominal = featurePrefix + u'[' + number + u']';
            d.nominalValue = value;
            d.plusTol = u"0.000"_s;
            d.minusTol = u"0.000"_s;
            d.upperLimit = value;
            d.lowerLimit = value;
            d.description = u"Basic "_s + number + u" (Exact)"_s;
            d.criticality = u"major"_s;
            d.method = u"CMM"_s;
            d.quantity = quantity;
            return d;
        }
    }

    // Reference dimension.
    if (s.startsWith(u'(')) {
        const QRegularExpressionMatch m = p.reference.match(s);
        if (m.hasMatch()) {
            const QString number = m.captured(1);
            ParsedDimension d;
            d.nominal = featurePrefix + u'(' + number + u')';
            d.nominalValue = toNumber(number);
            d.description = u"Ref ("_s + number + u')';
            d.criticality = u"informational"_s;
            d.method = u"Digital Caliper"_s;
            d.quantity = quantity;
            return d;
        }
    }

    // Chamfer.
    if (s.contains(u'C') || s.contains(u'x', Qt::CaseInsensitive) || s.contains(u'\u00D7')) {
        const QRegularExpressionMatch m = p.chamfer.match(s);
        if (m.hasMatch()) {
            const QString size = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
            ParsedDimension d;
            // The chamfer as written ("C0.5", "0.5 x 45°"): read again it is a chamfer, where
            // the size alone would be a plain dimension.
            d.nominal = featurePrefix + m.captured(0).trimmed();
            d.nominalValue = toNumber(size);
            d.description = u"Chamfer "_s + s;
            d.criticality = u"minor"_s;
            d.method = u"Optical Comparator"_s;
            d.quantity = quantity;
            return d;
        }
    }

    // Flags and cleaning.
    const QString upper = s.toUpper();
    NumericForm flags;
    flags.featurePrefix = featurePrefix;
    flags.isDiameter = s.contains(kDiameter) || upper.contains(u"DIA"_s);
    flags.isAngle = s.contains(kDegree) || upper.contains(u"DEG"_s);
    // SØ and SR are spherical, CR a controlled radius; the letter before the size sign goes.
    const auto sizeFollows = [&s](qsizetype at) {
        return at < s.size() && (isNumberChar(s[at]) || isTextSpace(s[at]));
    };
    qsizetype sizeSign = 0;
    if (s.startsWith(u'S') && s.size() > 1 && (s[1] == kDiameter || s[1] == u'R')) {
        flags.isSpherical = true;
        sizeSign = 1;
    } else if (s.startsWith(u"CR"_s) && sizeFollows(2)) {
        flags.isControlledRadius = true;
        sizeSign = 1;
    }
    const QString sized = upper.mid(sizeSign);
    flags.isRadius = sized.startsWith(u'R') && !sized.startsWith(u"RA"_s);
    flags.quantity = quantity;

    QString clean = s.mid(sizeSign);
    clean.remove(kDiameter);
    clean.remove(u"DIA"_s, Qt::CaseInsensitive);
    if (clean.contains(u'D'))
        clean.replace(p.spaceBeforeCode, u" "_s);
    if (flags.isAngle) {
        // A space, not nothing: "45°30'" must not become "4530'".
        clean.replace(kDegree, u' ');
        clean.replace(u"DEG"_s, u" "_s, Qt::CaseInsensitive);
    }
    clean = clean.trimmed();
    // "R 5", as a radius is written back, is "R5".
    if (flags.isRadius && clean.size() > 1 && clean.front() == u'R' && isTextSpace(clean[1]))
        clean = u'R' + QStringView(clean).mid(1).trimmed();

    if (std::optional<ParsedDimension> numeric = parseNumericForms(clean, flags))
        return *numeric;

    return informational(working, quantity);
}
std::optional<ParsedDimension> EngineeringDimensionParser::parseDeviations(
    const QString &c, const NumericForm &flags)
{
    if (!c.contains(u'+') && !c.contains(u'-'))
        return std::nullopt;
    const QRegularExpressionMatch m = patterns().sizeThenRest.match(c);
    if (!m.hasMatch())
        return std::nullopt;
    const QString nominalText = withoutLeadingR(m.captured(1));
    const QString rest = m.captured(2);
    const std::optional<double> nominal = toNumber(nominalText);
    // The first deviation stands apart from the size, or starts with its sign: "10.5-10.7"
    // is a pair of limits, "10 -0.1" a size and its deviation. A lower deviation glued to the
    // size is one when an upper one follows (a stack read lower half first, ".250-.001 +.003").
    const bool gluedLowerFirst = !rest.isEmpty() && rest.front() == u'-' && rest.contains(u'+');
    if (!nominal || rest.isEmpty()
        || !(isTextSpace(rest.front()) || rest.front() == u'+' || gluedLowerFirst))
        return std::nullopt;

    struct Deviation
    {
        QString text;
        double value = 0;
        bool signedValue = false;
    };
    QList<Deviation> deviations;
    QString sign;
    static const QRegularExpression separators(u"[\\s/]+"_s);
    for (const QString &word : rest.split(separators, Qt::SkipEmptyParts)) {
        if (word == u"+"_s || word == u"-"_s) {
            if (!sign.isEmpty())
                return std::nullopt;
            sign = word;
            continue;
        }
        const QString text = sign + word;
        sign.clear();
        const bool signedValue = text.startsWith(u'+') || text.startsWith(u'-');
        const QStringView digits = QStringView(text).mid(signedValue ? 1 : 0);
        if (!isNumberText(digits))
            return std::nullopt;
        const std::optional<double> value = toNumber(digits.toString());
        if (!value || (!signedValue && *value != 0))
            return std::nullopt;
        deviations.append({text, text.startsWith(u'-') ? -*value : *value, signedValue});
    }
    if (!sign.isEmpty() || deviations.isEmpty() || deviations.size() > 2)
        return std::nullopt;
    const bool anySigned = std::any_of(
        deviations.begin(), deviations.end(), [](const Deviation &d) { return d.signedValue; });
    if (!anySigned)
        return std::nullopt;
    if (deviations.size() == 1) {
        const Deviation &only = deviations.front();
        // A lone lower deviation as large as half the size is the lower limit of a pair
        // written with spaces ("12 - 10" read as "12 -10").
        if (only.value < 0 && -only.value * 2 >= *nominal)
            return std::nullopt;
        deviations.append({only.value < 0 ? u"+0"_s : u"-0"_s, 0, true});
    }
    const auto [low, high] = std::minmax_element(deviations.begin(), deviations.end(),
        [](const Deviation &a, const Deviation &b) { return a.value < b.value; });
    // A zero without a sign takes the sign of its side: "+0.05/0" is +0.05/-0.
    const auto written
        = [](const Deviation &d, QChar side) { return d.signedValue ? d.text : side + d.text; };
    NumericForm f = flags;
    f.nominalText = nominalText;
    f.nominalValue = *nominal;
    f.plusText = written(*high, u'+');
    f.minusText = written(*low, u'-');
    f.plusValue = high->value;
    f.minusValue = -low->value;
    return finiteOnly(buildNumericResult(f));
}

std::optional<ParsedDimension> EngineeringDimensionParser::parseNumericForms(
    const QString &c, const NumericForm &flags)
{
    const Patterns &p = patterns();

    // Forms (a) to (c) share the symmetric result: "+t" / "-t" with t as written.
    const auto symmetric = [&flags](const QString &nominalText,
                               const QString &toleranceText) -> std::optional<ParsedDimension> {
        const std::optional<double> nominal = toNumber(nominalText);
        const std::optional<double> tolerance = toNumber(toleranceText);
        if (!nominal || !tolerance)
            return std::nullopt;
        NumericForm f = flags;
        f.nominalText = nominalText;
        f.nominalValue = *nominal;
        f.plusText = u'+' + toleranceText;
        f.minusText = u'-' + toleranceText;
        f.plusValue = *tolerance;
        f.minusValue = *tolerance;
        return finiteOnly(buildNumericResult(f));
    };

    // (a) Symmetric: 10 ± 0.1
    if (c.contains(kPlusMinus)) {
        const QRegularExpressionMatch m = p.symmetric.match(c);
        if (m.hasMatch()) {
            if (auto d = symmetric(withoutLeadingR(m.captured(1)), m.captured(2)))
                return d;
        }
    }

    if (c.contains(u"0."_s)) {
        // (b) Space-separated tolerance: 25.00 0.05, only for nominals of at least 1.
        QRegularExpressionMatch m = p.spaced.match(c);
        if (m.hasMatch()) {
            const QString nominalText = withoutLeadingR(m.captured(1));
            const std::optional<double> nominal = toNumber(nominalText);
            if (nominal && *nominal >= 1) {
                if (auto d = symmetric(nominalText, m.captured(2)))
                    return d;
            }
        }
        // (c) Glued tolerance: text extraction joined "25.00" and "0.05" into 25.000.05.
        m = p.glued.match(c);
        if (m.hasMatch()) {
            if (auto d = symmetric(withoutLeadingR(m.captured(1)), u"0."_s + m.captured(2)))
                return d;
        }
    }

    // (d) Asymmetric: 10 +0.1/-0.2
    if (c.contains(u'+')) {
        const QRegularExpressionMatch m = p.asymmetric.match(c);
        if (m.hasMatch()) {
            const QString nominalText = withoutLeadingR(m.captured(1));
            const std::optional<double> nominal = toNumber(nominalText);
            const std::optional<double> plus = toNumber(m.captured(2));
            const std::optional<double> minus = toNumber(m.captured(3));
            if (nominal && plus && minus) {
                NumericForm f = flags;
                f.nominalText = nominalText;
                f.nominalValue = *nominal;
                f.plusText = u'+' + m.captured(2);
                f.minusText = u'-' + m.captured(3);
                f.plusValue = *plus;
                f.minusValue = *minus;
                return finiteOnly(buildNumericResult(f));
            }
        }
    }

    // (d') Deviations on one side, or stacked: "8 +0.3" is 8 +0.3/-0 and "10 -0.1" is 10
    // +0/-0.1; "25.40 +0.05/0", "10 0/-0.1" and a stack read in either order ("11.0 +0.2 0",
    // "10 -0.1 +0") likewise. A deviation without a sign is only a zero.
    if (std::optional<ParsedDimension> d = parseDeviations(c, flags))
        return d;

    // (e) Limit pair: 10.5-10.7 or 10.5/10.7
    if (c.contains(u'/') || c.contains(u'-')) {
        const QRegularExpressionMatch m = p.limitPair.match(c);
        if (m.hasMatch()) {
            const std::optional<double> a = toNumber(m.captured(1));
            const std::optional<double> b = toNumber(m.captured(2));
            // The limits of a size lie close together; "0.2/15", a tolerance over a unit
            // length, is the first number's tolerance.
            if (a && b && c.contains(u'/') && *a * 2 < *b)
                return parseNumericForms(m.captured(1), flags);
            if (a && b) {
                const double hi = std::max(*a, *b);
                const double lo = std::min(*a, *b);
                const double nominal = (hi + lo) / 2;
                const double tolerance = (hi - lo) / 2;
                if (std::isfinite(nominal) && std::isfinite(tolerance)) {
                    NumericForm f = flags;
                    f.nominalText = fixed3(nominal);
                    f.nominalValue = nominal;
                    f.plusText = u'+' + fixed3(tolerance);
                    f.minusText = u'-' + fixed3(tolerance);
                    f.plusValue = tolerance;
                    f.minusValue = tolerance;
                    f.upperOverride = hi;
                    f.lowerOverride = lo;
                    f.decimals = std::max(decimalsIn(m.captured(1)), decimalsIn(m.captured(2)));
                    return finiteOnly(buildNumericResult(f));
                }
            }
        }
    }

    // (f) ISO fit: 10 H7, with the deviations of the nominal's size range.
    if (std::any_of(c.cbegin(), c.cend(), [](QChar ch) { return ch.isLetter(); })) {
        const QRegularExpressionMatch m = p.isoFit.match(c);
        if (m.hasMatch()) {
            QString number = m.captured(1);
            if (number.startsWith(u'R') || number.startsWith(kDiameter))
                number.remove(0, 1);
            if (const std::optional<double> nominal = toNumber(number)) {
                const QString code = m.captured(2);
                NumericForm f = flags;
                f.nominalText = number + u' ' + code;
                f.nominalValue = *nominal;
                const std::optional<IsoFits::Deviation> fit = IsoFits::deviation(code, *nominal);
                if (!fit)
                    return fitWithoutLimits(f);
                const double upper = fit->upper / 100'000.0;
                const double lower = fit->lower / 100'000.0;
                f.plusText = IsoFits::text(fit->upper, u'+');
                f.minusText = IsoFits::text(fit->lower, u'-');
                f.plusValue = upper;
                f.minusValue = -lower;
                f.upperOverride = *nominal + upper;
                f.lowerOverride = *nominal + lower;
                return finiteOnly(buildNumericResult(f));
            }
        }
    }

    // (g) Bare number: the tolerance follows from the decimals shown.
    {
        const QRegularExpressionMatch m = p.bare.match(c);
        if (m.hasMatch()) {
            const QString number = m.captured(1);
            if (const std::optional<double> nominal = toNumber(number)) {
                const double tolerance = getDefaultTolerance(number, flags.isAngle);
                NumericForm f = flags;
                f.nominalText = number;
                f.nominalValue = *nominal;
                f.plusText = u'+' + fixed3(tolerance);
                f.minusText = u'-' + fixed3(tolerance);
                f.plusValue = tolerance;
                f.minusValue = tolerance;
                return finiteOnly(buildNumericResult(f));
            }
        }
    }

    return std::nullopt;
}

} // namespace markora
