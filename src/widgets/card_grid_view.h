#pragma once

#include "main/app_export.h"

#include <QAbstractScrollArea>
#include <QSizeF>
#include <QString>

class QPainter;

namespace markora {

// A scrolling grid of painted cards: the cards are drawn by the subclass, not built as
// widgets, so long lists scroll and filter without creating anything. This base lays the
// cards out (columns, cell size and spacing come from the subclass), maps positions to cards,
// keeps the scroll range and tracks the card under the pointer. From the keyboard, arrows move
// a visible focus between cards, Enter or Space opens the focused card, the Menu key or
// Shift+F10 opens its menu and Delete asks to delete it; each card is an item of the view's
// accessibility tree.
class MARKORA_APP_EXPORT CardGridView : public QAbstractScrollArea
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

    virtual int cardCount() const = 0;
    // What assistive technology reads for card `index`.
    virtual QString cardAccessibleName(int index) const = 0;
    virtual QString cardAccessibleDescription(int index) const = 0;

    // The card that has the keyboard focus (-1: none). Setting it scrolls it into view.
    int focusedIndex() const { return m_focused; }
    void setFocusedIndex(int index);

    // Columns of at most maxCell wide, spacing apart, that fill `usable`; and their width.
    static int columnsFor(qreal usable, qreal maxCell, qreal spacing);
    static qreal cellWidthFor(qreal usable, int columns, qreal spacing);

protected:
    explicit CardGridView(QWidget *parent = nullptr);

    // Keyboard counterparts of the card's pointer actions.
    virtual void activateCard(int index) = 0;
    virtual void showCardMenu(int index, const QPoint &globalPos) = 0;
    virtual void requestCardDelete(int index) = 0;

    // Subclasses call this when their list of cards changes, and paint the ring last.
    void cardsChanged();
    void paintFocusRing(QPainter &p, qreal radius) const;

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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void notifyAccessibleFocus();

    int m_hovered = -1;
    int m_focused = -1;
};

} // namespace markora
