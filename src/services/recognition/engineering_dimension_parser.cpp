#include "services/recognition/engineering_dimension_parser.h"

#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/gdt_detector.h"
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

struct FitRow
{
    std::u16string_view code;
    double upper;
    double lower;
};

constexpr std::array<FitRow, 13> kFitTable {{
    {u"H7", 0.021, 0.000},
    {u"H8", 0.033, 0.000},
    {u"H9", 0.052, 0.000},
    {u"H11", 0.130, 0.000},
    {u"JS7", 0.010, -0.010},
    {u"P7", -0.008, -0.029},
    {u"h6", 0.000, -0.013},
    {u"h7", 0.000, -0.021},
    {u"h9", 0.000, -0.052},
    {u"g6", -0.007, -0.020},
    {u"f7", -0.020, -0.041},
    {u"k6", 0.015, 0.002},
    {u"p6", 0.035, 0.022},
}};

constexpr EngineeringDimensionParser::FitDeviation kUnknownFit {0.025, 0.000};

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
    QRegularExpression basic = textPattern(u"^[\\[\\|]([\\d.]+)[\\]\\|]$");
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
    QRegularExpression limitPair = textPattern(u"^([\\d.]+)\\s*[\\/\\-]\\s*([\\d.]+)$");
    QRegularExpression isoFit = textPattern(u"^([R\u00D8]?[\\d.]+)\\s*([A-Za-z]{1,2}\\d{1,2})");
    QRegularExpression bare = textPattern(u"^[R\u00D8]?([\\d.]+)");

    QRegularExpression frameTolerance = textPattern(u"0\\.\\d+");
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

EngineeringDimensionParser::FitDeviation EngineeringDimensionParser::fitDeviation(QStringView code)
{
    for (const FitRow &row : kFitTable) {
        if (code == QStringView(row.code.data(), qsizetype(row.code.size())))
            return {row.upper, row.lower};
    }
    return kUnknownFit;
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

ParsedDimension EngineeringDimensionParser::buildNumericResult(const NumericForm &f)
{
    const double upper = f.upperOverride ? *f.upperOverride : f.nominalValue + f.plusValue;
    const double lower = f.lowerOverride ? *f.lowerOverride : f.nominalValue - f.minusValue;
    const double band = std::abs(upper - lower);

    QString prefix;
    if (f.isDiameter)
        prefix = QString(kDiameter) + u' ';
    else if (f.isRadius)
        prefix = u"R "_s;

    QString criticality;
    if (band <= 0.02)
        criticality = u"critical"_s;
    else if (band <= 0.08)
        criticality = u"major"_s;
    else
        criticality = u"minor"_s;

    QString method;
    if (f.isAngle)
        method = u"Bevel Protractor / CMM"_s;
    else if (band <= 0.015)
        method = u"CMM / Height Gauge"_s;
    else if (!f.isDiameter || f.nominalValue > 25)
        method = band > 0.05 ? u"Digital Caliper"_s : u"Digital Micrometer"_s;
    else
        method = u"Micrometer / Bore Gauge"_s;

    ParsedDimension d;
    d.nominal = prefix + f.nominalText;
    d.nominalValue = f.nominalValue;
    d.plusTol = f.plusText;
    d.minusTol = f.minusText;
    d.upperLimit = upper;
    d.lowerLimit = lower;
    d.quantity = f.quantity;
    d.criticality = criticality;
    d.method = method;
    const QString count = f.quantity >= 2 ? QString::number(f.quantity) + u"X "_s : QString();
    d.description
        = count + prefix + f.nominalText + u" ("_s + f.plusText + u" / "_s + f.minusText + u')';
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
        // "0." followed by digits always converts; the fallback only guards the impossible.
        if (const std::optional<double> parsed = toNumber(m.captured(0))) {
            tolerance = m.captured(0);
            value = *parsed;
        }
    }

    ParsedDimension d;
    d.nominal = tolerance;
    d.nominalValue = value;
    d.plusTol = tolerance;
    d.minusTol = u"0.000"_s;
    d.upperLimit = value;
    d.lowerLimit = 0.0;
    const bool withDatum = datum && !datum->isEmpty();
    d.description = u'[' + GdtCatalogue::glyph(characteristic) + u' ' + tolerance
        + (withDatum ? u" | "_s + *datum : QString()) + u']';
    d.criticality = u"critical"_s;
    d.method = u"CMM"_s;
    d.datum = datum;
    d.gdtSymbol = characteristic;
    return d;
}

ParsedDimension EngineeringDimensionParser::parse(const QString &input) const
{
    const Patterns &p = patterns();

    QString s = input.trimmed();
    if (s.isEmpty())
        return informational(u"Empty callout"_s, std::nullopt);

    s.replace(u'\u00F8', kDiameter);
    s.replace(u'\u03A6', kDiameter);
    s.replace(u'\u03C6', kDiameter);
    s.replace(u"+-"_s, QString(kPlusMinus));
    s.replace(u"+/-"_s, QString(kPlusMinus));
    s.replace(u'\u2014', u'-');
    s.replace(u'\u2013', u'-');

    // GD&T. detect() falls back to isGdtFrame() itself and always names a symbol for a frame,
    // so "no symbol" already means "not a frame".
    const GdtDetector &detector = GdtDetector::instance();
    if (const std::optional<GdtSymbol> symbol = detector.detect(s))
        return parseGdt(s, symbol, detector.detectDatum(s));

    // Surface roughness.
    if (s.contains(u'R', Qt::CaseInsensitive) || s.contains(u'\u221A')) {
        const QRegularExpressionMatch m = p.roughness.match(s);
        if (m.hasMatch()) {
            const QString number = m.captured(1);
            const std::optional<double> value = toNumber(number);
            ParsedDimension d;
            d.nominal = number;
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
        const QRegularExpressionMatch m = p.count.match(s);
        if (m.hasMatch()) {
            quantity = quantityFrom(m.captured(1));
            s = m.captured(2).trimmed();
        }
    }

    // Basic dimension.
    if (s.startsWith(u'[') || s.startsWith(u'|')) {
        const QRegularExpressionMatch m = p.basic.match(s);
        if (m.hasMatch()) {
            const QString number = m.captured(1);
            const std::optional<double> value = toNumber(number);
            ParsedDimension d;
            d.nominal = number;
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
            d.nominal = number;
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
            d.nominal = size;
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
    flags.isDiameter = s.contains(kDiameter) || upper.contains(u"DIA"_s);
    flags.isRadius = upper.startsWith(u'R') && !upper.startsWith(u"RA"_s);
    flags.isAngle = s.contains(kDegree) || upper.contains(u"DEG"_s);
    flags.quantity = quantity;

    QString clean = s;
    clean.remove(kDiameter);
    clean.remove(u"DIA"_s, Qt::CaseInsensitive);
    if (clean.contains(u'D'))
        clean.replace(p.spaceBeforeCode, u" "_s);
    clean = clean.trimmed();

    if (std::optional<ParsedDimension> numeric = parseNumericForms(clean, flags))
        return *numeric;

    return informational(s, quantity);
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

    // (e) Limit pair: 10.5-10.7 or 10.5/10.7
    if (c.contains(u'/') || c.contains(u'-')) {
        const QRegularExpressionMatch m = p.limitPair.match(c);
        if (m.hasMatch()) {
            const std::optional<double> a = toNumber(m.captured(1));
            const std::optional<double> b = toNumber(m.captured(2));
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
                    return finiteOnly(buildNumericResult(f));
                }
            }
        }
    }

    // (f) ISO fit: 10 H7
    if (std::any_of(c.cbegin(), c.cend(), [](QChar ch) { return ch.isLetter(); })) {
        const QRegularExpressionMatch m = p.isoFit.match(c);
        if (m.hasMatch()) {
            QString number = m.captured(1);
            if (number.startsWith(u'R') || number.startsWith(kDiameter))
                number.remove(0, 1);
            if (const std::optional<double> nominal = toNumber(number)) {
                const QString code = m.captured(2);
                const FitDeviation fit = fitDeviation(code);
                NumericForm f = flags;
                f.nominalText = number + u' ' + code;
                f.nominalValue = *nominal;
                f.plusText = (fit.upper >= 0 ? u"+"_s : u"-"_s) + fixed3(std::abs(fit.upper));
                f.minusText = (fit.lower > 0 ? u"+"_s : u"-"_s) + fixed3(std::abs(fit.lower));
                f.plusValue = fit.upper;
                f.minusValue = -fit.lower;
                f.upperOverride = *nominal + fit.upper;
                f.lowerOverride = *nominal + fit.lower;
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
