/*
 * Supplies the reports' Roboto fonts from embedded resources and decides, text by text, whether
 * shaping must be turned back on. regular and bold go through roboto, which registers the font
 * files before building the font. forText restores the default style strategy when needsShaping
 * finds a script outside its list. missingCharacters lays out each character with that same font
 * to find the ones no font draws, and caches each answer across calls and threads.
 */
#include "services/export/report_fonts.h"

#include "common/logging.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QTextLayout>

namespace markora {

namespace {

QFont roboto(double points, QFont::Weight weight)
{
    // Every font request passes through here; after the first call this only reads a static flag.
    ReportFonts::ensureRegistered();
    QFont font(QStringLiteral("Roboto"));
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace

void ReportFonts::ensureRegistered()
{
    // A function-local static is initialised once even when threads call at the same time. A file
    // that fails to register is only logged and is never retried.
    static const bool registered = [] {
        for (const QString &file : {QStringLiteral(":/fonts/Roboto-Regular.ttf"),
                 QStringLiteral(":/fonts/Roboto-Bold.ttf")}) {
            if (QFontDatabase::addApplicationFont(file) < 0)
                qCWarning(lcApp) << "cannot register the report font" << file;
        }
        return true;
    }();
    Q_UNUSED(registered)
}

QFont ReportFonts::regular(double points)
{
    return roboto(points, QFont::Normal);
}

QFont ReportFonts::bold(double points)
{
    return roboto(points, QFont::Bold);
}

bool ReportFonts::needsShaping(const QString &text)
{
    for (const char32_t c : QStringView(text).toUcs4()) {
        // Code points below U+0590 are taken as not needing shaping without a script lookup;
        // U+0590 is where the Hebrew block begins.
        if (c < 0x0590)
            continue;
        // The listed scripts are drawn correctly without shaping. The first character of any other
        // script, such as Hebrew, Arabic, Devanagari or Thai, returns true at once.
        switch (QChar::script(c)) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Armenian:
        case QChar::Script_Georgian:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
            continue;
        default:
            return true;
        }
    }
    return false;
}

QFont ReportFonts::forText(const QFont &font, const QString &text)
{
    if (!needsShaping(text))
        return font;
    QFont shaped = font;
    shaped.setStyleStrategy(QFont::PreferDefault);
    return shaped;
}

QList<char32_t> ReportFonts::missingCharacters(const QString &text)
{
    // The cache maps a code point to whether it printed, shared by every call in the process. The
    // lock is released during layout, so two threads may lay out the same character; both insert
    // the same answer.
    static QMutex mutex;
    static QHash<char32_t, bool> printable;
    QList<char32_t> missing;
    const QFont font = regular(10);
    for (const char32_t c : QStringView(text).toUcs4()) {
        // Characters already counted as missing are skipped, so each appears once, in the order of
        // first occurrence.
        if (c < 0x20 || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control
            || QChar::category(c) == QChar::Other_Format || missing.contains(c)) {
            continue;
        }
        {
            const QMutexLocker lock(&mutex);
            const auto known = printable.constFind(c);
            if (known != printable.cend()) {
                if (!known.value())
                    missing.append(c);
                continue;
            }
        }
        // Laid out as the report lays it out, so the same font fallback decides: a glyph
        // index of 0 is the empty box.
        const QString one = QString::fromUcs4(&c, 1);
        QTextLayout layout(one, forText(font, one));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool found = false;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            // Every run must be non-empty and free of glyph 0, and the first bad run ends the
            // check. A character that yields no runs at all is counted as missing, because found
            // stays false.
            found = !glyphs.isEmpty() && !glyphs.contains(0u);
            if (!found)
                break;
        }
        const QMutexLocker lock(&mutex);
        printable.insert(c, found);
        if (!found)
            missing.append(c);
    }
    return missing;
}

} // namespace markora
