// Benchmarks of the inspection table over a drawing with 1,000 balloons, each with a full
// inspection record, in a real SQLite file, drawn offscreen. Run with
// QT_QPA_PLATFORM=offscreen and -median 15 for medians.
//   openViewer: opening the drawing viewer on a drawing of 1,000 balloons (read from the store)
//   to the first frame with the table painted (median of 7 openings, each of its own drawing)
//   firstSelection: the properties panel's editor built and filled for the first balloon
//   selected (later selections only refill it: nextSelection)
//   openTable: building the table over the list and painting its first frame
//   searchKeystroke: one search change to the next painted frame
//   commitSample: one sample committed through the balloon list (store write, reload) to the
//   repainted row
//   storeWrite: the balloon list's share of that commit alone (the SQLite write and the new
//   list), without the table
//   scrollFrame: one scroll step and its repaint
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/balloons_notifier.h"
#include "providers/database_workspace_store.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/table_notifier.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "services/update/version_check_result.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/inspection/inspection_table_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr int balloonCount = 1000;
const QString drawingId = u"bench"_s;

QCoro::Task<VersionCheckResult> noCheck()
{
    co_return VersionCheckResult {};
}

QList<Balloon> drawingWithBalloons(const QString &drawingId = ::drawingId)
{
    const InspectionStatus statuses[] = {InspectionStatus::pass, InspectionStatus::fail,
        InspectionStatus::pending, InspectionStatus::na};
    QList<Balloon> balloons;
    balloons.reserve(balloonCount);
    for (int i = 0; i < balloonCount; ++i) {
        const QString id = drawingId + u'_' + QString::number(1700000000000LL + i);
        InspectionData d;
        d.id = id + u"_insp"_s;
        d.balloonId = id;
        d.dimensionValue = u"Ø12.5 ±0.1"_s;
        d.featureDescription = u"Ø12.5 ±0.1 thru bore "_s + QString::number(i);
        d.nominalValue = u"Ø 12.5"_s;
        d.tolerancePlus = u"+0.100"_s;
        d.toleranceMinus = u"-0.100"_s;
        d.upperLimit = u"12.600"_s;
        d.lowerLimit = u"12.400"_s;
        d.measurementMethod = u"CMM"_s;
        d.instrument = u"Bench CMM 3"_s;
        d.operation = u"OP-10"_s;
        d.uom = u"mm"_s;
        d.frequency = u"100%"_s;
        d.measurementType = u"Nom ± Tol"_s;
        d.places = 3;
        d.criticality = Criticality(i % 4);
        d.status = statuses[i % 4];
        d.supplier1 = u"12.51"_s;
        d.supplier2 = u"12.49"_s;
        d.supplier3 = u"12.55"_s;
        d.supplier4 = i % 7 == 0 ? u"12.70"_s : u"12.45"_s;
        d.supplier5 = u"12.50"_s;
        d.inspector = u"A. Reyes"_s;
        d.inspectedAt = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
        d.serialNumber = u"SN-100"_s;
        d.signOffInspector = true;
        d.gdtType = i % 5 == 0 ? std::optional(GdtSymbol::position) : std::nullopt;
        balloons.append(Balloon {.id = id,
            .drawingId = drawingId,
            .normalizedX = (i % 40) / 40.0,
            .normalizedY = (i / 40) / 25.0,
            .number = i + 1,
            .inspectionData = d});
    }
    return balloons;
}

struct Fixture
{
    Fixture()
        : db(dir.filePath(u"markora.db"_s))
        , store(db)
        , notifier(store, drawingId)
    {
        db.syncBalloonsForDrawing(drawingId, drawingWithBalloons());
        notifier.load();
    }

    std::unique_ptr<InspectionTable> open()
    {
        auto table = std::make_unique<InspectionTable>(notifier, tableState);
        table->resize(1200, 300);
        table->show();
        // The first frame: everything the user sees, painted.
        table->grab();
        return table;
    }

    std::unique_ptr<InspectionTable> openExposed()
    {
        auto table = open();
        if (!QTest::qWaitForWindowExposed(table.get()))
            qFatal("the table was not exposed");
        return table;
    }

    QTemporaryDir dir;
    DatabaseService db;
    DatabaseWorkspaceStore store;
    BalloonsNotifier notifier;
    TableNotifier tableState;
};

} // namespace

class BenchInspectionTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openViewer();
    void openTable();
    void firstSelection();
    void nextSelection();
    void searchKeystroke();
    void commitSample();
    void storeWrite();
    void undoRedoInspectionEdit();
    void scrollFrame();
};

void BenchInspectionTable::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void BenchInspectionTable::openViewer()
{
    QTemporaryDir dir;
    DatabaseService db(dir.filePath(u"viewer.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &db;
    MarkoraApp app(options, nullptr);
    app.resize(1600, 1000);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    const Project project {.id = u"bench"_s,
        .name = u"Bench"_s,
        .createdAt = QDateTime::currentDateTime(),
        .updatedAt = QDateTime::currentDateTime()};
    app.providers()->projectsProvider().addProject(project);
    QList<double> times;
    QList<double> selections;
    // Wall time suffers from whatever else the machine runs; the process's CPU time does not.
    QList<double> cpu;
    for (int run = 0; run < 7; ++run) {
        const Drawing drawing {.id = u"open_%1"_s.arg(run),
            .projectId = project.id,
            .name = u"Sheet %1"_s.arg(run),
            .type = DrawingType::pdf,
            .pageCount = 1,
            .importedAt = QDateTime::currentDateTime()};
        db.insertDrawing(drawing);
        db.syncBalloonsForDrawing(drawing.id, drawingWithBalloons(drawing.id));
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpuStart = std::clock();
        auto *screen = new DrawingViewerScreen(app.context(), drawing, project.id);
        app.navigator()->push(screen, Transition::none);
        QApplication::processEvents();
        app.repaint();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        cpu.append(1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        auto *table = screen->findChild<InspectionTable *>();
        QVERIFY(table && table->isVisible());
        QCOMPARE(table->model()->rowCount(), balloonCount);
        times.append(elapsed);
        // The first balloon selected builds the properties panel's editor.
        clock.restart();
        screen->session().selectBalloon(screen->session().balloonList().at(4));
        app.repaint();
        selections.append(double(clock.nsecsElapsed()) / 1e6);
        app.navigator()->pop();
        QTest::qWait(50);
    }
    std::sort(times.begin(), times.end());
    std::sort(selections.begin(), selections.end());
    std::sort(cpu.begin(), cpu.end());
    qInfo("viewer open to the first frame with the table: median %.1f ms, slowest %.1f ms",
        times.at(times.size() / 2), times.last());
    qInfo("the same in CPU time of this process: median %.1f ms", cpu.at(cpu.size() / 2));
    qInfo("first balloon selected to the repainted window: median %.1f ms, slowest %.1f ms",
        selections.at(selections.size() / 2), selections.last());
}

void BenchInspectionTable::openTable()
{
    Fixture f;
    QBENCHMARK
    {
        auto table = f.open();
    }
}

void BenchInspectionTable::firstSelection()
{
    Fixture f;
    const Balloon balloon = f.notifier.state().at(5);
    QBENCHMARK
    {
        BalloonPropertiesPanel panel;
        panel.resize(240, 800);
        panel.show();
        panel.setBalloon(balloon);
        panel.repaint();
    }
}

void BenchInspectionTable::nextSelection()
{
    Fixture f;
    BalloonPropertiesPanel panel;
    panel.resize(240, 800);
    panel.show();
    panel.setBalloon(f.notifier.state().at(0));
    panel.repaint();
    int i = 0;
    QBENCHMARK
    {
        panel.setBalloon(f.notifier.state().at(1 + i++ % 2));
        panel.repaint();
    }
}

void BenchInspectionTable::searchKeystroke()
{
    Fixture f;
    auto table = f.openExposed();
    QWidget *viewport = table->view()->viewport();
    int i = 0;
    QBENCHMARK
    {
        // Alternates between a narrowing and a widening keystroke.
        f.tableState.setSearch(i++ % 2 ? u"12"_s : u"1"_s);
        viewport->repaint();
    }
}

void BenchInspectionTable::commitSample()
{
    Fixture f;
    auto table = f.openExposed();
    table->view()->scrollToTop();
    QWidget *viewport = table->view()->viewport();
    InspectionTableModel *model = table->model();
    const QRect row = table->view()
                          ->visualRect(model->index(3, 0))
                          .united(table->view()->visualRect(model->index(3, 26)));
    int i = 0;
    QBENCHMARK
    {
        model->commitText(3, InspectionTableModel::colS1, i++ % 2 ? u"12.52"_s : u"12.61"_s);
        // The view repaints only the row whose data changed.
        viewport->repaint(QRect(0, row.top(), viewport->width(), row.height()));
    }
}

void BenchInspectionTable::storeWrite()
{
    Fixture f;
    InspectionData record = *f.notifier.state().at(3).inspectionData;
    int i = 0;
    QBENCHMARK
    {
        record.supplier1 = i++ % 2 ? u"12.52"_s : u"12.61"_s;
        f.notifier.updateInspection(record);
    }
}

// From the key to the repainted row: an undo, then a redo, of one result typed into a
// 1,000-balloon drawing, alternating.
void BenchInspectionTable::undoRedoInspectionEdit()
{
    Fixture f;
    auto table = f.openExposed();
    table->view()->scrollToTop();
    QWidget *viewport = table->view()->viewport();
    InspectionTableModel *model = table->model();
    model->commitText(3, InspectionTableModel::colS1, u"12.52"_s);
    const QRect row = table->view()
                          ->visualRect(model->index(3, 0))
                          .united(table->view()->visualRect(model->index(3, 26)));
    int i = 0;
    QBENCHMARK
    {
        if (i++ % 2 == 0)
            f.notifier.undo();
        else
            f.notifier.redo();
        viewport->repaint(QRect(0, row.top(), viewport->width(), row.height()));
    }
    QCOMPARE(f.notifier.state().size(), qsizetype(balloonCount));
}

void BenchInspectionTable::scrollFrame()
{
    Fixture f;
    auto table = f.openExposed();
    QScrollBar *bar = table->view()->verticalScrollBar();
    QWidget *viewport = table->view()->viewport();
    int step = 0;
    QVERIFY(bar->maximum() > 0);
    QBENCHMARK
    {
        // Steps of 18 px down the table, wrapping at the end: each is a new part on screen.
        bar->setValue((++step * 18) % bar->maximum());
        viewport->repaint();
    }
}

QTEST_MAIN(BenchInspectionTable)
#include "bench_inspection_table.moc"
