/*
 * Qt Test cases fix the inspection helpers' rules. These cover lenient number reading, the bound
 * texts a table shows, per-sample verdicts, the Cpk index and its colour band, status counters and
 * default records. They also cover the quick fixes that rewrite an edit form, how limits and
 * tolerances follow one another after an edit, and the measured verdict with its conflict
 * messages. Local helpers build InspectionData and Balloon values and dispatch a quick fix named
 * by a text key. Most slots are data-driven: a _data slot builds named rows and the matching slot
 * fetches one row and compares fields.
 */
#include "common/lenient_number.h"
#include "services/inspection/inspection_colors.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/limit_rule.h"
#include "services/inspection/quick_fixes.h"

#include <QTest>

using namespace markora;
using namespace markora::inspection;
using namespace Qt::StringLiterals;

// Registers the three structs as meta types so QTest can use them as row column types.
Q_DECLARE_METATYPE(markora::InspectionData)
Q_DECLARE_METATYPE(markora::inspection::InspectionEditFields)
Q_DECLARE_METATYPE(markora::inspection::SampleVerdict)

namespace {

// nullptr becomes std::nullopt, while u"" becomes an engaged empty string, so displayBounds rows
// can tell an absent limit from an empty one.
std::optional<QString> text(const char16_t *value)
{
    return value ? std::optional<QString>(QString::fromUtf16(value)) : std::nullopt;
}

// Builds a record with id b_insp for balloon b and the given limits, and fills supplier1 to
// supplier5 in order. Samples beyond the fifth are dropped, and missing ones stay nullopt.
InspectionData withSamples(const QStringList &samples, const std::optional<QString> &upper,
    const std::optional<QString> &lower)
{
    InspectionData r {
        .id = u"b_insp"_s, .balloonId = u"b"_s, .upperLimit = upper, .lowerLimit = lower};
    // Pointers to the five optional fields let the loop address them by position.
    std::optional<QString> *slots[]
        = {&r.supplier1, &r.supplier2, &r.supplier3, &r.supplier4, &r.supplier5};
    for (qsizetype i = 0; i < samples.size() && i < 5; ++i)
        *slots[i] = samples[i];
    return r;
}

// Without a status the balloon gets no inspection record at all. With a status it gets one whose
// id is the balloon id plus "_insp", the same pattern withSamples uses.
Balloon balloon(const QString &id, std::optional<InspectionStatus> status,
    Criticality criticality = Criticality::minor)
{
    Balloon b {.id = id, .drawingId = u"d"_s};
    if (status) {
        b.inspectionData = InspectionData {
            .id = id + u"_insp"_s, .balloonId = id, .criticality = criticality, .status = *status};
    }
    return b;
}

// A quick fix named as in the data tables: "tol 0.10 0.05", "basic", "ref", "iso",
// "symbol " followed by the prefix, or "auto".
InspectionEditFields applyOperation(const QString &operation, const InspectionEditFields &before)
{
    const QStringList words = operation.split(u' ');
    if (words[0] == u"tol")
        return applyTolerance(before, words[1].toDouble(), words[2].toDouble());
    if (words[0] == u"basic")
        return applyBasic(before);
    if (words[0] == u"ref")
        return applyRef(before);
    if (words[0] == u"iso")
        return applyIsoFit(before).value();
    if (words[0] == u"symbol")
        return insertSymbol(before, operation.mid(7));
    return autoRecalculateFromNominal(before);
}

} // namespace

class TestInspectionEvaluation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lenientNumber_data();
    void lenientNumber();
    void displayBounds_data();
    void displayBounds();
    void samplePass_data();
    void samplePass();
    void capabilityIndex_data();
    void capabilityIndex();
    void cpkColourThresholds_data();
    void cpkColourThresholds();
    void countersRunOverTheWholeList();
    void defaultRecords();
    void displayNamesAndClassCodes();
    void quickFixes_data();
    void quickFixes();
    void quickFixesReadBack_data();
    void quickFixesReadBack();
    void isoFitWithoutDigitsDoesNothing();
    void gdtSymbolIsStoredOnlyWithARecord();
    void limitsFollowEdits_data();
    void limitsFollowEdits();
    void recordEditsFollowTheChangedField_data();
    void recordEditsFollowTheChangedField();
    void staleLimitsAreFoundAndFixed();
    void measuredVerdictAndConflicts_data();
    void measuredVerdictAndConflicts();
};

// readLenientNumber accepts surrounding whitespace, a leading + or - (including U+2212), a missing
// integer or fraction part, an exponent that has digits, and a single decimal comma. It rejects
// units, inner spaces, hex, inf, nan, a lone point, and mixes such as "1,2.3" or "1,2,3", so a
// comma is never a thousands separator.
void TestInspectionEvaluation::lenientNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number"); // invalid for none
    QTest::newRow("padded") << u" 12.5 "_s << QVariant(12.5);
    QTest::newRow("tabs and newline") << u"\t7\n"_s << QVariant(7.0);
    QTest::newRow("signed fraction") << u"-.5"_s << QVariant(-0.5);
    QTest::newRow("trailing point") << u"+3."_s << QVariant(3.0);
    QTest::newRow("exponent") << u"1e-3"_s << QVariant(0.001);
    QTest::newRow("upper exponent") << u"2E3"_s << QVariant(2000.0);
    QTest::newRow("empty") << u""_s << QVariant();
    QTest::newRow("point") << u"."_s << QVariant();
    QTest::newRow("unit") << u"12 mm"_s << QVariant();
    QTest::newRow("two points") << u"1.2.3"_s << QVariant();
    QTest::newRow("hex") << u"0x10"_s << QVariant();
    QTest::newRow("inf") << u"inf"_s << QVariant();
    QTest::newRow("nan") << u"nan"_s << QVariant();
    // 1e999 overflows a double to infinity, and the result is rejected just like an explicit
    // "inf".
    QTest::newRow("overflow") << u"1e999"_s << QVariant();
    QTest::newRow("bare exponent") << u"e5"_s << QVariant();
    QTest::newRow("exponent without digits") << u"5e"_s << QVariant();
    QTest::newRow("inner space") << u"1 2"_s << QVariant();
    QTest::newRow("decimal comma") << u"12,5"_s << QVariant(12.5);
    QTest::newRow("signed decimal comma") << u"-0,02"_s << QVariant(-0.02);
    QTest::newRow("minus sign") << u"\u22120.5"_s << QVariant(-0.5);
    QTest::newRow("comma and point") << u"1,2.3"_s << QVariant();
    QTest::newRow("two commas") << u"1,2,3"_s << QVariant();
}

void TestInspectionEvaluation::lenientNumber()
{
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    const std::optional<double> read = readLenientNumber(text);
    // Presence is checked first; the value is compared only when one was read. QCOMPARE on doubles
    // compares fuzzily, so 1e-3 matches 0.001.
    QCOMPARE(read.has_value(), number.isValid());
    if (read)
        QCOMPARE(*read, number.toDouble());
}

// Each side shows its limit when the limit is present and non-empty, otherwise the matching
// tolerance text, and the two sides decide independently: "mixed" shows the lower limit next to
// the plus tolerance. With nothing set, both sides are empty strings.
void TestInspectionEvaluation::displayBounds_data()
{
    QTest::addColumn<InspectionData>("record");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    // The lambda takes lower, upper, minus, plus, but the designated initialisers must follow the
    // members' declaration order, which is why the fields are listed in a different order below.
    const auto record = [](const char16_t *lower, const char16_t *upper, const char16_t *minus,
                            const char16_t *plus) {
        return InspectionData {.tolerancePlus = text(plus),
            .toleranceMinus = text(minus),
            .upperLimit = text(upper),
            .lowerLimit = text(lower)};
    };
    QTest::newRow("limits win") << record(u"12.400", u"12.600", u"-0.100", u"+0.100") << u"12.400"_s
                                << u"12.600"_s;
    QTest::newRow("empty limits show tolerances")
        << record(u"", u"", u"-0.100", u"+0.100") << u"-0.100"_s << u"+0.100"_s;
    QTest::newRow("absent limits show tolerances")
        << record(nullptr, nullptr, u"-0.1", u"+0.2") << u"-0.1"_s << u"+0.2"_s;
    QTest::newRow("mixed") << record(u"9.5", nullptr, nullptr, u"+0.5") << u"9.5"_s << u"+0.5"_s;
    QTest::newRow("nothing") << record(nullptr, nullptr, nullptr, nullptr) << u""_s << u""_s;
}

void TestInspectionEvaluation::displayBounds()
{
    QFETCH(InspectionData, record);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(displayLower(record), lower);
    QCOMPARE(displayUpper(record), upper);
}

// Limits are inclusive, so a sample equal to either limit passes. An absent side sets no bound,
// but a present unreadable limit makes the sample fail (11 against lower "abc"). An empty or
// unreadable sample, or no limit on either side, gives none rather than fail. Samples and limits
// are both read leniently, so padding and decimal commas work.
void TestInspectionEvaluation::samplePass_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<SampleVerdict>("verdict");
    const auto P = SampleVerdict::pass;
    const auto F = SampleVerdict::fail;
    const auto N = SampleVerdict::none;
    QTest::newRow("inside") << u"10.0"_s << u"9.5"_s << u"10.5"_s << P;
    QTest::newRow("on the lower limit") << u"9.5"_s << u"9.5"_s << u"10.5"_s << P;
    QTest::newRow("on the upper limit") << u"10.5"_s << u"9.5"_s << u"10.5"_s << P;
    QTest::newRow("below") << u"9.49"_s << u"9.5"_s << u"10.5"_s << F;
    QTest::newRow("above") << u"10.51"_s << u"9.5"_s << u"10.5"_s << F;
    QTest::newRow("only a lower limit, above it") << u"12"_s << u"9.5"_s << u""_s << P;
    QTest::newRow("only a lower limit, below it") << u"9"_s << u"9.5"_s << u""_s << F;
    QTest::newRow("unreadable lower limit") << u"11"_s << u"abc"_s << u"10.5"_s << F;
    QTest::newRow("padded sample") << u" 10 "_s << u"9.5"_s << u"10.5"_s << P;
    QTest::newRow("empty sample") << u""_s << u"9.5"_s << u"10.5"_s << N;
    QTest::newRow("unreadable sample") << u"abc"_s << u"9.5"_s << u"10.5"_s << N;
    QTest::newRow("sample with unit") << u"10 mm"_s << u"9.5"_s << u"10.5"_s << N;
    QTest::newRow("no limits") << u"10"_s << u""_s << u""_s << N;
    QTest::newRow("decimal comma sample") << u"10,49"_s << u"9.5"_s << u"10.5"_s << P;
    QTest::newRow("decimal comma limit") << u"10.51"_s << u"9,5"_s << u"10,5"_s << F;
}

void TestInspectionEvaluation::samplePass()
{
    QFETCH(QString, sample);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(SampleVerdict, verdict);
    QCOMPARE(inspection::samplePass(sample, lower, upper), verdict);
    // The record form reads the limits only, never the tolerance texts.
    const InspectionData record {.tolerancePlus = u"+1"_s,
        .toleranceMinus = u"-1"_s,
        .upperLimit = upper,
        .lowerLimit = lower};
    QCOMPARE(inspection::samplePass(sample, record), verdict);
}

// Each row fixes the index and its two-decimal display. Worked example for the first row: only
// 10.0 and 10.2 read, so the mean is 10.1. The sample deviation uses n−1: (0.01+0.01)/1 = 0.02,
// and s = √0.02. Cpu = 0.4/(3s) ≈ 0.943 is the smaller of the two and is shown as "0.94".
void TestInspectionEvaluation::capabilityIndex_data()
{
    QTest::addColumn<InspectionData>("record");
    QTest::addColumn<QVariant>("cpk"); // invalid for none
    QTest::addColumn<QString>("shown");

    // mean 10.1, s = 0.141421; Cpu = 0.943, Cpl = 1.414.
    QTest::newRow("two readable samples")
        << withSamples({u"10.0"_s, u""_s, u"abc"_s, u"10.2"_s, u""_s}, u"10.5"_s, u"9.5"_s)
        << QVariant(0.4 / (3 * std::sqrt(0.02))) << u"0.94"_s;
    // Mean 9.7, squared deviations 0.01+0.01+0 divided by n−1 = 2 gives s = 0.1. Cpl =
    // (9.7−9.5)/0.3 ≈ 0.67 is below Cpu = 0.8/0.3, so the lower side sets the index.
    QTest::newRow("lower side closer")
        << withSamples({u"9.6"_s, u"9.8"_s, u"9.7"_s}, u"10.5"_s, u"9.5"_s)
        << QVariant(0.2 / (3 * 0.1)) << u"0.67"_s;
    // Equal samples have zero spread, and instead of dividing by zero the index is absent and the
    // display empty.
    QTest::newRow("five equal samples")
        << withSamples({u"10.1"_s, u"10.1"_s, u"10.1"_s, u"10.1"_s, u"10.1"_s}, u"10.5"_s, u"9.5"_s)
        << QVariant() << u""_s;
    // The mean of three 0.1 is not exactly 0.1 in binary; equal samples still have no spread.
    QTest::newRow("equal samples with rounding")
        << withSamples({u"0.1"_s, u"0.1"_s, u"0.1"_s}, u"0.2"_s, u"0.0"_s) << QVariant() << u""_s;
    // A single readable sample cannot give a spread, so at least two are needed.
    QTest::newRow("one readable sample")
        << withSamples({u"10"_s, u"x"_s}, u"10.5"_s, u"9.5"_s) << QVariant() << u""_s;
    // Both limits must be present and readable; one missing or unreadable side gives no index
    // rather than a one-sided one.
    QTest::newRow("no upper limit")
        << withSamples({u"10"_s, u"10.2"_s}, std::nullopt, u"9.5"_s) << QVariant() << u""_s;
    QTest::newRow("unreadable lower limit")
        << withSamples({u"10"_s, u"10.2"_s}, u"10.5"_s, u"—"_s) << QVariant() << u""_s;
    // Tolerance texts do not stand in for missing limits here, the same rule samplePass follows.
    InspectionData tolerancesOnly = withSamples({u"10"_s, u"10.2"_s}, u""_s, u""_s);
    tolerancesOnly.tolerancePlus = u"+0.5"_s;
    tolerancesOnly.toleranceMinus = u"-0.5"_s;
    QTest::newRow("tolerances are not limits") << tolerancesOnly << QVariant() << u""_s;
}

void TestInspectionEvaluation::capabilityIndex()
{
    QFETCH(InspectionData, record);
    QFETCH(QVariant, cpk);
    QFETCH(QString, shown);
    const std::optional<double> index = computeCpk(record);
    QCOMPARE(index.has_value(), cpk.isValid());
    // qFuzzyCompare absorbs rounding differences between the expected formula and computeCpk's own
    // order of operations.
    if (index)
        QVERIFY(qFuzzyCompare(*index, cpk.toDouble()));
    // cpkStr must be empty exactly when computeCpk gives nullopt.
    QCOMPARE(cpkStr(record), shown);
}

// The rows place the colour boundaries at 1.67, 1.33 and 1.00, each reached from above. 1.669 and
// 0.999 would round to 1.67 and 1.00 at two decimals, yet they get the lower colour, so the raw
// value is compared, not a rounded one.
void TestInspectionEvaluation::cpkColourThresholds_data()
{
    QTest::addColumn<double>("cpk");
    QTest::addColumn<QColor>("colour");
    const QColor green = QColor::fromRgba(0xFF16A34A);
    const QColor blue = QColor::fromRgba(0xFF2563EB);
    const QColor amber = QColor::fromRgba(0xFFD97706);
    const QColor red = QColor::fromRgba(0xFFDC2626);
    QTest::newRow("2.0") << 2.0 << green;
    QTest::newRow("1.67") << 1.67 << green;
    QTest::newRow("1.669") << 1.669 << blue;
    QTest::newRow("1.33") << 1.33 << blue;
    QTest::newRow("1.00") << 1.00 << amber;
    QTest::newRow("0.999") << 0.999 << red;
    QTest::newRow("negative") << -0.5 << red;
}

void TestInspectionEvaluation::cpkColourThresholds()
{
    QFETCH(double, cpk);
    QFETCH(QColor, colour);
    QCOMPARE(cpkColor(cpk), colour);
}

// Six balloons: one without a record, one pending, two passes, one fail and one NA. Table pending
// is 2, because a balloon with no record counts as pending. The NA balloon is counted in the
// totals but in no other table bucket. The summary's critical count is 2 (the pass and the NA
// balloon), so criticality is counted whatever the status.
void TestInspectionEvaluation::countersRunOverTheWholeList()
{
    const QList<Balloon> balloons {
        balloon(u"none"_s, std::nullopt),
        balloon(u"pending"_s, InspectionStatus::pending),
        balloon(u"pass critical"_s, InspectionStatus::pass, Criticality::critical),
        balloon(u"pass"_s, InspectionStatus::pass),
        balloon(u"fail major"_s, InspectionStatus::fail, Criticality::major),
        balloon(u"na critical"_s, InspectionStatus::na, Criticality::critical),
    };
    QVERIFY(isPending(balloons[0]));
    QVERIFY(isPending(balloons[1]));
    QVERIFY(!isPending(balloons[5]));

    const TableCounters table = tableCounters(balloons);
    QCOMPARE(table.total, 6);
    QCOMPARE(table.pass, 2);
    QCOMPARE(table.fail, 1);
    QCOMPARE(table.pending, 2);

    const SummaryCounters summary = summaryCounters(balloons);
    QCOMPARE(summary.total, 6);
    QCOMPARE(summary.critical, 2);
    QCOMPARE(summary.major, 1);
    QCOMPARE(summary.pass, 2);

    QCOMPARE(failedCount(balloons), 1);
    // A balloon without a record falls back to minor criticality.
    QCOMPARE(effectiveCriticality(balloons[0]), Criticality::minor);
}

// The two defaults build ids differently: the table record puts insp_ in front of the balloon id,
// and the panel record appends _insp.
void TestInspectionEvaluation::defaultRecords()
{
    const InspectionData table = defaultTableRecord(u"d_17"_s);
    QCOMPARE(table.id, u"insp_d_17"_s);
    QCOMPARE(table.balloonId, u"d_17"_s);
    QCOMPARE(table.criticality, Criticality::minor);
    QCOMPARE(table.status, InspectionStatus::pending);
    QVERIFY(!table.signOffInspector && !table.signOffQE && !table.signOffCustomer);
    QVERIFY(!table.nominalValue && !table.upperLimit && !table.gdtType);
    QCOMPARE(defaultPanelRecord(u"d_17"_s).id, u"d_17_insp"_s);
}

// The lists are compared in order, so this pins both the strings and the order in which enumValues
// yields the enumerators.
void TestInspectionEvaluation::displayNamesAndClassCodes()
{
    QStringList names;
    for (const InspectionStatus s : enumValues<InspectionStatus>())
        names.append(statusDisplayName(s));
    QCOMPARE(names, (QStringList {u"PENDING"_s, u"PASS"_s, u"FAIL"_s, u"NA"_s}));
    QStringList codes;
    for (const Criticality c : enumValues<Criticality>())
        codes.append(criticalityClassCode(c));
    QCOMPARE(codes, (QStringList {u"CRI"_s, u"MAJ"_s, u"MIN"_s, u"INF"_s}));
}

void TestInspectionEvaluation::quickFixes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<InspectionEditFields>("before");
    QTest::addColumn<InspectionEditFields>("after");

    const InspectionEditFields dia {.nominal = u"Ø 12.5"_s,
        .upperLimit = u"1.000"_s,
        .lowerLimit = u"0.500"_s,
        .description = u"Bore"_s};
    InspectionEditFields diaAfter = dia;
    diaAfter.tolerancePlus = u"+0.100"_s;
    diaAfter.toleranceMinus = u"-0.100"_s;
    diaAfter.upperLimit = u"12.600"_s;
    diaAfter.lowerLimit = u"12.400"_s;
    // applyTolerance reads 12.5 from "Ø 12.5" and writes 12.5 + 0.1 = 12.600 and 12.5 − 0.1 =
    // 12.400 at three decimals, replacing the old 1.000 and 0.500. The nominal, method and
    // description stay as they were.
    QTest::newRow("±0.10 on Ø 12.5") << u"tol 0.10 0.10"_s << dia << diaAfter;

    InspectionEditFields empty {.upperLimit = u"1.000"_s, .lowerLimit = u"0.500"_s};
    InspectionEditFields emptyAfter = empty;
    emptyAfter.tolerancePlus = u"+0.100"_s;
    emptyAfter.toleranceMinus = u"-0.100"_s;
    // With no nominal only the tolerance texts change, and the old limits stay.
    QTest::newRow("±0.10 on an empty nominal") << u"tol 0.10 0.10"_s << empty << emptyAfter;

    // 25 + 0.10 = 25.100 and 25 − 0.05 = 24.950, with each amount signed and written at three
    // decimals.
    QTest::newRow("+0.1/-0.05 on 25")
        << u"tol 0.10 0.05"_s << InspectionEditFields {.nominal = u"25"_s}
        << InspectionEditFields {.nominal = u"25"_s,
               .tolerancePlus = u"+0.100"_s,
               .toleranceMinus = u"-0.050"_s,
               .upperLimit = u"25.100"_s,
               .lowerLimit = u"24.950"_s};
    // "Ø12.5 ±0.1" reduces to 12.50.1, which is no number: the limits stay.
    QTest::newRow("chip on a nominal with a tolerance")
        << u"tol 0.05 0.05"_s << InspectionEditFields {.nominal = u"Ø12.5 ±0.1"_s}
        << InspectionEditFields {.nominal = u"Ø12.5 ±0.1"_s,
               .tolerancePlus = u"+0.050"_s,
               .toleranceMinus = u"-0.050"_s};

    // basic brackets the nominal, zeroes both tolerances, sets both limits to the nominal
    // (25.000), and replaces the method.
    QTest::newRow("basic on 25") << u"basic"_s
                                 << InspectionEditFields {.nominal = u"25"_s, .method = u"CMM"_s}
                                 << InspectionEditFields {.nominal = u"[25]"_s,
                                        .tolerancePlus = u"0.000"_s,
                                        .toleranceMinus = u"0.000"_s,
                                        .upperLimit = u"25.000"_s,
                                        .lowerLimit = u"25.000"_s,
                                        .method = u"Laser Gauge CMM"_s};
    // Without readable digits the nominal keeps its text and the old upper limit 9 survives, but
    // the tolerances and the method are still written.
    QTest::newRow("basic without digits")
        << u"basic"_s << InspectionEditFields {.nominal = u"abc"_s, .upperLimit = u"9"_s}
        << InspectionEditFields {.nominal = u"abc"_s,
               .tolerancePlus = u"0.000"_s,
               .toleranceMinus = u"0.000"_s,
               .upperLimit = u"9"_s,
               .method = u"Laser Gauge CMM"_s};

    // ref puts the nominal in parentheses and clears both tolerances but keeps the limits.
    QTest::newRow("ref on 40") << u"ref"_s
                               << InspectionEditFields {.nominal = u"40"_s,
                                      .tolerancePlus = u"+0.1"_s,
                                      .toleranceMinus = u"-0.1"_s,
                                      .upperLimit = u"40.100"_s,
                                      .lowerLimit = u"39.900"_s}
                               << InspectionEditFields {.nominal = u"(40)"_s,
                                      .upperLimit = u"40.100"_s,
                                      .lowerLimit = u"39.900"_s};

    // H7 over 10 up to 18 mm is +0.018 (the fixed +0.021 of 18–30 mm once served every size).
    const InspectionEditFields fit125 {.nominal = u"12.5 H7"_s,
        .tolerancePlus = u"+0.018"_s,
        .toleranceMinus = u"-0.000"_s,
        .upperLimit = u"12.518"_s,
        .lowerLimit = u"12.500"_s,
        .method = u"Digital Micrometer"_s,
        .description = u"Shaft"_s};
    // 12.5 + 0.018 = 12.518 and 12.5 − 0 = 12.500. " H7" is appended to the nominal, the method
    // becomes Digital Micrometer, and the description passes through.
    QTest::newRow("H7 fit on 12.5")
        << u"iso"_s << InspectionEditFields {.nominal = u"12.5"_s, .description = u"Shaft"_s}
        << fit125;
    // The fit code is no part of the nominal's digits (they once read 12.57).
    QTest::newRow("H7 fit on 12.5 H7")
        << u"iso"_s << InspectionEditFields {.nominal = u"12.5 H7"_s, .description = u"Shaft"_s}
        << fit125;
    // A tolerance chip ignores the fit suffix and still reads 12.5.
    QTest::newRow("±0.10 on 12.5 H7")
        << u"tol 0.10 0.10"_s << InspectionEditFields {.nominal = u"12.5 H7"_s}
        << InspectionEditFields {.nominal = u"12.5 H7"_s,
               .tolerancePlus = u"+0.100"_s,
               .toleranceMinus = u"-0.100"_s,
               .upperLimit = u"12.600"_s,
               .lowerLimit = u"12.400"_s};
    // The 2X count and the Ø are skipped and the comma is read as a point, so 6.5 ± 0.1 gives
    // 6.600 and 6.400; the nominal keeps the text as typed.
    QTest::newRow("±0.10 on 2X Ø 6,5")
        << u"tol 0.10 0.10"_s << InspectionEditFields {.nominal = u"2X Ø 6,5"_s}
        << InspectionEditFields {.nominal = u"2X Ø 6,5"_s,
               .tolerancePlus = u"+0.100"_s,
               .toleranceMinus = u"-0.100"_s,
               .upperLimit = u"6.600"_s,
               .lowerLimit = u"6.400"_s};
    // From "0.5 x 45°" only 0.5 is kept, and the bracketed nominal drops the angle.
    QTest::newRow("basic on a chamfer")
        << u"basic"_s << InspectionEditFields {.nominal = u"0.5 x 45°"_s}
        << InspectionEditFields {.nominal = u"[0.5]"_s,
               .tolerancePlus = u"0.000"_s,
               .toleranceMinus = u"0.000"_s,
               .upperLimit = u"0.500"_s,
               .lowerLimit = u"0.500"_s,
               .method = u"Laser Gauge CMM"_s};
    // Digits that do not read as a number: the parser finds nothing but the method.
    QTest::newRow("H7 fit on unreadable digits")
        << u"iso"_s << InspectionEditFields {.nominal = u"Ø12.5 ±0.1"_s, .upperLimit = u"9"_s}
        << InspectionEditFields {.nominal = u"12.50.1 H7"_s, .method = u"Visual Inspection"_s};

    // insertSymbol puts the prefix in front and then recalculates. A diameter of 12.5 with no
    // tolerances gets ±0.200, so 12.700 and 12.300. The description is the nominal followed by
    // "(+plus / -minus)".
    QTest::newRow("Ø then recalculation")
        << u"symbol Ø "_s << InspectionEditFields {.nominal = u"12.5"_s}
        << InspectionEditFields {.nominal = u"Ø 12.5"_s,
               .tolerancePlus = u"+0.200"_s,
               .toleranceMinus = u"-0.200"_s,
               .upperLimit = u"12.700"_s,
               .lowerLimit = u"12.300"_s,
               .method = u"Micrometer / Bore Gauge"_s,
               .description = u"Ø 12.5 (+0.200 / -0.200)"_s};
    // A prefix that is already there is not inserted again.
    QTest::newRow("Ø already there")
        << u"symbol Ø "_s << InspectionEditFields {.nominal = u"Ø 12.5"_s}
        << InspectionEditFields {.nominal = u"Ø 12.5"_s,
               .tolerancePlus = u"+0.200"_s,
               .toleranceMinus = u"-0.200"_s,
               .upperLimit = u"12.700"_s,
               .lowerLimit = u"12.300"_s,
               .method = u"Micrometer / Bore Gauge"_s,
               .description = u"Ø 12.5 (+0.200 / -0.200)"_s};
    // The degree sign goes in front too; the angle is read and written back with the sign
    // after the number (the sign in front once made an informational callout of it).
    const InspectionEditFields angle45 {.nominal = u"45°"_s,
        .tolerancePlus = u"+0.500°"_s,
        .toleranceMinus = u"-0.500°"_s,
        .upperLimit = u"45.500"_s,
        .lowerLimit = u"44.500"_s,
        .method = u"Bevel Protractor / CMM"_s,
        .description = u"45° (+0.500° / -0.500°)"_s};
    // The sign typed in front ends up after the number. The tolerance texts carry the degree sign,
    // the limits 45.500 and 44.500 do not, and the stale upper limit 9 is overwritten.
    QTest::newRow("degree sign in front")
        << u"symbol °"_s << InspectionEditFields {.nominal = u"45"_s, .upperLimit = u"9"_s}
        << angle45;
    // Applying the symbol or Auto again to the finished angle changes nothing.
    QTest::newRow("degree sign again") << u"symbol °"_s << angle45 << angle45;
    QTest::newRow("auto keeps an angle") << u"auto"_s << angle45 << angle45;
    // Auto splits "30° ±1°" into the nominal "30°" and ±1°. The tolerance texts keep the form they
    // were written in, while the limits are padded to 31.000 and 29.000.
    QTest::newRow("auto keeps an angular tolerance")
        << u"auto"_s << InspectionEditFields {.nominal = u"30° ±1°"_s}
        << InspectionEditFields {.nominal = u"30°"_s,
               .tolerancePlus = u"+1°"_s,
               .toleranceMinus = u"-1°"_s,
               .upperLimit = u"31.000"_s,
               .lowerLimit = u"29.000"_s,
               .method = u"Bevel Protractor / CMM"_s,
               .description = u"30° (+1° / -1°)"_s};
    // "R " in front reads back as a radius (it once became a visual inspection).
    const InspectionEditFields radius5 {.nominal = u"R 5"_s,
        .tolerancePlus = u"+0.2"_s,
        .toleranceMinus = u"-0.2"_s,
        .upperLimit = u"5.200"_s,
        .lowerLimit = u"4.800"_s,
        .method = u"Digital Caliper"_s,
        .description = u"R 5 (+0.2 / -0.2)"_s};
    // The given ±0.2 is kept as typed, and only the limits 5.200 and 4.800, the method and the
    // description are derived.
    QTest::newRow("R then recalculation") << u"symbol R "_s
                                          << InspectionEditFields {.nominal = u"5"_s,
                                                 .tolerancePlus = u"+0.2"_s,
                                                 .toleranceMinus = u"-0.2"_s}
                                          << radius5;
    QTest::newRow("auto keeps a radius") << u"auto"_s << radius5 << radius5;
    // The counterbore sign goes in front of the existing "Ø ", and the diameter default of ±0.200
    // still applies.
    QTest::newRow("counterbore then recalculation")
        << u"symbol ⌴ "_s << InspectionEditFields {.nominal = u"Ø 12.5"_s}
        << InspectionEditFields {.nominal = u"⌴ Ø 12.5"_s,
               .tolerancePlus = u"+0.200"_s,
               .toleranceMinus = u"-0.200"_s,
               .upperLimit = u"12.700"_s,
               .lowerLimit = u"12.300"_s,
               .method = u"Micrometer / Bore Gauge"_s,
               .description = u"⌴ Ø 12.5 (+0.200 / -0.200)"_s};
    // "2X " appears in the description but not in the nominal. The given tolerances give 12.5 +
    // 0.1 = 12.600 and 12.5 − 0.2 = 12.300.
    QTest::newRow("count prefix with tolerances") << u"symbol 2X "_s
                                                  << InspectionEditFields {.nominal = u"12.5"_s,
                                                         .tolerancePlus = u"+0.1"_s,
                                                         .toleranceMinus = u"-0.2"_s}
                                                  << InspectionEditFields {.nominal = u"12.5"_s,
                                                         .tolerancePlus = u"+0.1"_s,
                                                         .toleranceMinus = u"-0.2"_s,
                                                         .upperLimit = u"12.600"_s,
                                                         .lowerLimit = u"12.300"_s,
                                                         .method = u"Digital Caliper"_s,
                                                         .description = u"2X 12.5 (+0.1 / -0.2)"_s};

    // For a roughness callout the limits come from the Ra value as a maximum (1.600 and 0.000),
    // not from the ±0.1 tolerances. The tolerances, which the parser does not produce, are kept,
    // and the method and description are replaced.
    QTest::newRow("recalculation keeps what the parser lacks")
        << u"auto"_s
        << InspectionEditFields {.nominal = u"Ra 1.6"_s,
               .tolerancePlus = u"+0.1"_s,
               .toleranceMinus = u"-0.1"_s,
               .method = u"CMM"_s}
        << InspectionEditFields {.nominal = u"Ra 1.6"_s,
               .tolerancePlus = u"+0.1"_s,
               .toleranceMinus = u"-0.1"_s,
               .upperLimit = u"1.600"_s,
               .lowerLimit = u"0.000"_s,
               .method = u"Surface Roughness Tester"_s,
               .description = u"Surface Roughness Ra 1.6 µm"_s};
}

void TestInspectionEvaluation::quickFixes()
{
    QFETCH(QString, operation);
    QFETCH(InspectionEditFields, before);
    QFETCH(InspectionEditFields, after);

    const InspectionEditFields got = applyOperation(operation, before);

    // Comparing field by field makes a failure name the field that differs.
    QCOMPARE(got.nominal, after.nominal);
    QCOMPARE(got.tolerancePlus, after.tolerancePlus);
    QCOMPARE(got.toleranceMinus, after.toleranceMinus);
    QCOMPARE(got.upperLimit, after.upperLimit);
    QCOMPARE(got.lowerLimit, after.lowerLimit);
    QCOMPARE(got.method, after.method);
    QCOMPARE(got.description, after.description);
}

// Whatever a quick fix writes, "Auto" (or Enter in any field) reads back to the same nominal,
// tolerances and limits.
void TestInspectionEvaluation::quickFixesReadBack_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("nominal");
    // Every operation meets every nominal. That is 12 × 9 = 108 pairs, less 2 tolerance operations
    // × 4 skipped nominals ("45°", "12.5 H7", "Ø 50 h7", "0.5 x 45°"), which leaves 100 rows.
    const QStringList nominals {u"12.5"_s, u"Ø 12.5"_s, u"R 5"_s, u"45°"_s, u"25.000"_s,
        u"12.5 H7"_s, u"Ø 50 h7"_s, u"2X Ø 6,5"_s, u"0.5 x 45°"_s};
    const QStringList operations {u"tol 0.10 0.10"_s, u"tol 0.05 0.01"_s, u"basic"_s, u"ref"_s,
        u"iso"_s, u"symbol Ø "_s, u"symbol R "_s, u"symbol °"_s, u"symbol ⌴ "_s, u"symbol ↧ "_s,
        u"symbol 2X "_s, u"auto"_s};
    for (const QString &operation : operations) {
        for (const QString &nominal : nominals) {
            // A tolerance chip on a fit or a chamfer contradicts the callout; nothing to keep.
            if (operation.startsWith(u"tol"_s)
                && (nominal.contains(u'H') || nominal.contains(u'h') || nominal.contains(u'x')
                    || nominal.endsWith(u'°'))) {
                continue;
            }
            // Row names read like "basic on Ø 12.5", and qUtf8Printable keeps the non-ASCII signs
            // readable.
            QTest::addRow("%s on %s", qUtf8Printable(operation), qUtf8Printable(nominal))
                << operation << nominal;
        }
    }
}

void TestInspectionEvaluation::quickFixesReadBack()
{
    QFETCH(QString, operation);
    QFETCH(QString, nominal);
    const InspectionEditFields before {.nominal = nominal};
    const InspectionEditFields fixed = applyOperation(operation, before);

    // A second Auto pass must reproduce the tolerances and limits exactly, so each quick fix has
    // to write them in the very form Auto writes.
    const InspectionEditFields again = autoRecalculateFromNominal(fixed);
    // A tolerance chip leaves the nominal as the user typed it ("2X Ø 6,5"), which Auto then
    // writes in its own form ("Ø 6.5"): the size must stay.
    if (operation.startsWith(u"tol "_s))
        QCOMPARE(nominalDigits(again.nominal), nominalDigits(fixed.nominal));
    else
        QCOMPARE(again.nominal, fixed.nominal);
    QCOMPARE(again.tolerancePlus, fixed.tolerancePlus);
    QCOMPARE(again.toleranceMinus, fixed.toleranceMinus);
    QCOMPARE(again.upperLimit, fixed.upperLimit);
    QCOMPARE(again.lowerLimit, fixed.lowerLimit);
}

// With no digits, even in a default-constructed form, applyIsoFit returns nullopt rather than an
// unchanged copy.
void TestInspectionEvaluation::isoFitWithoutDigitsDoesNothing()
{
    QCOMPARE(applyIsoFit(InspectionEditFields {.nominal = u"abc"_s}), std::nullopt);
    QCOMPARE(applyIsoFit(InspectionEditFields {}), std::nullopt);
}

void TestInspectionEvaluation::gdtSymbolIsStoredOnlyWithARecord()
{
    // Without a record the GD&T switch still reports as on, but nothing is stored.
    const GdtSymbolChoice withoutRecord = setGdtSymbol(std::nullopt, GdtSymbol::position);
    QVERIFY(withoutRecord.gdtEnabled);
    QVERIFY(!withoutRecord.recordToStore);

    const InspectionData record {.id = u"b_insp"_s, .balloonId = u"b"_s, .nominalValue = u"5"_s};
    // With a record the symbol is set, and the other fields, such as the nominal, are carried
    // over.
    const GdtSymbolChoice withRecord = setGdtSymbol(record, GdtSymbol::parallelism);
    QVERIFY(withRecord.gdtEnabled);
    QVERIFY(withRecord.recordToStore);
    QCOMPARE(withRecord.recordToStore->gdtType, GdtSymbol::parallelism);
    QCOMPARE(withRecord.recordToStore->nominalValue, u"5"_s);
}

using inspection::LimitField;

// followEdit recomputes whatever depends on the edited field. A tolerance edit moves its own
// limit, a limit edit moves its own tolerance, and a nominal edit moves both limits. The first
// row, for example, gives .234 + .010 = 0.244 while the lower limit stays at 0.226. The edited
// field travels as an int because that is the column type.
void TestInspectionEvaluation::limitsFollowEdits_data()
{
    QTest::addColumn<QStringList>("given"); // nominal, plus, minus, upper, lower
    QTest::addColumn<int>("edited");
    QTest::addColumn<QStringList>("expected");
    const auto row
        = [](const char *name, QStringList given, LimitField edited, QStringList expected) {
              QTest::newRow(name) << given << int(edited) << expected;
          };
    // Inch, three decimals: the tolerance moves the limit.
    row("inch plus tolerance", {u".234"_s, u"+.010"_s, u"-.008"_s, u"0.242"_s, u"0.226"_s},
        LimitField::tolerancePlus, {u".234"_s, u"+.010"_s, u"-.008"_s, u"0.244"_s, u"0.226"_s});
    // Limits use at least three decimals and four when the tolerance has four: .2500 + .0005 =
    // 0.2505. Only the edited side is written, so the lower limit stays empty.
    row("four decimals kept", {u"Ø.2500"_s, u"+.0005"_s, u"-.0000"_s, u""_s, u""_s},
        LimitField::tolerancePlus, {u"Ø.2500"_s, u"+.0005"_s, u"-.0000"_s, u"0.2505"_s, u""_s});
    // 12.5 − 0.05 = 12.450, and the upper limit stays because only the minus field changed.
    row("metric minus tolerance", {u"Ø 12.5"_s, u"+0.1"_s, u"-0.05"_s, u"12.600"_s, u"12.400"_s},
        LimitField::toleranceMinus, {u"Ø 12.5"_s, u"+0.1"_s, u"-0.05"_s, u"12.600"_s, u"12.450"_s});
    // An unsigned minus amount lies below the nominal: 40 − 0.2 = 39.800.
    row("unsigned minus lies below", {u"40"_s, u""_s, u"0.2"_s, u""_s, u""_s},
        LimitField::toleranceMinus, {u"40"_s, u""_s, u"0.2"_s, u""_s, u"39.800"_s});
    // A plus of "0" puts the upper limit on the nominal, written as 10.000.
    row("unilateral +0/-0.1", {u"10"_s, u"0"_s, u"-0.1"_s, u""_s, u""_s}, LimitField::tolerancePlus,
        {u"10"_s, u"0"_s, u"-0.1"_s, u"10.000"_s, u""_s});
    // A signed "+0.1" in the minus field is honoured, so the lower limit lies above the nominal:
    // 20 + 0.1 = 20.100.
    row("both deviations above", {u"20"_s, u"+0.3"_s, u"+0.1"_s, u""_s, u""_s},
        LimitField::toleranceMinus, {u"20"_s, u"+0.3"_s, u"+0.1"_s, u""_s, u"20.100"_s});
    // Editing the upper limit back-computes the plus tolerance: 12.620 − 12.5 = +0.120.
    row("limit moves tolerance", {u"12.5"_s, u"+0.100"_s, u"-0.100"_s, u"12.620"_s, u"12.400"_s},
        LimitField::upperLimit, {u"12.5"_s, u"+0.120"_s, u"-0.100"_s, u"12.620"_s, u"12.400"_s});
    // A lower limit above the nominal writes a positive minus tolerance: 6.05 − 6.00 = +0.050.
    row("lower limit above nominal", {u"6.00"_s, u""_s, u""_s, u"6.15"_s, u"6.05"_s},
        LimitField::lowerLimit, {u"6.00"_s, u""_s, u"+0.050"_s, u"6.15"_s, u"6.05"_s});
    // A lower limit equal to the nominal writes "-0.000" and keeps the minus sign.
    row("lower limit at nominal", {u"8"_s, u""_s, u"-0.2"_s, u""_s, u"8"_s}, LimitField::lowerLimit,
        {u"8"_s, u""_s, u"-0.000"_s, u""_s, u"8"_s});
    // Re-saving an unchanged nominal recomputes limits equal to the old ones.
    row("nominal moves limits", {u"12.5"_s, u"+0.100"_s, u"-0.050"_s, u"12.600"_s, u"12.450"_s},
        LimitField::nominal, {u"12.5"_s, u"+0.100"_s, u"-0.050"_s, u"12.600"_s, u"12.450"_s});
    // 13 + 0.100 = 13.100 and 13 − 0.050 = 12.950.
    row("new nominal", {u"13"_s, u"+0.100"_s, u"-0.050"_s, u"12.600"_s, u"12.450"_s},
        LimitField::nominal, {u"13"_s, u"+0.100"_s, u"-0.050"_s, u"13.100"_s, u"12.950"_s});
    // A ± in the plus field moves only the upper limit, 8.20 + 0.05 = 8.250, because the minus
    // field was not edited.
    row("symmetric ± in the plus field", {u"8.20"_s, u"±0.05"_s, u""_s, u""_s, u""_s},
        LimitField::tolerancePlus, {u"8.20"_s, u"±0.05"_s, u""_s, u"8.250"_s, u""_s});
    // Without a nominal there is nothing to add to, so the old upper limit 9 stays.
    row("no nominal, nothing moves", {u""_s, u"+0.1"_s, u""_s, u"9"_s, u""_s},
        LimitField::tolerancePlus, {u""_s, u"+0.1"_s, u""_s, u"9"_s, u""_s});
    // A lone "+" is not yet a number, so the limit is left alone until the user finishes typing.
    row("half-typed tolerance", {u"12.5"_s, u"+"_s, u""_s, u"12.600"_s, u""_s},
        LimitField::tolerancePlus, {u"12.5"_s, u"+"_s, u""_s, u"12.600"_s, u""_s});
    // The comma is read, but the written limit uses a point: 12.5 + 0.2 = 12.700.
    row("decimal comma", {u"12,5"_s, u"+0,2"_s, u""_s, u""_s, u""_s}, LimitField::tolerancePlus,
        {u"12,5"_s, u"+0,2"_s, u""_s, u"12.700"_s, u""_s});
}

void TestInspectionEvaluation::limitsFollowEdits()
{
    QFETCH(QStringList, given);
    QFETCH(int, edited);
    QFETCH(QStringList, expected);
    const inspection::InspectionEditFields fields {.nominal = given[0],
        .tolerancePlus = given[1],
        .toleranceMinus = given[2],
        .upperLimit = given[3],
        .lowerLimit = given[4]};
    const inspection::InspectionEditFields out = inspection::followEdit(fields, LimitField(edited));
    QCOMPARE((QStringList {out.nominal, out.tolerancePlus, out.toleranceMinus, out.upperLimit,
                 out.lowerLimit}),
        expected);
}

// The record form of followEdit gets the old and new record and recomputes from whichever
// dimension field differs, following the same rules as the field form.
void TestInspectionEvaluation::recordEditsFollowTheChangedField_data()
{
    QTest::addColumn<InspectionData>("after");
    QTest::addColumn<QStringList>("expected"); // plus, minus, upper, lower
    const InspectionData before {.tolerancePlus = u"+0.100"_s,
        .toleranceMinus = u"-0.100"_s,
        .nominalValue = u"12.5"_s,
        .upperLimit = u"12.600"_s,
        .lowerLimit = u"12.400"_s};
    QTest::newRow("tolerance") << before.copyWith({.tolerancePlus = u"+0.2"_s})
                               << QStringList {u"+0.2"_s, u"-0.100"_s, u"12.700"_s, u"12.400"_s};
    // 12.45 − 12.5 is written back as the minus tolerance −0.050.
    QTest::newRow("limit") << before.copyWith({.lowerLimit = u"12.45"_s})
                           << QStringList {u"+0.100"_s, u"-0.050"_s, u"12.600"_s, u"12.45"_s};
    // The Ø is skipped, and 10 ± 0.100 gives 10.100 and 9.900.
    QTest::newRow("nominal") << before.copyWith({.nominalValue = u"Ø 10"_s})
                             << QStringList {u"+0.100"_s, u"-0.100"_s, u"10.100"_s, u"9.900"_s};
    // When a tolerance and its own limit change together, both are kept as entered: 12.9 is not
    // replaced by 12.5 + 0.3 = 12.800.
    QTest::newRow("tolerance and limit given together")
        << before.copyWith({.tolerancePlus = u"+0.3"_s, .upperLimit = u"12.9"_s})
        << QStringList {u"+0.3"_s, u"-0.100"_s, u"12.9"_s, u"12.400"_s};
    // A change outside the dimension fields recomputes nothing.
    QTest::newRow("a sample only")
        << before.copyWith({.supplier1 = u"12.55"_s})
        << QStringList {u"+0.100"_s, u"-0.100"_s, u"12.600"_s, u"12.400"_s};
}

void TestInspectionEvaluation::recordEditsFollowTheChangedField()
{
    QFETCH(InspectionData, after);
    QFETCH(QStringList, expected);
    // Must match the before record in the data slot, because followEdit compares each row's after
    // record against it.
    const InspectionData before {.tolerancePlus = u"+0.100"_s,
        .toleranceMinus = u"-0.100"_s,
        .nominalValue = u"12.5"_s,
        .upperLimit = u"12.600"_s,
        .lowerLimit = u"12.400"_s};
    const InspectionData out = inspection::followEdit(before, after);
    // All four fields are dereferenced, so every row must come back with them set; the before
    // record provides each one.
    QCOMPARE(
        (QStringList {*out.tolerancePlus, *out.toleranceMinus, *out.upperLimit, *out.lowerLimit}),
        expected);
    QCOMPARE(out.supplier1, after.supplier1);
}

void TestInspectionEvaluation::staleLimitsAreFoundAndFixed()
{
    const InspectionData stale {.tolerancePlus = u"+.010"_s,
        .toleranceMinus = u"-.008"_s,
        .nominalValue = u".234"_s,
        .upperLimit = u"0.242"_s,
        .lowerLimit = u"0.226"_s};
    // .234 + .010 = 0.244 differs from the stored 0.242, while .234 − .008 = 0.226 agrees.
    // withLimitsFromTolerances rewrites only what disagrees. In the next check, .234 + .006 = .240
    // and .234 − .004 = .230 match 0.24 and 0.23 at the two decimals those limits carry.
    QVERIFY(inspection::limitsDisagree(stale));
    const InspectionData fixed = inspection::withLimitsFromTolerances(stale);
    QCOMPARE(fixed.upperLimit, u"0.244"_s);
    QCOMPARE(fixed.lowerLimit, u"0.226"_s);
    QVERIFY(!inspection::limitsDisagree(fixed));
    // Limits written with fewer decimals agree at their own precision; records without
    // tolerances or without a readable nominal have nothing to disagree with.
    QVERIFY(!inspection::limitsDisagree(stale.copyWith({.tolerancePlus = u"+0.006"_s,
        .toleranceMinus = u"-0.004"_s,
        .upperLimit = u"0.24"_s,
        .lowerLimit = u"0.23"_s})));
    QVERIFY(!inspection::limitsDisagree(InspectionData {
        .nominalValue = u"6.15/6.00"_s, .upperLimit = u"6.15"_s, .lowerLimit = u"6.00"_s}));
    QVERIFY(!inspection::limitsDisagree(stale.copyWith({.nominalValue = u""_s})));
}

// measuredVerdict checks the five samples, or actualValue, against the limits. It gives none
// without a readable value or without any limit, fail if a readable value lies outside, and pass
// otherwise; unreadable values are skipped. verdictConflict returns a message only when the chosen
// status contradicts that verdict. The message names the offending sample as S plus its slot
// number and quotes the limits as they were written.
void TestInspectionEvaluation::measuredVerdictAndConflicts_data()
{
    QTest::addColumn<InspectionData>("record");
    QTest::addColumn<int>("verdict"); // -1 none
    QTest::addColumn<QString>("passConflict");
    QTest::addColumn<QString>("failConflict");
    const InspectionData band {.upperLimit = u"12.60"_s, .lowerLimit = u"12.40"_s};
    QTest::newRow("no samples") << band << -1 << QString() << QString();
    QTest::newRow("no limits") << InspectionData {.supplier1 = u"12.5"_s} << -1 << QString()
                               << QString();
    // 12.60 equals the upper limit and still counts as inside.
    QTest::newRow("all inside")
        << band.copyWith(
               {.supplier1 = u"12.51"_s, .supplier2 = u"12.49"_s, .supplier3 = u"12.60"_s})
        << int(InspectionStatus::pass) << QString()
        << u"All 3 measured values lie within the limits (12.40 – 12.60). Mark as FAIL anyway?"_s;
    QTest::newRow("one above") << band.copyWith({.supplier1 = u"12.51"_s, .supplier3 = u"12.62"_s})
                               << int(InspectionStatus::fail)
                               << u"S3 12.62 is above the upper limit 12.60. Mark as PASS anyway?"_s
                               << QString();
    QTest::newRow("below, unreadable ignored")
        << band.copyWith({.supplier1 = u"abc"_s, .supplier2 = u"12.1"_s})
        << int(InspectionStatus::fail)
        << u"S2 12.1 is below the lower limit 12.40. Mark as PASS anyway?"_s << QString();
    // A value in actualValue is named "Measured value" instead of a sample slot.
    QTest::newRow("single measured value")
        << InspectionData {.upperLimit = u"6"_s, .lowerLimit = u"5"_s, .actualValue = u"6.2"_s}
        << int(InspectionStatus::fail)
        << u"Measured value 6.2 is above the upper limit 6. Mark as PASS anyway?"_s << QString();
    // With one value the message is singular, and a lone lower limit appears as "from 5";
    // supplier2 counts even though supplier1 is empty.
    QTest::newRow("one inside, lower limit only")
        << InspectionData {.lowerLimit = u"5"_s, .supplier2 = u"5.5"_s}
        << int(InspectionStatus::pass) << QString()
        << u"The measured value lies within the limits (from 5). Mark as FAIL anyway?"_s;
}

void TestInspectionEvaluation::measuredVerdictAndConflicts()
{
    QFETCH(InspectionData, record);
    QFETCH(int, verdict);
    QFETCH(QString, passConflict);
    QFETCH(QString, failConflict);
    const std::optional<InspectionStatus> measured = inspection::measuredVerdict(record);
    // −1 stands for nullopt so the verdict fits an int column.
    QCOMPARE(measured ? int(*measured) : -1, verdict);
    QCOMPARE(inspection::verdictConflict(record, InspectionStatus::pass).value_or(QString()),
        passConflict);
    QCOMPARE(inspection::verdictConflict(record, InspectionStatus::fail).value_or(QString()),
        failConflict);
    // NA and pending never conflict with the measurements, whatever the record holds.
    QVERIFY(!inspection::verdictConflict(record, InspectionStatus::na));
    QVERIFY(!inspection::verdictConflict(record, InspectionStatus::pending));
}

QTEST_GUILESS_MAIN(TestInspectionEvaluation)
#include "tst_inspection_evaluation.moc"
