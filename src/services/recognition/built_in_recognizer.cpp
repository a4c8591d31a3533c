#include "services/recognition/built_in_recognizer.h"

#include "common/logging.h"
#include "services/recognition/gdt_symbol_matcher.h"
#include "services/recognition/recognition_cancel.h"
#include "services/recognition/tesseract_engine.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <mutex>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

TransportReply jsonReply(int status, const QJsonObject &object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

TransportReply failure(int status, const QString &message)
{
    return {status,
        QJsonDocument(QJsonObject {{u"error"_s, message}}).toJson(QJsonDocument::Compact), message};
}

bool isSymbolRequest(const QString &prompt)
{
    return prompt.contains(u"identify a GD&T symbol"_s);
}

QJsonObject readingOf(const OcrPage &page, std::chrono::milliseconds budget,
    std::optional<std::chrono::milliseconds> timeLimit)
{
    QJsonObject reading {{u"passesRead"_s, page.passesRead}, {u"passes"_s, page.passCount},
        {u"processorMs"_s, qint64(page.processorTime.count())}};
    const auto seconds = [](std::chrono::milliseconds ms) {
        return std::chrono::duration_cast<std::chrono::seconds>(ms).count();
    };
    switch (page.stopped) {
    case OcrPage::Stop::none:
        break;
    case OcrPage::Stop::budget:
        reading.insert(u"stopped"_s, u"budget"_s);
        reading.insert(u"stoppedAfterSeconds"_s, qint64(seconds(budget)));
        break;
    case OcrPage::Stop::deadline:
        reading.insert(u"stopped"_s, u"time limit"_s);
        reading.insert(u"stoppedAfterSeconds"_s,
            qint64(seconds(timeLimit.value_or(std::chrono::milliseconds(0)))));
        break;
    case OcrPage::Stop::cancelled:
        reading.insert(u"stopped"_s, u"cancelled"_s);
        break;
    }
    return reading;
}

} // namespace

TransportReply BuiltInRecognizer::answer(const QByteArray &body)
{
    return answer(body, Run {});
}

TransportReply BuiltInRecognizer::answer(const QByteArray &body, const Run &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(400, u"The request body is not a JSON object"_s);
    const QJsonObject request = document.object();
    const QJsonValue encoded = request.value(u"imageBase64"_s);
    if (!encoded.isString())
        return failure(400, u"imageBase64 is missing"_s);
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || !image.loadFromData(*decoded))
        return failure(400, u"imageBase64 does not hold an image"_s);

    if (request.value(u"type"_s).toString() == u"paddleocr"_s) {
        if (!TesseractEngine::available())
            return failure(503, u"The OCR engine's language data is not installed"_s);
        const int seconds = request.value(u"pageBudgetSeconds"_s)
                                .toInt(BuiltInRecognizer::kDefaultPageBudgetSeconds);
        OcrLimits limits;
        limits.budget = std::chrono::seconds(
            std::clamp(seconds, 0, BuiltInRecognizer::kLargestPageBudgetSeconds));
        limits.cancelled = run.cancelled;
        if (run.timeLimit)
            limits.deadline = std::chrono::steady_clock::now() + *run.timeLimit;
        limits.onPass = run.onPass;
        const OcrPage page = TesseractEngine::read(image, limits);
        if (page.stopped != OcrPage::Stop::none)
            qCInfo(lcRecognition) << "OCR stopped after" << page.passesRead << "passes of"
                                  << page.passCount << "and" << page.processorTime.count()
                                  << "ms of processor time";
        QJsonObject answer = TesseractEngine::toAnswer(page.tokens);
        answer.insert(u"reading"_s, readingOf(page, limits.budget, run.timeLimit));
        return jsonReply(200, answer);
    }
    const QString prompt = request.value(u"prompt"_s).toString();
    if (isSymbolRequest(prompt)) {
        const QString name = GdtSymbolMatcher::identify(image);
        const QJsonObject message {{u"role"_s, u"assistant"_s}, {u"content"_s, name}};
        return jsonReply(200,
            QJsonObject {{u"choices"_s,
                QJsonArray {QJsonObject {{u"index"_s, 0}, {u"message"_s, message}}}}});
    }
    return failure(501, u"Vision-model requests are not served by the built-in engine"_s);
}

QString BuiltInRecognitionTransport::name() const
{
    return u"built-in"_s;
}

namespace {

struct PendingRequest
{
    QString path;
    QByteArray body;
    std::chrono::milliseconds timeLimit;
    QPointer<RecognitionCancel> token;
};

// Shared by the interface thread and the worker: the stop the user asked for, and the pass
// the engine is on.
struct WorkerState
{
    std::atomic<bool> cancelled {false};
    std::mutex mutex;
    RecognitionProgress progress;
    bool fresh = false;
};

// How often the worker's progress is carried over to the interface thread; the worker only
// writes a field, so it never waits for the interface.
constexpr std::chrono::milliseconds kProgressInterval {100};

// Takes its request by plain pointer, so that the coroutine frame holds nothing the caller's
// expression also destroys.
QCoro::Task<TransportReply> answerInWorker(PendingRequest *pending)
{
    const std::unique_ptr<PendingRequest> request(pending);
    if (request->path != BuiltInRecognizer::kScanPath)
        co_return failure(404, u"Unknown path "_s + request->path);
    const auto state = std::make_shared<WorkerState>();
    // The user's cancel reaches the engine itself: it stops within a word, not at the end of
    // the page.
    QTimer relay;
    const auto carry = [state](RecognitionCancel *token) {
        RecognitionProgress progress;
        {
            const std::lock_guard lock(state->mutex);
            if (!state->fresh)
                return;
            state->fresh = false;
            progress = state->progress;
        }
        token->reportProgress(progress);
    };
    if (RecognitionCancel *token = request->token) {
        state->cancelled = token->isCancelled();
        QObject::connect(
            token, &RecognitionCancel::cancelled, &relay, [state] { state->cancelled = true; });
        relay.setInterval(kProgressInterval);
        QObject::connect(&relay, &QTimer::timeout, token, [carry, token] { carry(token); });
        relay.start();
    }
    BuiltInRecognizer::Run run;
    run.cancelled = &state->cancelled;
    run.timeLimit = request->timeLimit;
    run.onPass = [state](int pass, int passCount, const QString &step) {
        const std::lock_guard lock(state->mutex);
        state->progress = {pass, passCount, step};
        state->fresh = true;
    };
    QElapsedTimer clock;
    clock.start();
    // The future is made before the co_await: GCC 12 destroys temporaries of a co_await
    // expression twice, and the worker's lambda holds the request.
    QFuture<TransportReply> answer = QtConcurrent::run(
        [body = request->body, run] { return BuiltInRecognizer::answer(body, run); });
    TransportReply reply = co_await answer;
    relay.stop();
    // A page read between two ticks still shows its last pass.
    if (request->token)
        carry(request->token);
    // The engine stops itself at the time limit and says so in its answer; only an answer
    // that came late by other work (decoding, a frame's cells) is the time-out a remote
    // service would have given.
    const bool stoppedItself = QJsonDocument::fromJson(reply.body)
                                   .object()
                                   .value(u"reading"_s)
                                   .toObject()
                                   .contains(u"stopped"_s);
    if (std::chrono::milliseconds(clock.elapsed()) > request->timeLimit && !stoppedItself) {
        qCDebug(lcRecognition) << "built-in recognition took longer than its time limit";
        co_return TransportReply {0, {}, u"time-out"_s};
    }
    co_return reply;
}

} // namespace

QCoro::Task<TransportReply> BuiltInRecognitionTransport::postJson(
    QString path, QByteArray body, std::chrono::milliseconds timeLimit)
{
    // The run's token is read now, before the request's first suspension.
    return answerInWorker(new PendingRequest {
        std::move(path), std::move(body), timeLimit, RecognitionCancel::current()});
}

} // namespace markora
