/*
 * Lays out the cover as one centred column holding the logo loader with the rendering message, and
 * paints a translucent veil over the widget's whole area.
 */
#include "widgets/viewer/rendering_cover.h"

#include "widgets/app_logo_loader.h"

#include <QPainter>
#include <QVBoxLayout>

namespace markora {

RenderingCover::RenderingCover(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("renderingCover"));
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    m_loader = new AppLogoLoader(80, message(), this);
    column->addWidget(m_loader, 0, Qt::AlignCenter);
}

void RenderingCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = QColor::fromRgba(veil);
    // The veil constant is fully opaque, so its alpha is replaced here with veilOpacity.
    fill.setAlphaF(float(veilOpacity));
    p.fillRect(rect(), fill);
}

} // namespace markora
