// How long the interface thread stops answering while the viewer scans a whole PDF page that
// has a text layer, from the scan's start until its review shows. A timer that fires as often
// as the event loop lets it marks every turn of the loop; the longest gap between two turns is
// the stall a user feels (typing, dragging, repainting all wait for it). Prints, per drawing,
// the median and slowest of the longest gaps over 7 scans, and each gap over 5 ms with what the
// progress dialog said then (the step that was running or had just begun).
//
//   nice -n 10 build/bench/bench_region_scan                    every drawing
//   nice -n 10 build/bench/bench_region_scan stall:nist_ftc_07  one drawing
#include "database/database_service.h"
#include "providers/balloons_notifier.h"
#include "providers/database_workspace_store.h"
#include "screens/viewer_recognition.h"
#include "tests/fixtures/visible_widget.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/scan_progress_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

const QString kDrawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

using fixtures::visible;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

class BenchRegionScan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(u"markora.recognition.debug=false"_s);
    }

    void stall_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::newRow("aufspannung") << u"edocr2/aufspannung.pdf"_s << 0;
        QTest::newRow("elevator_bottom") << u"edocr2/elevator_bottom.pdf"_s << 0;
        QTest::newRow("nist_ftc_07") << u"nist/nist_ftc_07_asme1_rd.pdf"_s << 0;
        QTest::newRow("nist_ftc_10") << u"nist/nist_ftc_10_asme1_rb.pdf"_s << 1;
    }

    void stall()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        const QString path = kDrawings + u'/' + file;
        if (!QFileInfo::exists(path))
            QSKIP("the shared drawings are not beside the checkout");
        static QHash<QString, double> measured;
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        if (measured.contains(tag)) {
            QTest::setBenchmarkResult(measured.value(tag), QTest::WalltimeMilliseconds);
            return;
        }

        QTemporaryDir dir;
        DatabaseService db(dir.filePath(u"bench.db"_s));
        DatabaseWorkspaceStore store(db);
        BalloonsNotifier balloons(store, u"d1"_s);
        QWidget screen;
        screen.resize(1200, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Drawing drawing;
        drawing.id = u"d1"_s;
        drawing.name = QFileInfo(file).fileName();
        drawing.filePath = path;
        ViewerRecognition::Host host;
        host.drawing = [&drawing] { return drawing; };
        host.balloons = [&balloons]() -> BalloonsNotifier & { return balloons; };
        host.currentPage = [page] { return page; };
        host.placementColor = [] { return QRgb(0xFF2196F3); };
        host.quarterTurns = [] { return 0; };
        host.continuousScan = [] { return false; };
        host.setTool = [](ToolMode) {};
        host.selectBalloon = [](const Balloon &) {};
        auto *flow = new ViewerRecognition(&screen, std::move(host));

        QList<double> longest;
        QStringList slowSteps;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer turn;
            double gap = 0;
            QTimer heartbeat;
            heartbeat.setInterval(0);
            connect(&heartbeat, &QTimer::timeout, &screen, [&] {
                const double ms = double(turn.nsecsElapsed()) / 1e6;
                turn.restart();
                if (ms > 5) {
                    const ScanProgressDialog *progress = visible<ScanProgressDialog>(screen);
                    slowSteps.append(
                        u"%1 ms (%2)"_s.arg(ms, 0, 'f', 1)
                            .arg(progress ? progress->status() : u"no progress shown"_s));
                }
                gap = std::max(gap, ms);
            });
            turn.start();
            heartbeat.start();
            auto scan = flow->runAiRegionScan(QRectF(0, 0, 1, 1));
            AiResultDialog *review = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (review = visible<AiResultDialog>(screen)) != nullptr; }, 30000));
            heartbeat.stop();
            longest.append(gap);
            QSignalSpy finished(flow, &ViewerRecognition::regionScanFinished);
            review->reject();
            QVERIFY(finished.wait(5000));
        }
        const double typical = median(longest);
        qInfo("%-16s longest stall: median %6.1f ms, slowest %6.1f ms", qPrintable(tag), typical,
            *std::max_element(longest.cbegin(), longest.cend()));
        for (const QString &step : std::as_const(slowSteps))
            qInfo("    %s", qPrintable(step));
        measured.insert(tag, typical);
        QTest::setBenchmarkResult(typical, QTest::WalltimeMilliseconds);
    }
};

QTEST_MAIN(BenchRegionScan)
#include "bench_region_scan.moc"
