/*
 * Turns drawing images into detected features by sending them to recognition endpoints. post()
 * tries the built-in transport and then each configured address in order until one accepts.
 * detectWithPaddleOCR reads the service's answer through OcrAnswerParser; detectWithNvidia cuts
 * JSON out of a vision model's prose. detectFeaturesInRegion crops and uprights an area, tries OCR
 * (turning tall crops sideways when too few are found), falls back to the vision model and maps
 * boxes back into page coordinates. detectFeatureInRect asks the vision model for one callout and
 * merges it with the dimension parser's reading, and GD&T symbols are matched against name, glyph
 * and phrase tables.
 */
#include "services/recognition/ai_balloon_service.h"

#include "common/error.h"
#include "common/logging.h"
#include "common/preferences.h"
#include "services/recognition/engineering_dimension_parser.h"
#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/http_recognition_transport.h"
#include "services/recognition/image_thread_util.h"
#include "services/recognition/ocr_answer_parser.h"
#include "services/recognition/recognition_cancel.h"
#include "services/recognition/recognition_prompts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora {

// Every awaited call is built in a statement of its own before the co_await: GCC 12 destroys
// temporaries of an awaited full-expression (argument copies, parameter records) twice.

namespace {

// A crop counts as tall when its height exceeds 1.3 times its width: 200×300 px is tall (300 >
// 260), 200×250 is not.
constexpr double kTallRatio = 1.3;
// Upper bound on the population variance of successive gaps, in normalized units squared; gaps of
// 0.10, 0.11 and 0.10 give about 0.000022 and pass.
constexpr double kSpacingVarianceLimit = 0.0005;
// Used both as the OCR feature count that ends the search and as the minimum list size for the
// spacing test.
constexpr int kEnoughFeatures = 3;
// Box size, in normalized crop units, given to a vision answer that has only its first corner.
constexpr double kVisionDefaultWidth = 0.1;
constexpr double kVisionDefaultHeight = 0.05;

// Canonical names that readSymbolAnswer accepts only as a whole cleaned string, so "total runout"
// and "runout" stay distinct.
const QStringList &symbolNames()
{
    static const QStringList names {
        u"flatness"_s,
        u"parallelism"_s,
        u"total runout"_s,
        u"runout"_s,
        u"straightness"_s,
        u"circularity"_s,
        u"cylindricity"_s,
        u"perpendicularity"_s,
        u"angularity"_s,
        u"profile of line"_s,
        u"profile of surface"_s,
        u"position"_s,
        u"concentricity"_s,
        u"symmetry"_s,
    };
    return names;
}

// A lookup pair: key is the text searched for, name is the canonical symbol name returned on a
// match.
struct NamedKey
{
    QString key;
    QString name;
};

// Two-character glyphs first, so "↗↗" is not read as a single "↗"; equal lengths keep the
// table's order.
const QList<NamedKey> &symbolGlyphs()
{
    // Built once, on first use, by an immediately invoked lambda, so the sort runs a single time.
    static const QList<NamedKey> glyphs = [] {
        QList<NamedKey> table {
            {u"▱"_s, u"flatness"_s},
            {u"⏥"_s, u"flatness"_s},
            {u"//"_s, u"parallelism"_s},
            {u"∥"_s, u"parallelism"_s},
            {u"||"_s, u"parallelism"_s},
            {u"↗↗"_s, u"total runout"_s},
            {u"⤢⤢"_s, u"total runout"_s},
            {u"↗"_s, u"runout"_s},
            {u"⤢"_s, u"runout"_s},
            {u"⊥"_s, u"perpendicularity"_s},
            {u"⟂"_s, u"perpendicularity"_s},
            {u"⊕"_s, u"position"_s},
            {u"⨁"_s, u"position"_s},
            {u"◎"_s, u"concentricity"_s},
            {u"⊙"_s, u"concentricity"_s},
            {u"≡"_s, u"symmetry"_s},
            {u"☰"_s, u"symmetry"_s},
            {u"⌒"_s, u"profile of line"_s},
            {u"⌢"_s, u"profile of line"_s},
            {u"⌓"_s, u"profile of surface"_s},
            {u"∠"_s, u"angularity"_s},
            {u"○"_s, u"circularity"_s},
            {u"◯"_s, u"circularity"_s},
            {u"⌭"_s, u"cylindricity"_s},
            {u"\u2014"_s, u"straightness"_s},
            {u"\u2015"_s, u"straightness"_s},
        };
        // Length in characters as a reader sees them: "⨁" is one glyph though two UTF-16 units.
        const auto glyphLength = [](const QString &s) { return s.toUcs4().size(); };
        std::stable_sort(table.begin(), table.end(), [&](const NamedKey &a, const NamedKey &b) {
            return glyphLength(a.key) > glyphLength(b.key);
        });
        return table;
    }();
    return glyphs;
}

// Searched in order by plain substring on lowercased text, so phrases that contain a shorter entry
// come before it: "total runout" is listed ahead of "runout", which comes last.
const QList<NamedKey> &symbolPhrases()
{
    static const QList<NamedKey> phrases {
        {u"total runout"_s, u"total runout"_s},
        {u"total_runout"_s, u"total runout"_s},
        {u"totalrunout"_s, u"total runout"_s},
        {u"profile of a surface"_s, u"profile of surface"_s},
        {u"profile of surface"_s, u"profile of surface"_s},
        {u"profile_of_surface"_s, u"profile of surface"_s},
        {u"profile of a line"_s, u"profile of line"_s},
        {u"profile of line"_s, u"profile of line"_s},
        {u"profile_of_line"_s, u"profile of line"_s},
        {u"perpendicularity"_s, u"perpendicularity"_s},
        {u"concentricity"_s, u"concentricity"_s},
        {u"cylindricity"_s, u"cylindricity"_s},
        {u"parallelism"_s, u"parallelism"_s},
        {u"circularity"_s, u"circularity"_s},
        {u"angularity"_s, u"angularity"_s},
        {u"straightness"_s, u"straightness"_s},
        {u"symmetry"_s, u"symmetry"_s},
        {u"flatness"_s, u"flatness"_s},
        {u"position"_s, u"position"_s},
        {u"two arrow"_s, u"total runout"_s},
        {u"double arrow"_s, u"total runout"_s},
        {u"two diagonal arrow"_s, u"total runout"_s},
        {u"connected arrow"_s, u"total runout"_s},
        {u"two arrowhead"_s, u"total runout"_s},
        {u"two head"_s, u"total runout"_s},
        {u"runout"_s, u"runout"_s},
    };
    return phrases;
}

// Pulls choices[0].message.content from a chat-style completion body; a missing level, wrong type
// or non-JSON body yields an empty string, because each Qt JSON accessor returns an empty value
// rather than failing.
QString replyText(const QByteArray &body)
{
    const QJsonValue content = QJsonDocument::fromJson(body)
                                   .object()
                                   .value("choices"_L1)
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value("message"_L1)
                                   .toObject()
                                   .value("content"_L1);
    return content.toString();
}

// All or nothing: a single entry that is not an object, or that DetectedFeature::fromJson rejects,
// empties the whole list.
QList<DetectedFeature> readFeatureList(const QJsonArray &array)
{
    QList<DetectedFeature> features;
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return {};
        std::optional<DetectedFeature> feature = DetectedFeature::fromJson(value.toObject());
        if (!feature)
            return {};
        features.append(std::move(*feature));
    }
    return features;
}

// Models wrap their JSON in prose and code fences: read from the first opening bracket to the
// last closing one. Anything that does not decode gives a null document.
QJsonDocument jsonBetween(const QString &text, QChar open, QChar close)
{
    const qsizetype first = text.indexOf(open);
    const qsizetype last = text.lastIndexOf(close);
    // No opening bracket, or a last closing bracket before the first opening one (as in "] then
    // ["), gives a null document.
    if (first < 0 || last < first)
        return {};
    QJsonParseError error;
    // "Here: ```json [{...}] ```" is cut to "[{...}]"; a stray bracket in the surrounding prose
    // widens the cut and usually makes it fail to decode.
    const QJsonDocument document
        = QJsonDocument::fromJson(text.mid(first, last - first + 1).toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

// Divides by the count, so an empty list gives NaN; isEvenlySpaced only calls it with two or more
// gaps.
double populationVariance(const QList<double> &values)
{
    double mean = 0.0;
    for (const double v : values)
        mean += v;
    mean /= double(values.size());
    double sum = 0.0;
    for (const double v : values)
        sum += (v - mean) * (v - mean);
    return sum / double(values.size());
}

// A parsed limit wins and is printed with three decimals, so 12.6 gives "12.600"; otherwise the
// model's own text is used, or an empty string when there is none.
QString limitText(const std::optional<double> &limit, const std::optional<QString> &fallback)
{
    if (limit)
        return QString::number(*limit, 'f', 3);
    return fallback.value_or(QString());
}

} // namespace

AiBalloonService &AiBalloonService::instance()
{
    // One service, built on first use and shared by every caller.
    static AiBalloonService service;
    return service;
}

AiBalloonService::AiBalloonService() = default;
AiBalloonService::~AiBalloonService() = default;

// An empty key leaves the previous one in place. The address transports get a lambda that returns
// m_apiKey at the time it is called, so a new key needs no rebuild.
void AiBalloonService::setApiKey(const QString &key)
{
    if (!key.isEmpty())
        m_apiKey = key;
}

// Tried by post() before every configured address; a null pointer removes it from the list.
void AiBalloonService::setBuiltInTransport(std::shared_ptr<RecognitionTransport> transport)
{
    m_builtIn = std::move(transport);
}

QStringList AiBalloonService::configuredAddresses()
{
    // The preference holds one address per line. Blank lines are skipped, unparsable ones are
    // logged and dropped, and duplicates, compared after url.toString() normalization, keep only
    // their first position.
    const QString text = Preferences::instance().value(addressesKey()).toString();
    QStringList addresses;
    for (const QString &line : text.split(QRegularExpression(u"[\r\n]+"_s), Qt::SkipEmptyParts)) {
        const QUrl url = HttpRecognitionTransport::parseAddress(line);
        if (!url.isValid()) {
            if (!line.trimmed().isEmpty())
                qCWarning(lcRecognition) << "ignoring recognition address" << line.trimmed();
            continue;
        }
        const QString address = url.toString();
        if (!addresses.contains(address))
            addresses.append(address);
    }
    return addresses;
}

QList<std::shared_ptr<RecognitionTransport>> AiBalloonService::transports()
{
    const QStringList addresses = configuredAddresses();
    // Transports are rebuilt only when the address list changes, order included, so repeated scans
    // reuse the same objects; the network manager is made once and shared by all of them.
    if (addresses != m_addresses) {
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        m_addressTransports.clear();
        for (const QString &address : addresses)
            m_addressTransports.append(std::make_shared<HttpRecognitionTransport>(
                QUrl(address), m_network.get(), [this] { return m_apiKey; }));
        m_addresses = addresses;
    }
    // The built-in transport comes first, then the configured addresses in preference order;
    // post() tries them in exactly this order.
    QList<std::shared_ptr<RecognitionTransport>> all;
    if (m_builtIn)
        all.append(m_builtIn);
    all.append(m_addressTransports);
    return all;
}

int AiBalloonService::pageBudgetSeconds()
{
    bool ok = false;
    const int seconds = Preferences::instance().value(pageBudgetKey()).toInt(&ok);
    // A missing, non-numeric, zero or negative preference falls back to 20 seconds, which is sent
    // to the OCR service as its page budget.
    return ok && seconds > 0 ? seconds : 20;
}

// Gives a note only when the answer's reading stopped for a reason other than cancellation.
// Stopping after 20 s having read 2 of 4 passes gives "Reading stopped after 20 s: 2 passes of 4".
QString AiBalloonService::readingNote(const QJsonObject &answer)
{
    const QJsonObject reading = answer.value("reading"_L1).toObject();
    const QString stopped = reading.value("stopped"_L1).toString();
    if (stopped.isEmpty() || stopped == "cancelled"_L1)
        return {};
    return u"Reading stopped after %1 s: %2 passes of %3"_s
        .arg(reading.value("stoppedAfterSeconds"_L1).toInteger())
        .arg(reading.value("passesRead"_L1).toInteger())
        .arg(reading.value("passes"_L1).toInteger());
}

void AiBalloonService::throwIfCancelled(const RecognitionCancel *cancel)
{
    if (cancel && cancel->isCancelled())
        throw RecognitionCancelled();
}

// Tries each transport in turn and returns at the first accepted reply. Cancellation is checked
// before each attempt and after each reply, so a cancel ends the loop by throwing.
QCoro::Task<AiBalloonService::Exchange> AiBalloonService::post(
    QJsonObject body, std::chrono::milliseconds timeLimit, RecognitionCancel *cancel)
{
    // Serialized once and reused for every transport tried.
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Held for the whole loop: a settings change during a scan must not free a transport
    // whose request is in flight.
    const QList<std::shared_ptr<RecognitionTransport>> candidates = transports();
    Exchange exchange;
    for (const std::shared_ptr<RecognitionTransport> &transport : candidates) {
        throwIfCancelled(cancel);
        // The cancel scope covers only the call that starts the request; the returned task is
        // awaited outside it.
        QCoro::Task<TransportReply> pending = [&] {
            const RecognitionCancel::Scope scope(cancel);
            return transport->postJson(scanPath(), payload, timeLimit);
        }();
        TransportReply reply = co_await std::move(pending);
        // Checked again after the reply, so a cancel during the request ends the scan even when
        // the reply succeeded.
        throwIfCancelled(cancel);
        if (reply.ok()) {
            exchange.accepted = std::move(reply);
            co_return exchange;
        }
        qCInfo(lcRecognition) << "recognition request to" << transport->name()
                              << "failed:" << reply.status << reply.error;
        // Status 0 means no HTTP answer arrived, so only a real status replaces lastResponse; the
        // error then reports the last server that actually answered.
        if (reply.status != 0)
            exchange.lastResponse = std::move(reply);
    }
    // No transport accepted: accepted is empty, and lastResponse holds the last non-zero status,
    // if there was one.
    co_return exchange;
}

// Throws when no endpoint accepts, naming the last HTTP status or "timeout / unreachable"; the
// accepted body is read as JSON by OcrAnswerParser.
QCoro::Task<QList<DetectedFeature>> AiBalloonService::detectWithPaddleOCR(
    QByteArray crop, QRectF cropRect, int rotation, RecognitionCancel *cancel)
{
    // The image travels base64-encoded inside the JSON; the page budget lets the service stop
    // early, and it reports that under "reading".
    const QJsonObject body {
        {"imageBase64"_L1, QString::fromLatin1(crop.toBase64())},
        {"type"_L1, "paddleocr"_L1},
        {"pageBudgetSeconds"_L1, pageBudgetSeconds()},
    };
    QCoro::Task<Exchange> sending = post(body, m_limits.ocr, cancel);
    const Exchange exchange = co_await std::move(sending);
    if (!exchange.accepted) {
        throw Error(u"PaddleOCR failed on all endpoints: "_s
            + (exchange.lastResponse
                    ? HttpRecognitionTransport::describeStatus(exchange.lastResponse->status)
                    : u"timeout / unreachable"_s));
    }
    // The crop's pixel size goes to the parser as height, then width, truncated to int, together
    // with the crop rectangle and the rotation.
    QCoro::Task<QSizeF> measuring = ImageThreadUtil::getImageSize(crop);
    const QSizeF size = co_await std::move(measuring);
    const QJsonObject answer = QJsonDocument::fromJson(exchange.accepted->body).object();
    // A stopped-reading note is logged and, when a cancel token is present, attached to it.
    if (const QString note = readingNote(answer); !note.isEmpty()) {
        qCInfo(lcRecognition) << note;
        if (cancel)
            cancel->addNote(note);
    }
    co_return OcrAnswerParser::parsePaddleOCR(
        answer, cropRect, rotation, int(size.height()), int(size.width()));
}

QCoro::Task<QList<DetectedFeature>> AiBalloonService::detectWithNvidia(
    QByteArray crop, QString prompt, bool isArray, RecognitionCancel *cancel)
{
    // isArray tells the server whether one object or an array is expected; the same flag picks
    // which bracket pair is cut out of the reply.
    const QJsonObject body {
        {"imageBase64"_L1, QString::fromLatin1(crop.toBase64())},
        {"prompt"_L1, prompt},
        {"isArray"_L1, isArray},
    };
    QCoro::Task<Exchange> sending = post(body, m_limits.vision, cancel);
    const Exchange exchange = co_await std::move(sending);
    if (!exchange.accepted) {
        // The message carries the last status and its raw body; when no server answered, it says
        // "unreachable" with nothing after the colon.
        throw Error(u"Render server error "_s
            + (exchange.lastResponse
                    ? HttpRecognitionTransport::describeStatus(exchange.lastResponse->status)
                    : u"unreachable"_s)
            + u": "_s
            + (exchange.lastResponse ? QString::fromUtf8(exchange.lastResponse->body) : QString()));
    }
    const QString text = replyText(exchange.accepted->body);
    co_return isArray ? parseArray(text) : parseObject(text);
}

QList<DetectedFeature> AiBalloonService::parseArray(const QString &text)
{
    // Anything other than a JSON array between the outermost square brackets gives no features.
    const QJsonDocument document = jsonBetween(text, u'[', u']');
    return document.isArray() ? readFeatureList(document.array()) : QList<DetectedFeature>();
}

// A single object is wrapped in a one-element array so it goes through the same all-or-nothing
// reader; an empty object counts as no answer.
QList<DetectedFeature> AiBalloonService::parseObject(const QString &text)
{
    const QJsonDocument document = jsonBetween(text, u'{', u'}');
    if (!document.isObject() || document.object().isEmpty())
        return {};
    return readFeatureList(QJsonArray {document.object()});
}

// Needs at least three features, hence at least two gaps. Positions are taken in list order, not
// sorted. X and y at 0.1, 0.2 and 0.3 give zero variance on both axes and count as even; both axes
// must pass.
bool AiBalloonService::isEvenlySpaced(const QList<DetectedFeature> &features)
{
    if (features.size() < kEnoughFeatures)
        return false;
    QList<double> xGaps;
    QList<double> yGaps;
    for (qsizetype i = 1; i < features.size(); ++i) {
        xGaps.append(std::abs(features[i].normalizedX - features[i - 1].normalizedX));
        yGaps.append(std::abs(features[i].normalizedY - features[i - 1].normalizedY));
    }
    return populationVariance(xGaps) < kSpacingVarianceLimit
        && populationVariance(yGaps) < kSpacingVarianceLimit;
}

// Glyphs are matched case-sensitively on the raw text before any phrase is tried, so a glyph
// anywhere in the reply wins over its wording; phrases are matched on the lowercased text, and the
// first hit in table order decides.
std::optional<QString> AiBalloonService::extractGdtTypeFromProse(const QString &text)
{
    for (const NamedKey &glyph : symbolGlyphs()) {
        if (text.contains(glyph.key))
            return glyph.name;
    }
    const QString lower = text.toLower();
    for (const NamedKey &phrase : symbolPhrases()) {
        if (lower.contains(phrase.key))
            return phrase.name;
    }
    return std::nullopt;
}

// Tries an exact name first: "Total_Runout." lowercases to "total_runout.", becomes "total
// runout.", then keeps only letters and spaces as "total runout". Anything else falls back to the
// glyph and phrase search on the trimmed text.
std::optional<QString> AiBalloonService::readSymbolAnswer(const QString &answer)
{
    const QString trimmed = answer.trimmed();
    QString name = trimmed.toLower().replace(u'_', u' ');
    name.removeIf([](QChar c) { return !((c >= u'a' && c <= u'z') || c == u' '); });
    name = name.trimmed();
    if (symbolNames().contains(name))
        return name;
    return extractGdtTypeFromProse(trimmed);
}

QCoro::Task<std::optional<QString>> AiBalloonService::identifyGdtSymbol(
    QByteArray cell, RecognitionCancel *cancel)
{
    // Best effort: a refused request or any other std::exception gives no symbol, and only
    // cancellation is passed on.
    try {
        const QJsonObject body {
            {"imageBase64"_L1, QString::fromLatin1(cell.toBase64())},
            {"prompt"_L1, RecognitionPrompts::symbol()},
            {"isArray"_L1, false},
        };
        QCoro::Task<Exchange> sending = post(body, m_limits.symbol, cancel);
        const Exchange exchange = co_await std::move(sending);
        if (!exchange.accepted)
            co_return std::nullopt;
        co_return readSymbolAnswer(replyText(exchange.accepted->body));
    } catch (const RecognitionCancelled &) {
        throw;
    } catch (const std::exception &e) {
        qCInfo(lcRecognition) << "symbol identification failed:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiBalloonService::identifyGdtForFeature(
    QByteArray crop, DetectedFeature feature, QRectF region, RecognitionCancel *cancel)
{
    // The region rectangle and the feature's corners are handed over together, and ImageThreadUtil
    // cuts the symbol cell from the region crop.
    QCoro::Task<QByteArray> cutting = ImageThreadUtil::extractSymbolCellCrop(SymbolCropParams {
        std::move(crop), region.left(), region.top(), region.width(), region.height(),
        feature.normalizedX, feature.normalizedY, feature.normalizedX2, feature.normalizedY2});
    QByteArray cell = co_await std::move(cutting);
    QCoro::Task<std::optional<QString>> asking = identifyGdtSymbol(std::move(cell), cancel);
    co_return co_await std::move(asking);
}

// Does not throw: if the worker returns nothing or throws, the untouched image comes back with the
// requested region as its rectangle, and callers carry on with the whole image.
QCoro::Task<AiBalloonService::Crop> AiBalloonService::cropImage(QByteArray image, QRectF region)
{
    try {
        QCoro::Task<std::optional<CropWorkerResult>> cutting = ImageThreadUtil::cropAndPreprocess(
            CropWorkerParams {image, region.left(), region.top(), region.width(), region.height()});
        const std::optional<CropWorkerResult> result = co_await std::move(cutting);
        // actualRect is the rectangle the worker really cut; callers use it, not the requested
        // region, to map crop coordinates back to the page.
        if (result)
            co_return Crop {result->pngBytes, result->actualRect()};
        qCInfo(lcRecognition) << "Crop error: the region leaves too little of the image" << region;
    } catch (const std::exception &e) {
        qCInfo(lcRecognition) << "Crop error:" << e.what();
    }
    co_return Crop {std::move(image), region};
}

// Same result as cropImage, including its fallback to the whole image.
QCoro::Task<AiBalloonService::Crop> AiBalloonService::prepareCropImage(
    QByteArray image, QRectF region)
{
    QCoro::Task<Crop> cutting = cropImage(std::move(image), region);
    co_return co_await std::move(cutting);
}

bool AiBalloonService::isPdf(const QByteArray &bytes)
{
    // Checks only the "%PDF" signature, and the buffer must be longer than those four bytes.
    return bytes.size() > 4 && bytes.startsWith("%PDF");
}

// PDF bytes are rendered to a PNG of page pageIndex on a worker thread; any other bytes pass
// through unchanged as an image.
QCoro::Task<QByteArray> AiBalloonService::ensureImageBytes(QByteArray bytes, int pageIndex)
{
    if (!isPdf(bytes))
        co_return bytes;
    QFuture<QByteArray> work = QtConcurrent::run([bytes = std::move(bytes), pageIndex] {
        const QImage page = ImageThreadUtil::renderPdfPage(bytes, pageIndex);
        return page.isNull() ? QByteArray() : ImageThreadUtil::encodePng(page);
    });
    const QByteArray png = co_await work;
    // A null rendered page is encoded as empty bytes in the worker and turned into an error here.
    if (png.isEmpty())
        throw Error(u"PDF render returned null"_s);
    co_return png;
}

QCoro::Task<QList<DetectedFeature>> AiBalloonService::detectFeaturesInRegion(
    int rotation, QByteArray image, QSizeF size, QRectF region, RecognitionCancel *cancel)
{
    // size is only logged; the crop's own measured size drives everything after.
    qCDebug(lcRecognition) << "region scan" << region << "of an image of" << size;
    // Reduces any rotation to quarter turns from 0 to 3: -1 gives 3 and 5 gives 1.
    const int turns = ((rotation % 4) + 4) % 4;
    QCoro::Task<Crop> cutting = cropImage(std::move(image), region);
    const Crop crop = co_await std::move(cutting);
    throwIfCancelled(cancel);
    // The crop is turned upright by the page rotation before reading, and the rotation goes to the
    // parser so coordinates can be turned back.
    QByteArray upright = crop.bytes;
    if (turns != 0) {
        QCoro::Task<QByteArray> turning = ImageThreadUtil::rotateImage(turns * 90, upright);
        upright = co_await std::move(turning);
    }
    QCoro::Task<QSizeF> measuring = ImageThreadUtil::getImageSize(upright);
    const QSizeF cropSize = co_await std::move(measuring);
    const bool tall = cropSize.height() > kTallRatio * cropSize.width();

    try {
        QCoro::Task<QList<DetectedFeature>> reading
            = detectWithPaddleOCR(upright, crop.actualRect, turns, cancel);
        const QList<DetectedFeature> first = co_await std::move(reading);
        // Three or more OCR features are good enough and returned at once.
        if (first.size() >= kEnoughFeatures)
            co_return first;
        if (tall) {
            // Text running up a tall crop reads better turned on its side.
            for (const int extra : {1, 3}) {
                // Each extra turn starts from the upright crop, not from the previous try, and the
                // combined rotation (turns + extra) % 4 goes to the parser.
                QCoro::Task<QByteArray> turning = ImageThreadUtil::rotateImage(extra * 90, upright);
                QByteArray turned = co_await std::move(turning);
                QCoro::Task<QList<DetectedFeature>> rereading = detectWithPaddleOCR(
                    std::move(turned), crop.actualRect, (turns + extra) % 4, cancel);
                const QList<DetectedFeature> again = co_await std::move(rereading);
                if (again.size() >= kEnoughFeatures)
                    co_return again;
            }
        }
        // A few OCR features still beat the vision model; only an empty OCR result or an OCR
        // failure reaches it.
        if (!first.isEmpty())
            co_return first;
    } catch (const RecognitionCancelled &) {
        throw;
    } catch (const std::exception &e) {
        qCInfo(lcRecognition) << "OCR step failed, asking the vision model:" << e.what();
    }

    QList<DetectedFeature> kept;
    try {
        QCoro::Task<QList<DetectedFeature>> asking
            = detectWithNvidia(upright, RecognitionPrompts::region(), true, cancel);
        const QList<DetectedFeature> answer = co_await std::move(asking);
        for (const DetectedFeature &feature : answer) {
            // Answers whose description OcrAnswerParser would skip are dropped before the spacing
            // test, so the test sees only kept features.
            if (!OcrAnswerParser::shouldSkip(feature.featureDescription.value_or(QString())))
                kept.append(feature);
        }
    } catch (const RecognitionCancelled &) {
        throw;
    } catch (const std::exception &e) {
        qCInfo(lcRecognition) << "vision fallback failed:" << e.what();
        // A failed vision request ends the scan with no features rather than an error.
        co_return {};
    }

    // The crop's rectangle in normalized page units, used to map crop-relative boxes back onto the
    // page.
    const double L = crop.actualRect.left();
    const double T = crop.actualRect.top();
    const double W = crop.actualRect.width();
    const double H = crop.actualRect.height();
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const bool invented = isEvenlySpaced(kept);
    const qsizetype n = kept.size();
    QList<DetectedFeature> features;
    for (qsizetype i = 0; i < n; ++i) {
        const DetectedFeature &model = kept[i];
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        if (invented) {
            // A model that spreads its answers on a regular diagonal made the positions up:
            // lay the callouts out down the middle of the region instead.
            const double t = n == 1 ? 0.5 : double(i) / double(n - 1);
            // Four features in a region with T 0.2 and H 0.5 get t = 0, 1/3, 2/3 and 1, so tops
            // 0.25, 0.383, 0.517 and 0.65, each 0.025 tall, spanning half to nine tenths of the
            // width.
            left = L + 0.5 * W;
            right = std::min(1.0, L + 0.9 * W);
            top = T + (0.1 + 0.8 * t) * H;
            bottom = unit(top + 0.05 * H);
        } else {
            const double x1 = model.normalizedX;
            const double y1 = model.normalizedY;
            // A point-only answer gets a default box 0.1 wide and 0.05 tall in crop units; the
            // corners are then turned from the upright crop back to the crop's stored orientation.
            const double x2 = model.normalizedX2.value_or(x1 + kVisionDefaultWidth);
            const double y2 = model.normalizedY2.value_or(y1 + kVisionDefaultHeight);
            const std::array<double, 4> box
                = OcrAnswerParser::unrotateCropBox(turns, x1, y1, x2, y2);
            // With L 0.2 and W 0.5, a box edge at 0.4 of the crop lands at 0.2 + 0.4 × 0.5 = 0.4
            // of the page, clamped to [0, 1].
            left = unit(L + box[0] * W);
            top = unit(T + box[1] * H);
            right = unit(L + box[2] * W);
            bottom = unit(T + box[3] * H);
        }
        // A fresh feature takes the mapped corners and copies the model's other fields one by one;
        // anything not assigned here keeps its default.
        DetectedFeature feature;
        feature.balloonNumber = model.balloonNumber;
        feature.normalizedX = left;
        feature.normalizedY = top;
        feature.normalizedX2 = right;
        feature.normalizedY2 = bottom;
        feature.featureDescription = model.featureDescription;
        feature.nominalValue = model.nominalValue;
        feature.tolerancePlus = model.tolerancePlus;
        feature.toleranceMinus = model.toleranceMinus;
        feature.upperLimit = model.upperLimit;
        feature.lowerLimit = model.lowerLimit;
        feature.measurementMethod = model.measurementMethod;
        feature.criticality = model.criticality;
        feature.gdtSymbol = model.gdtSymbol;
        feature.datumReference = model.datumReference;
        feature.gdtTypeName = model.gdtTypeName;
        features.append(std::move(feature));
    }
    co_return features;
}

QCoro::Task<std::optional<DetectedFeature>> AiBalloonService::detectFeatureInRect(
    QByteArray image, QRectF rect, RecognitionCancel *cancel)
{
    // A PDF is rendered at its first page before cropping; image bytes pass through.
    QCoro::Task<QByteArray> rendering = ensureImageBytes(std::move(image), 0);
    QByteArray page = co_await std::move(rendering);
    QCoro::Task<Crop> cutting = cropImage(std::move(page), rect);
    const Crop crop = co_await std::move(cutting);
    QCoro::Task<QList<DetectedFeature>> asking
        = detectWithNvidia(crop.bytes, RecognitionPrompts::precision(), false, cancel);
    QList<DetectedFeature> answer = co_await std::move(asking);
    // One retry with a second prompt when the model gives nothing or a feature with no
    // description; the retry's answer replaces the first even when it is empty too.
    if (answer.isEmpty() || answer.first().featureDescription.value_or(QString()).isEmpty()) {
        QCoro::Task<QList<DetectedFeature>> askingAgain
            = detectWithNvidia(crop.bytes, RecognitionPrompts::retry(), false, cancel);
        answer = co_await std::move(askingAgain);
    }
    if (answer.isEmpty())
        co_return std::nullopt;

    const DetectedFeature &model = answer.first();
    // The model's description is re-read by the dimension parser, and the parser's values win over
    // the model's fields wherever the parser found one.
    const ParsedDimension parsed = EngineeringDimensionParser::instance().parse(
        model.featureDescription.value_or(QString()));
    DetectedFeature feature;
    feature.balloonNumber = model.balloonNumber;
    // The selection becomes the feature's origin plus width and height, unlike region scans, which
    // set two corners.
    feature.normalizedX = rect.left();
    feature.normalizedY = rect.top();
    feature.rectWidth = rect.width();
    feature.rectHeight = rect.height();
    feature.featureDescription = parsed.description;
    feature.nominalValue = parsed.nominal ? parsed.nominal : model.nominalValue;
    feature.tolerancePlus = parsed.plusTol ? parsed.plusTol : model.tolerancePlus;
    feature.toleranceMinus = parsed.minusTol ? parsed.minusTol : model.toleranceMinus;
    // limitText gives an empty string when neither side has a limit, so the two resets below turn
    // that back into no value.
    feature.upperLimit = limitText(parsed.upperLimit, model.upperLimit);
    feature.lowerLimit = limitText(parsed.lowerLimit, model.lowerLimit);
    if (!parsed.upperLimit && !model.upperLimit)
        feature.upperLimit.reset();
    if (!parsed.lowerLimit && !model.lowerLimit)
        feature.lowerLimit.reset();
    // Method and criticality come only from the parser; the model's values for them are dropped.
    feature.measurementMethod = parsed.method;
    feature.criticality = parsed.criticality;
    feature.datumReference = parsed.datum ? parsed.datum : model.datumReference;
    // A parsed symbol is shown by its catalogue display name; otherwise the model's type name, if
    // any, is kept.
    feature.gdtTypeName = parsed.gdtSymbol
        ? std::optional(GdtCatalogue::displayName(*parsed.gdtSymbol))
        : model.gdtTypeName;
    co_return feature;
}

} // namespace markora
