// The recognition client against a real HTTP service on 127.0.0.1 that answers from recorded
// OCR and chat answers, plus the image work it relies on and the key store.
#include "common/error.h"
#include "common/manual_timeline.h"
#include "common/preferences.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/http_recognition_transport.h"
#include "services/recognition/image_thread_util.h"
#include "services/recognition/ocr_answer_parser.h"
#include "services/recognition/recognition_cancel.h"
#include "services/recognition/recognition_prompts.h"
#include "services/secret_store.h"

#include "tests/core/memory_secret_store.h"
#include "tests/core/recognition_test_server.h"
#include "tests/fixtures/pdf_fixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

using namespace markora;
using namespace markora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One black diagonal on white, saved as PNG, gives decodable bytes of an exact pixel size that are
// not blank.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width - 1, height - 1);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize pixelSize(const QByteArray &bytes)
{
    return QImage::fromData(bytes).size();
}

// A service that keeps silent is given up at the request's time limit. The limit runs on the
// timeline: once the request has arrived, the test moves time on instead of waiting for it.
void giveUpOnSilence(ManualTimeline &timeline, std::chrono::milliseconds limit)
{
    // The zero-delay timer fires on the next event-loop pass, after the server has taken the
    // request and left it unanswered; advancing the timeline by the whole limit makes the client's
    // time limit expire. The timeline is captured by reference, so it must outlive the awaited
    // call.
    QTimer::singleShot(0, [&timeline, limit] { timeline.advance(limit.count()); });
}

void useAddresses(const QStringList &addresses)
{
    // The addresses are stored as one newline-separated preference under the service's own key; an
    // empty list stores an empty string.
    Preferences::instance().setValue(AiBalloonService::addressesKey(), addresses.join(u'\n'));
}

// Builds the compact JSON list a vision answer carries, with balloon numbers counting from 1 and
// each text used as both description and nominal; texts must have at least as many entries as
// positions.
QString visionList(const QList<std::array<double, 2>> &positions, const QStringList &texts)
{
    QJsonArray list;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        list.append(
            QJsonObject {{u"balloonNumber"_s, int(i + 1)}, {u"normalizedX"_s, positions[i][0]},
                {u"normalizedY"_s, positions[i][1]}, {u"featureDescription"_s, texts[i]},
                {u"nominalValue"_s, texts[i]}, {u"criticality"_s, u"major"_s}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Answers OCR in process, as the built-in engine does, and nothing else.
class InProcessOcr final : public RecognitionTransport
{
public:
    explicit InProcessOcr(QByteArray answer)
        : m_answer(std::move(answer))
    {
    }
    QString name() const override { return u"built-in"_s; }
    QCoro::Task<TransportReply> postJson(
        QString, QByteArray body, std::chrono::milliseconds) override
    {
        // Every call is counted, including the ones it refuses, so a test can see that a request
        // also tried this transport first.
        ++calls;
        // Only a request whose body has type "paddleocr" gets the recorded answer; anything else
        // gets 404, so the service moves on to the next transport.
        if (QJsonDocument::fromJson(body).object().value(u"type"_s).toString() == u"paddleocr"_s)
            co_return TransportReply {200, m_answer, {}};
        co_return TransportReply {404, {}, {}};
    }
    int calls = 0;

private:
    QByteArray m_answer;
};

} // namespace

class TestRecognitionClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void ocrAnswerWithThreeFeaturesIsUsedUnchanged();
    void tallCropIsReadTurned();
    void oneOrTwoOcrFeaturesSkipTheVisionModel();
    void regularDiagonalIsLaidOutDownTheRegion();
    void visionPositionsMapBackThroughTheCrop();
    void parseArray_data();
    void parseArray();
    void addressFallback_data();
    void addressFallback();
    void failureTexts();
    void wireFormat();
    void accessKey_data();
    void accessKey();
    void refusalsInWords_data();
    void refusalsInWords();
    void builtInTransportGoesFirst();
    void rectangleReading();
    void symbolAnswers_data();
    void symbolAnswers();
    void symbolRequest();
    void cancelAbortsTheRequestInFlight();
    void addressesSetting();

    void crop_data();
    void crop();
    void cropFailureSendsTheWholeImage();
    void rotation();
    void imageSize();
    void symbolCell();
    void ensureImageBytes();

    void keyStorage();
    void keyMigration();
    void keyFallbackWithoutCredentialStore();

private:
    MemorySecretStore *m_secrets = nullptr;
};

void TestRecognitionClient::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Ownership of the in-memory store passes to the key service, and the raw pointer is kept so
    // that tests can set its outcome and read its entries.
    auto secrets = std::make_unique<MemorySecretStore>();
    m_secrets = secrets.get();
    KeyStorageService::instance().setSecretStore(std::move(secrets));
}

void TestRecognitionClient::init()
{
    // The services are singletons that keep their settings across tests, so each test starts with
    // no addresses, no built-in transport, default time limits, no stored key and a secret store
    // that succeeds.
    useAddresses({});
    AiBalloonService::instance().setBuiltInTransport(nullptr);
    AiBalloonService::instance().setTimeLimits({});
    Preferences::instance().remove(KeyStorageService::preferenceKey());
    m_secrets->mode = SecretStore::Outcome::ok;
    m_secrets->entries.clear();
}

void TestRecognitionClient::cleanupTestCase()
{
    // Takes the in-memory store back out of the singleton before the test object goes away.
    KeyStorageService::instance().setSecretStore(nullptr);
}

void TestRecognitionClient::ocrAnswerWithThreeFeaturesIsUsedUnchanged()
{
    // A 200 × 160 region of a 1000 × 800 page: cut with 20-pixel margins (240 × 200) and
    // enlarged to 600 × 500 before it is sent.
    const QByteArray answer = ocrAnswer({{u"Ø12.5"_s, 40, 40, 160, 80},
        {u"25.00±0.05"_s, 40, 200, 260, 240}, {u"R3"_s, 300, 400, 360, 440}});
    RecognitionTestServer server([&](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, answer} : ScriptedAnswer {500, "no"};
    });
    useAddresses({server.address()});

    const QRectF region(0.3, 0.3, 0.2, 0.2);
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, region));

    // Three OCR features are enough, so only one request is made and the vision model is never
    // asked.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(pixelSize(server.requests().first().image()), QSize(600, 500));
    // Worked: 0.3 × 1000 = 300 minus the 20-pixel margin gives 280, and 0.3 × 800 = 240 − 20 =
    // 220; 200 + 40 = 240 wide and 160 + 40 = 200 high. Enlarging 240 to 600 is a factor of 2.5,
    // which gives 500 high.
    const QRectF actual(280 / 1000.0, 220 / 800.0, 240 / 1000.0, 200 / 800.0);
    QCOMPARE(features,
        OcrAnswerParser::parsePaddleOCR(
            QJsonDocument::fromJson(answer).object(), actual, 0, 500, 600));
    QCOMPARE(features.size(), 3);
}

void TestRecognitionClient::tallCropIsReadTurned()
{
    // A narrow tall region: the 600-wide crop is 3000 high, so a thin OCR answer is retried
    // turned 90 and then 270 degrees clockwise.
    const QByteArray thin = ocrAnswer({{u"Ø8"_s, 100, 100, 200, 140}});
    const QByteArray turned = ocrAnswer({{u"12.5"_s, 100, 100, 400, 160},
        {u"Ø4.2"_s, 900, 100, 1100, 160}, {u"R1.5"_s, 2000, 300, 2200, 360}});
    int ocrCalls = 0;
    RecognitionTestServer server([&](const RecordedRequest &r) {
        if (!r.isOcr())
            return ScriptedAnswer {500, "no"};
        ++ocrCalls;
        if (ocrCalls == 1)
            return ScriptedAnswer {200, thin};
        if (ocrCalls == 2)
            return ScriptedAnswer {200, ocrAnswer({})};
        return ScriptedAnswer {200, turned};
    });
    useAddresses({server.address()});

    // Worked: the region is 50 × 480 pixels; with margins the cut is 90 × 520 starting at (430,
    // 60). Scaling 90 to 600 would make it about 3467 high, so the height is capped at 3000.
    const QRectF region(0.45, 0.1, 0.05, 0.6);
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, region));

    // The first answer has one feature, the 90° retry has none, and the 270° retry has three, so
    // its answer is used.
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(pixelSize(server.requests()[0].image()), QSize(600, 3000));
    QCOMPARE(pixelSize(server.requests()[1].image()), QSize(3000, 600));
    QCOMPARE(pixelSize(server.requests()[2].image()), QSize(3000, 600));
    // The turned answer is parsed with rotation 3 (three quarter turns) against the unturned 600 ×
    // 3000 crop, so boxes map back into the page rectangle.
    const QRectF actual(430 / 1000.0, 60 / 800.0, 90 / 1000.0, 520 / 800.0);
    QCOMPARE(features,
        OcrAnswerParser::parsePaddleOCR(
            QJsonDocument::fromJson(turned).object(), actual, 3, 600, 3000));
}

void TestRecognitionClient::oneOrTwoOcrFeaturesSkipTheVisionModel()
{
    const QByteArray answer
        = ocrAnswer({{u"Ø12.5"_s, 40, 40, 160, 80}, {u"R3"_s, 300, 400, 360, 440}});
    RecognitionTestServer server([&](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, answer}
                         : ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u"[]"_s)};
    });
    useAddresses({server.address()});
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)));
    // Two OCR features are kept as found; the vision service, scripted to answer an empty list, is
    // never reached.
    QCOMPARE(features.size(), 2);
    QCOMPARE(server.requests().size(), 1); // the crop is wide: no turned retries, no vision
}

void TestRecognitionClient::regularDiagonalIsLaidOutDownTheRegion()
{
    RecognitionTestServer server([&](const RecordedRequest &r) {
        if (r.isOcr())
            return ScriptedAnswer {200, ocrAnswer({})};
        return ScriptedAnswer {200,
            RecognitionTestServer::chatAnswer(u"Sure! "_s
                + visionList(
                    {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}}, {u"Ø10.5"_s, u"12.25"_s, u"R3.5"_s}))};
    });
    useAddresses({server.address()});
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)));

    // OCR found nothing, so a second request asks the vision model for a list with the region
    // prompt; the "Sure! " before the list is skipped.
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests()[1].prompt(), RecognitionPrompts::region());
    QCOMPARE(server.requests()[1].body.value(u"isArray"_s), QJsonValue(true));
    QCOMPARE(features.size(), 3);
    // L, T, W and H are the crop rectangle traced in the first test (280/1000, 220/800, 240/1000,
    // 200/800). The evenly spaced positions are replaced by a column: x at half the width with the
    // box to 0.9, and y at 0.1 + 0.4·i of the height. For i = 1 that gives y = 0.275 + 0.5 × 0.25
    // = 0.4.
    const double L = 0.28, T = 0.275, W = 0.24, H = 0.25;
    for (int i = 0; i < 3; ++i) {
        const DetectedFeature &f = features[i];
        QCOMPARE(f.normalizedX, L + 0.5 * W);
        QCOMPARE(*f.normalizedX2, L + 0.9 * W);
        QVERIFY(qFuzzyCompare(f.normalizedY, T + (0.1 + 0.4 * i) * H));
        QVERIFY(qFuzzyCompare(*f.normalizedY2, f.normalizedY + 0.05 * H));
        QCOMPARE(f.criticality, u"major"_s);
        // Laid-out features carry no rectangle fields.
        QVERIFY(!f.normalizedX1 && !f.rectWidth);
    }
    QCOMPARE(*features[1].featureDescription, u"12.25"_s);
}

void TestRecognitionClient::visionPositionsMapBackThroughTheCrop()
{
    // Irregular positions are the model's own; with the view turned a quarter, the box read on
    // the turned crop is turned back and mapped through the crop rectangle. Title-block text
    // and bare balloon numbers are dropped.
    RecognitionTestServer server([&](const RecordedRequest &r) {
        if (r.isOcr())
            return ScriptedAnswer {503, "busy"};
        return ScriptedAnswer {200,
            RecognitionTestServer::chatAnswer(visionList(
                {{0.1, 0.2}, {0.5, 0.25}, {0.7, 0.9}}, {u"Ø10.5"_s, u"SCALE 1:2"_s, u"12"_s}))};
    });
    useAddresses({server.address()});
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            1, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)));
    // "SCALE 1:2" is dropped as title-block text and "12" as a bare balloon number, leaving only
    // Ø10.5.
    QCOMPARE(features.size(), 1);
    // Turned back from one quarter: [y1, 1 − x2, y2, 1 − x1] with x2 = x1 + 0.1, y2 = y1 + 0.05.
    const double L = 0.28, T = 0.275, W = 0.24, H = 0.25;
    // Worked: x1 = 0.1, y1 = 0.2 give x2 = 0.2 and y2 = 0.25, which turn back to X 0.2, Y 0.8, X2
    // 0.25, Y2 0.9 before mapping through L, T, W, H.
    QVERIFY(qFuzzyCompare(features[0].normalizedX, L + 0.2 * W));
    QVERIFY(qFuzzyCompare(features[0].normalizedY, T + 0.8 * H));
    QVERIFY(qFuzzyCompare(*features[0].normalizedX2, L + 0.25 * W));
    QVERIFY(qFuzzyCompare(*features[0].normalizedY2, T + 0.9 * H));
}

void TestRecognitionClient::parseArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isArray");
    QTest::addColumn<int>("count");
    const QString item = u"{\"balloonNumber\":1,\"normalizedX\":0.2,\"normalizedY\":0.3,"
                         "\"featureDescription\":\"Ø5\",\"nominalValue\":\"5\"}"_s;
    // The list is found between the brackets even with prose on both sides, and yields both items.
    QTest::newRow("prose around the list")
        << u"Here is the list: ["_s + item + u","_s + item + u"] Hope this helps"_s << true << 2;
    // One item whose nominal is a number instead of a string makes the whole list yield nothing.
    QTest::newRow("numeric nominal spoils all")
        << u"["_s + item + u",{\"nominalValue\":0.05}]"_s << true << 0;
    QTest::newRow("no list") << u"I found nothing."_s << true << 0;
    // A closing bracket before the opening one is not read as a list.
    QTest::newRow("bracket order") << u"] then ["_s << true << 0;
    QTest::newRow("list of numbers") << u"[1, 2]"_s << true << 0;
    // parseObject picks a single object out of the surrounding prose.
    QTest::newRow("object in prose") << u"Result: "_s + item + u" done"_s << false << 1;
    QTest::newRow("empty object") << u"{}"_s << false << 0;
    // A balloon number given as a string is rejected.
    QTest::newRow("string balloon number") << u"{\"balloonNumber\":\"1\"}"_s << false << 0;
}

void TestRecognitionClient::parseArray()
{
    QFETCH(QString, text);
    QFETCH(bool, isArray);
    QFETCH(int, count);
    const QList<DetectedFeature> features
        = isArray ? AiBalloonService::parseArray(text) : AiBalloonService::parseObject(text);
    QCOMPARE(features.size(), count);
}

void TestRecognitionClient::addressFallback_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("status 500") << u"500"_s;
    QTest::newRow("time-out") << u"timeout"_s;
    QTest::newRow("refused connection") << u"refused"_s;
}

void TestRecognitionClient::addressFallback()
{
    QFETCH(QString, failure);
    ManualTimeline timeline;
    // Three 30-second limits are set; the ManualTimeline stands in for real time, so the time-out
    // row does not actually wait.
    AiBalloonService::instance().setTimeLimits({30s, 30s, 30s});
    RecognitionTestServer first([&](const RecordedRequest &) {
        if (failure != u"timeout"_s)
            return ScriptedAnswer {500, "down"};
        giveUpOnSilence(timeline, 30s);
        return ScriptedAnswer {200, {}, true};
    });
    const QByteArray answer = ocrAnswer({{u"Ø12.5"_s, 40, 40, 160, 80},
        {u"25.00"_s, 40, 200, 260, 240}, {u"R3"_s, 300, 400, 360, 440}});
    RecognitionTestServer second([&](const RecordedRequest &) {
        return ScriptedAnswer {200, answer};
    });
    // For the refused row the first address is one that refuses connections, so the first server
    // is never contacted.
    useAddresses(
        {failure == u"refused"_s ? RecognitionTestServer::refusedAddress() : first.address(),
            second.address()});

    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)));
    QCOMPARE(features.size(), 3);
    QCOMPARE(second.requests().size(), 1);
    // Each failure kind moves on to the second address, which answers once; the first server saw a
    // request unless the connection was refused.
    QCOMPARE(first.requests().size(), failure == u"refused"_s ? 0 : 1);
}

void TestRecognitionClient::failureTexts()
{
    AiBalloonService &service = AiBalloonService::instance();
    ManualTimeline timeline;
    service.setTimeLimits({30s, 30s, 30s});
    RecognitionTestServer busy([](const RecordedRequest &) {
        return ScriptedAnswer {503, "busy"};
    });
    RecognitionTestServer silent([&](const RecordedRequest &) {
        giveUpOnSilence(timeline, 30s);
        return ScriptedAnswer {200, {}, true};
    });
    const QByteArray crop = png(600, 400);

    const auto ocrError = [&]() -> QString {
        try {
            awaitTask(service.detectWithPaddleOCR(crop, QRectF(0, 0, 1, 1), 0));
        } catch (const Error &e) {
            return e.message();
        }
        return {};
    };
    const auto visionError = [&]() -> QString {
        try {
            awaitTask(service.detectWithNvidia(crop, RecognitionPrompts::precision(), false));
        } catch (const Error &e) {
            return e.message();
        }
        return {};
    };
    // The last answer that arrived names the failure, even when a later address stayed silent.
    useAddresses({busy.address(), silent.address(), RecognitionTestServer::refusedAddress()});
    const QString busyWords = u"503 (the service is busy or not ready; try again shortly)"_s;
    QCOMPARE(ocrError(), u"PaddleOCR failed on all endpoints: "_s + busyWords);
    QCOMPARE(visionError(), u"Render server error "_s + busyWords + u": busy"_s);
    // With no answer at all, the OCR message reports timeout / unreachable, and the vision message
    // says unreachable with an empty body after the colon.
    useAddresses({silent.address(), RecognitionTestServer::refusedAddress()});
    QCOMPARE(ocrError(), u"PaddleOCR failed on all endpoints: timeout / unreachable"_s);
    QCOMPARE(visionError(), u"Render server error unreachable: "_s);
    useAddresses({});
    // With no addresses the OCR call fails with the same words rather than succeeding.
    QCOMPARE(ocrError(), u"PaddleOCR failed on all endpoints: timeout / unreachable"_s);

    // With every request failing a region scan ends quietly with nothing.
    useAddresses({busy.address()});
    // Unlike the direct calls above, a region scan catches the failures and returns an empty list.
    QVERIFY(awaitTask(
        service.detectFeaturesInRegion(0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)))
                .isEmpty());
}

void TestRecognitionClient::wireFormat()
{
    RecognitionTestServer server([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {200, ocrAnswer({})}
                         : ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u"none"_s)};
    });
    // The trailing slash on the address is not doubled: every request still goes to exactly
    // /api/ai-scan.
    useAddresses({server.address() + u"/"_s});
    AiBalloonService &service = AiBalloonService::instance();
    const QByteArray crop = png(600, 400);
    awaitTask(service.detectWithPaddleOCR(crop, QRectF(0, 0, 1, 1), 0));
    awaitTask(service.detectWithNvidia(crop, RecognitionPrompts::retry(), false));
    awaitTask(service.identifyGdtSymbol(crop));

    const QList<RecordedRequest> &requests = server.requests();
    QCOMPARE(requests.size(), 3);
    for (const RecordedRequest &r : requests) {
        QCOMPARE(r.method, "POST");
        QCOMPARE(r.path, "/api/ai-scan");
        QCOMPARE(r.contentType, "application/json");
        // These calls send the given bytes as the image unchanged; cropping happens only in the
        // region scan.
        QCOMPARE(r.image(), crop);
    }
    // The OCR request names the page's processor-time budget (the preference, 20 s unless set).
    QCOMPARE(requests[0].body.keys(),
        (QStringList {u"imageBase64"_s, u"pageBudgetSeconds"_s, u"type"_s}));
    QCOMPARE(requests[0].body.value(u"pageBudgetSeconds"_s), QJsonValue(20));
    QCOMPARE(requests[1].body.keys(), (QStringList {u"imageBase64"_s, u"isArray"_s, u"prompt"_s}));
    QCOMPARE(requests[1].body.value(u"isArray"_s), QJsonValue(false));
    QCOMPARE(requests[2].prompt(), RecognitionPrompts::symbol());

    // The prompts are the service's protocol: any change to a byte (a trimmed trailing space,
    // a reflowed line) changes what the model is tuned to.
    const auto sha = [](const QString &text) {
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    };
    // Any edit to a prompt must come with its new hash here.
    QCOMPARE(sha(RecognitionPrompts::region()),
        "4a4a0ca7cc48ec9f8f382fd730c158ac0723e8a6b92d21ee6611ecfea45a3259");
    QCOMPARE(sha(RecognitionPrompts::precision()),
        "ba76c0ef97fde88c14fcff9aad37357fda1294adc07ad36360ce1b6efc3c0dde");
    QCOMPARE(sha(RecognitionPrompts::retry()),
        "8a3daf211dcb2592e9f5f3e72212a26023209c06546e746a799c4609fbe07271");
    QCOMPARE(sha(RecognitionPrompts::symbol()),
        "c148b874f1bc608be69b5aea6f37ff5560d600f14b3c97788409138083f96799");
    // The trailing newline and indentation are part of the prompts and must stay.
    QVERIFY(RecognitionPrompts::precision().endsWith(u"\n      "_s));
    QVERIFY(RecognitionPrompts::retry().endsWith(u"\n        "_s));
}

void TestRecognitionClient::accessKey_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("carries");
    QTest::newRow("https") << u"https://ocr.example.com"_s << true;
    QTest::newRow("loopback") << u"http://127.0.0.1:8765"_s << true;
    QTest::newRow("localhost") << u"http://LocalHost:8765"_s << true;
    QTest::newRow("loopback v6") << u"http://[::1]:8765"_s << true;
    QTest::newRow("plain http elsewhere") << u"http://ocr.example.com"_s << false;
    QTest::newRow("plain http on the network") << u"http://192.168.1.20:8765"_s << false;
}

// The key the user entered goes with every request as a bearer token, but never in the clear
// to another machine.
void TestRecognitionClient::accessKey()
{
    QFETCH(QString, address);
    QFETCH(bool, carries);
    // Only https or a loopback host (any letter case, IPv4 or IPv6) may carry the key; whatever
    // the row, the request below goes to the local server, so the header is checked each time.
    QCOMPARE(HttpRecognitionTransport::mayCarryKey(QUrl(address)), carries);

    RecognitionTestServer server([](const RecordedRequest &) {
        return ScriptedAnswer {200, ocrAnswer({})};
    });
    useAddresses({server.address()});
    AiBalloonService::instance().setApiKey(u"team-key-7"_s);
    awaitTask(
        AiBalloonService::instance().detectWithPaddleOCR(png(300, 200), QRectF(0, 0, 1, 1), 0));
    QCOMPARE(server.requests().size(), 1);
    // The key is sent as "Bearer " followed by the key as entered.
    QCOMPARE(server.requests()[0].authorization, "Bearer team-key-7");
}

void TestRecognitionClient::refusalsInWords_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words");
    QTest::newRow("401") << 401 << u"the service refused the recognition key"_s;
    QTest::newRow("413") << 413 << u"the image is larger than the service accepts"_s;
    QTest::newRow("503") << 503 << u"the service is busy or not ready"_s;
}

void TestRecognitionClient::refusalsInWords()
{
    QFETCH(int, status);
    QFETCH(QString, words);
    RecognitionTestServer server([status](const RecordedRequest &) {
        return ScriptedAnswer {status, "{}"};
    });
    useAddresses({server.address()});
    QString message;
    try {
        awaitTask(
            AiBalloonService::instance().detectWithPaddleOCR(png(300, 200), QRectF(0, 0, 1, 1), 0));
    } catch (const Error &e) {
        message = e.message();
    }
    // The message is the fixed prefix, the status number, then the explanation in parentheses.
    QVERIFY2(message.startsWith(u"PaddleOCR failed on all endpoints: "_s + QString::number(status)
                 + u" ("_s + words),
        qPrintable(message));
}

void TestRecognitionClient::builtInTransportGoesFirst()
{
    // The built-in engine answers OCR (here: nothing found); the vision request it cannot
    // answer moves on to the configured address.
    auto builtIn = std::make_shared<InProcessOcr>(ocrAnswer({}));
    AiBalloonService::instance().setBuiltInTransport(builtIn);
    RecognitionTestServer server([](const RecordedRequest &r) {
        return r.isOcr() ? ScriptedAnswer {500, "unexpected"}
                         : ScriptedAnswer {200,
                             RecognitionTestServer::chatAnswer(
                                 u"[{\"featureDescription\":\"Ø6 H7\",\"nominalValue\":\"6\"}]"_s)};
    });
    useAddresses({server.address()});
    const QList<DetectedFeature> features
        = awaitTask(AiBalloonService::instance().detectFeaturesInRegion(
            0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2)));
    // The built-in transport is asked twice: it answers the OCR request with nothing, which leads
    // to a vision request; it refuses that one with 404, so the server sees only the vision
    // request.
    QCOMPARE(builtIn->calls, 2);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!server.requests().first().isOcr());
    QCOMPARE(features.size(), 1);
}

void TestRecognitionClient::rectangleReading()
{
    // The first answer has no description: the plainer prompt is tried once more, and its
    // text goes through the dimension parser.
    RecognitionTestServer server([](const RecordedRequest &r) {
        // The first prompt gets an empty description, which triggers the retry prompt. Its answer
        // is fenced JSON whose nominal "9" differs from the description.
        if (r.prompt() == RecognitionPrompts::precision())
            return ScriptedAnswer {
                200, RecognitionTestServer::chatAnswer(u"{\"featureDescription\":\"\"}"_s)};
        return ScriptedAnswer {200,
            RecognitionTestServer::chatAnswer(
                u"```json\n{\"featureDescription\":\"Ø10 ±0.1\",\"nominalValue\":\"9\"}\n```"_s)};
    });
    useAddresses({server.address()});
    const QRectF rect(0.4, 0.5, 0.1, 0.05);
    const std::optional<DetectedFeature> feature
        = awaitTask(AiBalloonService::instance().detectFeatureInRect(png(1000, 800), rect));
    QVERIFY(feature);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests()[1].prompt(), RecognitionPrompts::retry());
    // Position and width come from the rectangle passed in, not from the answer.
    QCOMPARE(feature->normalizedX, 0.4);
    QCOMPARE(*feature->rectWidth, 0.1);
    // The description "Ø10 ±0.1" wins over the answer's nominal: 10 + 0.1 gives the upper limit
    // 10.100 and 10 − 0.1 the lower limit 9.900.
    QVERIFY(feature->nominalValue->contains(u"10"_s));
    QCOMPARE(*feature->upperLimit, u"10.100"_s);
    QCOMPARE(*feature->lowerLimit, u"9.900"_s);
    QVERIFY(!feature->gdtSymbol);

    // Both answers empty: nothing; no address answering: the failure reaches the caller.
    server.setScript([](const RecordedRequest &) {
        return ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u"I cannot read it"_s)};
    });
    // Prose answers to both prompts give no feature, but unlike the region scan, a rectangle
    // reading that reaches no address throws.
    QVERIFY(!awaitTask(AiBalloonService::instance().detectFeatureInRect(png(1000, 800), rect)));
    useAddresses({RecognitionTestServer::refusedAddress()});
    QVERIFY_THROWS_EXCEPTION(
        Error, awaitTask(AiBalloonService::instance().detectFeatureInRect(png(1000, 800), rect)));
}

void TestRecognitionClient::symbolAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    // Each row pairs a raw model answer with the symbol name it should read as; an empty name
    // means no symbol.
    QTest::newRow("underscored name") << u"Total_Runout."_s << u"total runout"_s;
    QTest::newRow("glyph in prose") << u"I see ⊕ in the crop"_s << u"position"_s;
    QTest::newRow("described shape")
        << u"the mark looks like a double arrow"_s << u"total runout"_s;
    // Two arrows must read as total runout, not as the one-arrow symbol.
    QTest::newRow("two arrows before one") << u"↗↗"_s << u"total runout"_s;
    QTest::newRow("bare name") << u"  flatness\n"_s << u"flatness"_s;
    // The answer names two symbols; the row expects profile of surface.
    QTest::newRow("phrase order") << u"profile of a surface, not position"_s
                                  << u"profile of surface"_s;
    QTest::newRow("none") << u"none"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestRecognitionClient::symbolAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    const std::optional<QString> read = AiBalloonService::readSymbolAnswer(answer);
    QCOMPARE(read.value_or(QString()), name);
    // A value is present exactly when a name is expected.
    QCOMPARE(read.has_value(), !name.isEmpty());
}

void TestRecognitionClient::symbolRequest()
{
    RecognitionTestServer server([](const RecordedRequest &) {
        return ScriptedAnswer {200, RecognitionTestServer::chatAnswer(u" Total_Runout. "_s)};
    });
    useAddresses({server.address()});
    QCOMPARE(awaitTask(AiBalloonService::instance().identifyGdtSymbol(png(300, 300))),
        std::optional(u"total runout"_s));
    // A failed request gives no symbol instead of an error.
    server.setScript([](const RecordedRequest &) { return ScriptedAnswer {500, "x"}; });
    QCOMPARE(
        awaitTask(AiBalloonService::instance().identifyGdtSymbol(png(300, 300))), std::nullopt);
}

void TestRecognitionClient::cancelAbortsTheRequestInFlight()
{
    RecognitionTestServer server([](const RecordedRequest &) {
        // The first server never answers, so the scan is still waiting on it when cancel is
        // called.
        return ScriptedAnswer {200, {}, true};
    });
    RecognitionTestServer later([](const RecordedRequest &) { return ScriptedAnswer {500, "x"}; });
    useAddresses({server.address(), later.address()});
    RecognitionCancel cancel;
    bool cancelled = false;
    bool finished = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            // Built before the await: GCC 12 destroys temporaries of an awaited call twice.
            QCoro::Task<QList<DetectedFeature>> scan
                = AiBalloonService::instance().detectFeaturesInRegion(
                    0, png(1000, 800), {1000, 800}, QRectF(0.3, 0.3, 0.2, 0.2), &cancel);
            co_await std::move(scan);
        } catch (const RecognitionCancelled &) {
            cancelled = true;
        }
        finished = true;
    };
    auto task = run();
    // QTRY_COMPARE keeps processing events until the request has arrived, so the cancel lands
    // while it is in flight.
    QTRY_COMPARE(server.requests().size(), 1);
    cancel.cancel();
    QTRY_VERIFY(finished);
    QVERIFY(cancelled);
    QTRY_COMPARE(server.closedConnections(), 1); // the request was aborted, not left to run
    QCOMPARE(later.requests().size(), 0); // and no other address was asked
}

void TestRecognitionClient::addressesSetting()
{
    useAddresses({u"  10.0.0.5:8080/ "_s, u""_s, u"https://ocr.example.org"_s, u"ftp://nope"_s,
        u"10.0.0.5:8080"_s});
    QCOMPARE(AiBalloonService::configuredAddresses(),
        (QStringList {u"http://10.0.0.5:8080"_s, u"https://ocr.example.org"_s}));
    auto builtIn = std::make_shared<InProcessOcr>(QByteArray());
    AiBalloonService::instance().setBuiltInTransport(builtIn);
    const auto transports = AiBalloonService::instance().transports();
    // The built-in transport comes first, followed by the two configured addresses.
    QCOMPARE(transports.size(), 3);
    QCOMPARE(transports.first()->name(), u"built-in"_s);
    QCOMPARE(transports[1]->name(), u"http://10.0.0.5:8080"_s);
}

void TestRecognitionClient::crop_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QRect>("cut"); // pixels actually cut
    QTest::addColumn<QSize>("sent"); // pixel size of the PNG

    // Worked: the 300 × 200 region at (1350, 900) grows by 50 on each side to 400 × 280 at (1300,
    // 860), and enlarging 400 to 600 (×1.5) gives 420 high.
    QTest::newRow("middle of 3000 × 2000")
        << QSize(3000, 2000) << QRectF(1350 / 3000.0, 900 / 2000.0, 0.1, 0.1)
        << QRect(1300, 860, 400, 280) << QSize(600, 420);
    // A region at the corner has no room for margins above or left, so only right and bottom grow:
    // 120 × 100, then ×5 to 600 × 500.
    QTest::newRow("top-left corner loses margins")
        << QSize(1000, 800) << QRectF(0, 0, 0.1, 0.1) << QRect(0, 0, 120, 100) << QSize(600, 500);
    // 480.5 + 40 rounds to a 520-pixel cut, which is sent at its own size; the next row's
    // 499-pixel cut is enlarged to 600, and 120 × 600 / 499 gives 144.
    QTest::newRow("520 wide keeps its size")
        << QSize(1000, 800) << QRectF(0.3, 0.3, 480.5 / 1000, 0.1) << QRect(280, 220, 520, 120)
        << QSize(520, 120);
    QTest::newRow("499 wide becomes 600") << QSize(1000, 800) << QRectF(0.3, 0.3, 459.5 / 1000, 0.1)
                                          << QRect(280, 220, 499, 120) << QSize(600, 144);
    QTest::newRow("height capped at 3000") << QSize(1000, 3000) << QRectF(0.5, 0, 0.05, 1)
                                           << QRect(480, 0, 90, 3000) << QSize(600, 3000);
}

void TestRecognitionClient::crop()
{
    QFETCH(QSize, image);
    QFETCH(QRectF, region);
    QFETCH(QRect, cut);
    QFETCH(QSize, sent);
    const std::optional<CropWorkerResult> result
        = ImageThreadUtil::cropAndPreprocessNow({png(image.width(), image.height()), region.left(),
            region.top(), region.width(), region.height()});
    QVERIFY(result);
    // The result gives the cut in page fractions; multiplying back by the image size recovers the
    // whole-pixel cut.
    QCOMPARE(qRound(result->left * image.width()), cut.left());
    QCOMPARE(qRound(result->top * image.height()), cut.top());
    QCOMPARE(qRound(result->width * image.width()), cut.width());
    QCOMPARE(qRound(result->height * image.height()), cut.height());
    const QImage png = QImage::fromData(result->pngBytes);
    QCOMPARE(png.size(), sent);
    QCOMPARE(QSize(result->scaledWidth, result->scaledHeight), sent);
    // Every crop sent is grayscale.
    QVERIFY(png.isGrayscale());
}

void TestRecognitionClient::cropFailureSendsTheWholeImage()
{
    // A region lying past the right edge leaves nothing to cut; undecodable bytes cannot be
    // cut either. Both send what they were given with the requested region.
    const QByteArray page = png(1000, 800);
    const QRectF beyond(1.1, 0.2, 0.1, 0.1);
    // Past the right edge the worker returns nothing; cropImage then falls back to the whole page
    // paired with the requested rectangle.
    QVERIFY(!ImageThreadUtil::cropAndPreprocessNow({page, 1.1, 0.2, 0.1, 0.1}));
    const AiBalloonService::Crop crop
        = awaitTask(AiBalloonService::instance().cropImage(page, beyond));
    QCOMPARE(crop.bytes, page);
    QCOMPARE(crop.actualRect, beyond);

    const QByteArray junk("not an image at all");
    const std::optional<CropWorkerResult> undecodable
        = ImageThreadUtil::cropAndPreprocessNow({junk, 0.1, 0.2, 0.3, 0.4});
    // Undecodable bytes still give a result: the same bytes, the requested rectangle and a scaled
    // width of 1.
    QVERIFY(undecodable);
    QCOMPARE(undecodable->pngBytes, junk);
    QCOMPARE(undecodable->actualRect(), QRectF(0.1, 0.2, 0.3, 0.4));
    QCOMPARE(undecodable->scaledWidth, 1);
}

void TestRecognitionClient::rotation()
{
    const QByteArray page = png(300, 200);
    // 0 and 360 degrees both return the input bytes unchanged.
    QCOMPARE(awaitTask(ImageThreadUtil::rotateImage(0, page)), page);
    QCOMPARE(awaitTask(ImageThreadUtil::rotateImage(360, page)), page);
    const QImage turned = QImage::fromData(awaitTask(ImageThreadUtil::rotateImage(90, page)));
    QCOMPARE(turned.size(), QSize(200, 300));
    // Clockwise: the top-left corner of the page lands at the top-right.
    QImage marked(4, 2, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    marked.save(&buffer, "PNG");
    const QImage clockwise = QImage::fromData(ImageThreadUtil::rotateImageNow({bytes, 90}));
    QCOMPARE(clockwise.size(), QSize(2, 4));
    QCOMPARE(qGray(clockwise.pixel(1, 0)), 0);
    // Bytes that are not an image come back unchanged.
    QCOMPARE(ImageThreadUtil::rotateImageNow({"junk", 90}), QByteArray("junk"));
}

void TestRecognitionClient::imageSize()
{
    QCOMPARE(awaitTask(ImageThreadUtil::getImageSize(png(321, 123))), QSizeF(321, 123));
    // Undecodable bytes report a size of 1200 × 900 instead of failing.
    QCOMPARE(awaitTask(ImageThreadUtil::getImageSize("junk")), QSizeF(1200, 900));
}

void TestRecognitionClient::symbolCell()
{
    // The cell left of a callout's text is enlarged to at least 300 pixels wide.
    const QByteArray crop = png(600, 500);
    const QImage cell = QImage::fromData(ImageThreadUtil::extractSymbolCellCropNow(
        {crop, 0.2, 0.2, 0.2, 0.2, 0.3, 0.3, 0.35, 0.31}));
    QVERIFY(!cell.isNull());
    QVERIFY(cell.width() >= 300);
    QVERIFY(cell.isGrayscale());
    // Undecodable bytes come back unchanged.
    QCOMPARE(ImageThreadUtil::extractSymbolCellCropNow({"junk", 0, 0, 1, 1, 0.5, 0.5, {}, {}}),
        QByteArray("junk"));
}

void TestRecognitionClient::ensureImageBytes()
{
    AiBalloonService &service = AiBalloonService::instance();
    const QByteArray page = png(10, 10);
    // Image bytes pass through untouched, and so do bytes that are neither an image nor a PDF.
    QCOMPARE(awaitTask(service.ensureImageBytes(page, 0)), page);
    QCOMPARE(awaitTask(service.ensureImageBytes("junk", 0)), QByteArray("junk"));
    const QImage third
        = QImage::fromData(awaitTask(service.ensureImageBytes(fixtures::pdfWithPages(3), 2)));
    // Page 2 is rendered at 200 pixels per inch from a page measured in points at 72 per inch:
    // 1191 / 72 × 200 ≈ 3308.3 rounds to 3308, and 842 gives 2339.
    QCOMPARE(third.size(), QSize(qRound(1191 / 72.0 * 200), qRound(842 / 72.0 * 200)));
    try {
        awaitTask(service.ensureImageBytes(fixtures::damagedPdf(), 0));
        QFAIL("a damaged PDF must not pass");
    } catch (const Error &e) {
        // A PDF that cannot be rendered throws instead of passing its bytes through.
        QCOMPARE(e.message(), u"PDF render returned null"_s);
    }
}

void TestRecognitionClient::keyStorage()
{
    KeyStorageService &keys = KeyStorageService::instance();
    // The key is trimmed and stored only in the secret store, under the preference key's name; the
    // preferences never hold it.
    awaitTask(keys.saveKey(u"  abc "_s));
    QCOMPARE(m_secrets->entries.value(KeyStorageService::preferenceKey()), u"abc"_s);
    QVERIFY(!Preferences::instance().contains(KeyStorageService::preferenceKey()));
    QCOMPARE(keys.location(), KeyStorageService::Location::credentialStore);
    QCOMPARE(awaitTask(keys.loadKeys()).paddle, u"abc"_s);

    // When the secret store fails, saving throws and the key is not written to the preferences.
    m_secrets->mode = SecretStore::Outcome::failed;
    QVERIFY_THROWS_EXCEPTION(Error, awaitTask(keys.saveKey(u"def"_s)));
    QVERIFY(!Preferences::instance().contains(KeyStorageService::preferenceKey()));
}

void TestRecognitionClient::keyMigration()
{
    // A key left in the preferences is returned for both fields, moved into the secret store and
    // removed from the preferences.
    Preferences::instance().setValue(KeyStorageService::preferenceKey(), u"legacy-key"_s);
    const KeyStorageService::Keys keys = awaitTask(KeyStorageService::instance().loadKeys());
    QCOMPARE(keys.apiKey, u"legacy-key"_s);
    QCOMPARE(keys.paddle, u"legacy-key"_s);
    QCOMPARE(m_secrets->entries.value(KeyStorageService::preferenceKey()), u"legacy-key"_s);
    QVERIFY(!Preferences::instance().contains(KeyStorageService::preferenceKey()));
}

void TestRecognitionClient::keyFallbackWithoutCredentialStore()
{
    // With no credential store available, the trimmed key goes to the preferences and the secret
    // store stays empty.
    m_secrets->mode = SecretStore::Outcome::unavailable;
    KeyStorageService &keys = KeyStorageService::instance();
    awaitTask(keys.saveKey(u"  abc "_s));
    QCOMPARE(
        Preferences::instance().value(KeyStorageService::preferenceKey()).toString(), u"abc"_s);
    QCOMPARE(keys.location(), KeyStorageService::Location::preferences);
    QCOMPARE(awaitTask(keys.loadKeys()).paddle, u"abc"_s);
    QVERIFY(m_secrets->entries.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecognitionClient)
#include "tst_recognition_client.moc"
