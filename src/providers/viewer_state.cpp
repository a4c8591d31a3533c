/*
 * Builds a new ViewerState from an old one plus a set of optional changes, and says which layer
 * switches are on. Each field of Changes that holds a value replaces the old one, and each empty
 * field keeps it.
 */
#include "providers/viewer_state.h"

namespace markora {

ViewerState ViewerState::copyWith(const Changes &c) const
{
    ViewerState s = *this;
    // The drawing can only be replaced here, never cleared: an empty optional in Changes keeps the
    // open drawing.
    if (c.drawing)
        s.drawing = c.drawing;
    s.currentPage = c.currentPage.value_or(currentPage);
    s.activeTool = c.activeTool.value_or(activeTool);
    s.selectedShape = c.selectedShape.value_or(selectedShape);
    s.selectedColor = c.selectedColor.value_or(selectedColor);
    if (c.selectedBalloon)
        s.selectedBalloon = c.selectedBalloon;
    // This runs after the selectedBalloon step, so passing both a balloon and clearBalloon ends
    // the selection.
    if (c.clearBalloon)
        s.selectedBalloon.reset();
    s.showDrawingLayer = c.showDrawingLayer.value_or(showDrawingLayer);
    s.showBalloonLayer = c.showBalloonLayer.value_or(showBalloonLayer);
    s.showAnnotationLayer = c.showAnnotationLayer.value_or(showAnnotationLayer);
    s.showDimensionLayer = c.showDimensionLayer.value_or(showDimensionLayer);
    s.showLeaderLines = c.showLeaderLines.value_or(showLeaderLines);
    s.showResultColours = c.showResultColours.value_or(showResultColours);
    return s;
}

bool ViewerState::isLayerShown(LayerType layer) const
{
    switch (layer) {
    case LayerType::drawing:
        return showDrawingLayer;
    case LayerType::balloon:
        return showBalloonLayer;
    case LayerType::dimension:
        return showDimensionLayer;
    case LayerType::annotation:
        return showAnnotationLayer;
    }
    return false;
}

} // namespace markora
