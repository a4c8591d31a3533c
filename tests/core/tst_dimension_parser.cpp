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

P frame(const QString &tolerance, double value, GdtSymbol symbol,
    const std::optional<QString> &datum, const QString &description)
{
    return P {.nominal = tolerance,
        .nominalValue = value,
        .plusTol = tolerance,
        .minusTol = u"0.000"_s,
        .upperLimit = value,
        .lowerLimit = 0.0,
        .description = description,
        .criticality = u"critical"_s,
        .method = u"CMM"_s,
        .datum = datum,
        .gdtSymbol = symbol};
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
    void defaultTolerance_data();
    void defaultTolerance();
    void fitTable_data();
    void fitTable();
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
    row(u"0.5 0.05"_s,
        numeric(u"0.5"_s, 0.5, u"+0.200"_s, u"-0.200"_s, 0.7, 0.3, u"minor"_s, kCaliper,
            u"0.5 (+0.200 / -0.200)"_s));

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
    row(u"10-12"_s,
        numeric(u"12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"10X 12 (+0.500 / -0.500)"_s, 10));

    // ISO fits, from the fixed table; signs as the deviations have them.
    row(u"Ø10 H7"_s,
        numeric(u"Ø 10 H7"_s, 10, u"+0.021"_s, u"-0.000"_s, 10.021, 10.0, u"major"_s, kBore,
            u"Ø 10 H7 (+0.021 / -0.000)"_s));
    row(u"Ø20 g6"_s,
        numeric(u"Ø 20 g6"_s, 20, u"-0.007"_s, u"-0.020"_s, 19.993, 19.98, u"critical"_s, kHeight,
            u"Ø 20 g6 (-0.007 / -0.020)"_s));
    row(u"20 k6"_s,
        numeric(u"20 k6"_s, 20, u"+0.015"_s, u"+0.002"_s, 20.015, 20.002, u"critical"_s, kHeight,
            u"20 k6 (+0.015 / +0.002)"_s));
    row(u"20 H6"_s,
        numeric(u"20 H6"_s, 20, u"+0.025"_s, u"-0.000"_s, 20.025, 20.0, u"major"_s, kMicrometer,
            u"20 H6 (+0.025 / -0.000)"_s));
    row(u"R10 h6"_s,
        numeric(u"R 10 h6"_s, 10, u"+0.000"_s, u"-0.013"_s, 10.0, 9.987, u"critical"_s, kHeight,
            u"R 10 h6 (+0.000 / -0.013)"_s));
    // "D " before a fit code is dropped as a stray diameter letter.
    row(u"10 D H7"_s,
        numeric(u"10 H7"_s, 10, u"+0.021"_s, u"-0.000"_s, 10.021, 10.0, u"major"_s, kMicrometer,
            u"10 H7 (+0.021 / -0.000)"_s));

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

    // Angles.
    row(u"45°"_s,
        numeric(u"45"_s, 45, u"+0.500"_s, u"-0.500"_s, 45.5, 44.5, u"minor"_s, kBevel,
            u"45 (+0.500 / -0.500)"_s));
    row(u"30 DEG"_s,
        numeric(u"30"_s, 30, u"+0.500"_s, u"-0.500"_s, 30.5, 29.5, u"minor"_s, kBevel,
            u"30 (+0.500 / -0.500)"_s));
    row(u"1 X 45°"_s,
        numeric(u"45"_s, 45, u"+0.500"_s, u"-0.500"_s, 45.5, 44.5, u"minor"_s, kBevel,
            u"45 (+0.500 / -0.500)"_s));

    // Chamfers keep their size only.
    const auto chamfer = [](const QString &description) {
        return P {.nominal = u"0.5"_s,
            .nominalValue = 0.5,
            .description = description,
            .criticality = u"minor"_s,
            .method = u"Optical Comparator"_s,
            .quantity = 1};
    };
    row(u"0.5 x 45°"_s, chamfer(u"Chamfer 0.5 x 45°"_s));
    row(u"C0.5"_s, chamfer(u"Chamfer C0.5"_s));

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
    const P basic = P {.nominal = u"25.4"_s,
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
    row(u"(12.5)"_s,
        P {.nominal = u"12.5"_s,
            .nominalValue = 12.5,
            .description = u"Ref (12.5)"_s,
            .criticality = u"informational"_s,
            .method = kCaliper,
            .quantity = 1});

    // Surface roughness is always described as Ra.
    const auto roughness = [](const QString &number, double value) {
        return P {.nominal = number,
            .nominalValue = value,
            .upperLimit = value,
            .lowerLimit = 0.0,
            .description = u"Surface Roughness Ra "_s + number + u" µm"_s,
            .criticality = u"major"_s,
            .method = u"Surface Roughness Tester"_s};
    };
    row(u"Ra 1.6"_s, roughness(u"1.6"_s, 1.6));
    row(u"√Ra 3.2"_s, roughness(u"3.2"_s, 3.2));
    row(u"Rz 6.3"_s, roughness(u"6.3"_s, 6.3));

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

    // Dashes become hyphens before GD&T detection: an em dash is no straightness sign here.
    row(u"— 0.02"_s, informational(u"- 0.02"_s));
    row(u"10—12"_s,
        numeric(u"12"_s, 12, u"+0.500"_s, u"-0.500"_s, 12.5, 11.5, u"minor"_s, kCaliper,
            u"10X 12 (+0.500 / -0.500)"_s, 10));

    // Nothing fits.
    row(u"RAD 5"_s, informational(u"RAD 5"_s));
    row(u"abc"_s, informational(u"abc"_s));
    row(u"4X abc"_s, informational(u"abc"_s, 4));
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

void TestDimensionParser::fitTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::newRow("H7") << u"H7"_s << 0.021 << 0.0;
    QTest::newRow("H8") << u"H8"_s << 0.033 << 0.0;
    QTest::newRow("H9") << u"H9"_s << 0.052 << 0.0;
    QTest::newRow("H11") << u"H11"_s << 0.130 << 0.0;
    QTest::newRow("JS7") << u"JS7"_s << 0.010 << -0.010;
    QTest::newRow("P7") << u"P7"_s << -0.008 << -0.029;
    QTest::newRow("h6") << u"h6"_s << 0.0 << -0.013;
    QTest::newRow("h7") << u"h7"_s << 0.0 << -0.021;
    QTest::newRow("h9") << u"h9"_s << 0.0 << -0.052;
    QTest::newRow("g6") << u"g6"_s << -0.007 << -0.020;
    QTest::newRow("f7") << u"f7"_s << -0.020 << -0.041;
    QTest::newRow("k6") << u"k6"_s << 0.015 << 0.002;
    QTest::newRow("p6") << u"p6"_s << 0.035 << 0.022;
    QTest::newRow("codes are case-sensitive") << u"js7"_s << 0.025 << 0.0;
    QTest::newRow("unknown code") << u"G7"_s << 0.025 << 0.0;
}

void TestDimensionParser::fitTable()
{
    QFETCH(QString, code);
    QFETCH(double, upper);
    QFETCH(double, lower);
    const auto fit = EngineeringDimensionParser::fitDeviation(code);
    QCOMPARE(fit.upper, upper);
    QCOMPARE(fit.lower, lower);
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
