/*
 * A fixed-size square widget that paints one GD&T symbol through GdtSymbolPainter in a single
 * colour; each setter repaints only when its value actually changes.
 */
#include "widgets/gdt_symbol_icon.h"

#include "services/recognition/gdt_symbol_painter.h"

#include <QEvent>
#include <QPainter>

namespace markora {

GdtSymbolIcon::GdtSymbolIcon(GdtSymbol symbol, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(std::max(size, 0))
    , m_color(color)
{
    setFixedSize(m_size, m_size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GdtSymbolIcon::setSymbol(GdtSymbol symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void GdtSymbolIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void GdtSymbolIcon::setIconSize(int size)
{
    size = std::max(size, 0);
    if (size == m_size)
        return;
    m_size = size;
    // The fixed size follows the icon size, so layouts cannot stretch the icon.
    setFixedSize(m_size, m_size);
    update();
}

QSize GdtSymbolIcon::sizeHint() const
{
    return {m_size, m_size};
}

void GdtSymbolIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The symbol is scaled to the whole widget rect, so its drawn size always equals the icon
    // size.
    GdtSymbolPainter::paint(painter, m_symbol, QRectF(rect()), m_color);
}

void GdtSymbolIcon::changeEvent(QEvent *event)
{
    // A theme switch changes the palette; the caller usually hands in a new colour as well,
    // but the icon redraws either way.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace markora
