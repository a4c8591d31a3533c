#pragma once

#include <QFont>
#include <QString>

namespace markora {

// The typefaces embedded in the application: Inter for the interface, Roboto for reports,
// Material Icons for icons. Registered once per process.
class AppFonts final
{
public:
    static void registerEmbedded();

    // Inter at a pixel size and weight, with optional letter spacing in pixels.
    static QFont inter(qreal pixelSize, QFont::Weight weight = QFont::Normal,
                       qreal letterSpacing = 0.0);
    static QFont roboto(qreal pixelSize, QFont::Weight weight = QFont::Normal);
};

} // namespace markora
