/*
 * Drives the inspection dialogs and sheets directly with QTest: the column chooser, the group edit
 * dialog, the plan parameter sheet and the GD&T reference sheet. Each slot builds its own widget
 * on the stack, so no state is shared between slots. The data-driven slots read their rows from
 * the matching _data function, which QTest runs before each row. The tests read results through
 * the widgets' accessors, such as columns(), result(), lines() and shownSymbols(), and compare
 * them with the preset and rule helpers in the inspection namespace.
 */
#include "services/inspection/inspection_table_rules.h"
#include "widgets/app_toast.h"
#include "widgets/gdt_reference_sheet.h"
#include "widgets/inspection/column_customizer_dialog.h"
#include "widgets/inspection/group_edit_dialog.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/inspection/plan_parameter_sheet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH can only hold a registered metatype, so this line is needed for the
// optional category column of referenceSheetFilters_data.
Q_DECLARE_METATYPE(std::optional<markora::GdtCategory>)

class TestInspectionDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooserPresetsAndReset();
    void chooserKeepsLockedColumns();
    void chooserSearch_data();
    void chooserSearch();
    void groupEditResult();
    void planSheetLines();
    void referenceSheetFilters_data();
    void referenceSheetFilters();
    void referenceSheetCopiesGlyph();
};

void TestInspectionDialogs::chooserPresetsAndReset()
{
    // The dialog starts from one preset's column set, so that preset's chip has to be checked
    // without any click.
    ColumnCustomizerDialog dialog(inspection::presetColumns(u"Quality Sign-off"_s));
    QVERIFY(dialog.presetChip(u"Quality Sign-off"_s)->isChecked());
    // Clicking another chip replaces the whole column set and moves the check, because the chips
    // are exclusive.
    QTest::mouseClick(dialog.presetChip(u"Production Samples"_s), Qt::LeftButton);
    QCOMPARE(dialog.columns(), inspection::presetColumns(u"Production Samples"_s));
    QVERIFY(dialog.presetChip(u"Production Samples"_s)->isChecked());
    QVERIFY(!dialog.presetChip(u"Quality Sign-off"_s)->isChecked());
    // Toggling one column leaves a set that matches no preset, so no chip stays checked, and 15
    // columns remain.
    dialog.toggleColumn(u"cpk"_s);
    QVERIFY(!dialog.presetChip(u"Production Samples"_s)->isChecked());
    QCOMPARE(dialog.columns().size(), 15);

    // Each pass first narrows the set by toggling "zone", so the button has something to restore.
    // Both buttons must then give all 27 columns and check the full preset chip.
    for (const QString &button : {u"selectAllButton"_s, u"resetButton"_s}) {
        dialog.toggleColumn(u"zone"_s);
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(dialog.columns().size(), 27);
        QVERIFY(dialog.presetChip(u"Full AS9102"_s)->isChecked());
    }
    // The label counts active columns against the total of 27.
    QVERIFY(dialog.findChild<QLabel *>(u"activeCount"_s)->text() == u"27 of 27 columns active"_s);
}

void TestInspectionDialogs::chooserKeepsLockedColumns()
{
    ColumnCustomizerDialog dialog(inspection::allColumnIds());
    // These three columns are locked: toggling them leaves them in the set, and their checkboxes
    // are disabled so they cannot be unticked.
    for (const QString &id : {u"check"_s, u"no"_s, u"callout"_s}) {
        dialog.toggleColumn(id);
        QVERIFY(dialog.columns().contains(id));
        QVERIFY(!dialog.findChild<QCheckBox *>(u"columnCheck_"_s + id)->isEnabled());
    }
    // A tap on a line switches its column.
    dialog.show();
    // The click below needs a laid-out, exposed widget, or it would land on nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *line = dialog.findChild<QWidget *>(u"columnLine_uom"_s);
    // The click goes to the centre of the whole line rather than its checkbox, which shows that
    // the line itself toggles the column.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
    QVERIFY(!dialog.columns().contains(u"uom"_s));
}

void TestInspectionDialogs::chooserSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("noMatch");
    // A search that matches a group lists every column of that group, as "S5" does for all five
    // samples. A search can also match a column id in a different case, as "serialnum" does. The
    // no-match text stays empty unless nothing is listed, and then it quotes the search.
    QTest::newRow("sign") << u"sign"_s
                          << QStringList {u"inspector"_s, u"date"_s, u"serialNumber"_s,
                                 u"signOff"_s}
                          << QString();
    QTest::newRow("group") << u"S5"_s << QStringList {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s5"_s}
                           << QString();
    QTest::newRow("by id") << u"serialnum"_s << QStringList {u"serialNumber"_s} << QString();
    QTest::newRow("nothing") << u"xyz"_s << QStringList {} << u"No columns matching \"xyz\""_s;
}

void TestInspectionDialogs::chooserSearch()
{
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    QFETCH(QString, noMatch);
    ColumnCustomizerDialog dialog(inspection::allColumnIds());
    // Setting the text from code must be enough for the list to filter; no key events are sent.
    dialog.searchField()->setText(search);
    QCOMPARE(dialog.listedColumns(), listed);
    QCOMPARE(dialog.noMatchText(), noMatch);
}

void TestInspectionDialogs::groupEditResult()
{
    // The count passed in appears in the title. Nothing else in the dialog depends on it here.
    GroupEditDialog dialog(3);
    QCOMPARE(dialog.windowTitle(), u"Group Edit — 3 balloon(s)"_s);
    // An untouched dialog gives the default result, which changes nothing in the group.
    QCOMPARE(dialog.result(), inspection::GroupEditResult {});
    // The first class chip stands for leaving criticality unchanged, which is why it is checked at
    // the start.
    QVERIFY(dialog.classChips().first()->isChecked());
    // Surrounding spaces are trimmed, so "  OP-10 " becomes "OP-10". A field holding only spaces,
    // like the instrument below, gives no value at all.
    dialog.operationField()->setText(u"  OP-10 "_s);
    dialog.instrumentField()->setText(u"   "_s);
    // Chip 2 is "Major". Choosing it sets the criticality and unchecks the first chip, so the
    // result carries only the operation and the class.
    QTest::mouseClick(dialog.classChips().at(2), Qt::LeftButton);
    QCOMPARE(dialog.classChips().at(2)->text(), u"Major"_s);
    QCOMPARE(dialog.result(),
        (inspection::GroupEditResult {.operation = u"OP-10"_s, .criticality = Criticality::major}));
    QVERIFY(!dialog.classChips().first()->isChecked());
}

void TestInspectionDialogs::planSheetLines()
{
    const Balloon measured {.id = u"b"_s,
        .number = 5,
        .inspectionData = InspectionData {.tolerancePlus = u"+0.1"_s,
            .toleranceMinus = u"-0.1"_s,
            .nominalValue = u"10"_s,
            .criticality = Criticality::major,
            .status = InspectionStatus::fail,
            .gdtType = GdtSymbol::position}};
    // lines() is static and returns label and text pairs. A label that is not found gives "?", so
    // a misspelled label fails the comparison instead of matching an empty value.
    const auto value = [](const Balloon &b, const QString &label) {
        for (const auto &[name, text] : PlanParameterSheet::lines(b)) {
            if (name == label)
                return text;
        }
        return u"?"_s;
    };
    // The measured balloon yields 17 lines.
    QCOMPARE(PlanParameterSheet::lines(measured).size(), 17);
    QCOMPARE(value(measured, u"Min (Lower)"_s), u"-0.1"_s);
    QCOMPARE(value(measured, u"Max (Upper)"_s), u"+0.1"_s);
    // Enum values are shown in upper case, while the GD&T type is shown by its lower-case name.
    QCOMPARE(value(measured, u"IC/L Class"_s), u"MAJOR"_s);
    QCOMPARE(value(measured, u"Status"_s), u"FAIL"_s);
    QCOMPARE(value(measured, u"GD&T Type"_s), u"position"_s);
    // With no inspection data, the class falls back to MINOR, the status to PENDING and the
    // operation to an empty string.
    const Balloon bare {.id = u"c"_s, .number = 6};
    QCOMPARE(value(bare, u"IC/L Class"_s), u"MINOR"_s);
    QCOMPARE(value(bare, u"Status"_s), u"PENDING"_s);
    QCOMPARE(value(bare, u"Operation"_s), QString());
    PlanParameterSheet sheet(measured);
    // The title uses the balloon's number, 5, not its id.
    QCOMPARE(sheet.windowTitle(), u"Balloon 5 — Plan Parameter"_s);
}

void TestInspectionDialogs::referenceSheetFilters_data()
{
    QTest::addColumn<std::optional<GdtCategory>>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    // An empty optional selects the "all" chip. With no search, the sheet shows all 18 symbols.
    QTest::newRow("all") << std::optional<GdtCategory>() << QString() << 18;
    QTest::newRow("orientation") << std::optional(GdtCategory::orientation) << QString() << 4;
    QTest::newRow("datum") << std::optional<GdtCategory>() << u"datum"_s << 11;
    // A glyph works as a search term too, and this one matches 2 symbols.
    QTest::newRow("position glyph") << std::optional<GdtCategory>() << u"⊕"_s << 2;
    // The category and the search combine, so profile symbols searched for "runout" leave nothing.
    // That empty case is the one row where the empty placeholder must be visible.
    QTest::newRow("profile runout") << std::optional(GdtCategory::profile) << u"runout"_s << 0;
}

void TestInspectionDialogs::referenceSheetFilters()
{
    QFETCH(std::optional<GdtCategory>, category);
    QFETCH(QString, search);
    QFETCH(int, count);
    GdtReferenceSheet sheet;
    // The sheet is shown because isVisible() on the empty placeholder is only true inside a shown
    // window.
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(sheet.chip(category), Qt::LeftButton);
    sheet.searchField()->setText(search);
    QCOMPARE(sheet.shownSymbols().size(), count);
    QVERIFY(sheet.chip(category)->isChecked());
    QCOMPARE(sheet.findChild<QWidget *>(u"gdtEmpty"_s)->isVisible(), count == 0);
    // The grid keeps 2 columns whatever the filter.
    QCOMPARE(sheet.gridColumns(), 2);
}

void TestInspectionDialogs::referenceSheetCopiesGlyph()
{
    // The toast needs an overlay layer to appear on, so a sized parent window is registered before
    // the sheet is made.
    QWidget window;
    window.resize(900, 800);
    AppToast::setOverlayLayer(&window);
    window.show();
    GdtReferenceSheet sheet(&window);
    // Copying puts the glyph alone on the clipboard. The toast then names both the glyph and the
    // symbol.
    sheet.copyGlyph(GdtSymbol::totalRunout);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"⇗"_s);
    QCOMPARE(AppToast::current()->title(), u"Symbol Copied"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"⇗ (Total Runout) copied to clipboard"_s);
}

QTEST_MAIN(TestInspectionDialogs)
#include "tst_inspection_dialogs.moc"
