// Renders the inspection workspace offscreen to PNG files for review without a display:
//   markora_inspection_shots <out-dir>
// Writes, for a dark and a light preset (<preset>-<name>.png): table (30 mixed balloons),
// table-preset-<n> for each column preset, table-samples (scrolled to S1-S5), table-empty,
// group-edit, plan-sheet, column-chooser, panel-full (every section), panel-top,
// reference-orientation, reference-empty.
#include "common/clock.h"
#include "database/database_service.h"
#include "providers/balloons_notifier.h"
#include "providers/providers.h"
#include "providers/table_notifier.h"
#include "services/inspection/inspection_table_rules.h"
#include "theme/active_theme.h"
#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/gdt_reference_sheet.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/column_customizer_dialog.h"
#include "widgets/inspection/group_edit_dialog.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/inspection/inspection_table_view.h"
#include "widgets/inspection/plan_parameter_sheet.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The output folder. main sets it before any shot, and save and shootPanel read it.
QString g_out;
// The one drawing all seeded balloons belong to; it is also the prefix of their ids.
const QString drawingId = u"shots"_s;

// Makes the preset's theme the active one and also sets the application palette and style sheet,
// so both new and existing widgets take its look.
void applyPreset(AppThemePreset preset)
{
    const AppTheme theme = AppTheme::buildTheme(preset);
    ActiveTheme::instance().setTheme(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

// Runs pending events and waits 300 ms before the grab. The file is written to
// <out>/<prefix>-<name>.png, and a failed write is only reported.
void save(QWidget *widget, const QString &prefix, const QString &name)
{
    QApplication::processEvents();
    QTest::qWait(300);
    const QString file = g_out + u"/"_s + prefix + u"-"_s + name + u".png"_s;
    if (!widget->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Thirty characteristics as an inspector's half-done sheet looks: passes, fails, pending,
// GD&T frames, samples in and out of their limits, one balloon without a record.
void seed(DatabaseService &db)
{
    // The colors repeat every 6 balloons, and the nominals and descriptions every 10.
    const QRgb colors[] = {0xFFF44336, 0xFF2196F3, 0xFFFFEB3B, 0xFF4CAF50, 0xFF9C27B0, 0xFFFF9800};
    const char16_t *nominals[] = {u"Ø 12.5", u"25.40", u"R 3", u"[40]", u"(18)", u"Ø 6.35 H7",
        u"45°", u"2X Ø 4.2", u"0.05", u"110.0"};
    const char16_t *descriptions[]
        = {u"Ø12.5 ±0.1 THRU", u"25.40 ±0.05", u"R3 TYP", u"BASIC 40", u"REF 18", u"Ø6.35 H7 BORE",
            u"45° CHAMFER", u"2X Ø4.2 THRU", u"⊕ Ø0.05 A B", u"110.0 ±0.2 OAL"};
    QList<Balloon> list;
    // Balloon i sits at column i % 10 and row i / 10. For example, i = 23 gives x = 0.05 + 3 ×
    // 0.09 = 0.32 and y = 0.1 + 2 × 0.3 = 0.7.
    for (int i = 0; i < 30; ++i) {
        // For i = 2 the id is "shots_1741170000002", which is one of the ids shootTable selects.
        const QString id = drawingId + u'_' + QString::number(1741170000000LL + i);
        Balloon b {.id = id,
            .drawingId = drawingId,
            .normalizedX = 0.05 + (i % 10) * 0.09,
            .normalizedY = 0.1 + (i / 10) * 0.3,
            .number = i + 1,
            .color = colors[i % 6]};
        // i = 6 (balloon 7) is the one balloon left without a record.
        if (i != 6) {
            InspectionData d;
            d.id = id + u"_insp"_s;
            d.balloonId = id;
            d.nominalValue = QString::fromUtf16(nominals[i % 10]);
            d.featureDescription = QString::fromUtf16(descriptions[i % 10]);
            d.tolerancePlus = u"+0.100"_s;
            d.toleranceMinus = u"-0.100"_s;
            const double nominal = 10.0 + i;
            // Limits are left empty when i % 4 == 3 (i = 3, 7, 11, …).
            if (i % 4 != 3) {
                d.upperLimit = QString::number(nominal + 0.1, 'f', 3);
                d.lowerLimit = QString::number(nominal - 0.1, 'f', 3);
            }
            d.measurementMethod = i % 3 == 0 ? u"CMM"_s : QString();
            d.operation = u"OP-"_s + QString::number(10 * (1 + i % 3));
            d.criticality = Criticality(i % 4);
            // The tests run in order: multiples of 5 fail first, then multiples of 3 pass, then
            // multiples of 7 are n/a. So i = 15 fails, i = 21 passes and i = 14 is n/a.
            d.status = i % 5 == 0 ? InspectionStatus::fail
                : i % 3 == 0      ? InspectionStatus::pass
                : i % 7 == 0      ? InspectionStatus::na
                                  : InspectionStatus::pending;
            if (i % 2 == 0) {
                d.supplier1 = QString::number(nominal + 0.02, 'f', 2);
                d.supplier2 = QString::number(nominal - 0.03, 'f', 2);
                // For multiples of 5 the third sample is nominal + 0.15, beyond the ±0.1 limits.
                // For example, i = 10 gives 20.15 against an upper limit of 20.100.
                d.supplier3 = QString::number(nominal + (i % 5 == 0 ? 0.15 : 0.01), 'f', 2);
            }
            // Every fourth balloon also gets samples 4 and 5, an inspector, a date, a serial
            // number and the inspector sign-off. The QE sign-off goes only to multiples of 8.
            if (i % 4 == 0) {
                d.supplier4 = QString::number(nominal + 0.04, 'f', 2);
                d.supplier5 = QString::number(nominal - 0.05, 'f', 2);
                d.inspector = u"A. Reyes"_s;
                d.inspectedAt = QDateTime(QDate(2026, 12, 1 + i % 10), QTime(0, 0));
                d.serialNumber = u"SN-0"_s + QString::number(i);
                d.signOffInspector = true;
                d.signOffQE = i % 8 == 0;
            }
            // The position symbol goes to i = 8, 18 and 28.
            if (i % 10 == 8)
                d.gdtType = GdtSymbol::position;
            if (i == 11)
                d.gdtType = GdtSymbol::flatnessSurface;
            if (i == 13)
                d.gdtType = GdtSymbol::perpendicularityFeature;
            d.measurementType = i % 3 == 1 ? u"Nom ± Tol"_s : QString();
            // Odd balloons show 3 decimal places and even ones show 2.
            d.places = i % 2 ? 3 : 2;
            b.inspectionData = d;
        }
        list.append(b);
    }
    // The list is written straight to the database before Providers is built, so the providers
    // read it from there.
    db.syncBalloonsForDrawing(drawingId, list);
}

void shootTable(const QString &prefix, Providers &providers)
{
    auto table = std::make_unique<InspectionTable>(
        providers.balloonsProvider(drawingId), providers.tableProvider());
    table->resize(1280, 420);
    table->show();
    // Selects balloons 3 and 6 (indices 2 and 5).
    table->setSelection({drawingId + u"_1741170000002"_s, drawingId + u"_1741170000005"_s});
    table->view()->setFocus();
    // The current cell is the nominal column of row 1.
    table->view()->setCurrentIndex(table->model()->index(1, InspectionTableModel::colNominal));
    save(table.get(), prefix, u"table"_s);
    // The extra 350 ms comes before save's own 300 ms wait.
    table->scrollColumnsTo(InspectionTable::samplesOffset);
    QTest::qWait(350);
    save(table.get(), prefix, u"table-samples"_s);
    // The selection is cleared before the preset shots.
    table->setSelection({});
    int n = 0;
    // The presets are numbered from 1 in the order columnPresets returns them.
    for (const inspection::ColumnPreset &preset : inspection::columnPresets()) {
        table->setVisibleColumns(inspection::presetColumns(preset.name));
        table->scrollColumnsTo(0);
        save(table.get(), prefix, u"table-preset-"_s + QString::number(++n));
    }
    // All columns are restored first. Then filtering on critical fails and searching for "zzz"
    // leave no rows, so the table shows its empty state.
    table->setVisibleColumns(inspection::allColumnIds());
    providers.tableProvider().setFilter(u"critical"_s, u"fail"_s);
    providers.tableProvider().setSearch(u"zzz"_s);
    save(table.get(), prefix, u"table-empty"_s);
    // The filters are reset, so the next preset's pass starts with an unfiltered table.
    providers.tableProvider().reset();
}

void shootDialogs(const QString &prefix, Providers &providers)
{
    {
        GroupEditDialog dialog(3);
        dialog.operationField()->setText(u"OP-20"_s);
        // The third class chip is checked for the shot.
        dialog.classChips().at(2)->setChecked(true);
        dialog.show();
        save(&dialog, prefix, u"group-edit"_s);
    }
    {
        // Index 8 is balloon 9, which was seeded with the position symbol.
        PlanParameterSheet sheet(providers.balloonsProvider(drawingId).state().at(8));
        sheet.show();
        save(&sheet, prefix, u"plan-sheet"_s);
    }
    {
        // The chooser opens with the columns of the "Production Samples" preset.
        ColumnCustomizerDialog dialog(inspection::presetColumns(u"Production Samples"_s));
        dialog.show();
        save(&dialog, prefix, u"column-chooser"_s);
    }
    {
        GdtReferenceSheet sheet;
        sheet.show();
        QTest::mouseClick(sheet.chip(GdtCategory::orientation), Qt::LeftButton);
        save(&sheet, prefix, u"reference-orientation"_s);
        // Profile with the search "runout" is used for the reference-empty shot.
        sheet.setCategory(GdtCategory::profile);
        sheet.searchField()->setText(u"runout"_s);
        save(&sheet, prefix, u"reference-empty"_s);
    }
}

void shootPanel(const QString &prefix, Providers &providers)
{
    BalloonsNotifier &balloons = providers.balloonsProvider(drawingId);
    auto panel = std::make_unique<BalloonPropertiesPanel>();
    // The same balloon 9. Its record exists because only i = 6 was left without one, so the
    // dereference below has a value.
    Balloon b = balloons.state().at(8);
    InspectionData d = *b.inspectionData;
    // This points at the plan-sheet PNG that shootDialogs wrote for the same prefix, so
    // shootDialogs must run first.
    d.photoPath = QDir(g_out).filePath(prefix + u"-plan-sheet.png"_s);
    d.calibrationDue = QDateTime(QDate(2026, 1, 10), QTime(0, 0));
    d.inspectedAt = QDateTime(QDate(2026, 12, 9), QTime(0, 0));
    d.ncrNumber = u"NCR-2026-12009"_s;
    d.signOffInspector = true;
    d.signOffQE = true;
    d.notes = u"Measured on CMM after 2 h soak."_s;
    d.instrument = u"Bench CMM 7106"_s;
    d.datumReference = u"A B"_s;
    b.inspectionData = d;
    panel->setBalloon(b);
    panel->resize(240, 820);
    panel->show();
    save(panel.get(), prefix, u"panel-top"_s);
    // The height of the scroll area's content plus 4, so every section fits without scrolling.
    const int full = panel->scrollArea()->widget()->sizeHint().height() + 4;
    panel->resize(240, full);
    save(panel.get(), prefix, u"panel-full"_s);
    // With no balloon set, the panel shows its empty state.
    panel->setBalloon(std::nullopt);
    panel->resize(240, 400);
    save(panel.get(), prefix, u"panel-empty"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    // The clock is fixed, so dates and anything measured from now look the same on every run.
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    const QStringList args = QCoreApplication::arguments();
    g_out = args.size() > 1 ? args.at(1) : u"shots"_s;
    QDir().mkpath(g_out);

    QTemporaryDir dir;
    DatabaseService db(dir.filePath(u"markora.db"_s));
    seed(db);
    // Providers is built only after seeding, on the same database.
    Providers providers(db);

    const std::pair<AppThemePreset, QString> presets[] = {
        {AppThemePreset::aerospaceDark, u"dark"_s},
        {AppThemePreset::blueprintLight, u"light"_s},
    };
    // Each preset gets the table, the dialogs and then the panel. The panel comes last because it
    // uses the plan-sheet PNG.
    for (const auto &[preset, prefix] : presets) {
        applyPreset(preset);
        shootTable(prefix, providers);
        shootDialogs(prefix, providers);
        shootPanel(prefix, providers);
    }
    return 0;
}
