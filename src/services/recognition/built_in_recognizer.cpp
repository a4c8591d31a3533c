#include "services/recognition/built_in_recognizer.h"

#include "common/logging.h"
#include "services/recognition/gdt_symbol_matcher.h"
#include "services/recognition/tesseract_engine.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrentRun>

#include <memory>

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
    return {status, QJsonDocument(QJsonObject {{u"error"_s, message}}).toJson(QJsonDocument::Compact),
            message};
}

bool isSymbolRequest(const QString &prompt)
{
    return prompt.contains(u"identify a GD&T symbol"_s);
}

} // namespace

TransportReply BuiltInRecognizer::answer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(400, u"The request body is not a JSON object"_s);
    const QJsonObject request = document.object();
    const QJsonValue encoded = request.value(u"imageBase64"_s);
    if (!encoded.isString())
        return failure(400, u"imageBase64 is missing"_s);
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || !image.loadFromData(*decoded))
        return failure(400, u"imageBase64 does not hold an image"_s);

    if (request.value(u"type"_s).toString() == u"paddleocr"_s) {
        if (!TesseractEngine::available())
            return failure(503, u"The OCR engine's language data is not installed"_s);
        return jsonReply(200, TesseractEngine::toAnswer(TesseractEngine::recognize(image)));
    }
    const QString prompt = request.value(u"prompt"_s).toString();
    if (isSymbolRequest(prompt)) {
        const QString name = GdtSymbolMatcher::identify(image);
        const QJsonObject message {{u"role"_s, u"assistant"_s}, {u"content"_s, name}};
        return jsonReply(200, QJsonObject {{u"choices"_s,
                                            QJsonArray {QJsonObject {{u"index"_s, 0},
                                                                     {u"message"_s, message}}}}});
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
};

// Takes its request by plain pointer, so that the coroutine frame holds nothing the caller's
// expression also destroys.
QCoro::Task<TransportReply> answerInWorker(PendingRequest *pending)
{
    const std::unique_ptr<PendingRequest> request(pending);
    if (request->path != BuiltInRecognizer::kScanPath)
        co_return failure(404, u"Unknown path "_s + request->path);
    QElapsedTimer clock;
    clock.start();
    // The future is made before the co_await: GCC 12 destroys temporaries of a co_await
    // expression twice, and the worker's lambda holds the request.
    QFuture<TransportReply> answer = QtConcurrent::run(
        [body = request->body] { return BuiltInRecognizer::answer(body); });
    TransportReply reply = co_await answer;
    // The engine cannot be stopped half way; an answer that came too late is treated as the
    // time-out a remote service would have given.
    if (std::chrono::milliseconds(clock.elapsed()) > request->timeLimit) {
        qCDebug(lcRecognition) << "built-in recognition took longer than its time limit";
        co_return TransportReply {0, {}, u"time-out"_s};
    }
    co_return reply;
}

} // namespace

QCoro::Task<TransportReply> BuiltInRecognitionTransport::postJson(
    QString path, QByteArray body, std::chrono::milliseconds timeLimit)
{
    return answerInWorker(new PendingRequest {std::move(path), std::move(body), timeLimit});
}

} // namespace markora
