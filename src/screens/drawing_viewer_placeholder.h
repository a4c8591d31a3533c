#pragma once

#include "main/app_context.h"
#include "models/drawing.h"

#include <QWidget>

namespace markora {

// Stands where the drawing viewer opens until the viewer exists: names the drawing and goes
// back.
class DrawingViewerPlaceholder final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingViewerPlaceholder)

public:
    DrawingViewerPlaceholder(AppContext context, Drawing drawing, QString projectId,
                             QWidget *parent = nullptr);

    const Drawing &drawing() const { return m_drawing; }
    QString projectId() const { return m_projectId; }

private:
    AppContext m_context;
    Drawing m_drawing;
    QString m_projectId;
};

} // namespace markora
