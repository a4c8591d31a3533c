#pragma once

#include "main/app_export.h"

#include "widgets/canvas/canvas_layer.h"

class QPainter;

namespace markora {

// The sample page of the demo drawing: a bracket with its dimensions, callouts and title
// block, drawn in vector so it stays sharp at every zoom.
class MARKORA_APP_EXPORT DemoDrawingCanvas final : public CanvasLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoDrawingCanvas)

public:
    explicit DemoDrawingCanvas(QWidget *parent = nullptr);

    // Paints the page in canvas units with the painter's current transform.
    static void paintPage(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace markora
