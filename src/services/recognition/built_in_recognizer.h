#pragma once

#include "services/recognition/recognition_transport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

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

    // The OCR request may name its page's processor-time budget ("pageBudgetSeconds"); a
    // service shared by a team keeps any one request within the largest.
    static constexpr int kDefaultPageBudgetSeconds = 20;
    static constexpr int kLargestPageBudgetSeconds = 600;

    // What the caller of one answer can do while it runs: stop it, bound it by its own time
    // limit, and follow the engine's passes (called on the answering thread).
    struct Run
    {
        const std::atomic<bool> *cancelled = nullptr;
        std::optional<std::chrono::milliseconds> timeLimit;
        std::function<void(int pass, int passCount, const QString &step)> onPass;
    };

    // Blocking (the OCR takes seconds on a page): call it from a worker thread. A body that
    // is not a JSON object, or whose image is missing or not an image, gets 400. An OCR answer
    // says how its reading went under "reading": the passes read of the page's passes and,
    // when it stopped short, why ("budget", "time limit", "cancelled") and after how many
    // seconds.
    static TransportReply answer(const QByteArray &body, const Run &run);
    static TransportReply answer(const QByteArray &body);
};

// The built-in engine as the first of the client's transports: answers in process, no
// network and no key needed.
class BuiltInRecognitionTransport final : public RecognitionTransport
{
public:
    QString name() const override;
    QCoro::Task<TransportReply> postJson(
        QString path, QByteArray body, std::chrono::milliseconds timeLimit) override;
};

} // namespace markora
