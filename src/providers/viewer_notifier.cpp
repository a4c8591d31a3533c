/*
 * Owns the single ViewerState and changes it only by building a modified copy with copyWith() and
 * publishing it. Each publish emits changed() once. The placement colour and the result-colour
 * switch are also written to Preferences, and the constructor reads both back.
 */
#include "providers/viewer_notifier.h"

#include "common/logging.h"
#include "common/preferences.h"

namespace markora {

namespace {

std::optional<QRgb> storedColor(const QVariant &value)
{
    // No stored value keeps the default colour.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok) {
        qCWarning(lcApp) << "Ignoring a stored balloon colour that is not a number:" << value;
        return std::nullopt;
    }
    // Older settings may hold the colour as a signed 32-bit value; only the low 32 bits
    // carry alpha, red, green and blue.
    return QRgb(quint64(number) & 0xFFFFFFFFu);
}

} // namespace

ViewerNotifier::ViewerNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    if (const auto color = storedColor(m_preferences.value(colorKey())))
        m_state.selectedColor = *color;
    // A missing value converts to false, so result colours start off until switched on.
    m_state.showResultColours = m_preferences.value(resultColoursKey()).toBool();
}

void ViewerNotifier::setTool(ToolMode tool)
{
    // Changing the tool also drops the selected balloon.
    publish(m_state.copyWith({.activeTool = tool, .clearBalloon = true}));
}

void ViewerNotifier::setShape(BalloonShape shape)
{
    publish(m_state.copyWith({.selectedShape = shape}));
}

void ViewerNotifier::setColor(QRgb color)
{
    // The state is published before the write, so watchers get the new colour whether or not it is
    // stored.
    publish(m_state.copyWith({.selectedColor = color}));
    // Stored as the unsigned 0xAARRGGBB value; a failed write only costs the colour's
    // survival across a restart.
    m_preferences.setValue(colorKey(), qlonglong(color));
}

void ViewerNotifier::setPage(int page)
{
    publish(m_state.copyWith({.currentPage = page}));
}

void ViewerNotifier::selectBalloon(const std::optional<Balloon> &balloon)
{
    // Clearing goes through the clearBalloon flag rather than an empty selectedBalloon.
    if (balloon)
        publish(m_state.copyWith({.selectedBalloon = balloon}));
    else
        publish(m_state.copyWith({.clearBalloon = true}));
}

void ViewerNotifier::selectBalloonAndFocus(const Balloon &balloon)
{
    // Tool and balloon change in one state. Unlike setTool(), clearBalloon is not set, so the
    // balloon stays selected.
    publish(m_state.copyWith({.activeTool = ToolMode::select, .selectedBalloon = balloon}));
}

void ViewerNotifier::toggleLayer(LayerType layer)
{
    // The new value is the opposite of what the current state reports for that layer.
    const bool shown = !m_state.isLayerShown(layer);
    switch (layer) {
    case LayerType::drawing:
        publish(m_state.copyWith({.showDrawingLayer = shown}));
        return;
    case LayerType::balloon:
        publish(m_state.copyWith({.showBalloonLayer = shown}));
        return;
    case LayerType::dimension:
        publish(m_state.copyWith({.showDimensionLayer = shown}));
        return;
    case LayerType::annotation:
        publish(m_state.copyWith({.showAnnotationLayer = shown}));
        return;
    }
}

void ViewerNotifier::toggleLeaderLines()
{
    publish(m_state.copyWith({.showLeaderLines = !m_state.showLeaderLines}));
}

void ViewerNotifier::toggleResultColours()
{
    publish(m_state.copyWith({.showResultColours = !m_state.showResultColours}));
    // Written after publish(), from the already toggled state.
    m_preferences.setValue(resultColoursKey(), m_state.showResultColours);
}

void ViewerNotifier::loadDrawing(const Drawing &drawing)
{
    // Every load returns to page 0, even when the same drawing is loaded again.
    publish(m_state.copyWith({.drawing = drawing, .currentPage = 0}));
}

void ViewerNotifier::publish(ViewerState state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

} // namespace markora
