// The export entries of the viewer, the drawing capture, the PDF studio and printing, driven
// through the real widgets.

#include "common/clock.h"
#include "common/preferences.h"
#include "controllers/canvas_interaction_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "providers/viewer_notifier.h"
#include "screens/drawing_viewer_screen.h"
#include "services/export/export_service.h"
#include "services/export/report_file_writer.h"
#include "services/export/report_settings.h"
#include "widgets/app_toast.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/pdf_printer.h"
#include "widgets/export/report_saver.h"
#include "widgets/export/viewer_exporter.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/viewer/viewer_actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <poppler-qt6.h>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Empty when no toast is up or the current one is already fading out, so a leftover toast from an
// earlier step cannot satisfy a later title check.
QString toastTitle()
{
    ToastCard *card = AppToast::current();
    return card && !card->isLeaving() ? card->title() : QString();
}

// -1 when the bytes do not parse as a PDF, so a broken file fails any page-count comparison
// instead of crashing the test.
int pdfPages(const QByteArray &bytes)
{
    const auto document = Poppler::Document::loadFromData(bytes);
    return document ? document->numPages() : -1;
}

} // namespace

// Each test gets a fresh app window, database and documents folder from init; cleanup destroys
// them and clears every hook installed on the ExportService and ReportSaver singletons, so no test
// sees another's state.
class TestReportExport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Redirects QStandardPaths to test locations, so nothing touches the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        // The one-time question for the report names is covered on its own.
        ReportSettings::setNamesAsked();
    }
    void init();
    void cleanup();

    void workbookAndCsvEntriesSaveIntoDocuments_data();
    void workbookAndCsvEntriesSaveIntoDocuments();
    void keysAndMenuRunTheExports();
    void failuresAreShownAndWriteNothing();
    void ncrWithoutFailuresWritesNothing();
    void ncrSavesAndOpens();
    void captureIsIndependentOfZoomAndTurnedWithTheView();
    void studioPreviewFollowsEveryChoice();
    void studioDrawingOnlyWithoutPicture();
    void studioSavesOpensAndCloses();
    void studioPrintsAndPreExportCheckLocates();
    void printingRendersEveryPage();
    void settingsDialogKeepsReportNames();
    void saveAsCancelWritesNothing_data();
    void saveAsCancelWritesNothing();
    void saveAsAsksBeforeReplacingAndRemembersTheFolder();
    void savedToastOpensAndShowsInFolder();
    void errorsShowAboveTheStudio();
    void projectWideReportsNumberBySheet();

private:
    DrawingViewerScreen *open();
    void addBalloons(int count, int failed);
    BalloonsNotifier &balloons() const
    {
        return m_app->providers()->balloonsProvider(m_drawing.id);
    }
    ViewerNotifier &viewer() const { return m_app->providers()->viewerProvider(); }
    QStringList reports() const { return QDir(m_docs->path()).entryList(QDir::Files); }
    PdfExportDialog *openStudio();

    // Holds the database and the printed output, apart from m_docs, so reports() lists only what
    // the exports wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_docs;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    Project m_project;
    Drawing m_drawing;
    DrawingViewerScreen *m_screen = nullptr;
    // Paths the export service asked to open or show in a folder; the hooks record them here
    // instead of launching anything.
    QStringList m_opened;
    QStringList m_shown;
    // The save dialog's suggestions and the answer it gives (the suggestion when empty; a
    // single space cancels).
    QStringList m_suggested;
    QString m_answer;
    // Paths the replace prompt was asked about, and m_replace is the answer it returns.
    QStringList m_asked;
    bool m_replace = true;
    // Counter behind the fake clock; init advances it on every read, so no two readings are equal.
    qint64 m_clock = 1741170000000;
};

void TestReportExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_docs = std::make_unique<QTemporaryDir>();
    // Advancing by one millisecond per read keeps readings distinct and increasing even when
    // several come within one step.
    Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(++m_clock); });
    ExportService::instance().setDocumentsFolder(m_docs->path());
    m_opened.clear();
    ExportService::instance().setFileOpener([this](const QString &path) { m_opened << path; });
    m_shown.clear();
    ExportService::instance().setFolderShower([this](const QString &path) { m_shown << path; });
    m_suggested.clear();
    m_answer.clear();
    m_asked.clear();
    m_replace = true;
    // Forgetting the remembered folder makes the first suggestion land in m_docs; the workbook
    // test checks exactly that path.
    Preferences::instance().remove(ReportSaver::folderKey());
    // Stands in for the save dialog: it records the suggestion, then cancels on a single space,
    // accepts the suggestion on an empty answer, or returns m_answer as the chosen path.
    ReportSaver::setChooser([this](QWidget *, const QString &suggested, const QString &) {
        m_suggested << suggested;
        if (m_answer == u" "_s)
            return QString();
        return m_answer.isEmpty() ? suggested : m_answer;
    });
    ReportSaver::setConfirmer([this](QWidget *, const QString &path) {
        m_asked << path;
        return m_replace;
    });
    // The database lives in m_dir, so it never shows up among the reports.
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"t.db"_s));
    MarkoraApp::Options options;
    options.showSplash = false;
    // The app gets a raw pointer to this database, which is why cleanup destroys the app before
    // the database.
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1400, 900);
    m_app->show();
    // open() waits for keyboard focus, which a window that is not exposed never receives.
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    // Part number "BR-2" and revision "B" produce the "BR-2_revB_" prefix that every expected
    // report name begins with.
    m_project = Project {.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .name = u"Bracket Rev/2 (final)"_s,
        .partNumber = u"BR-2"_s,
        .revision = u"B"_s,
        .customer = u"Acme"_s,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    m_app->providers()->projectsProvider().addProject(m_project);
    // The exports take their project from the selected one, so it must be both in the list and
    // selected.
    m_app->providers()->selectedProjectProvider().setState(m_project);
}

void TestReportExport::cleanup()
{
    // The navigator owns the screen, so the pointer is dropped rather than deleted before the app
    // goes.
    m_screen = nullptr;
    m_app.reset();
    m_db.reset();
    // The singletons outlive the test object, and their hooks capture this, so each hook is reset
    // to empty.
    ExportService::instance().setDocumentsFolder({});
    ExportService::instance().setFileOpener({});
    ExportService::instance().setFolderShower({});
    ExportService::instance().setFileWriter({});
    ReportSaver::setChooser({});
    ReportSaver::setConfirmer({});
    Clock::setSource({});
}

DrawingViewerScreen *TestReportExport::open()
{
    // The demo drawing: its page is painted in vector, so the capture needs no file.
    m_drawing = Drawing {.id = u"demo_"_s + m_project.id,
        .projectId = m_project.id,
        .name = u"Bracket sheet"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    m_screen = new DrawingViewerScreen(m_app->context(), m_drawing, m_project.id);
    m_app->navigator()->push(m_screen, Transition::none);
    // QTRY macros return from the enclosing function on failure, which cannot compile in one
    // returning a pointer; the void lambda gives them a function to return from. openStudio uses
    // the same wrapper.
    [this] { QTRY_VERIFY(m_screen->hasFocus()); }();
    return m_screen;
}

void TestReportExport::addBalloons(int count, int failed)
{
    // Lays balloons in rows of 12, stepping x by 0.07 and y by 0.1 per row. For example, i = 13
    // gives x = 0.1 + 0.07 = 0.17 and y = 0.3.
    for (int i = 0; i < count; ++i) {
        const Balloon b
            = balloons().addBalloon({.x = 0.1 + 0.07 * (i % 12), .y = 0.2 + 0.1 * (i / 12)});
        InspectionData r {.id = b.id + u"_insp"_s, .balloonId = b.id};
        r.nominalValue = u"12.5"_s;
        r.featureDescription = u"Feature %1"_s.arg(i + 1);
        // The first `failed` balloons fail and the rest pass. Each one also gets a nominal, a
        // description and an NCR number, so the pre-export check has nothing to report.
        r.status = i < failed ? InspectionStatus::fail : InspectionStatus::pass;
        r.ncrNumber = u"NCR-%1"_s.arg(i);
        balloons().updateInspection(r);
    }
}

void TestReportExport::workbookAndCsvEntriesSaveIntoDocuments_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toast");
    // Each row gives the action id, the expected file name in the documents folder, and the toast
    // title.
    QTest::newRow("excel") << u"export_excel"_s << u"BR-2_revB_Inspection_2025-03-05.xlsx"_s
                           << u"Excel Report Exported"_s;
    QTest::newRow("as9102") << u"export_as9102"_s << u"BR-2_revB_AS9102_2025-03-05.xlsx"_s
                            << u"AS9102 Form 3 Saved"_s;
    QTest::newRow("csv") << u"export_csv"_s << u"BR-2_revB_Characteristics_2025-03-05.csv"_s
                         << u"CSV Exported Successfully"_s;
}

void TestReportExport::workbookAndCsvEntriesSaveIntoDocuments()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, toast);
    open();
    addBalloons(3, 1);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(action);
    QTRY_COMPARE(done.size(), 1);
    const QStringList files = reports();
    QCOMPARE(files, QStringList {name});
    // Exactly one suggestion was made, and it was the final file's path in the documents folder,
    // so the chooser's default answer saved it there.
    QCOMPARE(m_suggested, QStringList {m_docs->filePath(name)});
    QCOMPARE(toastTitle(), toast);
    // The toast names the file, and its two actions are Open and Show in folder, at indexes 0 and
    // 1.
    QCOMPARE(AppToast::current()->subtitle(), files.first());
    QCOMPARE(AppToast::current()->actionLabels(), (QStringList {u"Open"_s, u"Show in folder"_s}));
    QVERIFY(QFileInfo(m_docs->filePath(files.first())).size() > 0);
}

void TestReportExport::keysAndMenuRunTheExports()
{
    open();
    addBalloons(2, 0);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    // Ctrl+E writes the AS9102 form; Ctrl+Shift+P opens the studio as "Print" does.
    QTest::keyClick(m_screen, Qt::Key_E, Qt::ControlModifier);
    QTRY_COMPARE(done.size(), 1);
    // The finished signal carries the action id as its first argument, which tells the key-driven
    // commands apart.
    QCOMPARE(done.at(0).at(0).toString(), u"export_as9102"_s);
    QVERIFY(reports().value(0).startsWith(u"BR-2_revB_AS9102_"_s));
    QTest::keyClick(m_screen, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(done.size(), 2);
    QCOMPARE(done.at(1).at(0).toString(), u"print"_s);
    // QPointer goes null once the studio is deleted, so waiting on it proves closing destroys the
    // dialog.
    QPointer<PdfExportDialog> studio = m_screen->exporter()->studio();
    QVERIFY(studio);
    studio->close();
    QTRY_VERIFY(!studio);

    // The menu's entry runs the same command.
    QAction *csv = nullptr;
    // The overflow menu entry is looked up by its visible text.
    for (QAction *action : m_screen->overflowMenu()->actions()) {
        if (action->text() == u"Export CSV"_s)
            csv = action;
    }
    QVERIFY(csv);
    csv->trigger();
    QTRY_COMPARE(done.size(), 3);
    QCOMPARE(toastTitle(), u"CSV Exported Successfully"_s);
}

void TestReportExport::failuresAreShownAndWriteNothing()
{
    open();
    addBalloons(2, 1);
    // The documents folder cannot be made: a file stands where it should be.
    QFile blocker(m_docs->filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportService::instance().setDocumentsFolder(blocker.fileName() + u"/Documents"_s);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(toastTitle(), u"Operation Failed"_s);
    QVERIFY(AppToast::current()->subtitle().contains(u"Documents"_s));

    PdfExportDialog *studio = openStudio();
    QVERIFY(studio);
    // The studio's save goes through the same missing folder and reports its own failure title.
    QTest::mouseClick(studio->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
    QTRY_COMPARE(toastTitle(), u"Failed to Save PDF"_s);
    QVERIFY2(AppToast::current()->subtitle().contains(u"does not exist"_s),
        qPrintable(AppToast::current()->subtitle()));
    // Shown on the studio: behind it the message would go unseen.
    QCOMPARE(AppToast::current()->window(), studio);
    // After the failure the studio returns to idle with its normal label, ready for another try.
    QTRY_VERIFY(!studio->isBusy());
    QVERIFY(studio->isVisible());
    QCOMPARE(studio->findChild<QLabel *>(u"saveLabel"_s)->text(), u"Save PDF Report"_s);
    // Only the blocker file exists, and nothing was opened.
    QCOMPARE(reports(), QStringList {u"blocker"_s});
    QVERIFY(m_opened.isEmpty());
    studio->close();
}

void TestReportExport::ncrWithoutFailuresWritesNothing()
{
    open();
    addBalloons(2, 0);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(u"export_ncr"_s);
    QTRY_COMPARE(done.size(), 1);
    // Passing balloons give an NCR toast but no file; the exporter still emits finished.
    QCOMPARE(toastTitle(), u"No Non-Conformances Found"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"All characteristics passed or pending"_s);
    QVERIFY(reports().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void TestReportExport::ncrSavesAndOpens()
{
    open();
    // Four balloons, two failing, give the count of two in the subtitle.
    addBalloons(4, 2);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(u"export_ncr"_s);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(toastTitle(), u"NCR Report Saved"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"NCR generated for 2 feature(s)"_s);
    QCOMPARE(reports().size(), 1);
    QCOMPARE(reports().first(), u"BR-2_revB_NCR_2025-03-05.pdf"_s);
    // After saving, the NCR file is opened right away through the opener hook.
    QCOMPARE(m_opened, QStringList {m_docs->filePath(reports().first())});
}

void TestReportExport::captureIsIndependentOfZoomAndTurnedWithTheView()
{
    open();
    addBalloons(3, 0);
    viewer().selectBalloon(balloons().state().first());
    // Runs the capture coroutine to completion; a capture that yields no PNG becomes a null image,
    // which fails the size check.
    const auto capture = [this] {
        const std::optional<QByteArray> png = QCoro::waitFor(m_screen->captureDrawing());
        return png ? QImage::fromData(*png, "PNG") : QImage();
    };
    const QImage plain = capture();
    // The capture has a fixed pixel size that does not depend on the view's zoom.
    QCOMPARE(plain.size(), QSize(2400, 1800));
    m_screen->canvasController().zoomIn();
    m_screen->canvasController().zoomIn();
    const QImage zoomed = capture();
    QCOMPARE(zoomed, plain);
    // The selection mark never shows: the selected balloon looks like the others.
    viewer().selectBalloon(std::nullopt);
    QCOMPARE(capture(), plain);
    // Annotations are part of the picture while their layer is shown.
    m_app->providers()
        ->annotationsProvider(m_drawing.id)
        .addAnnotation(DrawingAnnotation {.id = m_drawing.id + u"_ann_1"_s,
            .drawingId = m_drawing.id,
            .pageIndex = 0,
            .type = AnnotationType::rectangle,
            .x1 = 0.5,
            .y1 = 0.5,
            .x2 = 0.7,
            .y2 = 0.7});
    const QImage annotated = capture();
    QVERIFY(annotated != plain);
    // Hiding the annotation layer removes the rectangle from the capture; it is turned back on so
    // the rotation check below runs with the default layers.
    viewer().toggleLayer(LayerType::annotation);
    QCOMPARE(capture(), plain);
    viewer().toggleLayer(LayerType::annotation);
    m_screen->turnView(1);
    // Turning the view by one step swaps the capture's width and height.
    QCOMPARE(capture().size(), QSize(1800, 2400));
    m_screen->turnView(-1);
}

// Returns null when the PDF entry opened no studio. Otherwise it waits up to 20 seconds for the
// first preview to finish, so callers read settled values.
PdfExportDialog *TestReportExport::openStudio()
{
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(u"export_pdf"_s);
    [&] { QTRY_COMPARE(done.size(), 1); }();
    PdfExportDialog *studio = m_screen->exporter()->studio();
    if (studio)
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!studio->isGenerating(), 20000); }();
    return studio;
}

void TestReportExport::studioPreviewFollowsEveryChoice()
{
    open();
    addBalloons(30, 3);
    PdfExportDialog *studio = openStudio();
    QVERIFY(studio);
    // Thirty balloons produce the drawing page plus one table page in the default A3 landscape
    // preview.
    QCOMPARE(studio->bottomBarText(), u"Total Balloons: 30  •  Page Format: A3 (Landscape)"_s);
    // Drawing page plus one table page.
    QCOMPARE(studio->previewPageCount(), 2);
    // No inspector is named until the user gives one.
    QCOMPARE(studio->findChild<QLineEdit *>(u"inspectorField"_s)->text(), QString());

    // The preview revision goes up on every choice, even when the resolved format is unchanged;
    // Best Fit still gives A3 landscape here.
    const quint64 before = studio->previewRevision();
    studio->findChild<QAbstractButton *>(u"orientation_Best Fit (Auto)"_s)->click();
    QVERIFY(studio->previewRevision() > before);
    QCOMPARE(studio->bottomBarText(), u"Total Balloons: 30  •  Page Format: A3 (Landscape)"_s);
    QVERIFY(studio->writerOptions().landscape);

    studio->findChild<QAbstractButton *>(u"orientation_Portrait"_s)->click();
    studio->findChild<QAbstractButton *>(u"size_A4"_s)->click();
    studio->findChild<QAbstractButton *>(u"layout_Table Only"_s)->click();
    QTest::keyClicks(studio->findChild<QLineEdit *>(u"inspectorField"_s), u"Inspector J"_s);
    // The changes regenerate the preview, so the test waits again before reading the results.
    QTRY_VERIFY_WITH_TIMEOUT(!studio->isGenerating(), 20000);
    QCOMPARE(studio->bottomBarText(), u"Total Balloons: 30  •  Page Format: A4 (Portrait)"_s);
    QCOMPARE(studio->inspectorName(), u"Inspector J"_s);
    const QLabel *page = studio->findChild<QLabel *>(u"previewPage1"_s);
    QVERIFY(page);
    // With portrait chosen, the first preview page is taller than it is wide.
    QVERIFY(page->height() > page->width()); // portrait
    QVERIFY(studio->previewPageCount() >= 1);

    // The pre-export check found the pending and failed-without-NCR balloons? These have
    // NCR numbers and results; no findings, so the check reports that it passed.
    QVERIFY(studio->findChild<QPushButton *>(u"checkPassed"_s));
    studio->findChild<QLineEdit *>(u"inspectorField"_s)->clear();
    // An empty inspector field falls back to "Inspector" as the name.
    QCOMPARE(studio->inspectorName(), u"Inspector"_s);
    studio->close();
}

void TestReportExport::studioDrawingOnlyWithoutPicture()
{
    open();
    // Built directly from the project and drawing with the other inputs left empty, so there is no
    // picture for the drawing page.
    PdfExportDialog dialog({m_project, m_drawing, {}, {}}, m_screen);
    dialog.setLayoutMode(ExportLayoutMode::drawingOnly);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 20000);
    // A drawing-only layout with no picture gives no pages, shows a message instead, and keeps
    // Save disabled.
    QCOMPARE(dialog.previewPageCount(), 0);
    QVERIFY(dialog.findChild<QLabel *>(u"previewMessage"_s)->isVisible());
    QVERIFY(!dialog.findChild<QPushButton *>(u"saveButton"_s)->isEnabled());
}

void TestReportExport::studioSavesOpensAndCloses()
{
    open();
    addBalloons(5, 0);
    QPointer<PdfExportDialog> studio = openStudio();
    QVERIFY(studio);
    QSignalSpy saved(studio.data(), &PdfExportDialog::saved);
    QTest::mouseClick(studio->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
    QTRY_COMPARE(saved.size(), 1);
    // A successful save closes and deletes the studio, then the saved PDF is opened through the
    // hook.
    QTRY_VERIFY(!studio);
    const QStringList files = reports();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first(), u"BR-2_revB_Report_2025-03-05.pdf"_s);
    QCOMPARE(toastTitle(), u"PDF Export Completed"_s);
    QCOMPARE(AppToast::current()->subtitle(), files.first());
    QCOMPARE(m_opened, QStringList {m_docs->filePath(files.first())});
    QFile file(m_docs->filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPages(file.readAll()), 2);
}

void TestReportExport::studioPrintsAndPreExportCheckLocates()
{
    open();
    addBalloons(3, 0);
    // A balloon with no inspection data is both pending and missing a nominal, giving one finding
    // of each kind.
    balloons().addBalloon({.x = 0.8, .y = 0.8}); // pending, no nominal
    PdfExportDialog *studio = openStudio();
    QVERIFY(studio);
    QByteArray printed;
    // Printing hands the handler the rendered PDF instead of showing a print dialog.
    studio->setPrintHandler([&printed](QWidget *, const QByteArray &pdf) { printed = pdf; });
    studio->findChild<QPushButton *>(u"printButton"_s)->click();
    QTRY_VERIFY(!printed.isEmpty());
    QCOMPARE(pdfPages(printed), 2);
    QVERIFY(studio->isVisible()); // printing keeps the studio open

    const QList<PreExportFinding> findings = studio->findings();
    QCOMPARE(findings.size(), 2);
    QCOMPARE(findings.at(0).text(), u"1 without nominal or description"_s);
    QCOMPARE(findings.at(1).text(), u"1 pending"_s);
    QPointer<PdfExportDialog> guard(studio);
    // Each finding button is named after its kind's number. Clicking the "pending" one closes the
    // studio and selects the offending balloon in the viewer.
    studio->findChild<QPushButton *>(u"finding_%1"_s.arg(int(findings.at(1).kind)))->click();
    QTRY_VERIFY(!guard);
    QCOMPARE(viewer().state().selectedBalloon->id, balloons().state().last().id);
}

void TestReportExport::printingRendersEveryPage()
{
    open();
    addBalloons(3, 0);
    PdfExportDialog *studio = openStudio();
    QVERIFY(studio);
    // Builds an A4 report directly from the service. The studio is only opened to check that it
    // coexists, and is then closed.
    const QByteArray pdf = QCoro::waitFor(
        ExportService::instance().generatePdfReport(balloons().state(), m_drawing, {}, false, true,
            u"Inspector"_s, true, ReportPageFormat::of(ExportPageSize::a4), m_project));
    studio->close();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = m_dir->filePath(u"printed.pdf"_s);
    printer.setOutputFileName(out);
    // matchPaper sets the printer's orientation from the PDF's pages, and the report renders as
    // landscape here.
    PdfPrinter::matchPaper(printer, pdf);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Printing into a PDF file lets the result be counted, and it must have as many pages as the
    // source.
    QCoro::waitFor(PdfPrinter::print(&printer, pdf));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPages(file.readAll()), pdfPages(pdf));
}

void TestReportExport::settingsDialogKeepsReportNames()
{
    SettingsDialog dialog(u"Aerospace Dark"_s);
    auto *organization = dialog.findChild<QLineEdit *>(u"organizationField"_s);
    auto *inspector = dialog.findChild<QLineEdit *>(u"inspectorField"_s);
    QCOMPARE(organization->text(), QString());
    QCOMPARE(inspector->text(), QString());
    organization->setText(u"Norda Machining"_s);
    inspector->setText(u"J. Doe"_s);
    // Even Cancel keeps what was typed, so names persist without an explicit save.
    dialog.reject();
    QCOMPARE(ReportSettings::organization(), u"Norda Machining"_s);
    QCOMPARE(ReportSettings::inspector(), u"J. Doe"_s);
    // Reset here so later tests and runs start with no names.
    ReportSettings::setOrganization({});
    ReportSettings::setInspector({});
}

void TestReportExport::saveAsCancelWritesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("excel") << u"export_excel"_s;
    QTest::newRow("as9102") << u"export_as9102"_s;
    QTest::newRow("csv") << u"export_csv"_s;
    QTest::newRow("ncr") << u"export_ncr"_s;
    QTest::newRow("pdf") << u"export_pdf"_s;
}

void TestReportExport::saveAsCancelWritesNothing()
{
    QFETCH(QString, action);
    open();
    addBalloons(3, 1);
    // A single space makes the fake chooser cancel.
    m_answer = u" "_s;
    if (action == u"export_pdf"_s) {
        QPointer<PdfExportDialog> studio = openStudio();
        QVERIFY(studio);
        QTest::mouseClick(studio->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
        // In the studio, cancelling the save keeps the dialog open and idle.
        QTRY_COMPARE(m_suggested.size(), 1);
        QVERIFY(studio->isVisible());
        QVERIFY(!studio->isBusy());
        studio->close();
    } else {
        QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
        m_screen->actions().trigger(action);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(m_suggested.size(), 1);
        // The other entries end silently on cancel, with no toast.
        QVERIFY(toastTitle().isEmpty());
    }
    QVERIFY(reports().isEmpty());
    QVERIFY(m_opened.isEmpty());
    // Nothing chosen, nothing remembered.
    QVERIFY(!Preferences::instance().contains(ReportSaver::folderKey()));
}

void TestReportExport::saveAsAsksBeforeReplacingAndRemembersTheFolder()
{
    open();
    addBalloons(2, 0);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    // The inspector picks another folder and types a name without its extension.
    QTemporaryDir elsewhere;
    m_answer = elsewhere.filePath(u"first article"_s);
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 1);
    // A name typed without an extension gets the report's extension added.
    const QString saved = elsewhere.filePath(u"first article.csv"_s);
    QVERIFY(QFileInfo::exists(saved));
    // The new file did not exist, so no replace prompt was shown.
    QVERIFY(m_asked.isEmpty());

    // The next save starts in that folder with the suggested name.
    m_answer.clear();
    m_screen->actions().trigger(u"export_as9102"_s);
    QTRY_COMPARE(done.size(), 2);
    // The remembered folder now holds the suggestion, with the usual generated name.
    QCOMPARE(m_suggested.last(), elsewhere.filePath(u"BR-2_revB_AS9102_2025-03-05.xlsx"_s));

    // An existing name asks first; "Cancel" keeps the older file untouched.
    QFile older(saved);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    m_answer = saved;
    m_replace = false;
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 3);
    // Saving over an existing file asks first; a false answer leaves the older content in place.
    QCOMPARE(m_asked, QStringList {saved});
    QFile kept(saved);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older"));
    kept.close();
    // "Replace" writes the new report over it.
    m_replace = true;
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 4);
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // With replace allowed, the CSV content, starting with its header, overwrites the file.
    QVERIFY(kept.readAll().startsWith("SI No,"));
}

void TestReportExport::savedToastOpensAndShowsInFolder()
{
    open();
    addBalloons(2, 0);
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    m_screen->actions().trigger(u"export_excel"_s);
    QTRY_COMPARE(done.size(), 1);
    const QString path = m_docs->filePath(reports().value(0));
    ToastCard *card = AppToast::current();
    QVERIFY(card);
    // Index 1 is Show in folder, so only the folder hook fires.
    card->triggerAction(1);
    QCOMPARE(m_shown, QStringList {path});
    QVERIFY(m_opened.isEmpty());

    // The second export gets the same suggested path; the confirmer answers true, so it overwrites
    // and shows a fresh toast.
    m_screen->actions().trigger(u"export_excel"_s);
    QTRY_COMPARE(done.size(), 2);
    AppToast::current()->triggerAction(0);
    QCOMPARE(m_opened, QStringList {path});
}

void TestReportExport::errorsShowAboveTheStudio()
{
    open();
    addBalloons(2, 1);
    // Every file write throws a disk-full error, so no export can produce a file.
    ExportService::instance().setFileWriter([](const QString &path, const QByteArray &) {
        throw SaveError(
            SaveFailure::diskFull, ReportFileWriter::message(SaveFailure::diskFull, path, {}));
    });
    QPointer<PdfExportDialog> studio = openStudio();
    QVERIFY(studio);
    QTest::mouseClick(studio->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
    QTRY_COMPARE(toastTitle(), u"Failed to Save PDF"_s);
    QVERIFY2(AppToast::current()->subtitle().startsWith(u"The disk is full"_s),
        qPrintable(AppToast::current()->subtitle()));
    // The error is shown on the studio, not behind it on the main window.
    QCOMPARE(AppToast::current()->window(), studio.data());
    QTRY_VERIFY(!studio->isBusy());

    // Another entry's failure while the studio is open shows on the studio as well.
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    // Run directly on the exporter while the studio stays open.
    m_screen->exporter()->run(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(toastTitle(), u"Operation Failed"_s);
    QCOMPARE(AppToast::current()->window(), studio.data());
    studio->close();
    QVERIFY(reports().isEmpty());
}

void TestReportExport::projectWideReportsNumberBySheet()
{
    open();
    addBalloons(2, 0);
    // A second sheet of the project whose numbers start again at 1.
    const Drawing second {.id = u"sheet-2"_s,
        .projectId = m_project.id,
        .name = u"Sheet 2"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 6), QTime(9, 0))};
    m_app->providers()->drawingsProvider(m_project.id).addDrawing(second);
    BalloonsNotifier &other = m_app->providers()->balloonsProvider(second.id);
    for (int i = 0; i < 3; ++i)
        other.addBalloon({.x = 0.2 + 0.1 * i, .y = 0.3});
    QSignalSpy done(m_screen->exporter(), &ViewerExporter::finished);
    QAction *scope = m_screen->actions().action(u"export_project_wide"_s);
    QVERIFY(scope && scope->isCheckable());
    QVERIFY(m_screen->overflowMenu()->actions().contains(scope));
    scope->trigger();
    // Triggering the checkable action turns the project-wide scope on in the exporter.
    QVERIFY(m_screen->exporter()->projectWide());
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 1);
    QFile file(m_docs->filePath(reports().value(0)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList numbers;
    // Skips the header and keeps the first field of each record.
    for (const QString &record : QString::fromUtf8(file.readAll()).split(u"\r\n"_s).mid(1))
        numbers << record.section(u',', 0, 0);
    // The open drawing is sheet 1; 1 and 2 repeat on sheet 2, 3 does not.
    QCOMPARE(numbers, (QStringList {u"1-1"_s, u"1-2"_s, u"2-1"_s, u"2-2"_s, u"3"_s}));
    // The studio lists the same balloons.
    PdfExportDialog *studio = openStudio();
    QVERIFY(studio);
    // Two balloons plus three give five in the studio's total.
    QVERIFY2(studio->bottomBarText().startsWith(u"Total Balloons: 5"_s),
        qPrintable(studio->bottomBarText()));
    studio->close();
    // Cleared so the next export's count starts again at one.
    done.clear();

    // Switched off, the report covers the open drawing alone.
    scope->trigger();
    // An explicit file name in the documents folder separates this report from the project-wide
    // one.
    m_answer = m_docs->filePath(u"one.csv"_s);
    m_screen->actions().trigger(u"export_csv"_s);
    QTRY_COMPARE(done.size(), 1);
    QFile one(m_answer);
    QVERIFY(one.open(QIODevice::ReadOnly));
    // Three pieces means the header plus the open drawing's two balloons.
    QCOMPARE(QString::fromUtf8(one.readAll()).split(u"\r\n"_s).size(), 3);
}

// Creates the application object that the widget tests need and runs each private slot as a test.
QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
