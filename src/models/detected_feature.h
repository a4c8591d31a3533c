#pragma once

#include "models/enums.h"

#include <QJsonObject>
#include <QRectF>
#include <QString>

#include <optional>

namespace markora {

// One characteristic found by recognition. Positions are fractions 0..1 of the page image
// (x of its width, y of its height): the centre for OCR results, the top-left corner for
// vision results.
struct DetectedFeature final
{
    int balloonNumber = 1;
    double normalizedX = 0.5;
    double normalizedY = 0.5;
    std::optional<double> normalizedX1 {};
    std::optional<double> normalizedY1 {};
    std::optional<double> normalizedX2 {};
    std::optional<double> normalizedY2 {};
    std::optional<double> rectWidth {};
    std::optional<double> rectHeight {};
    std::optional<QString> featureDescription {};
    std::optional<QString> nominalValue {};
    std::optional<QString> tolerancePlus {};
    std::optional<QString> toleranceMinus {};
    std::optional<QString> upperLimit {};
    std::optional<QString> lowerLimit {};
    std::optional<QString> measurementMethod {};
    QString criticality = QStringLiteral("minor");
    std::optional<GdtSymbol> gdtSymbol {};
    std::optional<QString> datumReference {};
    std::optional<QString> gdtTypeName {};
    // The unit of the sizes as the drawing gives it ("mm", "in"); none when it does not tell.
    std::optional<QString> unit {};

    // The fields a review may change; anything not given keeps its value.
    struct Changes
    {
        std::optional<QString> criticality {};
        std::optional<QString> featureDescription {};
        std::optional<QString> nominalValue {};
        std::optional<double> normalizedX {};
        std::optional<double> normalizedX2 {};
        std::optional<double> normalizedY {};
        std::optional<double> normalizedY2 {};
        std::optional<QString> toleranceMinus {};
        std::optional<QString> tolerancePlus {};
    };

    DetectedFeature copyWith(const Changes &changes) const;

    // Where the characteristic sits, in page-image fractions: its corners where known, else
    // its centre with its size (0.08 × 0.04 when none was given).
    QRectF imageBox() const;

    // Reads a feature as the recognition service and the vision model write it. Fails (no
    // value) when a field has the wrong JSON type: positions must be numbers, texts strings,
    // balloonNumber a whole number. Missing and null fields take their defaults.
    static std::optional<DetectedFeature> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Diagnostic one-liner: DetectedFeature(#3 "Ø 10" at (0.412, 0.250) nominal=10 ±+0.1/-0.1)
    QString toString() const;

    bool operator==(const DetectedFeature &) const = default;
};

} // namespace markora
