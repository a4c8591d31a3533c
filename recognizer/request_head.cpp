/*
 * Turns the raw bytes of an HTTP/1.x request head into a RequestHead and answers questions about
 * it. requestHeadEnd finds the blank line, and the caller passes the bytes before that "\r\n\r\n"
 * to parseRequestHead. parseRequestHead checks the request line and every field strictly and gives
 * nothing on any deviation. value, has, contentLength and keepAlive then read the stored fields.
 * bearerTokenMatches compares the sent bearer token with the expected one in a time that does not
 * depend on where they differ.
 */
#include "request_head.h"

#include <QCryptographicHash>

namespace markora {

namespace {

bool isTokenChar(char c)
{
    // RFC 9110 tchar
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// An empty text is never a token, so an empty method or field name is refused.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Refuses control bytes other than tab, and DEL; bytes from 0x80 up pass, and so does an empty
// value.
bool isFieldValue(QByteArrayView text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

} // namespace

// Linear scan that returns the first match, compared exactly, so the name must already be lower
// case as stored. A present but empty field gives a non-null "" so that has() still reports it.
QByteArray RequestHead::value(QByteArrayView name) const
{
    for (const auto &[key, text] : fields) {
        if (key == name)
            return text.isNull() ? QByteArray("") : text;
    }
    return {};
}

bool RequestHead::has(QByteArrayView name) const
{
    return !value(name).isNull();
}

// Any Transfer-Encoding makes the length unknown, whatever Content-Length says. Repeats that agree
// are accepted: "5" twice gives 5, while "5" then "6" gives none.
std::optional<qint64> RequestHead::contentLength() const
{
    if (has("transfer-encoding"))
        return std::nullopt;
    std::optional<qint64> length;
    for (const auto &[key, text] : fields) {
        if (key != "content-length")
            continue;
        // At most 18 digits keeps toLongLong below the qint64 limit. The digit check also refuses
        // "+5", "-5" and " 5".
        if (text.isEmpty() || text.size() > 18)
            return std::nullopt;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return std::nullopt;
        }
        const qint64 n = text.toLongLong();
        // A repeated length that disagrees is how bodies are smuggled past a proxy.
        if (length && *length != n)
            return std::nullopt;
        length = n;
    }
    return length.value_or(0);
}

// HTTP/1.0 keeps the connection only on an explicit keep-alive, and HTTP/1.1 keeps it unless close
// is named. Both tests are case-insensitive substring tests, so "Keep-Alive, Upgrade" counts.
bool RequestHead::keepAlive() const
{
    const QByteArray connection = value("connection").toLower();
    if (minorVersion == 0)
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

// The result is where the body starts: for "GET / HTTP/1.1\r\n\r\nX" the match is at 14 and 18 is
// returned.
qsizetype requestHeadEnd(QByteArrayView received)
{
    const qsizetype at = received.indexOf(QByteArrayView("\r\n\r\n"));
    return at < 0 ? -1 : at + 4;
}

std::optional<RequestHead> parseRequestHead(QByteArrayView head)
{
    RequestHead result;
    qsizetype lineStart = 0;
    bool first = true;
    // The "<=" lets the last line, which has no trailing CRLF because the caller cut it off, still
    // be read. After that line lineStart passes the size and the loop ends.
    while (lineStart <= head.size()) {
        qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"), lineStart);
        if (lineEnd < 0)
            lineEnd = head.size();
        const QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            const qsizetype s1 = line.indexOf(' ');
            const qsizetype s2 = s1 < 0 ? -1 : line.indexOf(' ', s1 + 1);
            // Exactly two single spaces are allowed. For "GET /a HTTP/1.1", s1 is 3 and s2 is 6. A
            // leading space (s1 0), a double space (empty target) and a third space are all
            // refused.
            if (s1 <= 0 || s2 <= s1 + 1 || line.indexOf(' ', s2 + 1) >= 0)
                return std::nullopt;
            const QByteArrayView method = line.first(s1);
            const QByteArrayView target = line.sliced(s1 + 1, s2 - s1 - 1);
            const QByteArrayView version = line.sliced(s2 + 1);
            if (!isToken(method) || !isFieldValue(target) || target.contains('\t'))
                return std::nullopt;
            if (version == QByteArrayView("HTTP/1.1"))
                result.minorVersion = 1;
            else if (version == QByteArrayView("HTTP/1.0"))
                result.minorVersion = 0;
            else
                return std::nullopt;
            result.method = method.toByteArray();
            result.target = target.toByteArray();
            continue;
        }
        // An empty line can occur only when the head ends in "\r\n"; anywhere earlier it is
        // refused.
        if (line.isEmpty()) {
            // Only the end of the head may be empty.
            if (lineEnd < head.size())
                return std::nullopt;
            break;
        }
        const qsizetype colon = line.indexOf(':');
        // No white space before the colon and no folded lines: both are request smuggling
        // tools, refused outright.
        if (colon <= 0 || !isToken(line.first(colon)))
            return std::nullopt;
        // Surrounding white space is dropped from the value. Names are stored lower-cased, and
        // duplicate fields are all kept in arrival order.
        const QByteArrayView text = line.sliced(colon + 1).trimmed();
        if (!isFieldValue(text))
            return std::nullopt;
        result.fields.append({line.first(colon).toByteArray().toLower(), text.toByteArray()});
        if (lineEnd >= head.size())
            break;
    }
    if (first)
        return std::nullopt;
    return result;
}

// The scheme matches in any case and needs at least one byte after "bearer ". A missing header
// leaves given empty, and that never matches.
bool bearerTokenMatches(const RequestHead &head, QByteArrayView token)
{
    const QByteArray authorization = head.value("authorization");
    static constexpr QByteArrayView scheme("bearer ");
    QByteArrayView given;
    if (authorization.size() > scheme.size()
        && authorization.first(scheme.size()).toLower() == scheme)
        given = QByteArrayView(authorization).sliced(scheme.size()).trimmed();
    // Both sides are hashed first, so the comparison below always runs over 32 bytes and
    // neither the token's length nor its first differing byte shows in the time taken.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    // Starting at 1 when either side is empty stops two empty inputs, whose hashes agree, from
    // matching.
    unsigned char difference = given.isEmpty() || token.isEmpty() ? 1 : 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace markora
