#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

namespace markora {

// The head of one HTTP/1.x request as the recognition service reads it: request line and
// header fields, nothing of the body. Kept free of sockets so that it can be fed anything.
struct RequestHead
{
    QByteArray method;
    QByteArray target;
    int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> fields; // names in lower case, values trimmed

    // The value of the first field of that (lower-case) name; null when absent.
    QByteArray value(QByteArrayView name) const;
    bool has(QByteArrayView name) const;

    // The announced body length: 0 without Content-Length, none when it is unreadable,
    // repeated with different values, or when the body is chunked.
    std::optional<qint64> contentLength() const;
    bool keepAlive() const;
};

// Reads a complete head (request line and fields, without the closing blank line). Gives none
// for anything that is not a well-formed HTTP/1.0 or 1.1 request head.
std::optional<RequestHead> parseRequestHead(QByteArrayView head);

// Where the head ends in what arrived so far (the offset just after the blank line), or -1.
qsizetype requestHeadEnd(QByteArrayView received);

// Whether the request carries "Authorization: Bearer <token>" with exactly this token. The
// comparison takes the same time wherever the first difference lies.
bool bearerTokenMatches(const RequestHead &head, QByteArrayView token);

} // namespace markora
