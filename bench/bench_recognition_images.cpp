// Benchmarks of the image work of recognition. Run with -median 11 for medians.
//   200-dpi rasterisation of a NIST drawing page to PNG (reported)
//   crop and preprocess of a region of a 200-dpi A3 page (budget: 250 ms)
//   the longest stretch the interface thread is held during a region scan (budget: 50 ms)
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/image_thread_util.h"

#include "tests/fixtures/pdf_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

const QString kNist
    = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings/nist/nist_ftc_06_asme1_rd.pdf");

QByteArray readNist()
{
    QFile file(kNist);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An A3 sheet at 200 dpi drawn like a drawing: frame, geometry and a few hundred callouts, so
// the PNG compresses as a real page does rather than as blank paper.
QByteArray a3Page()
{
    QImage page(3307, 2339, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(60, 60, 3187, 2219);
    p.setPen(QPen(Qt::black, 2));
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(
            QPointF(300 + (i % 10) * 280, 300 + (i / 10) * 420), 60 + i % 5 * 20, 60 + i % 7 * 10);
    QFont font(u"Sans"_s);
    font.setPixelSize(34);
    p.setFont(font);
    for (int i = 0; i < 300; ++i)
        p.drawText(100 + (i * 197) % 3000, 120 + (i * 131) % 2100,
            u"Ø%1.%2 ±0.05"_s.arg(i % 90).arg(i % 10));
    p.end();
    return ImageThreadUtil::encodePng(page);
}

class InstantOcr final : public RecognitionTransport
{
public:
    QString name() const override { return u"instant"_s; }
    QCoro::Task<TransportReply> postJson(QString, QByteArray, std::chrono::milliseconds) override
    {
        QJsonArray detections;
        for (int i = 0; i < 40; ++i) {
            const double x = 20 + (i % 8) * 70, y = 20 + (i / 8) * 90;
            QJsonArray points;
            for (const auto &[px, py] : {std::pair {x, y}, std::pair {x + 60, y},
                     std::pair {x + 60, y + 30}, std::pair {x, y + 30}})
                points.append(QJsonObject {{u"x"_s, px}, {u"y"_s, py}});
            detections.append(QJsonObject {
                {u"text_prediction"_s,
                    QJsonObject {{u"text"_s, u"Ø%1.5"_s.arg(i + 10)}, {u"confidence"_s, 0.9}}},
                {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}}});
        }
        co_return TransportReply {200,
            QJsonDocument(QJsonObject {{u"data"_s,
                              QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}})
                .toJson(QJsonDocument::Compact),
            {}};
    }
};

} // namespace

class BenchRecognitionImages final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rasteriseNistPage();
    void cropA3Region();
    void interfaceThreadDuringScan();
};

void BenchRecognitionImages::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(u"markora.*=false"_s);
}

void BenchRecognitionImages::rasteriseNistPage()
{
    const QByteArray pdf = readNist();
    if (pdf.isEmpty())
        QSKIP("the shared NIST drawing is absent");
    QSize size;
    QBENCHMARK
    {
        const QImage page = ImageThreadUtil::renderPdfPage(pdf, 0);
        size = page.size();
        const QByteArray png = ImageThreadUtil::encodePng(page);
        QVERIFY(!png.isEmpty());
    }
    qInfo("NIST page at 200 dpi: %d × %d pixels", size.width(), size.height());
}

void BenchRecognitionImages::cropA3Region()
{
    const QByteArray page = a3Page();
    qInfo("A3 page PNG: %lld bytes", static_cast<long long>(page.size()));
    // A region of a few callouts: 600 × 300 pixels in the middle of the sheet.
    const CropWorkerParams params {page, 1400 / 3307.0, 1000 / 2339.0, 600 / 3307.0, 300 / 2339.0};
    QBENCHMARK
    {
        const std::optional<CropWorkerResult> result
            = ImageThreadUtil::cropAndPreprocessNow(params);
        QVERIFY(result);
    }
}

void BenchRecognitionImages::interfaceThreadDuringScan()
{
    const QByteArray pdf = readNist();
    if (pdf.isEmpty())
        QSKIP("the shared NIST drawing is absent");
    AiBalloonService &service = AiBalloonService::instance();
    service.setBuiltInTransport(std::make_shared<InstantOcr>());

    // A timer that should fire every 2 ms records the longest gap between its ticks while a
    // full-page scan (rasterise, measure, crop, OCR, parse) runs.
    qint64 longest = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    qint64 worst = 0;
    for (int run = 0; run < 5; ++run) {
        longest = 0;
        last = clock.elapsed();
        ticker.start(2);
        auto scan = [&]() -> QCoro::Task<int> {
            QCoro::Task<QByteArray> rendering = service.ensureImageBytes(pdf, 0);
            const QByteArray image = co_await std::move(rendering);
            QCoro::Task<QSizeF> measuring = ImageThreadUtil::getImageSize(image);
            const QSizeF size = co_await std::move(measuring);
            QCoro::Task<QList<DetectedFeature>> detecting
                = service.detectFeaturesInRegion(0, image, size, QRectF(0, 0, 1, 1));
            const QList<DetectedFeature> features = co_await std::move(detecting);
            co_return int(features.size());
        };
        const int found = QCoro::waitFor(scan());
        ticker.stop();
        QVERIFY(found > 0);
        worst = std::max(worst, longest);
        qInfo("scan %d: longest interface-thread stretch %lld ms", run + 1,
            static_cast<long long>(longest));
    }
    qInfo("worst of five full-page scans: %lld ms", static_cast<long long>(worst));
    service.setBuiltInTransport(nullptr);
}

QTEST_MAIN(BenchRecognitionImages)
#include "bench_recognition_images.moc"
