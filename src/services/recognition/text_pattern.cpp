#include "services/recognition/text_pattern.h"

#include "common/logging.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The members of QChar::isSpace(): the Unicode separators plus the ASCII and C1 controls that
// Qt counts as space. Written without brackets so it fits inside and outside a class.
constexpr QStringView kSpaceMembers
    = u"\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
      u"\\x{202F}\\x{205F}\\x{3000}";
constexpr QStringView kNotLineBreak = u"[^\\n\\r\\x{2028}\\x{2029}]";

QString translate(QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            ++i;
            if (next == u's') {
                if (inClass)
                    out += kSpaceMembers;
                else {
                    out += u'[';
                    out += kSpaceMembers;
                    out += u']';
                }
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            // A ']' or '^]' right after the opening bracket is a member, not the end.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^') {
                out += u'^';
                ++i;
            }
            if (i + 1 < pattern.size() && pattern[i + 1] == u']') {
                out += u']';
                ++i;
            }
        } else if (c == u'.') {
            out += kNotLineBreak;
        } else if (c == u'$') {
            out += u"\\z"_s;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QRegularExpression textPattern(QStringView pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression re(translate(pattern), options);
    if (!re.isValid())
        qCWarning(lcRecognition) << "invalid pattern" << pattern << re.errorString();
    re.optimize();
    return re;
}

} // namespace markora
