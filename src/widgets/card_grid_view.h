#pragma once

#include <QAbstractScrollArea>
#include <QSizeF>

namespace markora {

// A scrolling grid of painted cards: the cards are drawn by the subclass, not built as
// widgets, so long lists scroll and filter without creating anything. This base lays the
// cards out (columns, cell size and spacing come from the subclass), maps positions to cards,
// keeps the scroll range and tracks the card under the pointer.
class CardGridView : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardGridView)

public:
    // Room left under the last row for the screen's floating button.
    static constexpr int kBottomRoom = 72;

    virtual int columnCount() const = 0;
    virtual QSizeF cellSize() const = 0;
    virtual qreal spacing() const = 0;
    virtual qreal padding() const = 0;

    // Where card `index` lies, in viewport coordinates.
    QRectF cardRect(int index) const;
    // The card at a viewport position, or -1.
    int indexAt(const QPointF &pos) const;
    int hoveredIndex() const { return m_hovered; }

    // Columns of at most maxCell wide, spacing apart, that fill `usable`; and their width.
    static int columnsFor(qreal usable, qreal maxCell, qreal spacing);
    static qreal cellWidthFor(qreal usable, int columns, qreal spacing);

protected:
    explicit CardGridView(QWidget *parent = nullptr);

    virtual int cardCount() const = 0;
    // The width the cards may use inside the padding.
    qreal usableWidth() const;
    // The first card whose row may be visible.
    int firstVisibleIndex() const;
    void updateScrollRange();
    void clearHover();

    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hovered = -1;
};

} // namespace markora
