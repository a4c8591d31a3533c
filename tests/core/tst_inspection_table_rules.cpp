/*
 * Checks the inspection table's rules against a fixed list of five balloons. It covers which rows
 * the search and the criticality and status filters leave visible, the column catalogue and its
 * presets, how a group edit builds records, how NCR numbers are formed, and how TableNotifier
 * merges partial updates. Filtering goes through numbersShown, which turns the row indexes from
 * shownRows back into balloon numbers, so each data row can state its result as a plain list in
 * fixture order.
 */
#include "providers/table_notifier.h"
#include "services/inspection/inspection_table_rules.h"

#include <QSignalSpy>
#include <QTest>

using namespace markora;
using namespace markora::inspection;
using namespace Qt::StringLiterals;

// Both types travel through QTest data columns and QFETCH, which keep values in QVariant, so they
// must be registered metatypes.
Q_DECLARE_METATYPE(markora::TableState)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The balloon id is d_ plus the number. When a record is given, its id and balloonId are derived
// from that id so the record points back at its balloon: number 7 gives balloon d_7 and record
// d_7_insp. Passing nullopt leaves the balloon without a record.
Balloon balloon(int number, std::optional<InspectionData> record)
{
    const QString id = u"d_"_s + QString::number(number);
    if (record) {
        record->id = id + u"_insp"_s;
        record->balloonId = id;
    }
    return Balloon {.id = id, .drawingId = u"d"_s, .number = number, .inspectionData = record};
}

// Balloon 12, 120, 7 (diameter nominal, pass), 8 (method mentions 12, fail, critical),
// 9 (no record).
QList<Balloon> fixture()
{
    // Order matters: the filter rows expect numbers back in this order, and the group-edit test
    // picks balloons by index 2, 3 and 4.
    return {
        balloon(12, InspectionData {}),
        balloon(120, InspectionData {.status = InspectionStatus::pass}),
        balloon(7, InspectionData {.nominalValue = u"Ø 6.5"_s, .status = InspectionStatus::pass}),
        balloon(8,
            InspectionData {.measurementMethod = u"CMM Prog 12"_s,
                .criticality = Criticality::critical,
                .status = InspectionStatus::fail}),
        balloon(9, std::nullopt),
    };
}

// Builds a fresh fixture on each call, so shownRows always sees the unmodified list.
QList<int> numbersShown(const TableState &state)
{
    QList<int> numbers;
    const QList<Balloon> list = fixture();
    for (const int row : shownRows(list, state))
        numbers.append(list.at(row).number);
    return numbers;
}

} // namespace

class TestInspectionTableRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtering_data();
    void filtering();
    void columnsAndPresets();
    void groupEditSkipsBalloonsWithoutRecord();
    void ncrNumbers_data();
    void ncrNumbers();
    void tableNotifierKeepsTheOtherHalf();
};

void TestInspectionTableRules::filtering_data()
{
    QTest::addColumn<TableState>("state");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("nothing") << TableState {} << QList<int> {12, 120, 7, 8, 9};
    // Search matches substrings over the number and the record's text, so 12 also hits 120 and
    // balloon 8's measurement method, but not 7 or 9.
    QTest::newRow("12 finds 12, 120 and the method")
        << TableState {.search = u"12"_s} << QList<int> {12, 120, 8};
    QTest::newRow("diameter sign") << TableState {.search = u"ø"_s} << QList<int> {7};
    QTest::newRow("letters ignore case") << TableState {.search = u"cmm"_s} << QList<int> {8};
    // Balloon 9 has no record, so its number alone is enough for it to be found.
    QTest::newRow("number equals") << TableState {.search = u"9"_s} << QList<int> {9};
    QTest::newRow("search is not trimmed") << TableState {.search = u" 9"_s} << QList<int> {9};
    // A status filter needs a record to compare against, so record-less balloon 9 is hidden
    // whatever status is chosen.
    QTest::newRow("status FAIL hides balloons without record")
        << TableState {.statusFilter = u"fail"_s} << QList<int> {8};
    // Balloon 12's default record counts as pending, although the fixture never sets its status.
    QTest::newRow("status pending needs a record")
        << TableState {.statusFilter = u"pending"_s} << QList<int> {12};
    // Balloons left at the default criticality pass as minor, while critical balloon 8 and
    // record-less balloon 9 are hidden.
    QTest::newRow("class") << TableState {.criticalityFilter = u"minor"_s}
                           << QList<int> {12, 120, 7};
    // The conditions combine: search 12 keeps 12, 120 and 8, minor drops 8, and pass drops 12,
    // leaving only 120.
    QTest::newRow("all three") << TableState {.search = u"12"_s,
        .criticalityFilter = u"minor"_s,
        .statusFilter = u"pass"_s}
                               << QList<int> {120};
}

void TestInspectionTableRules::filtering()
{
    QFETCH(TableState, state);
    QFETCH(QList<int>, expected);
    QCOMPARE(numbersShown(state), expected);
}

void TestInspectionTableRules::columnsAndPresets()
{
    // There are twenty-seven columns with actions last, and exactly check, no and callout are
    // locked, in catalogue order.
    QCOMPARE(tableColumnCount(), 27);
    QCOMPARE(tableColumns().last().id, u"actions"_s);
    QStringList locked;
    for (const ColDef &c : tableColumns()) {
        if (c.locked)
            locked.append(c.id);
    }
    QCOMPARE(locked, (QStringList {u"check"_s, u"no"_s, u"callout"_s}));
    QCOMPARE(columnIndex(u"s1"_s), 15);
    // matchingPreset compares the whole set. All column ids name the full preset, while the
    // sixteen-column samples set minus cpk matches no preset.
    QCOMPARE(matchingPreset(allColumnIds()), std::optional(u"Full AS9102"_s));
    QSet<QString> samples = presetColumns(u"Production Samples"_s);
    QCOMPARE(samples.size(), 16);
    QCOMPARE(matchingPreset(samples), std::optional(u"Production Samples"_s));
    samples.remove(u"cpk"_s);
    QCOMPARE(matchingPreset(samples), std::nullopt);
    // Every preset keeps the locked columns and the row's buttons.
    for (const ColumnPreset &preset : columnPresets()) {
        for (const QString &id : {u"check"_s, u"no"_s, u"callout"_s, u"actions"_s})
            QVERIFY2(preset.columns.contains(id), qPrintable(preset.name + u": "_s + id));
    }
}

void TestInspectionTableRules::groupEditSkipsBalloonsWithoutRecord()
{
    const QList<Balloon> list = fixture();
    // The ids are listed out of order and include record-less balloon 4, to show that the result
    // follows list order and skips balloons without a record.
    const QSet<QString> selected {list.at(2).id, list.at(4).id, list.at(3).id};
    // Only fields set in the result are written; the other fields come from each balloon's
    // existing record.
    const GroupEditResult result {.operation = u"OP-10"_s, .criticality = Criticality::major};
    const QList<InspectionData> records = groupEditRecords(list, selected, result);
    QCOMPARE(records.size(), 2);
    // In list order, the other fields kept.
    QCOMPARE(records.at(0).balloonId, list.at(2).id);
    QCOMPARE(records.at(0).operation, std::optional(u"OP-10"_s));
    QCOMPARE(records.at(0).criticality, Criticality::major);
    QCOMPARE(records.at(0).nominalValue, std::optional(u"Ø 6.5"_s));
    QCOMPARE(records.at(1).measurementMethod, std::optional(u"CMM Prog 12"_s));
    // Nothing filled rewrites the records unchanged.
    const QList<InspectionData> unchanged = groupEditRecords(list, selected, GroupEditResult {});
    // An empty GroupEditResult must give back records equal to the originals.
    QCOMPARE(unchanged.at(0), *list.at(2).inspectionData);
    QCOMPARE(unchanged.at(1), *list.at(3).inspectionData);
}

void TestInspectionTableRules::ncrNumbers_data()
{
    QTest::addColumn<std::optional<int>>("number");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    // The balloon number is padded to three digits after a two-digit month, so 7 becomes 007; with
    // no balloon the number falls back to 001.
    QTest::newRow("balloon 7") << std::optional(7) << QDate(2026, 12, 14) << u"NCR-2026-12007"_s;
    QTest::newRow("balloon 123") << std::optional(123) << QDate(2027, 3, 1) << u"NCR-2027-03123"_s;
    QTest::newRow("no balloon") << std::optional<int>() << QDate(2027, 3, 1) << u"NCR-2027-03001"_s;
}

void TestInspectionTableRules::ncrNumbers()
{
    QFETCH(std::optional<int>, number);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    QCOMPARE(ncrNumber(number, today), expected);
}

void TestInspectionTableRules::tableNotifierKeepsTheOtherHalf()
{
    // Each of the four calls below, reset included, emits changed once, which the final count of 4
    // checks.
    TableNotifier notifier;
    QSignalSpy spy(&notifier, &TableNotifier::changed);
    notifier.setFilter(u"major"_s, u"fail"_s);
    notifier.setSearch(u"Ø"_s);
    QCOMPARE(notifier.state(),
        (TableState {
            .search = u"Ø"_s, .criticalityFilter = u"major"_s, .statusFilter = u"fail"_s}));
    // Replacing the filters keeps the earlier search, and nullopt clears the criticality filter.
    notifier.setFilter(std::nullopt, u"pass"_s);
    QCOMPARE(notifier.state().search, u"Ø"_s);
    QCOMPARE(notifier.state().criticalityFilter, std::nullopt);
    notifier.reset();
    QVERIFY(!notifier.state().isNarrowed());
    QCOMPARE(spy.count(), 4);
}

QTEST_GUILESS_MAIN(TestInspectionTableRules)
#include "tst_inspection_table_rules.moc"
