#pragma once

#include "models/balloon.h"
#include "models/drawing.h"
#include "models/enums.h"

#include <QRgb>

#include <optional>

namespace markora {

// The pointer tool of the drawing viewer.
enum class ToolMode {
    select,
    pan,
    addBalloon,
    scanRegion,
    annotateText,
    annotateArrow,
    annotateRect,
    annotateHighlight,
};

// Names one of the four layer switches of ViewerState.
enum class LayerType { drawing, balloon, dimension, annotation };

// What the drawing viewer is doing: the open drawing and page, the tool, how new balloons
// look, the selection and the layer switches. Immutable; ViewerNotifier replaces it whole.
struct ViewerState final
{
    static constexpr QRgb defaultColor = 0xFFF44336;

    std::optional<Drawing> drawing;
    int currentPage = 0;
    ToolMode activeTool = ToolMode::select;
    BalloonShape selectedShape = BalloonShape::circle;
    QRgb selectedColor = defaultColor;
    // A copy taken when the balloon was selected: readers that need its current values look
    // it up by id in the balloon list.
    std::optional<Balloon> selectedBalloon;
    // The page image is drawn whatever this switch says.
    bool showDrawingLayer = true;
    bool showBalloonLayer = true;
    bool showAnnotationLayer = true;
    bool showDimensionLayer = true;
    bool showLeaderLines = true;
    // Balloons drawn in the colour of their result (remembered across runs).
    bool showResultColours = false;

    struct Changes
    {
        std::optional<Drawing> drawing = std::nullopt;
        std::optional<int> currentPage = std::nullopt;
        std::optional<ToolMode> activeTool = std::nullopt;
        std::optional<BalloonShape> selectedShape = std::nullopt;
        std::optional<QRgb> selectedColor = std::nullopt;
        std::optional<Balloon> selectedBalloon = std::nullopt;
        std::optional<bool> showDrawingLayer = std::nullopt;
        std::optional<bool> showBalloonLayer = std::nullopt;
        std::optional<bool> showAnnotationLayer = std::nullopt;
        std::optional<bool> showDimensionLayer = std::nullopt;
        std::optional<bool> showLeaderLines = std::nullopt;
        std::optional<bool> showResultColours = std::nullopt;
        // Wins over selectedBalloon: the selection ends whatever else is passed.
        bool clearBalloon = false;
    };

    ViewerState copyWith(const Changes &changes) const;
    bool isLayerShown(LayerType layer) const;

    bool operator==(const ViewerState &) const = default;
};

} // namespace markora
