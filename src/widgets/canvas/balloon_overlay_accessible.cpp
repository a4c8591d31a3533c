/*
 * Exposes the balloon overlay to assistive technology as a list whose children are its balloons in
 * number order. A factory, installed once, hands out a BalloonOverlayAccessible for each
 * BalloonOverlay. child() creates one BalloonAccessible per balloon id on first request, registers
 * it with QAccessible and keeps its id in m_items. Each item holds only the overlay and the
 * balloon id and finds its index again on every query, so it reports itself invalid when its
 * balloon leaves the list. The static hooks balloonsReordered and selectionMoved prune items of
 * vanished balloons and send reorder, selection and focus events.
 */
#include "widgets/canvas/balloon_overlay_accessible.h"

#include "widgets/canvas/balloon_overlay.h"
#include "widgets/painted_list_item_accessible.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace markora {

namespace {

// A linear search of the number order that returns -1 for a null overlay, for an empty id
// (selectedId gives "" when nothing is selected) or for an id not on the current page.
qsizetype indexOf(const BalloonOverlay *overlay, const QString &id)
{
    if (!overlay || id.isEmpty())
        return -1;
    const QList<Balloon> &ordered = overlay->balloonsInNumberOrder();
    const auto found = std::find_if(
        ordered.cbegin(), ordered.cend(), [&](const Balloon &b) { return b.id == id; });
    return found == ordered.cend() ? -1 : found - ordered.cbegin();
}

// Words a screen reader speaks well; the table's upper-case codes are spelt out letter by
// letter by some of them.
QString spokenStatus(InspectionStatus status)
{
    // na falls out of the switch, and so does any value not listed, so both are spoken as "not
    // applicable".
    switch (status) {
    case InspectionStatus::pending:
        return QStringLiteral("pending");
    case InspectionStatus::pass:
        return QStringLiteral("pass");
    case InspectionStatus::fail:
        return QStringLiteral("fail");
    case InspectionStatus::na:
        break;
    }
    return QStringLiteral("not applicable");
}

// One balloon: a list item named by its number, placed where its callout is drawn.
class BalloonAccessible final : public PaintedListItemAccessible
{
public:
    BalloonAccessible(BalloonOverlay *overlay, QString id)
        : PaintedListItemAccessible(overlay)
        , m_overlay(overlay)
        , m_id(std::move(id))
    {
    }

    // A destroyed overlay leaves m_overlay null, indexOf then returns -1, and the item reads as
    // invalid instead of touching a dead widget.
    bool isValid() const override { return index() >= 0; }

    QString text(QAccessible::Text t) const override
    {
        const qsizetype at = index();
        if (at < 0)
            return {};
        const Balloon &balloon = m_overlay->balloonsInNumberOrder().at(at);
        switch (t) {
        case QAccessible::Name:
            return BalloonOverlayAccessible::balloonName(balloon);
        case QAccessible::Description:
            return BalloonOverlayAccessible::balloonDescription(balloon);
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        const qsizetype at = index();
        if (at < 0)
            return {};
        // calloutRect is in widget pixels. toAlignedRect rounds it outward, and only the top-left
        // is mapped because accessibility rectangles are in screen coordinates while the size
        // stays the same.
        const QRect local
            = m_overlay->calloutRect(m_overlay->balloonsInNumberOrder().at(at)).toAlignedRect();
        return {m_overlay->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const qsizetype at = index();
        if (at < 0) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.multiSelectable = true;
        s.selected = m_overlay->isMarked(m_id);
        // Only the selected balloon can be focused, and only while the canvas has the keyboard.
        s.focused = m_overlay->hasKeyboardFocus() && m_overlay->selectedId() == m_id;
        const QRectF where = m_overlay->calloutRect(m_overlay->balloonsInNumberOrder().at(at));
        // A callout scrolled wholly outside the widget counts as offscreen, even though it is
        // still a child.
        s.offscreen = !where.intersects(QRectF(m_overlay->rect()));
        s.invisible = !m_overlay->isVisible();
        return s;
    }

    qsizetype index() const { return indexOf(m_overlay, m_id); }
    const BalloonOverlay *overlay() const { return m_overlay; }

private:
    QPointer<BalloonOverlay> m_overlay;
    QString m_id;
};

QAccessibleInterface *overlayFactory(const QString &, QObject *object)
{
    if (auto *overlay = qobject_cast<BalloonOverlay *>(object))
        return new BalloonOverlayAccessible(overlay);
    return nullptr;
}

} // namespace

BalloonOverlayAccessible::BalloonOverlayAccessible(BalloonOverlay *overlay)
    : QAccessibleWidget(overlay, QAccessible::List)
{
}

BalloonOverlayAccessible::~BalloonOverlayAccessible()
{
    // Interfaces registered with QAccessible are deleted through their registry id. Only those
    // still cached here are deleted, because pruneItems has already removed the others.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

void BalloonOverlayAccessible::installFactory()
{
    // A function-local static is initialised exactly once, so later calls do not install the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(overlayFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

BalloonOverlay *BalloonOverlayAccessible::overlay() const
{
    return static_cast<BalloonOverlay *>(widget());
}

QString BalloonOverlayAccessible::balloonName(const Balloon &balloon)
{
    return QStringLiteral("Balloon %1").arg(balloon.number);
}

QString BalloonOverlayAccessible::balloonDescription(const Balloon &balloon)
{
    QStringList parts;
    // Trimmed text, or an empty string when the field is absent or holds only whitespace.
    const auto filled = [](const std::optional<QString> &text) {
        return text && !text->trimmed().isEmpty() ? text->trimmed() : QString();
    };
    if (!balloon.inspectionData)
        return {};
    const InspectionData &record = *balloon.inspectionData;
    // The dimension value wins and the feature description is the fallback. For example, dimension
    // "12.5", nominal "12.5" and status pass give "12.5, nominal 12.5, result pass". With no
    // callout text at all the result is "result pass" alone.
    QString callout = filled(record.dimensionValue);
    if (callout.isEmpty())
        callout = filled(record.featureDescription);
    if (!callout.isEmpty())
        parts << callout;
    if (const QString nominal = filled(record.nominalValue); !nominal.isEmpty())
        parts << QStringLiteral("nominal ") + nominal;
    parts << QStringLiteral("result ") + spokenStatus(record.status);
    return parts.join(QStringLiteral(", "));
}

QString BalloonOverlayAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description) {
        const qsizetype count = overlay()->balloonsInNumberOrder().size();
        // Pages are spoken from 1. Page index 0 with one balloon gives "Page 1, 1 balloon. …".
        return QStringLiteral("Page %1, %2 %3. Tab and Shift+Tab move between the balloons.")
            .arg(overlay()->currentPage() + 1)
            .arg(count)
            .arg(count == 1 ? QStringLiteral("balloon") : QStringLiteral("balloons"));
    }
    return QAccessibleWidget::text(t);
}

void BalloonOverlayAccessible::pruneItems()
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        // erase returns the following iterator, so the loop advances only when nothing was removed
        // and skips no entry.
        if (indexOf(overlay(), it.key()) < 0) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

int BalloonOverlayAccessible::childCount() const
{
    return int(overlay()->balloonsInNumberOrder().size());
}

QAccessibleInterface *BalloonOverlayAccessible::child(int index) const
{
    const QList<Balloon> &ordered = overlay()->balloonsInNumberOrder();
    if (index < 0 || index >= ordered.size())
        return nullptr;
    const QString &id = ordered.at(index).id;
    // Reusing the cached interface keeps one registry id per balloon, so events and clients refer
    // to the same object across queries.
    if (const auto found = m_items.constFind(id); found != m_items.cend())
        return QAccessible::accessibleInterface(*found);
    auto *item = new BalloonAccessible(overlay(), id);
    m_items.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

int BalloonOverlayAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // dynamic_cast rejects interfaces of other kinds. Items that belong to a different overlay
    // also give -1.
    const auto *balloon = dynamic_cast<const BalloonAccessible *>(child);
    return balloon && balloon->overlay() == overlay() ? int(balloon->index()) : -1;
}

QAccessibleInterface *BalloonOverlayAccessible::childAt(int x, int y) const
{
    const QPointF local = overlay()->mapFromGlobal(QPoint(x, y));
    const QList<Balloon> &ordered = overlay()->balloonsInNumberOrder();
    // The selected balloon is drawn on top, then the later ones in list order; by number is
    // close enough for pointing at a callout.
    const qsizetype selected = indexOf(overlay(), overlay()->selectedId());
    // The selected callout is tested first because it is drawn on top. The remaining callouts are
    // then scanned from the highest number down, so where callouts overlap the later one wins.
    if (selected >= 0 && overlay()->calloutRect(ordered.at(selected)).contains(local))
        return child(int(selected));
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        if (overlay()->calloutRect(ordered.at(i)).contains(local))
            return child(int(i));
    }
    return nullptr;
}

QAccessibleInterface *BalloonOverlayAccessible::focusChild() const
{
    // Reporting a focused child while the keyboard is elsewhere would make the reader announce a
    // balloon the keys do not act on.
    if (!overlay()->hasKeyboardFocus())
        return nullptr;
    const qsizetype at = indexOf(overlay(), overlay()->selectedId());
    return at >= 0 ? child(int(at)) : nullptr;
}

void BalloonOverlayAccessible::balloonsReordered(BalloonOverlay *overlay)
{
    // Interfaces exist, and events are heard, only while assistive technology listens. Items
    // of balloons gone meanwhile stay harmless: they look their balloon up by id.
    if (!QAccessible::isActive())
        return;
    if (auto *iface
        = dynamic_cast<BalloonOverlayAccessible *>(QAccessible::queryAccessibleInterface(overlay)))
        iface->pruneItems();
    // ObjectReorder tells clients to read childCount and the children again, because the indices
    // have shifted.
    QAccessibleEvent event(overlay, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void BalloonOverlayAccessible::selectionMoved(BalloonOverlay *overlay)
{
    if (!QAccessible::isActive())
        return;
    // No event is sent when nothing is selected or the selected balloon is not in the current
    // number order.
    const qsizetype at = indexOf(overlay, overlay->selectedId());
    if (at < 0)
        return;
    QAccessibleEvent selection(overlay, QAccessible::Selection);
    selection.setChild(int(at));
    QAccessible::updateAccessibility(&selection);
    // The screen reader follows the keyboard: it reads the balloon the keys now act on.
    if (overlay->hasKeyboardFocus()) {
        QAccessibleEvent focus(overlay, QAccessible::Focus);
        focus.setChild(int(at));
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace markora
