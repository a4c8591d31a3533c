// Writes the reports and the PDF studio for review into a folder:
//   report-a3.pdf (A3 landscape, drawing page + normal table), report-a4.pdf (A4 landscape,
//   compact table), ncr.pdf (non-conformance report over several pages), report.xlsx,
//   as9102.xlsx, report.csv, and studio-dark.png / studio-light.png.
//   viewer-studio.png: the studio opened from a real drawing in the viewer (zoomed in, one
//   balloon selected: neither shows in the picture); viewer-csv-toast.png: the viewer after
//   "Export CSV" (with "Open" and "Show in folder"); replace-question.png: the question before
//   an existing report is replaced.
// Run as: markora_report_shots <folder>
#include "controllers/canvas_interaction_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "services/drawings/page_renderer.h"
#include "services/export/csv_report_writer.h"
#include "services/export/export_service.h"
#include "services/export/ncr_report_writer.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/xlsx_report_writer.h"
#include "shot_support.h"
#include "theme/active_theme.h"
#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/report_saver.h"
#include "widgets/export/viewer_exporter.h"
#include "widgets/viewer/viewer_actions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace markora::shots;

namespace {

// The output folder, set once in main; write() and the shots taken inside shootViewer build their
// paths from it.
QString g_out;

// Failures are reported on stderr but do not change the exit code; a short write counts as a
// failure.
void write(const QString &name, const QByteArray &bytes)
{
    QFile file(g_out + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// Makes count reproducible balloons: each value follows from the index, so repeated runs give
// identical reports.
QList<Balloon> sample(int count)
{
    const QStringList descriptions {u"Bore diameter"_s, u"Overall length, final machining"_s,
        u"Flatness of the mounting face"_s, u"Thread M8x1.25 - 6H, 4 places"_s,
        u"Position of the fixing holes relative to datum A B C"_s, u"Chamfer 0.5 x 45°"_s,
        u"Surface finish Ra 1.6"_s, u"Slot width"_s};
    const QStringList nominals {u"Ø 12.5"_s, u"120.00"_s, u"0.05"_s, u"M8x1.25-6H"_s, u"Ø 0.2"_s,
        u"0.5 x 45°"_s, u"Ra 1.6"_s, u"8.00"_s};
    QList<Balloon> list;
    for (int i = 0; i < count; ++i) {
        Balloon b;
        b.id = u"d_%1"_s.arg(i);
        b.drawingId = u"d"_s;
        b.number = i + 1;
        // Positions lie on a 9-column grid of 7 rows. Index 20 sits at x = 0.12 + 0.09·2 = 0.30
        // and y = 0.15 + 0.11·2 = 0.37. From index 63 on, the positions repeat from the top-left.
        b.normalizedX = 0.12 + 0.09 * (i % 9);
        b.normalizedY = 0.15 + 0.11 * ((i / 9) % 7);
        // Indices divisible by 5 take the first colour value and the rest take the second.
        b.color = i % 5 == 0 ? 0xFFF44336 : 0xFF2196F3;
        b.leaderEndDx = 20;
        b.leaderEndDy = -30;
        // Indices 10, 21, 32 and so on get no inspection record, so the reports also show balloons
        // with empty rows.
        if (i % 11 != 10) {
            InspectionData r {.id = b.id + u"_insp"_s, .balloonId = b.id};
            r.featureDescription = descriptions.at(i % descriptions.size());
            r.nominalValue = nominals.at(i % nominals.size());
            r.tolerancePlus = u"+0.100"_s;
            r.toleranceMinus = u"-0.050"_s;
            r.upperLimit = u"12.600"_s;
            r.lowerLimit = u"12.450"_s;
            r.measurementMethod = i % 3 == 0 ? u"CMM"_s : u"Caliper"_s;
            r.instrument = i % 3 == 0 ? u"Bridge CMM"_s : QString();
            // Cycles through the first four Criticality enumerators in order.
            r.criticality = Criticality(i % 4);
            // Fail is tested first, so index 17 fails even though 17 % 4 == 1. Index 10 would fail
            // too, but it has no record.
            r.status = i % 7 == 3 ? InspectionStatus::fail
                : i % 4 == 1      ? InspectionStatus::pending
                                  : InspectionStatus::pass;
            r.supplier1 = u"12.50"_s;
            r.supplier2 = u"12.58"_s;
            r.supplier3 = u"12.47"_s;
            r.inspector = u"A. Inspector"_s;
            r.inspectedAt = QDateTime(QDate(2027, 3, 5), QTime(9, 30));
            // Only failed rows get an NCR number, 100 plus the index: index 3 gives NCR-103.
            r.ncrNumber = r.status == InspectionStatus::fail ? u"NCR-%1"_s.arg(100 + i) : QString();
            // The operation cycles OP10, OP20, OP30.
            r.operation = u"OP%1"_s.arg(10 * (1 + i % 3));
            r.uom = u"mm"_s;
            r.places = 3;
            b.inspectionData = r;
        }
        list << b;
    }
    return list;
}

// The studio and a toast as the viewer shows them, over a real drawing.
void shootViewer()
{
    QTemporaryDir scratch;
    // Exports land in the scratch Documents folder, and the no-op opener keeps an "Open" action
    // from launching anything. All four hooks set here are reset at the end.
    ExportService::instance().setDocumentsFolder(scratch.filePath(u"Documents"_s));
    ExportService::instance().setFileOpener([](const QString &) {});
    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    MarkoraApp root(options, nullptr);
    root.resize(1440, 900);
    root.show();
    const Project project {.id = u"shots-project"_s,
        .name = u"Bracket Rev/2 (final)"_s,
        .partNumber = u"BR-2040-01"_s,
        .revision = u"C"_s,
        .customer = u"Acme Aerostructures"_s,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    root.providers()->projectsProvider().addProject(project);
    root.providers()->selectedProjectProvider().setState(project);
    const Drawing drawing {.id = u"shots-drawing"_s,
        .projectId = project.id,
        .name = u"nist_ftc_10_asme1_rb"_s,
        .filePath = QStringLiteral(MARKORA_SHARED_DIR)
            + u"/fixtures/drawings/nist/nist_ftc_10_asme1_rb.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // Without the fixture drawing the viewer shots are skipped silently, and main still returns 0.
    if (!QFile::exists(drawing.filePath))
        return;
    database.insertDrawing(drawing);
    auto *screen = new DrawingViewerScreen(root.context(), drawing, project.id);
    root.navigator()->push(screen, Transition::none);
    (void)QTest::qWaitFor([screen] { return !screen->isRendering(); }, 30000);
    BalloonsNotifier &balloons = root.providers()->balloonsProvider(drawing.id);
    // addBalloon assigns its own id and number from colour and position alone, so each inspection
    // record is copied and re-keyed to the placed balloon's id before it is stored.
    for (const Balloon &b : sample(12)) {
        const Balloon placed
            = balloons.addBalloon({.color = b.color, .x = b.normalizedX, .y = b.normalizedY});
        if (b.inspectionData) {
            InspectionData record = *b.inspectionData;
            record.id = placed.id + u"_insp"_s;
            record.balloonId = placed.id;
            balloons.updateInspection(record);
        }
    }
    AnnotationsNotifier &annotations = root.providers()->annotationsProvider(drawing.id);
    // Normalised page coordinates: a rectangle, an arrow from (0.80, 0.70) towards (0.68, 0.52),
    // and a text note anchored at a single point.
    annotations.addAnnotation(DrawingAnnotation {.id = drawing.id + u"_ann_1"_s,
        .drawingId = drawing.id,
        .type = AnnotationType::rectangle,
        .x1 = 0.52,
        .y1 = 0.30,
        .x2 = 0.70,
        .y2 = 0.48});
    annotations.addAnnotation(DrawingAnnotation {.id = drawing.id + u"_ann_2"_s,
        .drawingId = drawing.id,
        .type = AnnotationType::arrow,
        .x1 = 0.80,
        .y1 = 0.70,
        .x2 = 0.68,
        .y2 = 0.52});
    annotations.addAnnotation(DrawingAnnotation {.id = drawing.id + u"_ann_3"_s,
        .drawingId = drawing.id,
        .type = AnnotationType::text,
        .x1 = 0.74,
        .y1 = 0.74,
        .x2 = 0.74,
        .y2 = 0.74,
        .text = u"Check flatness before final inspection"_s});
    // One selected balloon and two zoom steps put the viewer into a state that, as the header
    // notes, the exported studio picture must not show.
    screen->session().selectBalloon(balloons.state().first());
    screen->canvasController().zoomIn();
    screen->canvasController().zoomIn();
    QTest::qWait(800);

    // The save dialog takes the suggested name; the replace question is pictured and accepted.
    ReportSaver::setChooser(
        [](QWidget *, const QString &suggested, const QString &) { return suggested; });
    // Called only when the target already exists: it pictures the replace question and returns
    // true to allow the overwrite. processEvents lets the dialog lay out and paint before grab().
    ReportSaver::setConfirmer([](QWidget *parent, const QString &path) {
        MessageDialog question(ReportSaver::replaceQuestion(path), parent);
        question.show();
        QApplication::processEvents();
        question.grab().save(g_out + u"/replace-question.png"_s);
        return true;
    });
    // Counts finished signals across all three exports; each wait below expects the next total.
    QSignalSpy done(screen->exporter(), &ViewerExporter::finished);
    screen->actions().trigger(u"export_pdf"_s);
    (void)QTest::qWaitFor([&] { return done.size() == 1; }, 30000);
    // The studio may not exist, and then its shot is skipped. Otherwise the grab waits until it is
    // no longer generating.
    if (PdfExportDialog *studio = screen->exporter()->studio()) {
        (void)QTest::qWaitFor([studio] { return !studio->isGenerating(); }, 30000);
        QApplication::processEvents();
        studio->grab().save(g_out + u"/viewer-studio.png"_s);
        studio->close();
    }
    QTest::qWait(3000);
    // The first CSV export writes a new file, and the toast it leaves is captured from the window.
    screen->actions().trigger(u"export_csv"_s);
    (void)QTest::qWaitFor([&] { return done.size() == 2; }, 30000);
    QTest::qWait(400);
    root.grab().save(g_out + u"/viewer-csv-toast.png"_s);
    // The second CSV export goes to the same suggested path, which now exists, so the confirmer
    // above runs and saves the replace question.
    screen->actions().trigger(u"export_csv"_s);
    (void)QTest::qWaitFor([&] { return done.size() == 3; }, 30000);
    ReportSaver::setChooser({});
    ReportSaver::setConfirmer({});
    ExportService::instance().setDocumentsFolder({});
    ExportService::instance().setFileOpener({});
}

// Applies a preset in three steps, without going through the app's preset notifier: the active
// theme singleton, then the application palette, then the style sheet.
void applyPreset(AppThemePreset preset)
{
    const AppTheme theme = AppTheme::buildTheme(preset);
    ActiveTheme::instance().setTheme(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    // Same default as elsewhere: "shots" under the working directory when no folder is given.
    g_out = args.size() > 1 ? args.at(1) : u"shots"_s;
    QDir().mkpath(g_out);

    ReportContext context;
    context.project = Project {.id = u"p"_s,
        .name = u"Bracket Rev/2 (final)"_s,
        .partNumber = u"BR-2040-01"_s,
        .revision = u"C"_s,
        .customer = u"Acme Aerostructures"_s};
    context.drawing = Drawing {.id = u"d"_s, .projectId = u"p"_s, .name = u"BR-2040-01 sheet 1"_s};
    context.fingerprint = u"9f2c4e1a7b3d5c60"_s;
    context.organization = u"Corvel Engineering"_s;
    context.inspector = u"Inspector"_s;
    context.date = QDate(2027, 3, 5);

    // Sixty balloons stay under the 63 grid slots, so none share a position; six of them (indices
    // 10 to 54, stepping by 11) have no inspection data.
    const QList<Balloon> balloons = sample(60);
    DrawingCapture::Inputs capture;
    // A demo page with the first 24 balloons. The PNG is reused as the A3 report's picture and in
    // both studio shots.
    capture.demoPage = true;
    capture.balloons = balloons.mid(0, 24);
    const QByteArray picture = DrawingCapture::encodePng(DrawingCapture::render(capture));
    write(u"capture.png"_s, picture);

    // A real drawing, turned once: the picture is portrait and the balloons stay on their
    // features.
    QFile drawing(
        QStringLiteral(MARKORA_SHARED_DIR) + u"/fixtures/drawings/nist/nist_ftc_10_asme1_rb.pdf"_s);
    if (drawing.open(QIODevice::ReadOnly)) {
        DrawingCapture::Inputs turned;
        // Renders page 0 at 150, then turns it one quarter; the balloons are drawn on the turned
        // picture.
        turned.page = PageRenderer::instance().render(drawing.readAll(), 0, 150);
        turned.balloons = balloons.mid(0, 30);
        turned.quarterTurns = 1;
        write(u"capture-turned.png"_s, DrawingCapture::encodePng(DrawingCapture::render(turned)));
    }

    // Only the picture is set; every other option stays at its default.
    PdfReportWriter::Options a3;
    a3.picture = picture;
    write(u"report-a3.pdf"_s, PdfReportWriter::generate(balloons, context, a3));
    PdfReportWriter::Options a4;
    // The A4 variant leaves out the drawing page and sets the A4 page format.
    a4.includeDrawing = false;
    a4.format = ReportPageFormat::of(ExportPageSize::a4);
    write(u"report-a4.pdf"_s, PdfReportWriter::generate(balloons, context, a4));
    // 240 balloons, with every even-numbered one that has data turned into a failure. The NCR
    // number uses the balloon number, so balloon 4 (index 3) gets NCR-4 instead of NCR-103.
    QList<Balloon> failed = sample(240);
    for (Balloon &b : failed) {
        if (b.inspectionData && b.number % 2 == 0) {
            b.inspectionData->status = InspectionStatus::fail;
            b.inspectionData->ncrNumber = u"NCR-%1"_s.arg(b.number);
        }
    }
    write(u"ncr.pdf"_s, NcrReportWriter::generate(failed, context));
    write(u"report.xlsx"_s, XlsxReportWriter::generateExcelReport(balloons, context));
    write(u"as9102.xlsx"_s, XlsxReportWriter::generateAs9102Report(balloons, context));
    write(u"report.csv"_s, CsvReportWriter::generate(balloons).toUtf8());

    const std::pair<AppThemePreset, QString> presets[] = {
        {AppThemePreset::aerospaceDark, u"dark"_s},
        {AppThemePreset::blueprintLight, u"light"_s},
    };
    for (const auto &[preset, name] : presets) {
        applyPreset(preset);
        PdfExportDialog dialog({context.project, context.drawing, balloons, picture});
        dialog.resize(1200, 780);
        dialog.show();
        // A studio that does not settle within 30 s is only reported; its picture is still saved.
        if (!QTest::qWaitForWindowExposed(&dialog)
            || !QTest::qWaitFor([&] { return !dialog.isGenerating(); }, 30000)) {
            std::fprintf(stderr, "the studio did not settle\n");
        }
        QApplication::processEvents();
        dialog.grab().save(g_out + u"/studio-"_s + name + u".png"_s);
    }
    // Resets the dark preset after the light studio, so the viewer shots are taken in dark.
    applyPreset(AppThemePreset::aerospaceDark);
    shootViewer();
    // Always returns 0: write failures and the missing fixture are reported on stderr only.
    return 0;
}
