#pragma once

#include "models/detected_feature.h"
#include "services/recognition/recognition_transport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace markora {

class RecognitionCancel;

// The recognition client: turns a region of a drawing image into characteristics. It does no
// recognition itself; it sends preprocessed crops to the recognition service (OCR first, a
// vision-language model as fallback) and interprets the answers. Requests go to an ordered
// list of transports: the built-in engine when one is installed, then one HTTP transport for
// each address of the `recognition_service_urls` preference; each request moves on to the next
// transport until one answers 200.
//
// Every operation may be given a cancel token; once it fires, the request in flight is aborted
// and the operation throws RecognitionCancelled. All calls run on the interface thread.
class AiBalloonService final
{
public:
    struct TimeLimits
    {
        std::chrono::milliseconds ocr {25000};
        std::chrono::milliseconds vision {45000};
        std::chrono::milliseconds symbol {30000};
    };

    // The application's client. Tests and tools may make their own, with transports of their
    // choosing, and hand it to a flow.
    static AiBalloonService &instance();
    AiBalloonService();
    ~AiBalloonService();

    static QString scanPath() { return QStringLiteral("/api/ai-scan"); }
    static QString addressesKey() { return QStringLiteral("recognition_service_urls"); }
    // Processor time the OCR may spend on one page, in seconds (a whole number, 20 unless set).
    static QString pageBudgetKey() { return QStringLiteral("ocr_page_budget_seconds"); }
    static int pageBudgetSeconds();
    // The review's note on a reading that stopped short of its passes ("Reading stopped after
    // 20 s: 3 passes of 5"), from the "reading" member of an OCR answer; empty when it did not.
    static QString readingNote(const QJsonObject &answer);

    // Keeps a non-empty key; an empty key leaves the previous one.
    void setApiKey(const QString &key);
    const QString &apiKey() const { return m_apiKey; }
    bool hasApiKey() const { return !m_apiKey.isEmpty(); }

    // How long each kind of request may take on one transport (tests shorten them).
    void setTimeLimits(TimeLimits limits) { m_limits = limits; }
    TimeLimits timeLimits() const { return m_limits; }

    // Tried before every configured address (the in-process engine); null removes it.
    void setBuiltInTransport(std::shared_ptr<RecognitionTransport> transport);
    // The built-in transport, then the configured addresses in their order (read from the
    // preferences on each call, so a change in the settings applies to the next request).
    QList<std::shared_ptr<RecognitionTransport>> transports();
    // The configured addresses that read as http(s) addresses, in order, without repeats.
    static QStringList configuredAddresses();

    // Region and positions are fractions 0..1 of the page image; the size is only logged.
    QCoro::Task<QList<DetectedFeature>> detectFeaturesInRegion(int rotation, QByteArray image,
        QSizeF size, QRectF region, RecognitionCancel *cancel = nullptr);
    // Reads the one callout inside a small rectangle of the image; fails when no transport
    // answers the vision request.
    QCoro::Task<std::optional<DetectedFeature>> detectFeatureInRect(
        QByteArray image, QRectF rect, RecognitionCancel *cancel = nullptr);
    // The GD&T type name of a feature's symbol cell, or none; never fails.
    QCoro::Task<std::optional<QString>> identifyGdtForFeature(QByteArray crop,
        DetectedFeature feature, QRectF region, RecognitionCancel *cancel = nullptr);

    struct Crop
    {
        QByteArray bytes;
        QRectF actualRect;
    };
    // Cuts and preprocesses a region; when the crop cannot be made, the whole image with the
    // requested region.
    QCoro::Task<Crop> cropImage(QByteArray image, QRectF region);
    QCoro::Task<Crop> prepareCropImage(QByteArray image, QRectF region);
    // A PDF's page (0-based) as a 200-dpi PNG; other bytes unchanged.
    QCoro::Task<QByteArray> ensureImageBytes(QByteArray bytes, int pageIndex);
    static bool isPdf(const QByteArray &bytes);

    // The steps behind the public operations; public so tests can drive each against a server.
    QCoro::Task<QList<DetectedFeature>> detectWithPaddleOCR(
        QByteArray crop, QRectF cropRect, int rotation, RecognitionCancel *cancel = nullptr);
    QCoro::Task<QList<DetectedFeature>> detectWithNvidia(
        QByteArray crop, QString prompt, bool isArray, RecognitionCancel *cancel = nullptr);
    QCoro::Task<std::optional<QString>> identifyGdtSymbol(
        QByteArray cell, RecognitionCancel *cancel = nullptr);

    // Reads the JSON list (or object) out of a model's prose; any fault gives an empty list.
    static QList<DetectedFeature> parseArray(const QString &text);
    static QList<DetectedFeature> parseObject(const QString &text);
    // True when three or more positions lie on a regular diagonal: the model invented them.
    static bool isEvenlySpaced(const QList<DetectedFeature> &features);
    // The symbol name in a symbol answer that is not a bare name.
    static std::optional<QString> extractGdtTypeFromProse(const QString &text);
    // The symbol name of a symbol answer, by exact name first and then from prose.
    static std::optional<QString> readSymbolAnswer(const QString &answer);

private:
    struct Exchange
    {
        std::optional<TransportReply> accepted; // the first 200 answer
        std::optional<TransportReply> lastResponse; // the last answer that arrived, if any
    };
    QCoro::Task<Exchange> post(
        QJsonObject body, std::chrono::milliseconds timeLimit, RecognitionCancel *cancel);
    static void throwIfCancelled(const RecognitionCancel *cancel);

    QString m_apiKey;
    TimeLimits m_limits;
    std::shared_ptr<RecognitionTransport> m_builtIn;
    QStringList m_addresses;
    QList<std::shared_ptr<RecognitionTransport>> m_addressTransports;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace markora
