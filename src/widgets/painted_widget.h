#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

namespace markora {

// A widget whose whole look is one painting function: for decorations that belong to the
// screen that owns them.
class PaintedWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedWidget)

public:
    using PaintFunction = std::function<void(QPainter &, const QSize &)>;

    explicit PaintedWidget(PaintFunction paint, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_paint(p, size());
    }

private:
    PaintFunction m_paint;
};

} // namespace markora
