#pragma once

#include "main/app_export.h"

#include <QFont>
#include <QString>

namespace markora {

// The typefaces embedded in the application: Inter for the interface, Roboto for reports,
// Material Icons for icons. Registered once per process.
class MARKORA_APP_EXPORT AppFonts final
{
public:
    static void registerEmbedded();

    // Inter at a pixel size and weight, with optional letter spacing in pixels; the size is
    // multiplied by the text scale.
    static QFont inter(
        qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0.0);
    // Inter for text drawn in canvas units (balloon numbers, annotations, the canvas's own
    // notes): it grows with the zoom and belongs to the drawing that reports capture, so it
    // never follows the text scale.
    static QFont canvasInter(qreal pixelSize, QFont::Weight weight = QFont::Normal);

    // The host's "make text bigger" factor (0.8 … 1.2) that every interface text follows:
    // painted texts through inter(), style sheets through scaledStyleSheet().
    static void setTextScale(double scale);
    static double textScale();
    // The sheet with every "font-size: Npx" multiplied by the text scale.
    static QString scaledStyleSheet(const QString &sheet);
    static QFont roboto(qreal pixelSize, QFont::Weight weight = QFont::Normal);
};

} // namespace markora
