// What a network client sends the recognition service: the request head as the service reads
// it (request line, fields, the announced length, the access token), then the body as the
// engine's request reader takes it up to the point where an image would be decoded. Every
// head that is read must give back what it was read from.
#include "fuzz_support.h"

#include "request_head.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = requestHeadEnd(input);
    const QByteArrayView head
        = end < 0 ? QByteArrayView(input) : QByteArrayView(input).first(end - 4);
    const std::optional<RequestHead> parsed = parseRequestHead(head);
    if (parsed) {
        if (parsed->method.isEmpty() || parsed->target.isEmpty())
            fuzz::fail("empty request line", QString::fromLatin1(input));
        if (!input.startsWith(QByteArray(parsed->method + ' ' + parsed->target + ' ')))
            fuzz::fail("request line not from the input", QString::fromLatin1(input));
        const std::optional<qint64> length = parsed->contentLength();
        if (length && *length < 0)
            fuzz::fail("negative length", QString::fromLatin1(input));
        if (length && parsed->has("transfer-encoding"))
            fuzz::fail("length beside a transfer coding", QString::fromLatin1(input));
        (void)parsed->keepAlive();
        // An empty token never matches, whatever was sent.
        if (bearerTokenMatches(*parsed, QByteArrayView()))
            fuzz::fail("empty token accepted", QString::fromLatin1(input));
        const QByteArray sent = parsed->value("authorization");
        if (sent.size() > 7 && sent.first(7).toLower() == "bearer "
            && !sent.sliced(7).trimmed().isEmpty()
            && !bearerTokenMatches(*parsed, sent.sliced(7).trimmed()))
            fuzz::fail("sent token refused", QString::fromLatin1(input));
    }
    if (end >= 0) {
        // The body, as the engine reads it before decoding any image.
        const QJsonDocument document = QJsonDocument::fromJson(input.sliced(end));
        if (document.isObject()) {
            const QJsonValue encoded = document.object().value(QStringLiteral("imageBase64"));
            if (encoded.isString())
                (void)QByteArray::fromBase64Encoding(
                    encoded.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        }
    }
    return 0;
}
