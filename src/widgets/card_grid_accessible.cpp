/*
 * Presents a painted card grid to assistive technology as a list whose children are per-card
 * interfaces. A factory installed once per process gives every CardGridView a CardGridAccessible.
 * child() builds card items on first request, registers them and caches their ids by index, and
 * dropItems() deletes them all when the cards change or the list interface is destroyed. The view
 * reports changes and focus through cardsChanged and cardFocused.
 */
#include "widgets/card_grid_accessible.h"

#include "widgets/card_grid_view.h"
#include "widgets/painted_list_item_accessible.h"

#include <QPointer>
#include <QWidget>

namespace markora {

namespace {

// One card: a list item with the card's name and description, placed where the card is drawn.
class CardAccessible final : public PaintedListItemAccessible
{
public:
    CardAccessible(CardGridView *view, int index)
        : PaintedListItemAccessible(view)
        , m_view(view)
        , m_index(index)
    {
    }

    // QPointer turns null once the view is destroyed, so a stale item reports itself invalid
    // rather than touching a dead view; an index at or past the current card count is invalid too.
    bool isValid() const override { return m_view && m_index < m_view->cardCount(); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_view->cardAccessibleName(m_index);
        case QAccessible::Description:
            return m_view->cardAccessibleDescription(m_index);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->cardRect(m_index).toAlignedRect();
        // cardRect is in viewport coordinates; its top-left is mapped to the screen because
        // accessibility rectangles are global.
        return {m_view->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        const bool focused = m_view->focusedIndex() == m_index;
        s.focused = focused && m_view->hasFocus();
        // Selection follows the focused card even while the view lacks keyboard focus; the focused
        // flag also needs the view itself to be focused.
        s.selected = focused;
        const QRectF card = m_view->cardRect(m_index);
        s.offscreen = !card.intersects(QRectF(m_view->viewport()->rect()));
        s.invisible = !m_view->isVisible();
        return s;
    }

    int index() const { return m_index; }
    const CardGridView *view() const { return m_view; }

private:
    QPointer<CardGridView> m_view;
    int m_index;
};

QAccessibleInterface *cardGridFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<CardGridView *>(object))
        return new CardGridAccessible(view);
    return nullptr;
}

} // namespace

CardGridAccessible::CardGridAccessible(CardGridView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

CardGridAccessible::~CardGridAccessible()
{
    dropItems();
}

void CardGridAccessible::installFactory()
{
    // The function-local static runs the lambda once, so later views do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(cardGridFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

CardGridView *CardGridAccessible::view() const
{
    return static_cast<CardGridView *>(widget());
}

void CardGridAccessible::dropItems()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
}

int CardGridAccessible::childCount() const
{
    return view()->cardCount();
}

QAccessibleInterface *CardGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Repeated queries for an index return the same registered interface instead of building
    // another one.
    if (const auto found = m_items.constFind(index); found != m_items.cend())
        return QAccessible::accessibleInterface(*found);
    auto *item = new CardAccessible(view(), index);
    // The registry owns the item from here; the stored id lets dropItems delete it later.
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int CardGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Only a card item of this very view maps to its index; anything else gives -1.
    const auto *card = dynamic_cast<const CardAccessible *>(child);
    return card && card->view() == view() ? card->index() : -1;
}

QAccessibleInterface *CardGridAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates, while indexAt expects viewport coordinates.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const int index = view()->indexAt(local);
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface *CardGridAccessible::focusChild() const
{
    return view()->hasFocus() && view()->focusedIndex() >= 0 ? child(view()->focusedIndex())
                                                             : nullptr;
}

void CardGridAccessible::cardsChanged(CardGridView *view)
{
    // Only when an interface exists (assistive technology asked, or a test queried it).
    if (!QAccessible::isActive())
        return;
    // Dropping the cached items makes later child() calls build fresh ones, so no item keeps an
    // index that no longer matches a card.
    if (auto *iface
        = dynamic_cast<CardGridAccessible *>(QAccessible::queryAccessibleInterface(view)))
        iface->dropItems();
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void CardGridAccessible::cardFocused(CardGridView *view, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

} // namespace markora
