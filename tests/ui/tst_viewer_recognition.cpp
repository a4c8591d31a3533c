// The viewer's recognition actions and the review and key dialogs, driven through real
// dialogs against a recognition service on 127.0.0.1 answering from recorded answers.
#include "common/preferences.h"
#include "providers/balloons_notifier.h"
#include "screens/viewer_recognition.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/image_thread_util.h"
#include "services/recognition/recognition_cancel.h"
#include "services/recognition/recognition_prompts.h"
#include "widgets/app_toast.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/recognition/feature_edit_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/recognition/proposal_preview.h"
#include "widgets/recognition/scan_progress_dialog.h"

#include "tests/core/memory_secret_store.h"
#include "tests/core/recognition_test_server.h"
#include "tests/core/recording_store.h"
#include "tests/fixtures/pdf_fixture.h"
#include "tests/fixtures/visible_widget.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroSignal>

using namespace markora;
using namespace markora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Registers ToolMode with Qt's meta-type system, so it can be carried in a QVariant.
Q_DECLARE_METATYPE(markora::ToolMode)

namespace {

// Returns an empty string when there is no toast or the current one is leaving, so an outgoing
// notice from an earlier step is not mistaken for a new one.
QString toastTitle()
{
    ToastCard *card = AppToast::current();
    return card && !card->isLeaving() ? card->title() : QString();
}

// A blank white page of the given size, PNG-encoded with the same helper the flow uses.
QByteArray pagePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return ImageThreadUtil::encodePng(image);
}

using fixtures::visible;

// Builds a review item whose nominal value equals its description, with tolerances of ±0.1.
DetectedFeature feature(int number, const QString &text, const QString &criticality = u"minor"_s)
{
    DetectedFeature f;
    f.balloonNumber = number;
    f.featureDescription = text;
    f.nominalValue = text;
    f.tolerancePlus = u"+0.1"_s;
    f.toleranceMinus = u"-0.1"_s;
    f.criticality = criticality;
    return f;
}

// Returns an empty string when the label is missing, so a comparison fails instead of
// dereferencing null.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Three callouts on separate rows of the crop, in its pixels.
const QList<OcrToken> threeCallouts {{u"Ø12.5"_s, 40, 40, 160, 80}, {u"25.40"_s, 40, 200, 200, 240},
    {u"R3.2"_s, 300, 380, 380, 420}};

// Stands for the built-in engine: reports a pass to the run's token as the engine does, and
// answers only when the test lets it, so the scan's progress can be looked at meanwhile.
class SteppingTransport final : public RecognitionTransport
{
public:
    explicit SteppingTransport(QByteArray answer)
        : m_answer(std::move(answer))
    {
    }

    QString name() const override { return u"stepping"_s; }

    // Reports pass 3 of 5 to the running scan's cancel token, when one is current, then suspends
    // until m_gate's object name changes. release() must therefore come after the wait has begun.
    // It works only once, because setting the same name again emits no signal.
    QCoro::Task<TransportReply> postJson(QString, QByteArray, std::chrono::milliseconds) override
    {
        if (RecognitionCancel *token = RecognitionCancel::current())
            token->reportProgress({3, 5, u"reading turned text"_s});
        co_await qCoro(&m_gate, &QObject::objectNameChanged);
        // Always answers with status 200 and the stored body.
        co_return TransportReply {200, m_answer, {}};
    }

    void release() { m_gate.setObjectName(u"released"_s); }

private:
    QByteArray m_answer;
    // Used only for its objectNameChanged signal, as a one-shot gate.
    QObject m_gate;
};

} // namespace

class TestViewerRecognition final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scanRegionIsWidened_data();
    void scanRegionIsWidened();
    void scanPlacesReviewedFeaturesOnce();
    void scanCarriesTheDrawingsUnit();
    void removedFeaturePlacesOneFewer();
    void fullPageScanStartsAtTheChosenNumber();
    void scanReadsThePageOnView();
    void scanReadsTheTextLayer();
    void onlyToleranceLikeFeaturesAreIdentified();
    void cancelPlacesNothing();
    void scanShowsPassesAndReadingNote();
    void scanOutcomes_data();
    void scanOutcomes();
    void rectangleReadingFillsThePlacedBalloon();

    void reviewCounts();
    void reviewFollowsTheCurrentItem();
    void reviewEditing();
    void editDialogTrimsAndKeepsTheRest();
    void keyDialog();
    void addressesInSettings();

private:
    void makeFlow(const QString &filePath);
    AiResultDialog *waitForReview();
    QCoro::Task<> startScan(QRectF rect);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<testing::RecordingStore> m_store;
    std::unique_ptr<BalloonsNotifier> m_balloons;
    std::unique_ptr<QWidget> m_screen;
    // The flow is parented to m_screen. A QPointer lets cleanup and makeFlow delete it without
    // touching a flow that is already gone.
    QPointer<ViewerRecognition> m_flow;
    std::unique_ptr<RecognitionTestServer> m_server;
    Drawing m_drawing;
    // The next four fields are read or filled by the Host callbacks set in makeFlow.
    int m_page = 0;
    bool m_continuous = false;
    QList<ToolMode> m_tools;
    QStringList m_selected;
    // Not owned: KeyStorageService holds the store, and tests use this pointer to switch its
    // outcome and read its entries.
    MemorySecretStore *m_secrets = nullptr;
    // The flow's own recognition client, so a test can give it a fake engine.
    std::unique_ptr<AiBalloonService> m_service;
};

void TestViewerRecognition::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    auto secrets = std::make_unique<MemorySecretStore>();
    m_secrets = secrets.get();
    // Installed once for the whole run, before any test, so every dialog and service uses the
    // in-memory store.
    KeyStorageService::instance().setSecretStore(std::move(secrets));
}

void TestViewerRecognition::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<testing::RecordingStore>();
    // The balloons notifier writes through the store, so the store must exist first.
    m_balloons = std::make_unique<BalloonsNotifier>(*m_store, u"d1"_s);
    m_screen = std::make_unique<QWidget>();
    m_screen->resize(1200, 800);
    // Toasts are shown over this screen, which is why toastTitle can see them.
    AppToast::setOverlayLayer(m_screen.get());
    m_screen->show();
    m_server = std::make_unique<RecognitionTestServer>();
    // The service's address preference points at the local server started on the line before.
    Preferences::instance().setValue(AiBalloonService::addressesKey(), m_server->address());
    m_service = std::make_unique<AiBalloonService>();
    // Two-second limits keep a stalled request from holding a test for long.
    m_service->setTimeLimits({2000ms, 2000ms, 2000ms});
    m_page = 0;
    m_continuous = false;
    m_tools.clear();
    m_selected.clear();
    const QString png = m_dir->filePath(u"part.png"_s);
    // A 2000 × 1500 page has the 4:3 shape of the 1200 × 900 canvas, so it fills the canvas
    // exactly.
    QVERIFY(fixtures::writeFile(png, pagePng(2000, 1500)));
    makeFlow(png);
}

void TestViewerRecognition::cleanup()
{
    // The flow is deleted before the screen it is parented to. Deleting a cleared QPointer is a
    // no-op.
    delete m_flow;
    m_screen.reset();
    // The balloons are reset before the store, because the notifier was built over the store.
    m_balloons.reset();
    m_store.reset();
    m_server.reset();
    m_service.reset();
    // Removing the address keeps the test server's address from outliving the run.
    Preferences::instance().remove(AiBalloonService::addressesKey());
}

void TestViewerRecognition::makeFlow(const QString &filePath)
{
    delete m_flow;
    m_drawing = Drawing {};
    m_drawing.id = u"d1"_s;
    m_drawing.name = u"Bracket"_s;
    m_drawing.filePath = filePath;
    ViewerRecognition::Host host;
    // Callbacks read the test's fields at call time, so a test can change the page, the continuity
    // setting or the drawing after makeFlow and the flow sees the change.
    host.drawing = [this] { return m_drawing; };
    host.balloons = [this]() -> BalloonsNotifier & { return *m_balloons; };
    host.currentPage = [this] { return m_page; };
    host.placementColor = [] { return QRgb(0xFF2196F3); };
    host.quarterTurns = [] { return 0; };
    host.continuousScan = [this] { return m_continuous; };
    host.setTool = [this](ToolMode tool) { m_tools.append(tool); };
    host.selectBalloon = [this](const Balloon &b) { m_selected.append(b.id); };
    // The flow uses m_service, so time limits and transports set on it reach this flow.
    host.recognition = m_service.get();
    m_flow = new ViewerRecognition(m_screen.get(), std::move(host));
    // A short retry delay keeps retried requests from slowing the tests.
    m_flow->setRetryDelay(10ms);
}

AiResultDialog *TestViewerRecognition::waitForReview()
{
    AiResultDialog *dialog = nullptr;
    // QTRY_VERIFY returns with no value on failure, so it runs inside a void lambda. On failure
    // the function returns null.
    [&] { QTRY_VERIFY((dialog = visible<AiResultDialog>(*m_screen)) != nullptr); }();
    return dialog;
}

QCoro::Task<> TestViewerRecognition::startScan(QRectF rect)
{
    return m_flow->runAiRegionScan(rect);
}

void TestViewerRecognition::scanRegionIsWidened_data()
{
    QTest::addColumn<QRectF>("canvasUnits"); // in canvas units of 1200 × 900
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QRectF>("pixels"); // the region in image pixels

    // 4000 × 3000 fills the canvas at 0.3 pixel-to-unit: 5 × 5 units are 16.7 pixels.
    QTest::newRow("tiny rectangle")
        << QRectF(597.5, 447.5, 5, 5) << QSizeF(4000, 3000) << QRectF(1900, 1470, 200, 60);
    // A region already bigger than the minimum is only converted, at 10/3 pixels a unit: 300 units
    // become 1000 pixels. The tiny row's 16.7 pixels are widened about their centre, 2000, 1500,
    // to 200 × 60.
    QTest::newRow("large enough") << QRectF(300, 300, 300, 150) << QSizeF(4000, 3000)
                                  << QRectF(1000, 1000, 1000, 500);
    // 3 × 3 units are a 10-pixel square centred at 5, 5. Widened to 200 × 60 it would span −95 to
    // 105 and −25 to 35, so it is cut at the image edge to 105 × 35.
    QTest::newRow("clamped at the edge")
        << QRectF(0, 0, 3, 3) << QSizeF(4000, 3000) << QRectF(0, 0, 105, 35);
    // A small image: at most half its width and 0.3 of its height.
    QTest::newRow("small image") << QRectF(598, 448, 4, 4) << QSizeF(300, 100)
                                 << QRectF(75, 35, 150, 30);
}

void TestViewerRecognition::scanRegionIsWidened()
{
    QFETCH(QRectF, canvasUnits);
    QFETCH(QSizeF, image);
    QFETCH(QRectF, pixels);
    // Normalises by the 1200 × 900 canvas, the coordinates PageFit takes.
    const QRectF canvas(canvasUnits.x() / 1200, canvasUnits.y() / 900, canvasUnits.width() / 1200,
        canvasUnits.height() / 900);
    // A 300 × 100 image fills the canvas width at 4 units a pixel and sits 250 units down. The
    // small-image square therefore becomes pixels 149.5–150.5 by 49.5–50.5, and it is widened
    // about 150, 50 to the capped 150 × 30.
    const QRectF region = ViewerRecognition::widenScanRegion(
        ViewerRecognition::PageFit {image}.canvasToImage(canvas), image);
    const QRectF inPixels(region.x() * image.width(), region.y() * image.height(),
        region.width() * image.width(), region.height() * image.height());
    // Allows 0.01 pixel for rounding and prints the actual rectangle on failure.
    QVERIFY2(std::abs(inPixels.x() - pixels.x()) < 0.01
            && std::abs(inPixels.y() - pixels.y()) < 0.01
            && std::abs(inPixels.width() - pixels.width()) < 0.01
            && std::abs(inPixels.height() - pixels.height()) < 0.01,
        qPrintable(u"%1,%2 %3×%4"_s.arg(inPixels.x())
                       .arg(inPixels.y())
                       .arg(inPixels.width())
                       .arg(inPixels.height())));
}

// A drawing that says its sizes are in inches gets inches on the review and in the records,
// not the millimetres the table shows by default.
void TestViewerRecognition::scanCarriesTheDrawingsUnit()
{
    const QList<OcrToken> inchPage {
        {u"Ø.250 ±.005"_s, 40, 40, 220, 80}, {u"DIMENSIONS ARE IN INCHES"_s, 40, 380, 380, 420}};
    // Only the text-reading request is answered. Any other request fails, so the result comes from
    // reading alone.
    m_server->setScript([inchPage](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer(inchPage)} : ScriptedAnswer {500, "x"};
    });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    AiResultDialog *review = waitForReview();
    QCOMPARE(review->items().size(), 1);
    // Only the dimension becomes an item, and that item carries the unit the note gave.
    QCOMPARE(review->items().first().unit, std::optional(u"in"_s));
    QVERIFY2(labelText(review, u"valuesLabel"_s).contains(u".250 in"_s),
        qPrintable(labelText(review, u"valuesLabel"_s)));
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    const QList<Balloon> placed = m_balloons->state();
    QCOMPARE(placed.size(), 1);
    QCOMPARE(placed.first().inspectionData->uom, std::optional(u"in"_s));
}

void TestViewerRecognition::scanPlacesReviewedFeaturesOnce()
{
    // The three callouts come back from reading, and every other request fails.
    m_server->setScript([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer(threeCallouts)}
                         : ScriptedAnswer {500, "x"};
    });
    const QRectF rect(0.3, 0.3, 0.2, 0.2);
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(rect);
    AiResultDialog *review = waitForReview();
    QCOMPARE(review->items().size(), 3);
    const QList<DetectedFeature> features = review->items();
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    // The finished signal carries the number of balloons placed.
    QCOMPARE(finished.first().first().toInt(), 3);
    QCOMPARE(toastTitle(), u"AI Dimensions Placed"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"3 balloons generated with limits and callouts"_s);

    const QList<Balloon> placed = m_balloons->state();
    QCOMPARE(placed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Balloon &b = placed[i];
        QCOMPARE(b.inspectionData->nominalValue, features[i].nominalValue);
        QCOMPARE(b.inspectionData->featureDescription, features[i].featureDescription);
        // Placed balloons take the host's placement colour, and each gets the same leader end
        // offset.
        QCOMPARE(b.color, QRgb(0xFF2196F3));
        QCOMPARE(b.leaderEndDx, -40.0);
        QCOMPARE(b.leaderEndDy, -50.0);
        // A plain callout's rectangle starts 6/1200 left of its text box and is 6/1200 wider.
        const ViewerRecognition::PageFit fit {QSizeF(2000, 1500)};
        const QPointF topLeft
            = fit.imageToCanvas({*features[i].normalizedX1, *features[i].normalizedY1});
        const QPointF bottomRight
            = fit.imageToCanvas({*features[i].normalizedX2, *features[i].normalizedY2});
        QVERIFY(qFuzzyCompare(b.normalizedX, topLeft.x() - 6.0 / 1200));
        // The page has the canvas's shape, so PageFit maps image fractions to the same canvas
        // fractions. Vertically the margin is 4/900, and the height grows by 8/900.
        QVERIFY(qFuzzyCompare(b.normalizedY, topLeft.y() - 4.0 / 900));
        QVERIFY(qFuzzyCompare(*b.rectWidth, bottomRight.x() - topLeft.x() + 12.0 / 1200));
        QVERIFY(qFuzzyCompare(*b.rectHeight, bottomRight.y() - topLeft.y() + 8.0 / 900));
    }
    // Only the last placed balloon is selected.
    QCOMPARE(m_selected, QStringList {placed.last().id});

    // The same region again: every feature finds its balloon already there.
    auto again = startScan(rect);
    review = waitForReview();
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 2);
    // The repeat places nothing, reports 0 and leaves the balloon list exactly as it was.
    QCOMPARE(finished.last().first().toInt(), 0);
    QCOMPARE(m_balloons->state(), placed);
}

void TestViewerRecognition::removedFeaturePlacesOneFewer()
{
    m_server->setScript([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer(threeCallouts)}
                         : ScriptedAnswer {500, "x"};
    });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    AiResultDialog *review = waitForReview();
    const QList<DetectedFeature> features = review->items();
    // Removing the second card leaves the first and third features, and only those two are placed.
    QTest::mouseClick(review->findChild<QWidget *>(u"featureCard_1"_s)
                          ->findChild<QToolButton *>(u"removeButton"_s),
        Qt::LeftButton);
    // QTRY allows the removal to be applied after the click returns.
    QTRY_COMPARE(review->items().size(), 2);
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    const QList<Balloon> placed = m_balloons->state();
    QCOMPARE(placed.size(), 2);
    QCOMPARE(placed[0].inspectionData->nominalValue, features[0].nominalValue);
    QCOMPARE(placed[1].inspectionData->nominalValue, features[2].nominalValue);
}

void TestViewerRecognition::fullPageScanStartsAtTheChosenNumber()
{
    m_server->setScript([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer(threeCallouts)}
                         : ScriptedAnswer {500, "x"};
    });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = m_flow->runFullPageScanWithStartNumber();
    FullPageScanDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visible<FullPageScanDialog>(*m_screen)) != nullptr);
    auto *field = dialog->findChild<QLineEdit *>(u"startNumberField"_s);
    // The start number defaults to 1.
    QCOMPARE(field->text(), u"1"_s);
    // Surrounding spaces are ignored, so numbering starts at 50 and counts up by one.
    field->setText(u" 50 "_s);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"startScanButton"_s), Qt::LeftButton);
    AiResultDialog *review = waitForReview();
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QList<int> numbers;
    for (const Balloon &b : m_balloons->state())
        numbers.append(b.number);
    QCOMPARE(numbers, (QList<int> {50, 51, 52}));
    // The whole page was read: the crop is the whole 2000 × 1500 page.
    QCOMPARE(QImage::fromData(m_server->requests().first().image()).size(), QSize(2000, 1500));
}

void TestViewerRecognition::scanReadsThePageOnView()
{
    const QByteArray pdf = fixtures::pdfWithPages(3);
    // An upper-case extension is still read as a PDF.
    const QString path = m_dir->filePath(u"sheets.PDF"_s);
    QVERIFY(fixtures::writeFile(path, pdf));
    makeFlow(path);
    // The third page is the one on view. The flow reads it when the scan starts.
    m_page = 2;
    m_server->setScript([](const RecordedRequest &) {
        return ScriptedAnswer {200, ocrAnswer({})};
    });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0, 0, 1, 1));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(toastTitle(), u"No Features Detected"_s);

    // Renders and crops a page through the same helpers, with the full 0–1 region, to get the
    // bytes the flow would send for it.
    const auto cropOf = [&](int page) {
        const QByteArray image
            = ImageThreadUtil::encodePng(ImageThreadUtil::renderPdfPage(pdf, page));
        return ImageThreadUtil::cropAndPreprocessNow({image, 0, 0, 1, 1})->pngBytes;
    };
    const QByteArray sent = m_server->requests().first().image();
    QCOMPARE(sent, cropOf(2));
    QVERIFY(sent != cropOf(0));
}

// A PDF with a text layer is read from it, in a worker: no picture goes to the engine, and
// the review shows the callout as the text layer writes it.
void TestViewerRecognition::scanReadsTheTextLayer()
{
    const QString path = m_dir->filePath(u"vector.pdf"_s);
    {
        QPdfWriter writer(path);
        // 200 × 150 mm at 254 dpi is 2000 × 1500 device pixels. The text is drawn at 800, 700 in
        // those pixels.
        writer.setPageSize(QPageSize(QSizeF(200, 150), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(254);
        QPainter p(&writer);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(40);
        p.setFont(font);
        p.drawText(QPointF(800, 700), u"25.40 ±0.05"_s);
    }
    // The inner scope ends the painter and writer, which writes the file out before the flow opens
    // it.
    makeFlow(path);
    // Every server request would fail, so a review can come only from the text layer.
    m_server->setScript([](const RecordedRequest &) { return ScriptedAnswer {500, "x"}; });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0, 0, 1, 1));
    AiResultDialog *review = waitForReview();
    QCOMPARE(review->items().size(), 1);
    QCOMPARE(review->items().first().nominalValue, std::optional(u"25.40"_s));
    QCOMPARE(review->items().first().tolerancePlus, std::optional(u"+0.05"_s));
    QVERIFY(m_server->requests().isEmpty());
    // Rejecting the review still finishes the scan, and nothing is placed.
    review->reject();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(m_balloons->state().isEmpty());
}

void TestViewerRecognition::onlyToleranceLikeFeaturesAreIdentified()
{
    m_server->setScript([](const RecordedRequest &r) {
        // Reading returns three callouts, and every other request is answered with "flatness".
        if (r.isOcr())
            return ScriptedAnswer {200,
                ocrAnswer({{u"0.02"_s, 300, 40, 380, 80}, {u"12.5"_s, 40, 200, 160, 240},
                    {u"Ø8.4"_s, 40, 380, 160, 420}})};
        return ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u"flatness"_s)};
    });
    QSignalSpy identified(m_flow.data(), &ViewerRecognition::backgroundIdentificationFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    AiResultDialog *review = waitForReview();
    QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    // Identification runs after placing and reports how many balloons it identified, here one.
    QTRY_COMPARE(identified.size(), 1);
    QCOMPARE(identified.first().first().toInt(), 1);
    // Exactly one symbol request is sent, for the one tolerance-like value, 0.02.
    QCOMPARE(m_server->count([](const RecordedRequest &r) {
        return r.prompt() == RecognitionPrompts::symbol();
    }),
        1);
    QCOMPARE(toastTitle(), u"GD&T Symbols Identified"_s);
    for (const Balloon &b : m_balloons->state()) {
        const bool tolerance = b.inspectionData->nominalValue == u"0.02"_s;
        // Only the 0.02 balloon gets a GD&T type.
        QCOMPARE(b.inspectionData->gdtType.has_value(), tolerance);
        if (tolerance)
            QCOMPARE(*b.inspectionData->gdtType, GdtSymbol::flatnessSurface);
    }
}

void TestViewerRecognition::cancelPlacesNothing()
{
    m_server->setScript([](const RecordedRequest &) { return ScriptedAnswer {200, {}, true}; });
    // Sixty-second limits keep the request from timing out before the test cancels it.
    m_service->setTimeLimits({60000ms, 60000ms, 60000ms});
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    auto *progress = visible<ScanProgressDialog>(*m_screen);
    QVERIFY(progress);
    // Waits until the request reaches the server, so the cancel interrupts an open request.
    QTRY_COMPARE(m_server->requests().size(), 1);
    QTest::keyClick(progress, Qt::Key_Escape); // not dismissable
    QVERIFY(progress->isVisible());
    QTest::mouseClick(progress->findChild<QPushButton *>(u"cancelScanButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    // The cancel closes the open connection, which the server observes.
    QTRY_COMPARE(m_server->closedConnections(), 1);
    QCOMPARE(m_server->requests().size(), 1); // no vision fallback after a cancel
    QVERIFY(!visible<AiResultDialog>(*m_screen));
    QVERIFY(!visible<ScanProgressDialog>(*m_screen));
    QVERIFY(m_balloons->state().isEmpty());
}

// The wait names the page and the engine's pass; a reading stopped at its budget says so in
// the review, with what it did read.
void TestViewerRecognition::scanShowsPassesAndReadingNote()
{
    QJsonObject answer = QJsonDocument::fromJson(ocrAnswer(threeCallouts)).object();
    // Adds a reading summary to the answer: 3 of 5 passes read, stopped by budget after 20
    // seconds.
    answer.insert(u"reading"_s,
        QJsonObject {{u"passesRead"_s, 3}, {u"passes"_s, 5}, {u"stopped"_s, u"budget"_s},
            {u"stoppedAfterSeconds"_s, 20}});
    const auto transport
        = std::make_shared<SteppingTransport>(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    // The built-in transport replaces the network path, so the server receives no request in this
    // test.
    m_service->setBuiltInTransport(transport);
    // Five pages with page index 1 on view, so the status reads "Page 2 of 5".
    m_drawing.pageCount = 5;
    m_page = 1;
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    auto *progress = visible<ScanProgressDialog>(*m_screen);
    QVERIFY(progress);
    // Waiting for this text proves postJson is already suspended on its gate before release.
    QTRY_COMPARE(progress->status(), u"Page 2 of 5 · reading turned text"_s);
    transport->release();
    AiResultDialog *review = waitForReview();
    QCOMPARE(review->items().size(), 3);
    QCOMPARE(labelText(review, u"readingNotes"_s), u"Reading stopped after 20 s: 3 passes of 5"_s);
    // Cancelling the review finishes the scan.
    QTest::mouseClick(review->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(m_server->requests().isEmpty());
}

void TestViewerRecognition::scanOutcomes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("backToScanTool");
    // An empty name gives the flow an empty file path.
    QTest::newRow("no file") << QString() << u"Load Drawing First"_s
                             << u"Load a real blueprint drawing file first"_s << false;
    QTest::newRow("file gone") << u"gone.png"_s << u"Drawing File Not Found"_s << u"Bracket"_s
                               << false;
    QTest::newRow("nothing found") << u"part.png"_s << u"No Features Detected"_s
                                   << u"Try selecting a larger region or adjust zoom"_s << true;
    QTest::newRow("unreadable PDF")
        << u"broken.pdf"_s << u"AI Region Scan Failed"_s << u"PDF render returned null"_s << true;
}

void TestViewerRecognition::scanOutcomes()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, backToScanTool);
    // The damaged PDF is written for every row, so the unreadable-PDF row finds it.
    QVERIFY(fixtures::writeFile(m_dir->filePath(u"broken.pdf"_s), fixtures::damagedPdf()));
    makeFlow(file.isEmpty() ? QString() : m_dir->filePath(file));
    // With continuous scanning on, the flow goes back to the scan-region tool after a scan of an
    // existing file, whatever the outcome. It does not when there is no file to read.
    m_continuous = true;
    m_server->setScript([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer({})}
                         : ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u"[]"_s)};
    });
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::regionScanFinished);
    auto scan = startScan(QRectF(0.3, 0.3, 0.2, 0.2));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(toastTitle(), title);
    QCOMPARE(AppToast::current()->subtitle(), subtitle);
    QCOMPARE(m_tools, backToScanTool ? QList<ToolMode> {ToolMode::scanRegion} : QList<ToolMode> {});
    // The progress dialog must be gone once the outcome is shown.
    QTRY_VERIFY(!visible<ScanProgressDialog>(*m_screen));
}

void TestViewerRecognition::rectangleReadingFillsThePlacedBalloon()
{
    m_server->setScript([](const RecordedRequest &r) {
        // Only the precision prompt is answered, and its answer describes Ø10 ±0.1 as major.
        if (r.prompt() != RecognitionPrompts::precision())
            return ScriptedAnswer {500, "x"};
        return ScriptedAnswer {200,
            RecognitionTestServer::chatAnswer(
                u"{\"featureDescription\":\"Ø10 ±0.1\",\"criticality\":\"major\"}"_s)};
    });
    BalloonsNotifier::Placement placement;
    placement.x = 0.4;
    placement.y = 0.4;
    placement.rectWidth = 0.1;
    placement.rectHeight = 0.05;
    // A rectangle balloon is placed first, so the reading has a balloon to fill.
    const Balloon placed = m_balloons->addBalloon(placement);
    QSignalSpy finished(m_flow.data(), &ViewerRecognition::rectReadingFinished);
    auto reading = m_flow->onAiRectSelected(QRectF(0.4, 0.4, 0.1, 0.05), placed.id);
    QTRY_COMPARE(finished.size(), 1);
    const Balloon filled = m_balloons->state().first();
    // The reading fills the existing balloon and keeps its inspection record id.
    QCOMPARE(filled.inspectionData->id, placed.inspectionData->id);
    // The upper limit is derived as 10 + 0.1 and written with three decimals.
    QCOMPARE(filled.inspectionData->upperLimit, std::optional(u"10.100"_s));
    QCOMPARE(filled.inspectionData->status, InspectionStatus::pending);
    // Afterwards the flow switches to the select tool and selects the filled balloon.
    QCOMPARE(m_tools, QList<ToolMode> {ToolMode::select});
    QCOMPARE(m_selected, QStringList {placed.id});
    QVERIFY(toastTitle().startsWith(u"Balloon #1 Captured: "_s));

    // No service answering: the notice names the failure.
    Preferences::instance().setValue(
        AiBalloonService::addressesKey(), RecognitionTestServer::refusedAddress());
    // The new address takes effect for this next reading, which the server refuses.
    auto failing = m_flow->onAiRectSelected(QRectF(0.4, 0.4, 0.1, 0.05), placed.id);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(toastTitle(), u"Dimension Capture Notice"_s);
    QVERIFY(AppToast::current()->subtitle().startsWith(u"Render server error unreachable"_s));
}

// The review opens beside the drawing and shows where the current item sits on the page; the
// keyboard walks the list, keeps or drops an item and removes one, and the view follows.
void TestViewerRecognition::reviewFollowsTheCurrentItem()
{
    QList<DetectedFeature> features;
    for (int i = 0; i < 3; ++i) {
        DetectedFeature f = feature(i + 1, QString::number(10 + i));
        // Items step diagonally, with boxes at x 0.1, 0.45 and 0.8 and y 0.2, 0.5 and 0.8, each
        // 0.05 × 0.02 of the page. On the 2000 × 1500 page, item 0 is pixels 200, 300 at 100 × 30.
        f.normalizedX1 = 0.1 + 0.35 * i;
        f.normalizedX2 = *f.normalizedX1 + 0.05;
        f.normalizedY1 = 0.2 + 0.3 * i;
        f.normalizedY2 = *f.normalizedY1 + 0.02;
        features.append(f);
    }
    QImage page(2000, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    AiResultDialog dialog(features, m_screen.get());
    dialog.setPage(page);
    dialog.open();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QRect window(m_screen->mapToGlobal(QPoint(0, 0)), m_screen->size());
    // The dialog's left edge lies right of the window centre, less a quarter of the dialog width,
    // which puts it beside the drawing.
    QVERIFY(dialog.frameGeometry().left() > window.center().x() - dialog.width() / 4);
    auto *preview = dialog.findChild<ProposalPreview *>();
    QVERIFY(preview && preview->isVisible());
    // Converts the item's box to page pixels and asks whether the preview's view rectangle
    // contains it.
    const auto inView = [&](int i) {
        const QRectF box = features[i].imageBox();
        return preview->viewRect().contains(QRectF(box.x() * page.width(), box.y() * page.height(),
            box.width() * page.width(), box.height() * page.height()));
    };
    // Keys go to whichever widget has focus, falling back to the dialog itself.
    const auto press = [&dialog](Qt::Key key) {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &dialog, key);
    };
    QCOMPARE(dialog.currentIndex(), 0);
    QVERIFY(inView(0));
    QVERIFY(!inView(2));

    press(Qt::Key_Down);
    QTRY_COMPARE(dialog.currentIndex(), 1);
    QVERIFY(inView(1));
    QVERIFY(!inView(0));
    // All items start ticked. Space toggles the current item, the second one, numbered 2.
    press(Qt::Key_Space);
    QTRY_VERIFY(!dialog.selectedIds().contains(2));
    QCOMPARE(dialog.currentIndex(), 1);
    press(Qt::Key_Space);
    QTRY_VERIFY(dialog.selectedIds().contains(2));
    press(Qt::Key_Space);
    QTRY_VERIFY(!dialog.selectedIds().contains(2));
    // Delete removes the current item. The item numbered 3 moves into its place, stays current,
    // and the view follows it.
    press(Qt::Key_Delete);
    QTRY_COMPARE(dialog.items().size(), 2);
    QCOMPARE(dialog.items().at(1).balloonNumber, 3);
    QCOMPARE(dialog.currentIndex(), 1);
    QVERIFY(inView(2));
    press(Qt::Key_Up);
    QTRY_COMPARE(dialog.currentIndex(), 0);
    QVERIFY(inView(0));
    // Two items remain, and both are ticked.
    QCOMPARE(dialog.acceptedFeatures().size(), 2);
    dialog.reject();
}

void TestViewerRecognition::reviewCounts()
{
    QList<DetectedFeature> five;
    for (int i = 1; i <= 5; ++i)
        five.append(feature(i, QString::number(10 * i) + u".5"_s));
    AiResultDialog dialog(five, m_screen.get());
    dialog.show();
    QCOMPARE(labelText(&dialog, u"titleLabel"_s), u"AI Detected 5 Features"_s);
    QCOMPARE(labelText(&dialog, u"selectionChip"_s), u"5 of 5 selected"_s);
    auto *place = dialog.findChild<QPushButton *>(u"placeButton"_s);
    auto *selectAll = dialog.findChild<QPushButton *>(u"selectAllButton"_s);
    QCOMPARE(place->text(), u"Place All 5 Balloons"_s);
    QCOMPARE(selectAll->text(), u"Deselect All"_s);

    // Unticking the third card leaves four selected and flips the button to "Select All".
    QTest::mouseClick(
        dialog.findChild<QWidget *>(u"featureCard_2"_s)->findChild<QCheckBox *>(), Qt::LeftButton);
    QTRY_COMPARE(place->text(), u"Place 4 Selected Balloons"_s);
    QCOMPARE(labelText(&dialog, u"footerLabel"_s), u"4 balloons ready to place"_s);
    QCOMPARE(selectAll->text(), u"Select All"_s);
    QCOMPARE(dialog.acceptedFeatures().size(), 4);

    // The first card is always named featureCard_0, so five removals empty the list.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(dialog.findChild<QWidget *>(u"featureCard_0"_s)
                              ->findChild<QToolButton *>(u"removeButton"_s),
            Qt::LeftButton);
        QTRY_COMPARE(dialog.items().size(), 4 - i);
    }
    QVERIFY(dialog.findChild<QWidget *>(u"emptyState"_s));
    QCOMPARE(labelText(&dialog, u"emptyTitle"_s), u"All features removed"_s);
    QCOMPARE(labelText(&dialog, u"footerLabel"_s), u"No balloons selected"_s);
    QVERIFY(!place->isEnabled());
    QVERIFY(!selectAll->isEnabled());
    QCOMPARE(labelText(&dialog, u"selectionChip"_s), u"0 of 0 selected"_s);

    // One ticked item: no plural.
    AiResultDialog one({feature(1, u"5"_s), feature(2, u"6"_s)}, m_screen.get());
    // Both items start ticked, and unticking the second leaves one.
    one.toggleItem(1);
    QCOMPARE(labelText(&one, u"footerLabel"_s), u"1 balloon ready to place"_s);
}

void TestViewerRecognition::reviewEditing()
{
    // Two items share a number: they tick together. An unknown criticality is shown as minor.
    AiResultDialog dialog(
        {feature(1, u"5"_s, u"critical"_s), feature(1, u"6"_s, u"urgent"_s), feature(2, u"7"_s)},
        m_screen.get());
    dialog.show();
    // Toggling one of the two items that share a number unticks both, leaving one of three.
    dialog.toggleItem(0);
    QCOMPARE(dialog.acceptedFeatures().size(), 1);
    // Ticks everything again, so all three items are selected before the edit.
    dialog.toggleAll();
    QCOMPARE(
        AiResultDialog::colorsFor(u"urgent"_s).disc, AiResultDialog::colorsFor(u"minor"_s).disc);
    QCOMPARE(AiResultDialog::colorsFor(u"critical"_s).badgeBackground, QRgb(0xFFFEE2E2));
    QCOMPARE(AiResultDialog::badgeText(u"informational"_s), u"INF"_s);

    QTest::mouseClick(
        dialog.findChild<QWidget *>(u"featureCard_1"_s)->findChild<QToolButton *>(u"editButton"_s),
        Qt::LeftButton);
    FeatureEditDialog *edit = nullptr;
    QTRY_VERIFY((edit = visible<FeatureEditDialog>(dialog)) != nullptr);
    auto *criticality = edit->findChild<QComboBox *>(u"criticalityField"_s);
    // The unknown criticality matches no entry, so the combo shows none.
    QCOMPARE(criticality->currentIndex(), -1);
    // The title counts from the card's position, so card 1 reads #2, although the item's balloon
    // number is 1.
    QCOMPARE(edit->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"Edit Feature #2"_s);
    edit->findChild<QLineEdit *>(u"nominalField"_s)->setText(u" 6.25 "_s);
    QTest::mouseClick(edit->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
    // The saved nominal value is trimmed, and the unknown criticality is kept as it was.
    QTRY_COMPARE(dialog.items()[1].nominalValue, std::optional(u"6.25"_s));
    QCOMPARE(dialog.items()[1].criticality, u"urgent"_s);
    QCOMPARE(dialog.acceptedFeatures().size(), 3); // the edited item stays ticked
}

void TestViewerRecognition::editDialogTrimsAndKeepsTheRest()
{
    DetectedFeature original = feature(4, u"290.00"_s, u"major"_s);
    original.normalizedX = 0.25;
    original.datumReference = u"A"_s;
    // An unset plus tolerance is shown as an empty field.
    original.tolerancePlus.reset();
    FeatureEditDialog dialog(original, 3, m_screen.get());
    QCOMPARE(dialog.findChild<QLineEdit *>(u"plusField"_s)->text(), QString());
    dialog.findChild<QLineEdit *>(u"descriptionField"_s)->setText(u"  290.00 ±0.15 "_s);
    dialog.findChild<QLineEdit *>(u"minusField"_s)->setText(QString());
    // Index 2 of the criticality list is "critical".
    dialog.findChild<QComboBox *>(u"criticalityField"_s)->setCurrentIndex(2);
    const DetectedFeature edited = dialog.feature();
    QCOMPARE(*edited.featureDescription, u"290.00 ±0.15"_s);
    // Cleared and unset tolerances both come back as empty strings that are set.
    QCOMPARE(*edited.toleranceMinus, QString());
    QCOMPARE(*edited.tolerancePlus, QString());
    QCOMPARE(edited.criticality, u"critical"_s);
    // Fields not on the form carry over from the original, and the balloon number stays 4.
    QCOMPARE(edited.normalizedX, 0.25);
    QCOMPARE(edited.datumReference, original.datumReference);
    QCOMPARE(edited.balloonNumber, 4);
}

void TestViewerRecognition::keyDialog()
{
    m_secrets->mode = SecretStore::Outcome::ok;
    m_secrets->entries.insert(KeyStorageService::preferenceKey(), u"stored"_s);
    auto *dialog = new ApiKeyDialog(m_screen.get());
    dialog->open();
    auto *field = dialog->findChild<QLineEdit *>(u"keyField"_s);
    // The stored key is loaded after the dialog opens, so QTRY waits for it.
    QTRY_COMPARE(field->text(), u"stored"_s);
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    // A store that refuses: the error shows and the dialog can be used again.
    m_secrets->mode = SecretStore::Outcome::failed;
    field->setText(u"  abc "_s);
    auto *save = dialog->findChild<QPushButton *>(u"saveButton"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    // A refused save posts this toast and leaves the dialog open and usable.
    QTRY_COMPARE(toastTitle(), u"Key Not Saved"_s);
    QVERIFY(dialog->isVisible());
    QVERIFY(save->isEnabled());
    QVERIFY(!dialog->isSaving());

    m_secrets->mode = SecretStore::Outcome::ok;
    QSignalSpy closed(dialog, &QDialog::finished);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(closed.size(), 1);
    // The key is saved trimmed, and the shared service picks it up.
    QCOMPARE(m_secrets->entries.value(KeyStorageService::preferenceKey()), u"abc"_s);
    QCOMPARE(AiBalloonService::instance().apiKey(), u"abc"_s);
    // Created with new and only closed, so it is deleted here.
    delete dialog;
}

void TestViewerRecognition::addressesInSettings()
{
    // The preference is seeded before the dialog is built, and the dialog reads it into the field.
    Preferences::instance().setValue(AiBalloonService::addressesKey(), u"http://a:1"_s);
    SettingsDialog dialog(u"Dark"_s, m_screen.get());
    auto *field = dialog.findChild<QPlainTextEdit *>(u"recognitionAddressesField"_s);
    QCOMPARE(field->toPlainText(), u"http://a:1"_s);
    field->setPlainText(u"  http://a:1 \n\n10.0.0.7:8080\n"_s);
    dialog.open();
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"closeButton"_s), Qt::LeftButton);
    // Closing saves the lines trimmed, with blank lines dropped.
    QCOMPARE(Preferences::instance().value(AiBalloonService::addressesKey()).toString(),
        u"http://a:1\n10.0.0.7:8080"_s);
    QCOMPARE(AiBalloonService::configuredAddresses(),
        (QStringList {u"http://a:1"_s, u"http://10.0.0.7:8080"_s}));
}

QTEST_MAIN(TestViewerRecognition)
#include "tst_viewer_recognition.moc"
