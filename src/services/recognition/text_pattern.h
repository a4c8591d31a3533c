#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QStringView>

namespace markora {

// Compiles a recognition pattern. Callout text arrives trimmed with QString::trimmed(), which
// also strips no-break and the other Unicode spaces that OCR answers carry; a plain PCRE \s
// would not match those, so a pattern could disagree with the trimming around it. Here \s
// means exactly the characters QChar::isSpace() accepts, '.' never crosses a line break of any
// kind, and '$' is the end of the text (PCRE would also accept "before a final newline").
// \d, \w and \b keep their ASCII meaning. The expression is optimised (JIT) at once.
QRegularExpression textPattern(
    QStringView pattern, QRegularExpression::PatternOptions options = {});

// True for the characters that \s in a textPattern() matches.
inline bool isTextSpace(QChar c)
{
    return c.isSpace();
}

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

inline bool isAsciiUpper(QChar c)
{
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

} // namespace markora
