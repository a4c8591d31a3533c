#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace markora {

// One item of a list that is painted rather than built of widgets (the card grids, the
// balloons of the canvas): a leaf with no object of its own, whose parent is the list widget's
// interface. Subclasses give its validity, texts, state and place.
class PaintedListItemAccessible : public QAccessibleInterface
{
public:
    explicit PaintedListItemAccessible(QWidget *list)
        : m_list(list)
    {
    }

    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

private:
    QPointer<QWidget> m_list;
};

} // namespace markora
