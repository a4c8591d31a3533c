#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

namespace markora {

class CardGridView;

// The accessibility side of a painted card grid: the view is a list whose items are its cards,
// so assistive technology can read and walk cards that are not widgets. Item interfaces are
// made on demand and dropped whenever the cards change.
class CardGridAccessible final : public QAccessibleWidget
{
public:
    explicit CardGridAccessible(CardGridView *view);
    ~CardGridAccessible() override;

    // Registers the factory that gives every CardGridView this interface (once per process).
    static void installFactory();
    // Hooks for the view: its cards changed; card `index` received the keyboard focus.
    static void cardsChanged(CardGridView *view);
    static void cardFocused(CardGridView *view, int index);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    CardGridView *view() const;
    void dropItems();

    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace markora
