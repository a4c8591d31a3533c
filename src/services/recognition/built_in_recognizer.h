#pragma once

#include "services/recognition/recognition_transport.h"

#include <QByteArray>
#include <QString>

namespace markora {

// Answers the recognition service's requests with the offline engine: the OCR request
// ("type": "paddleocr") with the OCR answer object, the GD&T symbol request with a
// chat-completion whose content names the symbol (or "none"). Vision-model requests are not
// served (501), so a client moves on to its next address. Shared by the in-process
// transport and the `markora-recognizer` service program.
class BuiltInRecognizer final
{
public:
    BuiltInRecognizer() = delete;

    static inline const QString kScanPath = QStringLiteral("/api/ai-scan");

    // Blocking (the OCR takes seconds on a page): call it from a worker thread. A body that
    // is not a JSON object, or whose image is missing or not an image, gets 400.
    static TransportReply answer(const QByteArray &body);
};

// The built-in engine as the first of the client's transports: answers in process, no
// network and no key needed.
class BuiltInRecognitionTransport final : public RecognitionTransport
{
public:
    QString name() const override;
    QCoro::Task<TransportReply> postJson(QString path, QByteArray body,
                                         std::chrono::milliseconds timeLimit) override;
};

} // namespace markora
