/*
 * Qt Test cases fix how the GdtDetector singleton reads free text as a GD&T feature-control
 * symbol. Each data-driven check has a _data slot that builds named rows and a matching slot that
 * fetches one row and compares a single detector call with the expected value. Expected symbols
 * are stored as enum value names, and nameOf turns "no symbol" into an empty string. The remaining
 * slots check context inference, the key order of the symbol table, and that lookups write debug
 * lines under the recognition logging category.
 */
#include "services/recognition/gdt_detector.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Expected symbols are written by value name; "" means none.
QString nameOf(std::optional<GdtSymbol> symbol)
{
    // An empty optional gives a null QString, and QString treats that as equal to the u""_s rows;
    // a found symbol becomes its name, so a failing QCOMPARE prints readable names on both sides.
    return symbol ? enumName(*symbol) : QString();
}

} // namespace

// QTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class TestGdtDetector final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detect_data();
    void detect();
    void isGdtFrame_data();
    void isGdtFrame();
    void detectDatum_data();
    void detectDatum();
    void hasDatum_data();
    void hasDatum();
    void detectByName_data();
    void detectByName();
    void inferFromContext();
    void isTextKeyword_data();
    void isTextKeyword();
    void doubleGlyphsComeFirst();
    void writesOneDiagnosticLinePerLookup();
};

// The rows fix detect's precedence: multi-word keys such as TOTAL RUNOUT and TRUE POSITION win
// over their shorter parts, and matching ignores case. A word key followed by a diameter-signed
// tolerance yields none, and four datum letters rule out any symbol. A bare tolerance with a datum
// falls back to perpendicularityFeature.
void TestGdtDetector::detect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("glyph frame") << u"⊕ 0.1 A B C"_s << u"position"_s;
    QTest::newRow("word with tolerance and datums") << u"POSITION 0.1 A B"_s << u"position"_s;
    QTest::newRow("word followed by a diameter sign") << u"POSITION Ø0.1 A"_s << u""_s;
    QTest::newRow("word alone") << u"POSITION"_s << u"position"_s;
    QTest::newRow("TRUE POSITION") << u"TRUE POSITION 0.2"_s << u"position"_s;
    QTest::newRow("profile of a surface")
        << u"PROFILE OF A SURFACE 0.2 A"_s << u"profileOfSurface"_s;
    QTest::newRow("profile of a line") << u"PROFILE OF A LINE"_s << u"profileOfLine"_s;
    // "OF LINE" without the article only fits the plain PROFILE key.
    QTest::newRow("profile of line") << u"PROFILE OF LINE 0.1"_s << u"profileOfSurface"_s;
    QTest::newRow("total runout before runout") << u"TOTAL RUNOUT 0.05 A"_s << u"totalRunout"_s;
    QTest::newRow("four datums are too many") << u"FLATNESS 0.1 A B C D"_s << u""_s;
    QTest::newRow("lower-case words") << u"position 0.1 a"_s << u"position"_s;
    // No glyph or word is present, so the tolerance-plus-datum shape alone decides; the result
    // equals what inferFromContext returns when a datum is flagged.
    QTest::newRow("tolerance and datum") << u"0.05 A"_s << u"perpendicularityFeature"_s;
    QTest::newRow("tolerance alone") << u"0.05"_s << u""_s;
    QTest::newRow("diameter tolerance and datums") << u"Ø0.1 A B"_s << u"perpendicularityFeature"_s;
    // 10 is above the tolerance range isGdtFrame accepts (compare its 1.1 A row), and H7 is not a
    // lone datum letter, so a fit never reads as a frame.
    QTest::newRow("fit is no frame") << u"Ø10 H7"_s << u""_s;
    // The en dash means flatness and the em dash straightness. An em dash joined to a position
    // glyph or a circled m matches the longer straightnessDML key, which therefore has to sit
    // before the plain em dash in the table.
    QTest::newRow("en dash alone") << u"–"_s << u"flatnessSurface"_s;
    QTest::newRow("em dash") << u"—"_s << u"straightnessSurface"_s;
    QTest::newRow("em dash and position") << u"—⊕ 0.1"_s << u"straightnessDML"_s;
    QTest::newRow("em dash and circled m") << u"—ⓜ 0.1"_s << u"straightnessDML"_s;
    // Slash or bar pairs match anywhere in the text, so "a // b" is parallelism with no tolerance
    // at all.
    QTest::newRow("slash and bar") << u"/|"_s << u"parallelism"_s;
    QTest::newRow("double slash inside") << u"a // b"_s << u"parallelism"_s;
    QTest::newRow("double bar inside") << u"0.1 || A"_s << u"parallelism"_s;
    // Doubled glyphs name the stronger symbol: arc pair for surface profile, circle or bullseye
    // pair for cylindricity, arrow pair for total runout. The single forms give line profile,
    // circularity, concentricity and runout, which works only because doubleGlyphsComeFirst keeps
    // the pairs ahead.
    QTest::newRow("double arc") << u"⌒⌒ 0.2"_s << u"profileOfSurface"_s;
    QTest::newRow("single arc") << u"⌒ 0.2"_s << u"profileOfLine"_s;
    QTest::newRow("double circle") << u"○○"_s << u"cylindricity"_s;
    QTest::newRow("double bullseye") << u"◎◎"_s << u"cylindricity"_s;
    QTest::newRow("circle") << u"○ 0.01"_s << u"circularity"_s;
    QTest::newRow("bullseye") << u"◎ 0.02 A"_s << u"concentricity"_s;
    QTest::newRow("double arrow") << u"↗↗ 0.1 A"_s << u"totalRunout"_s;
    QTest::newRow("arrow") << u"↗ 0.1 A"_s << u"runout"_s;
    QTest::newRow("square") << u"□"_s << u"flatnessSurface"_s;
    QTest::newRow("perpendicular") << u"⟂"_s << u"perpendicularityFeature"_s;
    // The glyphs the catalogue itself writes, and the Unicode GD&T characters of CAD text.
    QTest::newRow("catalogue total runout") << u"⇗ 0.05 A"_s << u"totalRunout"_s;
    QTest::newRow("catalogue straightness") << u"⟶ 0.1"_s << u"straightnessSurface"_s;
    QTest::newRow("TOTAL RUNOUT sign") << u"⌰ 0.05 A"_s << u"totalRunout"_s;
    QTest::newRow("POSITION INDICATOR sign") << u"⌖ Ø0.1 A B"_s << u"position"_s;
    QTest::newRow("SYMMETRY sign") << u"⌯ 0.2 A"_s << u"symmetry"_s;
    // ⌀ (U+2300) and ∅ are diameter signs; a decimal comma is a decimal point.
    QTest::newRow("proper diameter sign") << u"⌀0.1 A B"_s << u"perpendicularityFeature"_s;
    QTest::newRow("empty-set diameter") << u"∅0.1 A"_s << u"perpendicularityFeature"_s;
    QTest::newRow("decimal comma") << u"0,05 A"_s << u"perpendicularityFeature"_s;
    QTest::newRow("proper diameter fit is no frame") << u"⌀10 H7"_s << u""_s;
    // Empty and blank text give no symbol, unlike inferFromContext, which returns flatness for
    // blank text.
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("blank") << u"   "_s << u""_s;
    QTest::newRow("plain dimension") << u"12.5"_s << u""_s;
}

void TestGdtDetector::detect()
{
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QCOMPARE(nameOf(GdtDetector::instance().detect(text)), symbol);
}

// isGdtFrame is stricter than detect. A word key alone is no frame. A tolerance must be below 1
// (0.05 and 0.1 pass, 1.1 fails) and be followed by at most three datum letters. A comma counts as
// a decimal point only when a digit follows it at once, so "0,6 A" passes and "0, 6 A" fails. A
// catalogue glyph or a double slash is enough on its own.
void TestGdtDetector::isGdtFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("frame");
    QTest::newRow("glyph frame") << u"⊕ 0.1 A B C"_s << true;
    QTest::newRow("tolerance and datum") << u"0.05 A"_s << true;
    QTest::newRow("diameter variants") << u"φ0.1 A"_s << true;
    QTest::newRow("three datums") << u"0.1 A B C"_s << true;
    QTest::newRow("four datums") << u"0.1 A B C D"_s << false;
    QTest::newRow("tolerance of one or more") << u"1.1 A"_s << false;
    QTest::newRow("tolerance alone") << u"0.05"_s << false;
    QTest::newRow("word key alone") << u"POSITION"_s << false;
    QTest::newRow("fit") << u"Ø10 H7"_s << false;
    QTest::newRow("proper diameter sign") << u"⌀0.1 A"_s << true;
    QTest::newRow("decimal comma") << u"0,6 A"_s << true;
    QTest::newRow("list comma") << u"0, 6 A"_s << false;
    QTest::newRow("catalogue total runout") << u"⇗"_s << true;
    QTest::newRow("double slash") << u"abc // def"_s << true;
    QTest::newRow("empty") << u""_s << false;
    // A null QString must behave like an empty one.
    QTest::newRow("null") << QString() << false;
}

void TestGdtDetector::isGdtFrame()
{
    QFETCH(QString, text);
    QFETCH(bool, frame);
    QCOMPARE(GdtDetector::instance().isGdtFrame(text), frame);
}

// Datums come back as upper-case single letters in source order. They are joined by a space for a
// spaced frame and by " | " for a piped frame, whatever spacing sat around the pipes. Brackets are
// dropped and circled or bracketed modifiers are skipped wherever they appear. Lower-case letters,
// four letters or a closing pipe give none.
void TestGdtDetector::detectDatum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("datum"); // "" for none
    QTest::newRow("spaced") << u"⊕ 0.1 A B C"_s << u"A B C"_s;
    QTest::newRow("piped") << u"⊥|0.02|A|B"_s << u"A | B"_s;
    QTest::newRow("piped with spaces") << u"⊥ | 0.02 | A |  B"_s << u"A | B"_s;
    QTest::newRow("closing pipe") << u"|⊥|0.02|A|"_s << u""_s;
    QTest::newRow("brackets removed") << u"[⊕|0.1|A]"_s << u"A"_s;
    QTest::newRow("tolerance and datum") << u"0.05 A"_s << u"A"_s;
    QTest::newRow("four letters") << u"⊕ 0.1 A B C D"_s << u""_s;
    QTest::newRow("no datum") << u"⊕ 0.1"_s << u""_s;
    QTest::newRow("lower case") << u"⊕ 0.1 a"_s << u""_s;
    // Modifiers between the tolerance and the datums, or after a datum, are no datums.
    QTest::newRow("circled modifier") << u"⊕ Ø0.1 Ⓜ A B C"_s << u"A B C"_s;
    QTest::newRow("small circled modifier") << u"⊕ Ø0.1 ⓜ A"_s << u"A"_s;
    QTest::newRow("bracketed modifier") << u"⊕ Ø0.1 (M) A B"_s << u"A B"_s;
    QTest::newRow("modifier after a datum") << u"⊕ Ø0.1 Ⓜ A Ⓜ B"_s << u"A B"_s;
    QTest::newRow("piped with modifier") << u"⊕|Ø0.1 Ⓜ|A|B|C"_s << u"A | B | C"_s;
    QTest::newRow("decimal comma") << u"⊥ 0,02 A"_s << u"A"_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestGdtDetector::detectDatum()
{
    QFETCH(QString, text);
    QFETCH(QString, datum);
    QCOMPARE(GdtDetector::instance().detectDatum(text).value_or(QString()), datum);
}

// hasDatum needs a tolerance followed by at least one separate upper-case letter; trailing space
// is allowed. Glued letters, lower case, a letter without a tolerance and blank text all fail.
void TestGdtDetector::hasDatum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("datum");
    QTest::newRow("one letter") << u"0.05 A"_s << true;
    QTest::newRow("two letters") << u"0.05 A B "_s << true;
    QTest::newRow("no letter") << u"0.05"_s << false;
    QTest::newRow("letters glued") << u"0.05 AB"_s << false;
    QTest::newRow("lower case") << u"0.05 a"_s << false;
    QTest::newRow("letter alone") << u"A"_s << false;
    QTest::newRow("blank") << u"  "_s << false;
}

void TestGdtDetector::hasDatum()
{
    QFETCH(QString, text);
    QFETCH(bool, datum);
    QCOMPARE(GdtDetector::instance().hasDatum(text), datum);
}

// Names are trimmed, compared without case, and underscores count as spaces, so "Flatness_DMP" and
// "TRUE_POSITION" match. Synonyms such as "circular runout" and "Profile" map to runout and
// profileOfSurface. Inner runs of spaces are not collapsed, so "true  position" finds nothing.
void TestGdtDetector::detectByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("underscore and case") << u"Flatness_DMP"_s << u"flatnessDMP"_s;
    QTest::newRow("circular runout") << u"circular runout"_s << u"runout"_s;
    QTest::newRow("true position") << u"TRUE_POSITION"_s << u"position"_s;
    QTest::newRow("padded") << u"  Profile  "_s << u"profileOfSurface"_s;
    QTest::newRow("feature of size")
        << u"perpendicularity feature of size"_s << u"perpendicularityFOS"_s;
    QTest::newRow("two spaces") << u"true  position"_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("null") << QString() << u""_s;
}

void TestGdtDetector::detectByName()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QCOMPARE(nameOf(GdtDetector::instance().detectByName(name)), symbol);
}

// The datum flag selects perpendicularity over flatness, but blank text gives flatness even when
// the flag is true.
void TestGdtDetector::inferFromContext()
{
    const GdtDetector &d = GdtDetector::instance();
    QCOMPARE(d.inferFromContext(u"0.05 A"_s, true), GdtSymbol::perpendicularityFeature);
    QCOMPARE(d.inferFromContext(u"0.05 A"_s, false), GdtSymbol::flatnessSurface);
    QCOMPARE(d.inferFromContext(u"  "_s, true), GdtSymbol::flatnessSurface);
}

// Only upper-case word keys count as text keywords; lower case, glyphs, slashes and the empty key
// do not.
void TestGdtDetector::isTextKeyword_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("word");
    QTest::newRow("word") << u"POSITION"_s << true;
    QTest::newRow("words") << u"TRUE POSITION"_s << true;
    QTest::newRow("lower case") << u"position"_s << false;
    QTest::newRow("glyph") << u"⊕"_s << false;
    QTest::newRow("slashes") << u"//"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TestGdtDetector::isTextKeyword()
{
    QFETCH(QString, key);
    QFETCH(bool, word);
    QCOMPARE(GdtDetector::instance().isTextKeyword(key), word);
}

// The first key that fits wins, so a key that contains another must come before it.
void TestGdtDetector::doubleGlyphsComeFirst()
{
    const QList<GdtDetector::SymbolKey> &table = GdtDetector::instance().symbolTable();
    // The table size is pinned at 65, so adding or removing a key also means updating this number.
    QCOMPARE(table.size(), 65);
    // Checks every pair with j before i: a later key must not contain an earlier one. Example: if
    // ⌒ came before ⌒⌒, then "⌒⌒ 0.2" would hit ⌒ first and report line profile instead of surface
    // profile, and this loop would flag ⌒⌒ as shadowed.
    for (qsizetype i = 0; i < table.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            QVERIFY2(!table[i].key.contains(table[j].key),
                qPrintable(table[i].key + u" is shadowed by "_s + table[j].key));
        }
    }
}

// Enables the debug level of markora.recognition and registers one expected message before each
// lookup. QTest::ignoreMessage silences the message and also fails the test if it never arrives,
// so a lookup that logs nothing breaks this slot. The last line switches debug output off again so
// later slots stay quiet.
void TestGdtDetector::writesOneDiagnosticLinePerLookup()
{
    QLoggingCategory::setFilterRules(u"markora.recognition.debug=true"_s);
    // The pattern needs the method name, the input text and the result name on one line.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(u"detect\\(.*0\\.05 A.*perpendicularityFeature"_s));
    GdtDetector::instance().detect(u"0.05 A"_s);
    // A miss is logged with the word none in place of a symbol name.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"detectByName\\(.*bogus.*none"_s));
    GdtDetector::instance().detectByName(u"bogus"_s);
    QLoggingCategory::setFilterRules(u"markora.recognition.debug=false"_s);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGdtDetector)
#include "tst_gdt_detector.moc"
