#include "services/drawing_zone_service.h"

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

// Just below 1, so that the right and bottom edges fall into the last column and row.
constexpr double edge = 0.999;

double clampToSheet(double v)
{
    // A stored NaN would otherwise reach an integer conversion, which is undefined.
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, 0.0, edge);
}

} // namespace

DrawingZoneService &DrawingZoneService::instance()
{
    static DrawingZoneService service;
    return service;
}

QString DrawingZoneService::getZone(double x, double y) const
{
    const int row = int(std::floor(clampToSheet(y) * rows));
    const int column = columns - int(std::floor(clampToSheet(x) * columns));
    return QChar(u'A' + row) + QStringLiteral("-") + QString::number(column);
}

} // namespace markora
