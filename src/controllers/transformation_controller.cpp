/*
 * Holds the view matrix and the quarter turns, announces each real change through changed(), and
 * combines the two into the mapping from canvas to viewport and back.
 */
#include "controllers/transformation_controller.h"

#include "controllers/canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace markora {

TransformationController::TransformationController(QObject *parent)
    : QObject(parent)
{
}

void TransformationController::setValue(const QTransform &value)
{
    // Setting an equal matrix emits nothing, so listeners react only to real changes.
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void TransformationController::setQuarterTurns(int quarterTurns)
{
    // The count is wrapped first, so 1 and 5 are the same turn and emit only once.
    const int turns = CanvasGeometry::wrapTurns(quarterTurns);
    if (turns == m_quarterTurns)
        return;
    m_quarterTurns = turns;
    Q_EMIT changed();
}

double TransformationController::scale() const
{
    return scaleOf(m_value);
}

double TransformationController::scaleOf(const QTransform &matrix)
{
    // Measures the lengths of the images of the two unit axes. fromScale(2, 2), turned or not,
    // gives 2.
    return std::max(std::hypot(matrix.m11(), matrix.m12()), std::hypot(matrix.m21(), matrix.m22()));
}

QTransform TransformationController::canvasToView() const
{
    return CanvasGeometry::turnTransform(m_quarterTurns) * m_value;
}

QPointF TransformationController::toCanvas(const QPointF &viewPoint) const
{
    bool invertible = false;
    const QTransform inverse = canvasToView().inverted(&invertible);
    // A singular view, such as one with zero scale, has no inverse; the point is then returned
    // unchanged.
    return invertible ? inverse.map(viewPoint) : viewPoint;
}

} // namespace markora
