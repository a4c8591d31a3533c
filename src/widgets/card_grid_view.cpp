#include "widgets/card_grid_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QtMath>

namespace markora {

CardGridView::CardGridView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    verticalScrollBar()->setSingleStep(40);
}

int CardGridView::columnsFor(qreal usable, qreal maxCell, qreal spacing)
{
    return qMax(1, qCeil(qMax<qreal>(1, usable) / (maxCell + spacing)));
}

qreal CardGridView::cellWidthFor(qreal usable, int columns, qreal spacing)
{
    return (qMax<qreal>(1, usable) - spacing * (columns - 1)) / columns;
}

qreal CardGridView::usableWidth() const
{
    return qMax<qreal>(1, viewport()->width() - 2 * padding());
}

QRectF CardGridView::cardRect(int index) const
{
    const int columns = columnCount();
    const QSizeF cell = cellSize();
    const qreal gap = spacing();
    const int row = index / columns;
    const int column = index % columns;
    return {padding() + column * (cell.width() + gap),
            padding() + row * (cell.height() + gap) - verticalScrollBar()->value(), cell.width(),
            cell.height()};
}

int CardGridView::indexAt(const QPointF &pos) const
{
    const int columns = columnCount();
    const QSizeF cell = cellSize();
    const qreal gap = spacing();
    const qreal y = pos.y() + verticalScrollBar()->value() - padding();
    const qreal x = pos.x() - padding();
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / (cell.width() + gap));
    const int row = int(y / (cell.height() + gap));
    if (column >= columns)
        return -1;
    const int index = row * columns + column;
    if (index >= cardCount() || !cardRect(index).contains(pos))
        return -1;
    return index;
}

int CardGridView::firstVisibleIndex() const
{
    const qreal rowHeight = cellSize().height() + spacing();
    const int firstRow = qMax(0, int((verticalScrollBar()->value() - padding()) / rowHeight));
    return firstRow * columnCount();
}

void CardGridView::updateScrollRange()
{
    const int columns = columnCount();
    const int rows = (cardCount() + columns - 1) / columns;
    const qreal content = 2 * padding() + rows * cellSize().height()
                          + qMax(0, rows - 1) * spacing() + kBottomRoom;
    verticalScrollBar()->setRange(0, qMax(0, qCeil(content) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CardGridView::clearHover()
{
    m_hovered = -1;
}

void CardGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CardGridView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CardGridView::mouseMoveEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position());
    if (index != m_hovered) {
        m_hovered = index;
        viewport()->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CardGridView::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

} // namespace markora
