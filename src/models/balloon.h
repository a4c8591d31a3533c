#pragma once

#include "models/enums.h"
#include "models/inspection_data.h"

#include <QRgb>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace markora {

// A numbered callout on one characteristic of a drawing page. Positions are fractions of
// the 1200 x 900 page canvas; leader offsets are in canvas units. Stored in `balloons`;
// the inspection record lives in its own table and is attached when balloons are read.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct Balloon final
{
    QString id = {};
    QString drawingId = {};
    double normalizedX = 0.0;
    double normalizedY = 0.0;
    double leaderEndDx = 0.0;
    double leaderEndDy = 40.0;
    int number = 1;
    BalloonShape shape = BalloonShape::circle;
    // Stored under the column colorValue.
    QRgb color = 0xFFFFEB3B;
    double scale = 1.0;
    double opacity = 1.0;
    bool isVisible = true;
    int pageIndex = 0;
    std::optional<InspectionData> inspectionData = {};
    std::optional<double> rectWidth = {};
    std::optional<double> rectHeight = {};
    std::optional<double> rotation = {};
    std::optional<GdtSymbol> gdtSymbol = {};
    std::optional<QString> datumReference = {};

    // id, drawingId, isVisible, pageIndex, gdtSymbol and datumReference are always kept.
    struct Changes
    {
        std::optional<double> normalizedX = {};
        std::optional<double> normalizedY = {};
        std::optional<double> leaderEndDx = {};
        std::optional<double> leaderEndDy = {};
        std::optional<int> number = {};
        std::optional<BalloonShape> shape = {};
        std::optional<QRgb> color = {};
        std::optional<double> scale = {};
        std::optional<double> opacity = {};
        std::optional<InspectionData> inspectionData = {};
        std::optional<double> rectWidth = {};
        std::optional<double> rectHeight = {};
        std::optional<double> rotation = {};
    };

    // Ignores any inspectionData key: the record is not part of the balloon row.
    static Balloon fromMap(const QVariantMap &map);
    // Without inspectionData, createdAt and updatedAt; the store adds the times.
    QVariantMap toMap() const;
    Balloon copyWith(const Changes &changes) const;

    bool operator==(const Balloon &) const = default;
};

} // namespace markora
