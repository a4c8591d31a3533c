#pragma once

#include "main/app_export.h"

#include <QWidget>

namespace markora {

// The page view's layers on top of one another, each filling the whole area; layers added
// later lie on top.
class MARKORA_APP_EXPORT CanvasLayerStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasLayerStack)

public:
    explicit CanvasLayerStack(QWidget *parent = nullptr);

    // Takes the layer as a child and puts it on top.
    void addLayer(QWidget *layer);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace markora
