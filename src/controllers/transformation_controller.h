#pragma once

#include <QObject>
#include <QPointF>
#include <QTransform>

namespace markora {

// The view of the page canvas as one shared observable value: the view matrix (a uniform
// scale and a translation, mapping the turned canvas to viewport pixels) and the quarter
// turns applied to the canvas before it. The view operations, the layers, the minimap and the
// viewer read it and replace it; every replacement is announced once by changed().
class TransformationController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransformationController)

public:
    explicit TransformationController(QObject *parent = nullptr);

    QTransform value() const { return m_value; }
    void setValue(const QTransform &value);

    int quarterTurns() const { return m_quarterTurns; }
    void setQuarterTurns(int quarterTurns);

    // The largest scale factor on the matrix's axes.
    double scale() const;
    static double scaleOf(const QTransform &matrix);

    // Unturned canvas units → viewport pixels: the turn, then the view matrix.
    QTransform canvasToView() const;
    // Viewport pixels → unturned canvas units.
    QPointF toCanvas(const QPointF &viewPoint) const;

Q_SIGNALS:
    void changed();

private:
    QTransform m_value;
    int m_quarterTurns = 0;
};

} // namespace markora
