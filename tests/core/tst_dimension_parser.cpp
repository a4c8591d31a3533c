#include "models/parsed_dimension.h"
#include "services/recognition/engineering_dimension_parser.h"

#include <QTest>

#include <cmath>

using namespace markora;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(markora::ParsedDimension)

namespace {

using P = ParsedDimension;

// Expected results with every field spelled out; a field left out of a row is expected absent.
P numeric(const QString &nominal, double value, const QString &plus, const QString &minus,
    double upper, double lower, const QString &criticality, const QString &method,
    const QString &description, int quantity = 1)
{
    return P {.nominal = nominal,
        .nominalValue = value,
        .plusTol = plus,
        .minusTol = minus,
        .upperLimit = upper,
        .lowerLimit = lower,
        .description = description,
        .criticality = criticality,
        .method = method,
        .quantity = quantity};
}

P informational(const QString &description, std::optional<int> quantity = 1)
{
    return P {.description = description,
        .criticality = u"informational"_s,
        .method = u"Visual Inspection"_s,
        .quantity = quantity};
}

// A frame's nominal keeps its glyph ("⊕ 0.1"), so that reading it again gives the frame.
P frame(const QString &tolerance, double value, GdtSymbol symbol,
    const std::optional<QString> &datum, const QString &description,
    std::optional<int> quantity = std::nullopt)
{
    return P {.nominal = description.mid(1, 1) + u' ' + tolerance,
        .nominalValue = value,
        .plusTol = tolerance,
        .minusTol = u"0.000"_s,
        .upperLimit = value,
        .lowerLimit = 0.0,
        .description = description,
        .criticality = u"critical"_s,
        .method = u"CMM"_s,
        .datum = datum,
        .gdtSymbol = symbol,
        .quantity = quantity};
}

bool sameNumber(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || qFuzzyCompare(1.0 + *a, 1.0 + *b);
}

const QString kCaliper = u"Digital Caliper"_s;
const QString kMicrometer = u"Digital Micrometer"_s;
const QString kBore = u"Micrometer / Bore Gauge"_s;
const QString kHeight = u"CMM / Height Gauge"_s;
const QString kBevel = u"Bevel Protractor / CMM"_s;

} // namespace

class TestDimensionParser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void deviations_data();
    void deviations();
    void defaultTolerance_data();
    void defaultTolerance();
    void fitTable_data();
    void fitTable();
    void roundTrip_data();
    void roundTrip();
    void hostileInputFinishes_data();
    void hostileInputFinishes();
};

void TestDimensionParser::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<ParsedDimension>("expected");

    const auto row = [](const QString &input, const P &expected) {
        QTest::newRow(qUtf8Printable(input)) << input << expected;
    };

    // Empty input.
    row(u""_s, informational(u"Empty callout"_s, std::nullopt));
    row(u"   "_s, informational(u"Empty callout"_s, std::nullopt));

    // Symmetric tolerances; every diameter spelling and every plus-minus spelling agree.
    const P dia10 = numeric(
        u"Ø 10"_s, 10, u"+0.1"_s, u"-0.1"_s, 10.1, 9.9, u"minor"_s, kBore, u"Ø 10 (+0.1 / -0.1)"_s);
    row(u"Ø10 ± 0.1"_s, dia10);
    row(u"ø10 ± 0.1"_s, dia10);
    row(u"Φ10 +- 0.1"_s, dia10);
    row(u"φ10 +/- 0.1"_s, dia10);
    row(u"Ø10 +/- 0.05"_s,
        numeric(u"Ø 10"_s, 10, u"+0.05"_s, u"-0.05"_s, 10.05, 9.95, u"minor"_s, kBore,
            u"Ø 10 (+0.05 / -0.05)"_s));
    row(u"R5 ±0.2"_s,
        numeric(u"R 5"_s, 5, u"+0.2"_s, u"-0.2"_s, 5.2, 4.8, u"minor"_s, kCaliper,
            u"R 5 (+0.2 / -0.2)"_s));

    // Tolerance written apart from, or glued to, a two-decimal nominal.
    const P glued = numeric(u"25.00"_s, 25, u"+0.05"_s, u"-0.05"_s, 25.05, 24.95, u"minor"_s,
        kCaliper, u"25.00 (+0.05 / -0.05)"_s);
    row(u"25.00 0.05"_s, glued);
    row(u"25.000.05"_s, glued);
    // Below 1 the spaced form does not apply and the bare number rule reads "0.5".
    const P half = numeric(u"0.5"_s, 0.5, u"+0.200"_s, u"-0.200"_s, 0.7, 0.3, u"minor"_s, kCaliper,
        u"0.5 (+0.200 / -0.200)"_s);
    row(u"0.5 0.05"_s, half);

    // Asymmetric: a separator must come before the minus sign.
    const P asym = numeric(
        u"10"_s, 10, u"+0.1"_s, u"-0.2"_s, 10.1, 9.8, u"minor"_s, kCaliper, u"10 (+0.1 / -0.2)"_s);
    row(u"10 +0.1/-0.2"_s, asym);
    row(u"10 +0.1 -0.2"_s, asym);
    row(u"10+0.1-0.2"_s,
        numeric(u"10"_s, 10, u"+0.500"_s, u"-0.500"_s, 10.5, 9.5, u"minor"_s, kCaliper,
            u"10 (+0.500 / -0.500)"_s));

    // Limit pairs; a hyphen after a whole number is a count.
    const P pair = numeric(u"10.600"_s, 10.6, u"+0.100"_s, u"-0.100"_s, 10.7, 10.5, u"minor"_s,
        kCaliper, u"10.600 (+0.100 / -0.100)"_s);
    row(u"10.5-10.7"_s, pair);
    row(u"10.5/10.7"_s, pair);
    row(u"10.7/10.5"_s, pair);
    row(u"10.7 - 10.5"_s, pair);
    row(u"R11.30/11.20"_s,
        numeric(u"R 11.250"_s, 11.25, u"+0.050"_s, u"-0.050"_s, 11.3, 11.2, u"minor"_s, kCaliper,
            u"R 11.250 (+0.050 / -0.050)"_s));
    // A size with only its lower deviation is no limit pair (it read 7.50 and 0.20 as the
    // limits: 3.850).
    row(u"7.50 -0.20"_s,
        numeric(u"7.50"_s, 7.5, u"+0"_s, u"-0.20"_s, 7.5, 7.3, u"minor"_s, kCaliper,
            u"7.50 (+0 / -0.20)"_s));
    // A tolerance over a unit length is no limit pair.
    row(u"0.5/25"_s, half);
    row(u"0.5 / 25"_s, half);
    row(u"10-12"_s,
        numeric(u"12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"10X 12 (+0.500 / -0.500)"_s, 10));

    // ISO fits, with the deviations of the nominal's size range; signs as the deviations have
    // them. (The fixed deviations of 18–30 mm once served every size: Ø10 H7 was +0.021.)
    row(u"Ø10 H7"_s,
        numeric(u"Ø 10 H7"_s, 10, u"+0.015"_s, u"-0.000"_s, 10.015, 10.0, u"critical"_s, kHeight,
            u"Ø 10 H7 (+0.015 / -0.000)"_s));
    row(u"Ø20 g6"_s,
        numeric(u"Ø 20 g6"_s, 20, u"-0.007"_s, u"-0.020"_s, 19.993, 19.98, u"critical"_s, kHeight,
            u"Ø 20 g6 (-0.007 / -0.020)"_s));
    row(u"20 k6"_s,
        numeric(u"20 k6"_s, 20, u"+0.015"_s, u"+0.002"_s, 20.015, 20.002, u"critical"_s, kHeight,
            u"20 k6 (+0.015 / +0.002)"_s));
    // H6 is an ISO class like any other (it once fell to a made-up +0.025).
    row(u"20 H6"_s,
        numeric(u"20 H6"_s, 20, u"+0.013"_s, u"-0.000"_s, 20.013, 20.0, u"critical"_s, kHeight,
            u"20 H6 (+0.013 / -0.000)"_s));
    row(u"R10 h6"_s,
        numeric(u"R 10 h6"_s, 10, u"+0.000"_s, u"-0.009"_s, 10.0, 9.991, u"critical"_s, kHeight,
            u"R 10 h6 (+0.000 / -0.009)"_s));
    // "D " before a fit code is dropped as a stray diameter letter.
    row(u"10 D H7"_s,
        numeric(u"10 H7"_s, 10, u"+0.015"_s, u"-0.000"_s, 10.015, 10.0, u"critical"_s, kHeight,
            u"10 H7 (+0.015 / -0.000)"_s));
    row(u"10g6"_s,
        numeric(u"10 g6"_s, 10, u"-0.005"_s, u"-0.014"_s, 9.995, 9.986, u"critical"_s, kHeight,
            u"10 g6 (-0.005 / -0.014)"_s));
    row(u"Ø50 h7"_s,
        numeric(u"Ø 50 h7"_s, 50, u"+0.000"_s, u"-0.025"_s, 50.0, 49.975, u"major"_s, kMicrometer,
            u"Ø 50 h7 (+0.000 / -0.025)"_s));
    row(u"Ø25 H7"_s,
        numeric(u"Ø 25 H7"_s, 25, u"+0.021"_s, u"-0.000"_s, 25.021, 25.0, u"major"_s, kBore,
            u"Ø 25 H7 (+0.021 / -0.000)"_s));
    // JS7 at 25 is ±0.010 exactly: a band of 0.020, critical.
    row(u"25 JS7"_s,
        numeric(u"25 JS7"_s, 25, u"+0.010"_s, u"-0.010"_s, 25.01, 24.99, u"critical"_s, kMicrometer,
            u"25 JS7 (+0.010 / -0.010)"_s));
    // Half micrometres keep their fourth decimal.
    row(u"20 js6"_s,
        numeric(u"20 js6"_s, 20, u"+0.0065"_s, u"-0.0065"_s, 20.0065, 19.9935, u"critical"_s,
            kHeight, u"20 js6 (+0.0065 / -0.0065)"_s));
    // Beyond the tables, or a code that is no ISO class: the callout without limits.
    row(u"Ø600 H7"_s,
        P {.nominal = u"Ø 600 H7"_s,
            .nominalValue = 600,
            .description = u"Ø 600 H7 (outside the ISO 286 tables)"_s,
            .criticality = u"major"_s,
            .method = kMicrometer,
            .quantity = 1});
    row(u"10 Q7"_s,
        P {.nominal = u"10 Q7"_s,
            .nominalValue = 10,
            .description = u"10 Q7 (outside the ISO 286 tables)"_s,
            .criticality = u"major"_s,
            .method = kMicrometer,
            .quantity = 1});

    // Bare numbers: the tolerance follows the decimals shown.
    row(u"4X Ø6.5"_s,
        numeric(u"Ø 6.5"_s, 6.5, u"+0.200"_s, u"-0.200"_s, 6.7, 6.3, u"minor"_s, kBore,
            u"4X Ø 6.5 (+0.200 / -0.200)"_s, 4));
    row(u"3× 12.5"_s,
        numeric(u"12.5"_s, 12.5, u"+0.200"_s, u"-0.200"_s, 12.7, 12.3, u"minor"_s, kCaliper,
            u"3X 12.5 (+0.200 / -0.200)"_s, 3));
    row(u"12.5 DIA"_s,
        numeric(u"Ø 12.5"_s, 12.5, u"+0.200"_s, u"-0.200"_s, 12.7, 12.3, u"minor"_s, kBore,
            u"Ø 12.5 (+0.200 / -0.200)"_s));
    row(u"12"_s,
        numeric(u"12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"12 (+0.500 / -0.500)"_s));
    row(u"12.5"_s,
        numeric(u"12.5"_s, 12.5, u"+0.200"_s, u"-0.200"_s, 12.7, 12.3, u"minor"_s, kCaliper,
            u"12.5 (+0.200 / -0.200)"_s));
    row(u"12.50"_s,
        numeric(u"12.50"_s, 12.5, u"+0.050"_s, u"-0.050"_s, 12.55, 12.45, u"minor"_s, kCaliper,
            u"12.50 (+0.050 / -0.050)"_s));
    row(u"12.500"_s,
        numeric(u"12.500"_s, 12.5, u"+0.010"_s, u"-0.010"_s, 12.51, 12.49, u"critical"_s,
            kMicrometer, u"12.500 (+0.010 / -0.010)"_s));

    // Angles keep the degree sign on the nominal and the tolerances, and their written
    // tolerance (which once fell back to ±0.5 because of the sign).
    const P angle45 = numeric(u"45°"_s, 45, u"+0.500°"_s, u"-0.500°"_s, 45.5, 44.5, u"minor"_s,
        kBevel, u"45° (+0.500° / -0.500°)"_s);
    row(u"45°"_s, angle45);
    row(u"1 X 45°"_s, angle45);
    // The degree chip puts the sign in front.
    row(u"°45"_s, angle45);
    row(u"30 DEG"_s,
        numeric(u"30°"_s, 30, u"+0.500°"_s, u"-0.500°"_s, 30.5, 29.5, u"minor"_s, kBevel,
            u"30° (+0.500° / -0.500°)"_s));
    row(u"30° ±1°"_s,
        numeric(
            u"30°"_s, 30, u"+1°"_s, u"-1°"_s, 31, 29, u"minor"_s, kBevel, u"30° (+1° / -1°)"_s));
    row(u"45°30'"_s, angle45);

    // A chamfer's nominal is the chamfer as written; its value is the size.
    const auto chamfer = [](const QString &description) {
        return P {.nominal = description.mid(8),
            .nominalValue = 0.5,
            .description = description,
            .criticality = u"minor"_s,
            .method = u"Optical Comparator"_s,
            .quantity = 1};
    };
    row(u"0.5 x 45°"_s, chamfer(u"Chamfer 0.5 x 45°"_s));
    row(u"C0.5"_s, chamfer(u"Chamfer C0.5"_s));
    // A countersink written with its angle keeps its sign.
    row(u"⌵ 0.5 x 90°"_s,
        P {.nominal = u"⌵ 0.5 x 90°"_s,
            .nominalValue = 0.5,
            .description = u"Chamfer 0.5 x 90°"_s,
            .criticality = u"minor"_s,
            .method = u"Optical Comparator"_s,
            .quantity = 1});

    // Threads.
    const auto thread = [](const QString &text, int quantity) {
        return P {.nominal = text,
            .description = u"Thread "_s + text,
            .criticality = u"major"_s,
            .method = u"Thread Plug / Ring Gauge"_s,
            .quantity = quantity};
    };
    row(u"2x M8x1.25-6H"_s, thread(u"M8x1.25-6H"_s, 2));
    row(u"1/4-20 UNC-2B"_s, thread(u"1/4-20 UNC-2B"_s, 1));

    // Basic and reference dimensions.
    // The brackets stay on the nominal: without them it would read back as a plain number.
    const P basic = P {.nominal = u"[25.4]"_s,
        .nominalValue = 25.4,
        .plusTol = u"0.000"_s,
        .minusTol = u"0.000"_s,
        .upperLimit = 25.4,
        .lowerLimit = 25.4,
        .description = u"Basic 25.4 (Exact)"_s,
        .criticality = u"major"_s,
        .method = u"CMM"_s,
        .quantity = 1};
    row(u"[25.4]"_s, basic);
    row(u"|25.4|"_s, basic);
    // As the "Basic" quick fix leaves it.
    row(u"[25.4] 0.000 0.000"_s, basic);
    row(u"(12.5)"_s,
        P {.nominal = u"(12.5)"_s,
            .nominalValue = 12.5,
            .description = u"Ref (12.5)"_s,
            .criticality = u"informational"_s,
            .method = kCaliper,
            .quantity = 1});

    // Surface roughness is always described as Ra; the nominal keeps the parameter.
    const auto roughness = [](const QString &number, double value, const QString &parameter) {
        return P {.nominal = parameter + u' ' + number,
            .nominalValue = value,
            .upperLimit = value,
            .lowerLimit = 0.0,
            .description = u"Surface Roughness Ra "_s + number + u" µm"_s,
            .criticality = u"major"_s,
            .method = u"Surface Roughness Tester"_s};
    };
    row(u"Ra 1.6"_s, roughness(u"1.6"_s, 1.6, u"Ra"_s));
    row(u"√Ra 3.2"_s, roughness(u"3.2"_s, 3.2, u"Ra"_s));
    row(u"Rz 6.3"_s, roughness(u"6.3"_s, 6.3, u"Rz"_s));
    // Decimal commas are read wherever a number is read.
    row(u"Ra 6,5"_s, roughness(u"6.5"_s, 6.5, u"Ra"_s));

    // Feature control frames.
    row(u"⏥ 0.05"_s,
        frame(u"0.05"_s, 0.05, GdtSymbol::flatnessSurface, std::nullopt, u"[⏥ 0.05]"_s));
    row(u"0.05 A"_s,
        frame(u"0.05"_s, 0.05, GdtSymbol::perpendicularityFeature, u"A"_s, u"[⊥ 0.05 | A]"_s));
    row(u"POSITION 0.1 A B C"_s,
        frame(u"0.1"_s, 0.1, GdtSymbol::position, u"A B C"_s, u"[⊕ 0.1 | A B C]"_s));
    row(u"⊕ Ø0.1 A B"_s, frame(u"0.1"_s, 0.1, GdtSymbol::position, u"A B"_s, u"[⊕ 0.1 | A B]"_s));
    row(u"⊥|0.02|A|B"_s,
        frame(u"0.02"_s, 0.02, GdtSymbol::perpendicularityFeature, u"A | B"_s,
            u"[⊥ 0.02 | A | B]"_s));
    // A frame without a readable tolerance gets 0.05.
    row(u"⌭"_s, frame(u"0.05"_s, 0.05, GdtSymbol::cylindricity, std::nullopt, u"[⌭ 0.05]"_s));
    // The tolerance as written: 1 or more, a leading point, never the tail of a larger number.
    row(u"⊕ 1.5 A"_s, frame(u"1.5"_s, 1.5, GdtSymbol::position, u"A"_s, u"[⊕ 1.5 | A]"_s));
    row(u"⊥ .02 A"_s,
        frame(u".02"_s, 0.02, GdtSymbol::perpendicularityFeature, u"A"_s, u"[⊥ .02 | A]"_s));
    row(u"∥ 10.05 A"_s,
        frame(u"10.05"_s, 10.05, GdtSymbol::parallelism, u"A"_s, u"[∥ 10.05 | A]"_s));
    // Datums after a material-condition modifier.
    row(u"⊕ Ø0.1 Ⓜ A B C"_s,
        frame(u"0.1"_s, 0.1, GdtSymbol::position, u"A B C"_s, u"[⊕ 0.1 | A B C]"_s));
    row(u"⊕ Ø0.1 (M) A B"_s,
        frame(u"0.1"_s, 0.1, GdtSymbol::position, u"A B"_s, u"[⊕ 0.1 | A B]"_s));
    // The catalogue's own glyphs are symbols too.
    row(u"⇗ 0.05 A"_s, frame(u"0.05"_s, 0.05, GdtSymbol::totalRunout, u"A"_s, u"[⇗ 0.05 | A]"_s));
    row(u"⟶ 0.1"_s,
        frame(u"0.1"_s, 0.1, GdtSymbol::straightnessSurface, std::nullopt, u"[⟶ 0.1]"_s));
    row(u"0,6 A"_s,
        frame(u"0.6"_s, 0.6, GdtSymbol::perpendicularityFeature, u"A"_s, u"[⊥ 0.6 | A]"_s));
    // A count before the frame is its quantity.
    row(u"3X ⊕ .020|A|B|C"_s,
        frame(u".020"_s, 0.02, GdtSymbol::position, u"A | B | C"_s, u"[⊕ .020 | A | B | C]"_s, 3));

    // Decimal thresholds: a ±0.010 band is 0.020 whatever binary rounding makes of it.
    row(u"1.000"_s,
        numeric(u"1.000"_s, 1, u"+0.010"_s, u"-0.010"_s, 1.01, 0.99, u"critical"_s, kMicrometer,
            u"1.000 (+0.010 / -0.010)"_s));
    row(u"0.250 IN"_s,
        numeric(u"0.250"_s, 0.25, u"+0.010"_s, u"-0.010"_s, 0.26, 0.24, u"critical"_s, kMicrometer,
            u"0.250 (+0.010 / -0.010)"_s));
    row(u"10 +0.010 -0.005"_s,
        numeric(u"10"_s, 10, u"+0.010"_s, u"-0.005"_s, 10.01, 9.995, u"critical"_s, kHeight,
            u"10 (+0.010 / -0.005)"_s));
    row(u"30 +0.03 -0.02"_s,
        numeric(u"30"_s, 30, u"+0.03"_s, u"-0.02"_s, 30.03, 29.98, u"major"_s, kMicrometer,
            u"30 (+0.03 / -0.02)"_s));

    // Decimal commas; a comma between digits is a decimal comma.
    row(u"Ø10 ± 0,1"_s, dia10);
    row(u"2x Ø3,40"_s,
        numeric(u"Ø 3.40"_s, 3.4, u"+0.050"_s, u"-0.050"_s, 3.45, 3.35, u"minor"_s, kBore,
            u"2X Ø 3.40 (+0.050 / -0.050)"_s, 2));
    // ⌀ (U+2300) and ∅ are diameters; U+2212 is a minus sign.
    row(u"⌀10 ± 0.1"_s, dia10);
    row(u"∅10 +0.1 −0.1"_s, dia10);

    // Radii as the parser writes them back.
    row(u"R 5 +0.2 -0.2"_s,
        numeric(u"R 5"_s, 5, u"+0.2"_s, u"-0.2"_s, 5.2, 4.8, u"minor"_s, kCaliper,
            u"R 5 (+0.2 / -0.2)"_s));

    // Signs before the size: spherical diameter, counterbore, controlled radius.
    row(u"2X SØ 1.250 ±.008"_s,
        numeric(u"SØ 1.250"_s, 1.25, u"+.008"_s, u"-.008"_s, 1.258, 1.242, u"critical"_s, kBore,
            u"2X SØ 1.250 (+.008 / -.008)"_s, 2));
    row(u"2X ⌴ ∅.812 ±.020"_s,
        numeric(u"⌴ Ø .812"_s, 0.812, u"+.020"_s, u"-.020"_s, 0.832, 0.792, u"major"_s, kBore,
            u"2X ⌴ Ø .812 (+.020 / -.020)"_s, 2));
    row(u"2X CR.50 ±.02"_s,
        numeric(u"CR .50"_s, 0.5, u"+.02"_s, u"-.02"_s, 0.52, 0.48, u"major"_s, kMicrometer,
            u"2X CR .50 (+.02 / -.02)"_s, 2));
    row(u"⌵ Ø10"_s,
        numeric(u"⌵ Ø 10"_s, 10, u"+0.500"_s, u"-0.500"_s, 10.5, 9.5, u"minor"_s, kBore,
            u"⌵ Ø 10 (+0.500 / -0.500)"_s));
    row(u"↧ 6.5"_s,
        numeric(u"↧ 6.5"_s, 6.5, u"+0.200"_s, u"-0.200"_s, 6.7, 6.3, u"minor"_s, kCaliper,
            u"↧ 6.5 (+0.200 / -0.200)"_s));
    row(u"SR 12"_s,
        numeric(u"SR 12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"SR 12 (+0.500 / -0.500)"_s));

    // Stacked tolerances in reading order, the upper deviation first.
    row(u"+0.05 28.40-0.02"_s,
        numeric(u"28.40"_s, 28.4, u"+0.05"_s, u"-0.02"_s, 28.45, 28.38, u"major"_s, kCaliper,
            u"28.40 (+0.05 / -0.02)"_s));
    row(u"+0.30 2x⌀5.20-0.10"_s,
        numeric(u"Ø 5.20"_s, 5.2, u"+0.30"_s, u"-0.10"_s, 5.5, 5.1, u"minor"_s, kBore,
            u"2X Ø 5.20 (+0.30 / -0.10)"_s, 2));

    // Dashes become hyphens before GD&T detection: an em dash is no straightness sign here.
    row(u"— 0.02"_s, informational(u"- 0.02"_s));
    row(u"10—12"_s,
        numeric(u"12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"10X 12 (+0.500 / -0.500)"_s, 10));

    // Nothing fits.
    row(u"RAD 5"_s, informational(u"RAD 5"_s));
    row(u"abc"_s, informational(u"abc"_s));
    row(u"4X abc"_s, informational(u"abc"_s, 4));
    // A count of nothing keeps a description (it was once empty).
    row(u"4X"_s, informational(u"4X"_s, 4));
    // Numbers that do not convert let later forms try, down to the informational record.
    row(u"1.2.3"_s, informational(u"1.2.3"_s));
    row(u"1.2.3 ± 0.1"_s, informational(u"1.2.3 ± 0.1"_s));
    row(u"."_s, informational(u"."_s));
}

void TestDimensionParser::parse()
{
    QFETCH(QString, input);
    QFETCH(ParsedDimension, expected);

    const ParsedDimension got = EngineeringDimensionParser::instance().parse(input);
    QCOMPARE(got.description, expected.description);
    QCOMPARE(got.nominal, expected.nominal);
    QVERIFY2(sameNumber(got.nominalValue, expected.nominalValue), "nominalValue");
    QCOMPARE(got.plusTol, expected.plusTol);
    QCOMPARE(got.minusTol, expected.minusTol);
    QVERIFY2(sameNumber(got.upperLimit, expected.upperLimit), "upperLimit");
    QVERIFY2(sameNumber(got.lowerLimit, expected.lowerLimit), "lowerLimit");
    QCOMPARE(got.criticality, expected.criticality);
    QCOMPARE(got.method, expected.method);
    QCOMPARE(got.datum, expected.datum);
    QCOMPARE(got.gdtSymbol, expected.gdtSymbol);
    QCOMPARE(got.quantity, expected.quantity);
}

// A deviation given on one side only is zero on the other, however the two are written or
// stacked: every form of each size must give the same limits. A wrong limit passes a bad part.
void TestDimensionParser::deviations_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::addColumn<int>("quantity");

    struct Size
    {
        QString prefix; // count and sign, as written before the size
        QString size;
        QString deviation; // unsigned
        QString zero; // how the page writes a zero deviation
        int quantity;
    };
    const QList<Size> sizes {
        {QString(), u"10"_s, u"0.1"_s, u"0"_s, 1},
        {QString(), u"40"_s, u"0.2"_s, u"0"_s, 1},
        {QString(), u"8"_s, u"0.3"_s, u"0"_s, 1},
        {QString(), u"7.50"_s, u"0.20"_s, u"0.00"_s, 1},
        {QString(), u"25.40"_s, u"0.05"_s, u"0"_s, 1},
        {u"Ø"_s, u"12"_s, u"0.05"_s, u"0"_s, 1},
        {u"2x ⌀"_s, u"4.80"_s, u"0.1"_s, u"0"_s, 2},
        {QString(), u".250"_s, u".003"_s, u".000"_s, 1},
        {u"4X Ø"_s, u"1.500"_s, u".005"_s, u"0"_s, 4},
    };
    for (const Size &s : sizes) {
        const double n = s.size.toDouble();
        const double d = s.deviation.toDouble();
        const QString callout = s.prefix + s.size + u' ';
        const auto row = [&](const QString &written, const QString &plus, const QString &minus,
                             double upper, double lower) {
            const QString input = callout + written;
            QTest::newRow(qUtf8Printable(input))
                << input << plus << minus << n << upper << lower << s.quantity;
        };
        const QString up = u'+' + s.deviation;
        const QString down = u'-' + s.deviation;
        // Upper deviation only.
        row(up, up, u"-0"_s, n + d, n);
        row(up + u'/' + s.zero, up, u'-' + s.zero, n + d, n);
        row(up + u' ' + s.zero, up, u'-' + s.zero, n + d, n);
        row(s.zero + u' ' + up, up, u'-' + s.zero, n + d, n);
        row(up + u" -"_s + s.zero, up, u'-' + s.zero, n + d, n);
        // Lower deviation only.
        row(down, u"+0"_s, down, n, n - d);
        row(s.zero + u'/' + down, u'+' + s.zero, down, n, n - d);
        row(s.zero + u' ' + down, u'+' + s.zero, down, n, n - d);
        row(down + u" +"_s + s.zero, u'+' + s.zero, down, n, n - d);
        row(down + u' ' + s.zero, u'+' + s.zero, down, n, n - d);
        // Both, lower first as a stack may be read.
        row(down + u" +"_s + s.deviation, up, down, n + d, n - d);
        // The lower half glued to a decimal size, the upper one after it.
        if (s.size.contains(u'.')) {
            const QString glued = s.prefix + s.size + down + u" +"_s + s.deviation;
            QTest::newRow(qUtf8Printable(glued))
                << glued << up << down << n << n + d << n - d << s.quantity;
        }
    }
}

void TestDimensionParser::deviations()
{
    QFETCH(QString, input);
    QFETCH(QString, plus);
    QFETCH(QString, minus);
    QFETCH(double, nominal);
    QFETCH(double, upper);
    QFETCH(double, lower);
    QFETCH(int, quantity);
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(input);
    QVERIFY2(sameNumber(d.nominalValue, nominal), qPrintable(d.description));
    QCOMPARE(d.plusTol, plus);
    QCOMPARE(d.minusTol, minus);
    QVERIFY2(sameNumber(d.upperLimit, upper), qPrintable(d.description));
    QVERIFY2(sameNumber(d.lowerLimit, lower), qPrintable(d.description));
    QCOMPARE(d.quantity, quantity);
}

void TestDimensionParser::defaultTolerance_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("isAngle");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("angle") << u"12.500"_s << true << 0.5;
    QTest::newRow("whole") << u"12"_s << false << 0.5;
    QTest::newRow("one decimal") << u"12.5"_s << false << 0.2;
    QTest::newRow("two decimals") << u"12.50"_s << false << 0.05;
    QTest::newRow("three decimals") << u"12.500"_s << false << 0.01;
    QTest::newRow("four decimals") << u"12.5000"_s << false << 0.01;
    QTest::newRow("trailing point") << u"12."_s << false << 0.01;
    QTest::newRow("second piece only") << u"1.2.345"_s << false << 0.2;
}

void TestDimensionParser::defaultTolerance()
{
    QFETCH(QString, number);
    QFETCH(bool, isAngle);
    QFETCH(double, tolerance);
    QCOMPARE(EngineeringDimensionParser::getDefaultTolerance(number, isAngle), tolerance);
}

// ISO 286 deviations by size range, in micrometres as the tables print them. A size on a range
// bound belongs to the lower range ("over 6 up to and including 10").
void TestDimensionParser::fitTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<double>("upper"); // µm
    QTest::addColumn<double>("lower");
    const auto row
        = [](const char *name, const QString &code, double nominal, double upper, double lower) {
              QTest::newRow(name) << code << nominal << true << upper << lower;
          };
    const auto none = [](const char *name, const QString &code, double nominal) {
        QTest::newRow(name) << code << nominal << false << 0.0 << 0.0;
    };
    row("H7 at 3", u"H7"_s, 3, 10, 0);
    row("H7 at 10", u"H7"_s, 10, 15, 0);
    row("H7 over 10", u"H7"_s, 10.001, 18, 0);
    row("H7 at 18", u"H7"_s, 18, 18, 0);
    row("H7 at 25", u"H7"_s, 25, 21, 0);
    row("H7 at 30", u"H7"_s, 30, 21, 0);
    row("H7 at 50", u"H7"_s, 50, 25, 0);
    row("H7 at 500", u"H7"_s, 500, 63, 0);
    row("H8 at 40", u"H8"_s, 40, 39, 0);
    row("H9 at 100", u"H9"_s, 100, 87, 0);
    row("H11 at 200", u"H11"_s, 200, 290, 0);
    row("h6 at 10", u"h6"_s, 10, 0, -9);
    row("h7 at 50", u"h7"_s, 50, 0, -25);
    row("h9 at 30", u"h9"_s, 30, 0, -52);
    row("g6 at 10", u"g6"_s, 10, -5, -14);
    row("g6 at 20", u"g6"_s, 20, -7, -20);
    row("f7 at 18", u"f7"_s, 18, -16, -34);
    row("f7 at 30", u"f7"_s, 30, -20, -41);
    row("e8 at 50", u"e8"_s, 50, -50, -89);
    row("d9 at 80", u"d9"_s, 80, -100, -174);
    row("c11 at 40", u"c11"_s, 40, -120, -280);
    row("c11 at 45", u"c11"_s, 45, -130, -290);
    row("a11 at 5", u"a11"_s, 5, -270, -345);
    row("k6 at 20", u"k6"_s, 20, 15, 2);
    row("k6 at 3", u"k6"_s, 3, 6, 0);
    row("k8 at 20", u"k8"_s, 20, 33, 0);
    row("m6 at 40", u"m6"_s, 40, 25, 9);
    row("n6 at 10", u"n6"_s, 10, 19, 10);
    row("p6 at 20", u"p6"_s, 20, 35, 22);
    row("p6 at 120", u"p6"_s, 120, 59, 37);
    row("r6 at 100", u"r6"_s, 100, 73, 51);
    row("s6 at 65", u"s6"_s, 65, 72, 53);
    row("u6 at 40", u"u6"_s, 40, 76, 60);
    row("j6 at 20", u"j6"_s, 20, 9, -4);
    row("js6 at 20", u"js6"_s, 20, 6.5, -6.5);
    row("js7 at 25", u"js7"_s, 25, 10, -10);
    row("JS7 at 40", u"JS7"_s, 40, 12, -12);
    // IT8 is 39 here: odd IT values of grades 7 to 11 are rounded down to whole micrometres.
    row("JS8 at 40", u"JS8"_s, 40, 19, -19);
    row("js5 at 20", u"js5"_s, 20, 4.5, -4.5);
    row("js3 at 5", u"js3"_s, 5, 1.25, -1.25);
    row("h1 at 2", u"h1"_s, 2, 0, -0.8);
    row("G7 at 20", u"G7"_s, 20, 28, 7);
    row("F8 at 10", u"F8"_s, 10, 35, 13);
    row("E9 at 60", u"E9"_s, 60, 134, 60);
    row("J7 at 30", u"J7"_s, 30, 12, -9);
    row("K7 at 40", u"K7"_s, 40, 7, -18);
    row("K6 at 3", u"K6"_s, 3, 0, -6);
    row("M7 at 20", u"M7"_s, 20, 0, -21);
    row("M6 at 8", u"M6"_s, 8, -3, -12);
    row("M6 at 300", u"M6"_s, 300, -9, -41);
    row("N7 at 40", u"N7"_s, 40, -8, -33);
    row("N9 at 40", u"N9"_s, 40, 0, -62);
    row("P7 at 20", u"P7"_s, 20, -14, -35);
    row("P9 at 20", u"P9"_s, 20, -22, -74);
    row("S7 at 40", u"S7"_s, 40, -34, -59);
    row("U7 at 50", u"U7"_s, 50, -61, -86);
    none("above 500", u"H7"_s, 500.5);
    none("zero", u"H7"_s, 0);
    none("no such letter", u"Q7"_s, 10);
    none("grade above 18", u"H19"_s, 10);
    none("mixed case", u"Js7"_s, 10);
    none("t below 24 mm", u"t6"_s, 20);
    none("cd above 10 mm", u"cd8"_s, 12);
    none("a up to 1 mm", u"a11"_s, 1);
}

void TestDimensionParser::fitTable()
{
    QFETCH(QString, code);
    QFETCH(double, nominal);
    QFETCH(bool, defined);
    QFETCH(double, upper);
    QFETCH(double, lower);
    const auto fit = EngineeringDimensionParser::fitDeviation(code, nominal);
    QCOMPARE(fit.has_value(), defined);
    if (!fit)
        return;
    QCOMPARE(std::round(fit->upper * 1e5), std::round(upper * 100));
    QCOMPARE(std::round(fit->lower * 1e5), std::round(lower * 100));
}

// Whatever the parser writes reads back to the same result: the properties panel's "Auto" and
// every Enter join nominal, plus and minus text and parse them again.
void TestDimensionParser::roundTrip_data()
{
    QTest::addColumn<QString>("input");
    for (const QString &input : {u"Ø10 ± 0.1"_s, u"R5 ±0.2"_s, u"R 5"_s, u"25.000.05"_s,
             u"10 +0.1/-0.2"_s, u"10.5-10.7"_s, u"Ø10 H7"_s, u"R10 h6"_s, u"20 js6"_s, u"Ø600 H7"_s,
             u"4X Ø6.5"_s, u"12.500"_s, u"45°"_s, u"30 DEG"_s, u"30° ±1°"_s, u"0.5 x 45°"_s,
             u"C0.5"_s, u"2x M8x1.25-6H"_s, u"[25.4]"_s, u"|25.4|"_s, u"(12.5)"_s, u"Ra 1.6"_s,
             u"Rz 6.3"_s, u"⏥ 0.05"_s, u"0.05 A"_s, u"POSITION 0.1 A B C"_s, u"⊕ Ø0.1 Ⓜ A B C"_s,
             u"⊕ 1.5 A"_s, u"⇗ 0.05 A"_s, u"— 0.02"_s, u"⌭"_s, u"3X ⊕ .020|A|B|C"_s,
             u"2X SØ 1.250 ±.008"_s, u"2X ⌴ ∅.812 ±.020"_s, u"2X CR.50 ±.02"_s, u"SR 12"_s,
             u"↧ 6.5"_s, u"+0.05 28.40-0.02"_s, u"+0.30 2x⌀5.20-0.10"_s, u"Ø10 ± 0,1"_s, u"1.000"_s,
             u"⌵ 0.5 x 90°"_s, u"RAD 5"_s}) {
        QTest::newRow(qUtf8Printable(input)) << input;
    }
}

void TestDimensionParser::roundTrip()
{
    QFETCH(QString, input);
    const EngineeringDimensionParser &parser = EngineeringDimensionParser::instance();
    const ParsedDimension first = parser.parse(input);
    const auto written = [](const ParsedDimension &d, const QString &fallback) -> QString {
        return d.nominal.value_or(fallback) + u' ' + d.plusTol.value_or(QString()) + u' '
            + d.minusTol.value_or(QString());
    };
    const ParsedDimension again = parser.parse(written(first, first.description));
    QCOMPARE(again.nominal, first.nominal);
    QCOMPARE(again.plusTol, first.plusTol);
    QCOMPARE(again.minusTol, first.minusTol);
    QVERIFY2(sameNumber(again.nominalValue, first.nominalValue), "nominalValue");
    QVERIFY2(sameNumber(again.upperLimit, first.upperLimit), "upperLimit");
    QVERIFY2(sameNumber(again.lowerLimit, first.lowerLimit), "lowerLimit");
    QCOMPARE(again.criticality, first.criticality);
    QCOMPARE(again.method, first.method);
    QCOMPARE(again.gdtSymbol.has_value(), first.gdtSymbol.has_value());
    // And it stays there.
    QCOMPARE(parser.parse(written(again, again.description)), again);
}

// Long hostile callouts must come back (a backtracking pattern would stall here far beyond the
// test time-out) and still follow the rules.
void TestDimensionParser::hostileInputFinishes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("criticality");
    const qsizetype n = 100'000;
    QTest::newRow("digit run then x") << QString(n, u'1') + u" x"_s << u"informational"_s;
    // Far too many digits for a number: no form converts it.
    QTest::newRow("digit run before a fraction")
        << QString(n, u'1') + u" 0.x"_s << u"informational"_s;
    QTest::newRow("asymmetric with long separator")
        << u"1+1"_s + QString(n, u' ') + u"x"_s << u"minor"_s;
    QTest::newRow("asymmetric with hyphen run")
        << u"1 +1 "_s + QString(n, u'-') + u"x"_s << u"minor"_s;
    QTest::newRow("frame with long spaces")
        << u"⊕0.1"_s + QString(n, u' ') + u"x"_s << u"critical"_s;
    QTest::newRow("piped tail") << u"⊥0.1"_s + u"|A"_s.repeated(n / 2) + u"|"_s << u"critical"_s;
    QTest::newRow("spaced datums") << u"1 A "_s.repeated(n / 4) + u"x"_s << u"minor"_s;
    QTest::newRow("chamfer digits") << u"C"_s + QString(n, u'1') + u"x"_s << u"minor"_s;
    QTest::newRow("count then spaces") << u"4x"_s + QString(n, u' ') + u"5"_s << u"minor"_s;
    // Each number is finite but their sum is not: the symmetric form gives way to the bare
    // number, whose limits differ by less than the number's precision.
    const QString huge = u"17"_s + QString(307, u'0');
    QTest::newRow("limits beyond the largest double") << huge + u" ± "_s + huge << u"critical"_s;
}

void TestDimensionParser::hostileInputFinishes()
{
    QFETCH(QString, input);
    QFETCH(QString, criticality);
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(input);
    QCOMPARE(d.criticality, criticality);
    QVERIFY(std::isfinite(d.upperLimit.value_or(0.0)) && std::isfinite(d.lowerLimit.value_or(0.0)));
}

QTEST_GUILESS_MAIN(TestDimensionParser)
#include "tst_dimension_parser.moc"
