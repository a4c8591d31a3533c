#pragma once

#include <QString>

namespace markora {

// Names the drawing zone of a normalised position: the sheet is divided into four rows A…D
// from the top and eight columns numbered 8 at the left down to 1 at the right, as on the
// border of an engineering drawing ("B-6").
class DrawingZoneService final
{
public:
    static constexpr int rows = 4;
    static constexpr int columns = 8;

    static DrawingZoneService &instance();

    QString getZone(double x, double y) const;

private:
    DrawingZoneService() = default;
};

} // namespace markora
