#pragma once

#include "models/balloon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QString>

namespace markora {

class BalloonOverlay;

// The accessibility side of the balloon layer: the canvas is a list whose items are the
// balloons of the page in number order, so a screen reader can walk and read balloons that are
// painted, not widgets. Items are kept by balloon id, so one stays the same object while its
// balloon moves or its record changes; the items of balloons that left the page are dropped.
class BalloonOverlayAccessible final : public QAccessibleWidget
{
public:
    explicit BalloonOverlayAccessible(BalloonOverlay *overlay);
    ~BalloonOverlayAccessible() override;

    // Registers the factory that gives every BalloonOverlay this interface (once per process).
    static void installFactory();
    // Hooks for the overlay: the balloons of the page or their order changed; the selected
    // balloon changed, or the canvas took the keyboard.
    static void balloonsReordered(BalloonOverlay *overlay);
    static void selectionMoved(BalloonOverlay *overlay);

    // "Balloon 12".
    static QString balloonName(const Balloon &balloon);
    // The callout text, then the nominal value and the result once the balloon has a record:
    // "Ø10 H7, nominal 10.000, result pass".
    static QString balloonDescription(const Balloon &balloon);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    BalloonOverlay *overlay() const;
    // Drops the items whose balloons are no longer on the page.
    void pruneItems();

    mutable QHash<QString, QAccessible::Id> m_items;
};

} // namespace markora
