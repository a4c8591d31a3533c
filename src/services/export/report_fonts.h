#pragma once

#include <QFont>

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
};

} // namespace markora
