/*
 * Lays out a page view that fills the widget and the controls that float over it. Every setter
 * goes through adopt, which reparents the widget, installs this area as its event filter, restores
 * the fixed stacking order and lays everything out again. relayout derives each geometry from the
 * area's size, the class's fixed margins and each control's size hint. A resize of the area, or a
 * Show or LayoutRequest from any floating control, leads back to relayout. floatingBottomBand
 * applies the same rules to report how much of the bottom edge the navigator and bulk bar cover.
 */
#include "widgets/viewer/viewer_canvas_area.h"

#include "theme/active_theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace markora {

ViewerCanvasArea::ViewerCanvasArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("canvasArea"));
    // Repaints the background whenever the theme changes; qOverload picks the no-argument update
    // slot.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void ViewerCanvasArea::adopt(QPointer<QWidget> &slot, QWidget *widget)
{
    // The old widget only stops being watched: it keeps its parent and is neither hidden nor
    // deleted by replacing the slot.
    if (slot)
        slot->removeEventFilter(this);
    slot = widget;
    if (!widget)
        return;
    widget->setParent(this);
    // Controls that change size or show by themselves (the hint's text, the minimap's
    // collapse) are placed again at once.
    widget->installEventFilter(this);
    // Raising every present layer in one fixed order gives the same stacking whichever setter runs
    // first; empty slots are skipped.
    for (QWidget *layer : {m_view.data(), m_hint.data(), m_navigator.data(), m_bulkBar.data(),
             m_minimap.data(), m_showTable.data(), m_cover.data()}) {
        if (layer)
            layer->raise();
    }
    relayout();
}

void ViewerCanvasArea::setView(QWidget *view)
{
    adopt(m_view, view);
}
void ViewerCanvasArea::setHint(QWidget *hint)
{
    adopt(m_hint, hint);
}
void ViewerCanvasArea::setNavigator(QWidget *navigator)
{
    adopt(m_navigator, navigator);
}
void ViewerCanvasArea::setBulkBar(QWidget *bulkBar)
{
    adopt(m_bulkBar, bulkBar);
}
void ViewerCanvasArea::setMinimap(QWidget *minimap)
{
    adopt(m_minimap, minimap);
}
void ViewerCanvasArea::setShowTableButton(QWidget *button)
{
    adopt(m_showTable, button);
}
void ViewerCanvasArea::setCover(QWidget *cover)
{
    adopt(m_cover, cover);
}

bool ViewerCanvasArea::shown(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

void ViewerCanvasArea::relayout()
{
    const int w = width();
    const int h = height();
    // The view and the cover always take the whole area, shown or not, so they never depend on a
    // size hint.
    if (m_view)
        m_view->setGeometry(rect());
    if (m_cover)
        m_cover->setGeometry(rect());
    if (shown(m_hint)) {
        const QSize size = m_hint->sizeHint();
        m_hint->setGeometry((w - size.width()) / 2, hintTop, size.width(), size.height());
    }
    const bool navigator = shown(m_navigator);
    if (navigator) {
        const QSize size = m_navigator->sizeHint();
        m_navigator->setGeometry(
            (w - size.width()) / 2, h - edgeMargin - size.height(), size.width(), size.height());
    }
    if (shown(m_bulkBar)) {
        const QSize size = m_bulkBar->sizeHint();
        // Example: a bulk bar hinting 900 wide in a 600-wide area is squeezed to 600 - 2*16 = 568;
        // the max keeps the width at 0 in an area narrower than 32.
        const int width = std::max(0, std::min(size.width(), w - 2 * edgeMargin));
        // Example: with the navigator shown, a 40-high bar in a 700-high area gets its top at 700
        // - 56 - 40 = 604.
        const int bottom = navigator ? bulkBarAboveNavigator : edgeMargin;
        m_bulkBar->setGeometry((w - width) / 2, h - bottom - size.height(), width, size.height());
    }
    if (shown(m_minimap)) {
        const int height = m_minimap->sizeHint().height();
        m_minimap->setGeometry(
            w - minimapMargin - minimapWidth, minimapMargin, minimapWidth, height);
    }
    if (shown(m_showTable)) {
        const QSize size = m_showTable->sizeHint();
        m_showTable->setGeometry(w - edgeMargin - size.width(), h - edgeMargin - size.height(),
            size.width(), size.height());
    }
}

int ViewerCanvasArea::floatingBottomBand() const
{
    // A little air between the page and the controls above it.
    constexpr int gap = 8;
    const bool navigator = shown(m_navigator);
    // The bulk bar always sits above the navigator, so when it shows, its top bounds the band.
    // Example: bar 40 high with the navigator gives 56 + 40 + 8 = 104, without it 16 + 40 + 8 =
    // 64.
    if (shown(m_bulkBar)) {
        return (navigator ? bulkBarAboveNavigator : edgeMargin) + m_bulkBar->sizeHint().height()
            + gap;
    }
    if (navigator)
        return edgeMargin + m_navigator->sizeHint().height() + gap;
    return 0;
}

void ViewerCanvasArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool ViewerCanvasArea::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The view and the cover are sized to the whole area regardless of their hints, so their own
    // show and layout events need no new layout.
    if ((type == QEvent::Show || type == QEvent::LayoutRequest) && watched != m_view
        && watched != m_cover) {
        relayout();
    }
    // The event is never consumed here; the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void ViewerCanvasArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ActiveTheme::instance().theme().background);
}

} // namespace markora
