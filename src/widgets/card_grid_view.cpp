/*
 * Lays out, scrolls and drives a grid of cards that subclasses paint themselves. Geometry comes
 * from the subclass's column count, cell size, spacing and padding. cardRect and indexAt convert
 * between indices and viewport positions by offsetting with the vertical scroll value, and
 * updateScrollRange sizes the scroll bar from the row count. Hover and keyboard focus are plain
 * indices, -1 for none; moving the focus scrolls its card into view, repaints, and announces it
 * through CardGridAccessible.
 */
#include "widgets/card_grid_view.h"

#include "theme/active_theme.h"
#include "widgets/card_grid_accessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

namespace markora {

CardGridView::CardGridView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    // Viewport, area and style sheet are all made transparent so the painted cards show over
    // whatever lies behind the view.
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    verticalScrollBar()->setSingleStep(40);
    setFocusPolicy(Qt::StrongFocus);
    CardGridAccessible::installFactory();
}

int CardGridView::columnsFor(qreal usable, qreal maxCell, qreal spacing)
{
    // Rounded up so no cell exceeds maxCell: usable 700, maxCell 200 and spacing 20 give ceil(700
    // / 220) = 4 columns; a zero or negative width still yields one column.
    return qMax(1, qCeil(qMax<qreal>(1, usable) / (maxCell + spacing)));
}

qreal CardGridView::cellWidthFor(qreal usable, int columns, qreal spacing)
{
    // Shares out what is left after columns - 1 gaps: (700 - 3 × 20) / 4 = 160 per cell.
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
    // Row-major order, so columnCount() must be at least 1: with 4 columns, index 9 is row 2,
    // column 1. Subtracting the scroll value moves the rect up as the view scrolls down.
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
    // The cell arithmetic counts the gap after each card as part of that card, so contains()
    // rejects points in the gaps; indices past the last card also give -1.
    if (index >= cardCount() || !cardRect(index).contains(pos))
        return -1;
    return index;
}

int CardGridView::firstVisibleIndex() const
{
    const qreal rowHeight = cellSize().height() + spacing();
    // Rounds down to the row at the top edge, which may be partly hidden; clamped to 0 while the
    // top padding shows.
    const int firstRow = qMax(0, int((verticalScrollBar()->value() - padding()) / rowHeight));
    return firstRow * columnCount();
}

void CardGridView::updateScrollRange()
{
    const int columns = columnCount();
    const int rows = (cardCount() + columns - 1) / columns;
    // Sums both paddings, the rows, the gaps between rows and kBottomRoom; e.g. 9 cards in 4
    // columns make 3 rows. The scroll range is whatever exceeds the viewport height, never
    // negative.
    const qreal content
        = 2 * padding() + rows * cellSize().height() + qMax(0, rows - 1) * spacing() + kBottomRoom;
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

// cardRect already applies the scroll value, so repainting the viewport is all a scroll needs.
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

void CardGridView::setFocusedIndex(int index)
{
    const int count = cardCount();
    // A negative index or an empty grid clears the focus; an index past the end clamps to the last
    // card, e.g. 12 with 10 cards gives 9.
    index = index < 0 || count == 0 ? -1 : qMin(index, count - 1);
    if (index == m_focused)
        return;
    m_focused = index;
    if (index >= 0) {
        // Scroll just enough that the whole card shows.
        const QRectF rect = cardRect(index);
        QScrollBar *bar = verticalScrollBar();
        // Scrolls by the overshoot plus the padding so the card clears the edge: a card top at -30
        // with padding 16 scrolls up by 46.
        if (rect.top() < 0)
            bar->setValue(bar->value() + qFloor(rect.top()) - int(padding()));
        else if (rect.bottom() > viewport()->height())
            bar->setValue(
                bar->value() + qCeil(rect.bottom() - viewport()->height()) + int(padding()));
    }
    viewport()->update();
    notifyAccessibleFocus();
}

void CardGridView::cardsChanged()
{
    // Set directly, so no scroll or accessibility focus event follows; an empty grid leaves the
    // focus at -1.
    if (m_focused >= cardCount())
        m_focused = cardCount() - 1;
    CardGridAccessible::cardsChanged(this);
}

void CardGridView::paintFocusRing(QPainter &p, qreal radius) const
{
    if (!hasFocus() || m_focused < 0)
        return;
    const QRectF card = cardRect(m_focused);
    if (!card.intersects(QRectF(viewport()->rect())))
        return;
    // Two rings, the accent outside a light or dark halo, so the ring reads on any card and
    // any background of the presets.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor accent = theme.focusRing();
    // The halo contrasts with the background, white on a dark theme and black on a light one, and
    // is drawn just inside the card.
    const QColor halo = theme.background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    p.setPen(QPen(halo, 1.5));
    p.drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
    p.setPen(QPen(accent, 2.5));
    p.drawRoundedRect(card.adjusted(-2.5, -2.5, 2.5, 2.5), radius + 2.5, radius + 2.5);
    p.restore();
}

void CardGridView::keyPressEvent(QKeyEvent *event)
{
    const int count = cardCount();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With no focus yet, arrows land on card 0, and Enter, Menu and Delete act on card 0.
    const int current = qMax(0, m_focused);
    const int columns = columnCount();
    const int rowsPerPage = qMax(1, int(viewport()->height() / (cellSize().height() + spacing())));
    const auto menuPos
        = [this, current] { return viewport()->mapToGlobal(cardRect(current).center().toPoint()); };
    switch (event->key()) {
    case Qt::Key_Left:
        setFocusedIndex(m_focused < 0 ? 0 : qMax(0, current - 1));
        break;
    case Qt::Key_Right:
        setFocusedIndex(m_focused < 0 ? 0 : current + 1);
        break;
    case Qt::Key_Up:
        setFocusedIndex(m_focused < 0 ? 0 : (current >= columns ? current - columns : current));
        break;
    case Qt::Key_Down:
        setFocusedIndex(
            m_focused < 0 ? 0 : (current + columns < count ? current + columns : current));
        break;
    case Qt::Key_PageUp:
        // Stops on the first row in the same column: 4 columns, 3 rows per page and current 6 give
        // max(2, 6 - 12) = 2. PageDown past the end is clamped by setFocusedIndex.
        setFocusedIndex(qMax(current % columns, current - rowsPerPage * columns));
        break;
    case Qt::Key_PageDown:
        setFocusedIndex(current + rowsPerPage * columns);
        break;
    case Qt::Key_Home:
        setFocusedIndex(0);
        break;
    case Qt::Key_End:
        setFocusedIndex(count - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        setFocusedIndex(current);
        activateCard(current);
        break;
    case Qt::Key_Menu:
        setFocusedIndex(current);
        showCardMenu(current, menuPos());
        break;
    case Qt::Key_F10:
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        setFocusedIndex(current);
        showCardMenu(current, menuPos());
        break;
    case Qt::Key_Delete:
        setFocusedIndex(current);
        requestCardDelete(current);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CardGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The Menu key arrives here on some platforms instead of as a key press.
    if (event->reason() != QContextMenuEvent::Keyboard || cardCount() == 0) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    const int current = qMax(0, m_focused);
    setFocusedIndex(current);
    showCardMenu(current, viewport()->mapToGlobal(cardRect(current).center().toPoint()));
    event->accept();
}

void CardGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Arriving by keyboard puts the focus on a card at once, so it is visible and read out.
    if (m_focused < 0 && cardCount() > 0 && event->reason() != Qt::MouseFocusReason)
        setFocusedIndex(qMax(0, firstVisibleIndex()));
    viewport()->update();
    // Announces a card that already held the focus, which setFocusedIndex would not report again
    // because the index is unchanged.
    notifyAccessibleFocus();
}

void CardGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CardGridView::notifyAccessibleFocus()
{
    if (hasFocus() && m_focused >= 0)
        CardGridAccessible::cardFocused(this, m_focused);
}

void CardGridView::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

} // namespace markora
