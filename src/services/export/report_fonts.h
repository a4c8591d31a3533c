#pragma once

#include <QFont>
#include <QList>
#include <QString>

namespace markora {

// Roboto as the PDF reports use it. The font files are embedded in the core's resources, so a
// report looks the same on every machine; text stays text in the PDF (selectable, searchable).
class ReportFonts final
{
public:
    // Registers the embedded files once per process; any thread.
    static void ensureRegistered();

    // Roboto at a size in points. Shaping is off so that "fi" and "fl" are not merged into
    // ligature glyphs: the text must copy and search exactly as it was typed.
    static QFont regular(double points);
    static QFont bold(double points);

    // Whether the text holds a script whose letters join or change with their neighbours
    // (Arabic, the Indic scripts, Thai, …): only the shaper draws those right.
    static bool needsShaping(const QString &text);
    // The font as it must draw this text: shaped where the script needs it.
    static QFont forText(const QFont &font, const QString &text);

    // The characters of a text that no font can print: neither Roboto nor any font the
    // system's font configuration falls back to has a glyph for them. Whitespace and control
    // characters never count. Any thread.
    static QList<char32_t> missingCharacters(const QString &text);
};

} // namespace markora
