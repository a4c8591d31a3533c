/*
 * Lays a captured picture over its parent and fades it out on an in-out cubic curve, shifting it
 * left by up to slide times the width, then deletes itself when the animation finishes.
 */
#include "widgets/fade_cover.h"

#include <QPainter>
#include <QVariantAnimation>

namespace markora {

FadeCover::FadeCover(QWidget *parent, QPixmap picture, int durationMs, qreal slide)
    : QWidget(parent)
    , m_picture(std::move(picture))
    , m_slide(slide)
{
    // Input passes through to the widgets underneath while the picture fades.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    animation->start();
}

void FadeCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(1.0 - m_progress);
    p.drawPixmap(QPointF(-m_slide * m_progress * width(), 0), m_picture);
}

} // namespace markora
