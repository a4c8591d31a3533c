#include "services/recognition/gdt_detector.h"

#include "common/lenient_number.h"
#include "common/logging.h"
#include "services/recognition/text_pattern.h"

#include <QHash>
#include <QRegularExpression>

#include <bitset>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

using S = GdtSymbol;

struct RawKey
{
    const char16_t *key;
    GdtSymbol symbol;
};

// Order matters: containment is tested top to bottom and the first hit wins.
constexpr RawKey kSymbolTable[] = {
    {u"\u2014\u2295", S::straightnessDML},
    {u"\u2015\u2295", S::straightnessDML},
    {u"\u2014\u24DC", S::straightnessDML},
    {u"\u2014", S::straightnessSurface},
    {u"\u2015", S::straightnessSurface},
    {u"\u2500", S::straightnessSurface},
    {u"\u27F6", S::straightnessSurface}, // the catalogue's own glyph
    {u"\u23E5", S::flatnessSurface},
    {u"\u25A1", S::flatnessSurface},
    {u"\u25C7", S::flatnessSurface},
    {u"\u25AD", S::flatnessSurface},
    {u"\u2B1C", S::flatnessSurface},
    {u"\u25FB", S::flatnessSurface},
    {u"\u25A2", S::flatnessSurface},
    {u"\u232D", S::cylindricity},
    {u"\u25CE\u25CE", S::cylindricity},
    {u"\u25CB\u25CB", S::cylindricity},
    {u"\u25CB", S::circularity},
    {u"\u25EF", S::circularity},
    {u"\u2B55", S::circularity},
    {u"\u2225", S::parallelism},
    {u"//", S::parallelism},
    {u"||", S::parallelism},
    {u"\u22A5", S::perpendicularityFeature},
    {u"\u2534", S::perpendicularityFeature},
    {u"\u27C2", S::perpendicularityFeature},
    {u"\u2220", S::angularity},
    {u"\u2313", S::profileOfSurface},
    {u"\u2312\u2312", S::profileOfSurface},
    {u"\u2312", S::profileOfLine},
    {u"\u2322", S::profileOfLine},
    {u"\u2323", S::profileOfLine},
    {u"\u2295", S::position},
    {u"\u2A01", S::position},
    {u"\u229E", S::position},
    {u"\u2316", S::position}, // POSITION INDICATOR
    {u"\u25CE", S::concentricity},
    {u"\u25C9", S::concentricity},
    {u"\u2299", S::concentricity},
    {u"\u2261", S::symmetry},
    {u"\u2630", S::symmetry},
    {u"\u232F", S::symmetry}, // SYMMETRY
    {u"\u2197\u2197", S::totalRunout},
    {u"\u2922\u2922", S::totalRunout},
    {u"\u21D7", S::totalRunout}, // the catalogue's own glyph
    {u"\u2330", S::totalRunout}, // TOTAL RUNOUT
    {u"\u2197", S::runout},
    {u"\u2922", S::runout},
    {u"TOTAL RUNOUT", S::totalRunout},
    {u"RUNOUT", S::runout},
    {u"CONCENTRICITY", S::concentricity},
    {u"SYMMETRY", S::symmetry},
    {u"TRUE POSITION", S::position},
    {u"POSITION", S::position},
    {u"PROFILE OF A LINE", S::profileOfLine},
    {u"PROFILE OF A SURFACE", S::profileOfSurface},
    {u"PROFILE", S::profileOfSurface},
    {u"ANGULARITY", S::angularity},
    {u"PERPENDICULARITY", S::perpendicularityFeature},
    {u"PARALLELISM", S::parallelism},
    {u"CYLINDRICITY", S::cylindricity},
    {u"CIRCULARITY", S::circularity},
    {u"ROUNDNESS", S::circularity},
    {u"FLATNESS", S::flatnessSurface},
    {u"STRAIGHTNESS", S::straightnessSurface},
};

constexpr RawKey kNameTable[] = {
    {u"straightness", S::straightnessSurface},
    {u"straightness surface", S::straightnessSurface},
    {u"straightness dml", S::straightnessDML},
    {u"straightness derived median line", S::straightnessDML},
    {u"flatness", S::flatnessSurface},
    {u"flatness surface", S::flatnessSurface},
    {u"flatness dmp", S::flatnessDMP},
    {u"flatness derived median plane", S::flatnessDMP},
    {u"circularity", S::circularity},
    {u"roundness", S::circularity},
    {u"cylindricity", S::cylindricity},
    {u"parallelism", S::parallelism},
    {u"perpendicularity", S::perpendicularityFeature},
    {u"perpendicularity feature", S::perpendicularityFeature},
    {u"perpendicularity fos", S::perpendicularityFOS},
    {u"perpendicularity feature of size", S::perpendicularityFOS},
    {u"angularity", S::angularity},
    {u"profile of a line", S::profileOfLine},
    {u"profile of line", S::profileOfLine},
    {u"profile line", S::profileOfLine},
    {u"profile of a surface", S::profileOfSurface},
    {u"profile of surface", S::profileOfSurface},
    {u"profile surface", S::profileOfSurface},
    {u"profile", S::profileOfSurface},
    {u"position", S::position},
    {u"true position", S::position},
    {u"position mmc", S::positionMMC},
    {u"position maximum material condition", S::positionMMC},
    {u"concentricity", S::concentricity},
    {u"symmetry", S::symmetry},
    {u"runout", S::runout},
    {u"circular runout", S::runout},
    {u"total runout", S::totalRunout},
};

const QHash<QString, GdtSymbol> &nameTable()
{
    static const QHash<QString, GdtSymbol> table = [] {
        QHash<QString, GdtSymbol> t;
        for (const RawKey &entry : kNameTable)
            t.insert(QString::fromUtf16(entry.key), entry.symbol);
        return t;
    }();
    return table;
}

// Every character that occurs in a glyph key (upper-cased). A text without any of them cannot
// contain a glyph key, which spares the key-by-key search for ordinary dimensions.
std::bitset<0x10000> &glyphCharacters()
{
    static std::bitset<0x10000> set;
    return set;
}

bool mayContainGlyphKey(const QString &upper)
{
    const auto &set = glyphCharacters();
    for (const QChar c : upper) {
        if (set.test(c.unicode()))
            return true;
    }
    return false;
}

// Material-condition and other modifiers of a frame ("Ⓜ", "ⓜ", "(M)"): they may stand between
// the tolerance and the datum letters, or after a letter, and are no datum themselves.
constexpr QStringView kCircledModifiers = u"\u24C2\u24C1\u24C8\u24C5\u24BB\u24C9\u24CA"
                                          u"\u24DC\u24DB\u24E2\u24DF\u24D5\u24E3\u24E4";
constexpr QStringView kModifierLetters = u"MLSPFTU";

// Each modifier goes with the white space before it, so "A Ⓜ B" leaves "A B".
QString withoutModifiers(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        qsizetype width = 0;
        if (kCircledModifiers.contains(s[i]))
            width = 1;
        else if (s[i] == u'(' && i + 2 < s.size() && kModifierLetters.contains(s[i + 1])
            && s[i + 2] == u')')
            width = 3;
        if (width == 0) {
            out += s[i];
            continue;
        }
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        i += width - 1;
    }
    return out;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString describe(std::optional<GdtSymbol> symbol)
{
    return symbol ? enumName(*symbol) : u"none"_s;
}

// Diagnostic lines quote at most the start of a text; a pasted page must not flood the log.
QString quoted(const QString &text)
{
    constexpr qsizetype limit = 120;
    return text.size() <= limit ? text : text.left(limit) + u"\u2026"_s;
}

// What may follow a word key: "OF (A) SURFACE|LINE", or a tolerance with up to three datums.
const QRegularExpression &wordKeyOfForm()
{
    static const QRegularExpression re
        = textPattern(u"^OF\\s+(A\\s+)?(SURFACE|LINE)", QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &wordKeyToleranceForm()
{
    static const QRegularExpression re = textPattern(u"^[\\d.+\\-\u00B1]+\\s*([A-Z]\\s*){0,3}$");
    return re;
}

// A frame made of symbol characters followed by a tolerance and up to three datum letters.
// Same language as "\s*[A-Z]?\s*[A-Z]?\s*[A-Z]?\s*$" after the tolerance, written with
// possessive repeats: the optional-letter form backtracks cubically over long runs of spaces.
const QRegularExpression &glyphFramePattern()
{
    static const QRegularExpression re = textPattern(
        u"^[\u2014\u2015\u2500\u23E5\u25A1\u25C7\u25AD\u2B1C\u25FB\u25A2\u25CB\u25EF\u2B55"
        u"\u232D\u2225\u22A5\u2534\u27C2\u2220\u2312\u2322\u2323\u2313\u2295\u2A01\u229E"
        u"\u25CE\u25C9\u2299\u2261\u2630\u2197\u2922\u27F6\u2316\u232F\u21D7\u2330]+"
        u"\\s*0\\.\\d++(?>\\s*+[A-Z]){0,3}+\\s*+$");
    return re;
}

const QRegularExpression &bareFramePattern()
{
    static const QRegularExpression re = textPattern(
        u"^[\u00D8\u00F8\u03A6\u03C6\u2300\u2205]?0\\.\\d+\\s+[A-Z](\\s+[A-Z]){0,2}\\s*$");
    return re;
}

// The leading lookbehind only skips starts inside a run of digits: a match from inside a run
// exists exactly when one from the run's start does, and the leftmost is kept either way.
// Without it every digit of a long run would start a fresh scan to the run's end.
const QRegularExpression &spacedDatumPattern()
{
    static const QRegularExpression re
        = textPattern(u"(?<![\\d.])[\\d.]+\\s+([A-Z](?:\\s+[A-Z]){0,2})\\s*$");
    return re;
}

const QRegularExpression &loneFlatnessPattern()
{
    static const QRegularExpression re
        = textPattern(u"^[\u25A1\u25C7\u23E5\u25AD\u2B1C\u25FB\u25A2\u2014\u2013]\\s*$");
    return re;
}

const QRegularExpression &loneParallelPattern()
{
    static const QRegularExpression re = textPattern(u"^[/|]{2,}\\s*$");
    return re;
}

const QRegularExpression &lonePerpendicularPattern()
{
    static const QRegularExpression re = textPattern(u"^[\u22A5\u2534\u27C2]\\s*$");
    return re;
}

// The piped datum form "|A|B" at the end of a frame: the leftmost match of
// \|\s*([A-Z](?:\s*\|\s*[A-Z])*)\s*$. That language is a run of units "| spaces letter spaces"
// reaching the end of the text, and it reads back to front without choices, so one backward
// pass finds the leftmost start. A regular-expression search would retry from every pipe and
// take quadratic time on a long "|A|A|A…" tail.
std::optional<QString> pipedDatum(const QString &s)
{
    qsizetype i = s.size();
    while (i > 0 && s[i - 1].isSpace())
        --i;
    qsizetype lastLetter = -1;
    qsizetype firstLetter = -1;
    while (i > 0 && isAsciiUpper(s[i - 1])) {
        const qsizetype letter = i - 1;
        qsizetype j = letter;
        while (j > 0 && s[j - 1].isSpace())
            --j;
        if (j == 0 || s[j - 1] != u'|')
            break;
        if (lastLetter < 0)
            lastLetter = letter;
        firstLetter = letter;
        i = j - 1;
        while (i > 0 && s[i - 1].isSpace())
            --i;
    }
    if (firstLetter < 0)
        return std::nullopt;
    QString datum;
    for (qsizetype k = firstLetter; k <= lastLetter; ++k) {
        const QChar c = s[k];
        if (c.isSpace())
            continue;
        if (c == u'|')
            datum += u" | "_s;
        else
            datum += c;
    }
    return datum;
}

} // namespace

const GdtDetector &GdtDetector::instance()
{
    static const GdtDetector detector;
    return detector;
}

GdtDetector::GdtDetector()
{
    auto &chars = glyphCharacters();
    for (const RawKey &raw : kSymbolTable) {
        const SymbolKey entry {QString::fromUtf16(raw.key), raw.symbol};
        m_table.append(entry);
        if (isTextKeyword(entry.key)) {
            m_wordKeys.append(entry);
        } else {
            const QString upper = entry.key.toUpper();
            m_glyphKeys.append({upper, entry.symbol});
            for (const QChar c : upper)
                chars.set(c.unicode());
        }
    }
    nameTable();
}

bool GdtDetector::isTextKeyword(const QString &key) const
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (!isAsciiUpper(c) && !c.isSpace())
            return false;
    }
    return true;
}

bool GdtDetector::containsGlyphKey(const QString &upper) const
{
    if (!mayContainGlyphKey(upper))
        return false;
    for (const SymbolKey &entry : m_glyphKeys) {
        if (upper.contains(entry.key))
            return true;
    }
    return false;
}

std::optional<GdtSymbol> GdtDetector::detect(const QString &text) const
{
    const std::optional<GdtSymbol> symbol = detectSilently(withDecimalPoints(text));
    qCDebug(lcRecognition).nospace()
        << "GdtDetector.detect(" << quoted(text) << ") -> " << qUtf8Printable(describe(symbol));
    return symbol;
}

std::optional<GdtSymbol> GdtDetector::detectSilently(const QString &text) const
{
    if (isBlank(text))
        return std::nullopt;
    const QString upper = text.toUpper().trimmed();

    // Glyph keys all precede the word keys in the table, so walking the two lists one after
    // the other keeps the table's order.
    if (mayContainGlyphKey(upper)) {
        for (const SymbolKey &entry : m_glyphKeys) {
            if (upper.contains(entry.key))
                return entry.symbol;
        }
    }
    for (const SymbolKey &entry : m_wordKeys) {
        if (!upper.startsWith(entry.key))
            continue;
        const QString rest = upper.mid(entry.key.size()).trimmed();
        if (rest.isEmpty() || wordKeyOfForm().match(rest).hasMatch()
            || wordKeyToleranceForm().match(rest).hasMatch()) {
            return entry.symbol;
        }
    }

    // Each lone-symbol form starts with one of its own characters; the test on the first
    // character only spares the regular-expression call for ordinary text.
    const QString trimmed = text.trimmed();
    const QChar first = trimmed.front();
    if (QStringView(u"\u25A1\u25C7\u23E5\u25AD\u2B1C\u25FB\u25A2\u2014\u2013").contains(first)
        && loneFlatnessPattern().match(trimmed).hasMatch()) {
        return GdtSymbol::flatnessSurface;
    }
    if ((first == u'/' || first == u'|') && loneParallelPattern().match(trimmed).hasMatch())
        return GdtSymbol::parallelism;
    if (QStringView(u"\u22A5\u2534\u27C2").contains(first)
        && lonePerpendicularPattern().match(trimmed).hasMatch()) {
        return GdtSymbol::perpendicularityFeature;
    }

    // The walk above found no glyph key in the text, which is the frame test's first rule.
    if (!isFrameWithoutGlyphKey(trimmed))
        return std::nullopt;
    return inferFromContext(text, hasDatum(text));
}

std::optional<GdtSymbol> GdtDetector::detectByName(const QString &name) const
{
    std::optional<GdtSymbol> symbol;
    if (!isBlank(name)) {
        QString key = name.trimmed().toLower();
        key.replace(u'_', u' ');
        const auto it = nameTable().constFind(key);
        if (it != nameTable().constEnd())
            symbol = it.value();
    }
    qCDebug(lcRecognition).nospace() << "GdtDetector.detectByName(" << quoted(name) << ") -> "
                                     << qUtf8Printable(describe(symbol));
    return symbol;
}

bool GdtDetector::isGdtFrame(const QString &text) const
{
    if (isBlank(text))
        return false;
    if (containsGlyphKey(text.toUpper()))
        return true;
    return isFrameWithoutGlyphKey(withDecimalPoints(text).trimmed());
}

bool GdtDetector::isFrameWithoutGlyphKey(const QString &trimmed) const
{
    if (trimmed.isEmpty())
        return false;
    // Every symbol character of the glyph-frame form is itself a glyph key, so a text that
    // reaches this point never matches it; the form is kept for completeness, behind a test of
    // the first character.
    const QChar first = trimmed.front();
    if (glyphCharacters().test(first.toUpper().unicode())
        && glyphFramePattern().match(trimmed).hasMatch()) {
        return true;
    }
    if (!QStringView(u"\u00D8\u00F8\u03A6\u03C6\u2300\u2205"
                     u"0")
             .contains(first))
        return false;
    return bareFramePattern().match(trimmed).hasMatch();
}

std::optional<QString> GdtDetector::detectDatum(const QString &text) const
{
    if (isBlank(text))
        return std::nullopt;
    QString s = withoutModifiers(withDecimalPoints(text));
    s.remove(u'[');
    s.remove(u']');
    s = s.trimmed();

    if (std::optional<QString> piped = pipedDatum(s))
        return piped;
    const QRegularExpressionMatch spaced = spacedDatumPattern().match(s);
    if (spaced.hasMatch())
        return spaced.captured(1).trimmed();
    return std::nullopt;
}

bool GdtDetector::hasDatum(const QString &text) const
{
    if (isBlank(text))
        return false;
    // On a trimmed text, \s[A-Z](?:\s+[A-Z])*\s*$ holds exactly when the text ends in a space
    // followed by one capital letter; testing that directly avoids a quadratic search.
    const QString trimmed = text.trimmed();
    const qsizetype n = trimmed.size();
    return n >= 2 && trimmed[n - 2].isSpace() && isAsciiUpper(trimmed[n - 1]);
}

GdtSymbol GdtDetector::inferFromContext(const QString &text, bool hasDatum) const
{
    if (!text.trimmed().isEmpty() && hasDatum)
        return GdtSymbol::perpendicularityFeature;
    return GdtSymbol::flatnessSurface;
}

} // namespace markora
