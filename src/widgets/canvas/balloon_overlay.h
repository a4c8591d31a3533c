#pragma once

#include "main/app_export.h"

#include "models/balloon.h"
#include "providers/viewer_state.h"
#include "widgets/canvas/balloon_sprite_cache.h"
#include "widgets/canvas/canvas_layer.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace markora {

// The balloon layer of the page view: paints the balloons of the current page and turns
// pointer gestures into balloon actions — select, Ctrl-toggle, move a balloon or its bubble,
// place a balloon by click or by dragging a box, drag a region for recognition, marquee
// select, and switch between the select and pan tools by double click. It changes no data:
// it reports each action through its callbacks, which the viewer connects to the state
// holders. While an annotation tool is active it only paints.
class MARKORA_APP_EXPORT BalloonOverlay final : public CanvasLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BalloonOverlay)

public:
    static constexpr qint64 doubleTapMs = 450;
    static constexpr double doubleTapDistance = 40.0;
    // A drag counts as moved once it leaves this radius around its start.
    static constexpr double moveThreshold = 5.0;
    // Smallest box, in canvas units, that places a rectangle balloon or scans a region.
    static constexpr double minRegionSize = 10.0;
    static constexpr double minMarqueeSize = 5.0;
    // How close to the canvas edge a dragged bubble may come.
    static constexpr double bubbleEdgeMargin = 20.0;
    // Up to this many balloons changed at once are repainted alone; more repaint the layer.
    static constexpr int maxNarrowUpdates = 8;

    // Points and rectangles are normalised (fractions of the canvas) unless said otherwise.
    // onAiRect and onScanRect are left empty while recognition is switched off.
    struct Callbacks
    {
        // A click to place (balloon tool) or to clear the selection (select tool); a dragged
        // box gives its size as fractions of the canvas.
        std::function<void(QPointF point, std::optional<QSizeF> rectSize)> onTap;
        std::function<void(QRectF rect)> onAiRect;
        std::function<void(const Balloon &balloon)> onSelect;
        std::function<void(const Balloon &balloon)> onToggleSelect;
        // The new position, or for a balloon with a box the new leader offset in canvas units.
        std::function<void(const QString &id, QPointF point)> onMove;
        std::function<void(const QString &id, QPointF point)> onMoveNormalized;
        std::function<void(const QStringList &ids)> onMarqueeSelect;
        std::function<void(QRectF rect)> onScanRect;
        std::function<void()> onDoubleTap;
        std::function<void()> onDragEnd;
    };

    explicit BalloonOverlay(QWidget *parent = nullptr);
    ~BalloonOverlay() override;

    void setCallbacks(Callbacks callbacks);

    // All balloons of the drawing; the overlay shows those of the current page.
    void setBalloons(const QList<Balloon> &balloons);
    void setCurrentPage(int page);
    void setTool(ToolMode tool);
    void setSelectedBalloon(const std::optional<Balloon> &balloon);
    void setSelectedIds(const QStringList &ids);
    void setShowLeaderLines(bool show);
    // While the drawing is captured for a report: no selection marks, and the tool acts as
    // select.
    void setCapturing(bool capturing);

    ToolMode tool() const { return m_tool; }
    const QList<Balloon> &visibleBalloons() const { return m_visible; }
    // Shortly after the view moves, balloons are drawn directly; when it has settled the layer
    // repaints once, whole, from sharp sprites.
    bool isViewSettling() const { return m_viewSettle.isActive(); }
    // The same balloons by number: the order in which the keyboard and assistive technology
    // walk the page.
    const QList<Balloon> &balloonsInNumberOrder() const;
    int currentPage() const { return m_page; }
    // The selected balloon's id, or "" (also while the drawing is captured).
    QString selectedId() const { return effectiveSelectedId(); }
    // Selected, or one of the multi-selection.
    bool isMarked(const QString &id) const;
    // Where a balloon's callout is drawn, in widget pixels.
    QRectF calloutRect(const Balloon &balloon) const;

    // Whether the keyboard acts on this canvas now: the widget that takes the viewer's keys
    // has the focus. The focus ring shows on the selected balloon while the canvas has the
    // keyboard and the selection was reached by the keyboard; the pointer hides it again.
    void setKeyboardFocus(bool focused);
    bool hasKeyboardFocus() const { return m_keyboardFocus; }
    void setFocusRingShown(bool shown);
    bool isFocusRingShown() const { return m_ringShown; }
    // Pixels between a balloon's callout and its focus ring, and the ring's width with its halo.
    static constexpr double focusRingGap = 6.0;
    static constexpr double focusRingWidth = 7.0;

    // Ends a running gesture without acting on it.
    void cancelGesture();

    // The crosshair the keyboard moves to place a balloon, in normalised canvas coordinates;
    // none hides it.
    void setCrosshair(std::optional<QPointF> normalized);
    std::optional<QPointF> crosshair() const { return m_crosshair; }
    // The middle of what the overlay shows of the page, normalised.
    QPointF visibleCentre() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void viewChanged() override;

private:
    void paintFocusRing(QPainter &painter) const;
    void paintCrosshair(QPainter &painter) const;
    QRect crosshairArea(const QPointF &normalized) const;
    // The balloons or the page changed: the number order is made again when next asked for,
    // at once only while assistive technology listens (to tell it when the order changed), so
    // a drag over a thousand balloons does not sort them at every step.
    void reorder();
    ToolMode effectiveTool() const;
    QString effectiveSelectedId() const;
    bool hasSelection() const;
    std::optional<Balloon> hitAt(const QPointF &point) const;
    std::optional<Balloon> findVisible(const QString &id) const;

    void tapDown(const QPointF &point, bool ctrl);
    void doubleTapCheck(const QPointF &point);
    void dragStart(const QPointF &point);
    void dragUpdate(const QPointF &point);
    void dragEnd();
    void resetGesture();
    void updateInputMode();
    QRect areaOf(const Balloon &balloon) const;
    void updateChanged(const QList<Balloon> &before, const QList<Balloon> &after);
    void updateBalloonsWithIds(const QStringList &ids);

    Callbacks m_callbacks;
    QList<Balloon> m_balloons;
    QList<Balloon> m_visible;
    mutable QList<Balloon> m_ordered;
    mutable bool m_orderStale = false;
    int m_page = 0;
    bool m_keyboardFocus = false;
    bool m_ringShown = false;
    ToolMode m_tool = ToolMode::select;
    std::optional<Balloon> m_selected;
    QStringList m_selectedIds;
    bool m_leaderLines = true;
    bool m_capturing = false;
    BalloonSpriteCache m_sprites;
    // Restarted by every change of the view; the sprites follow a new zoom once it fires.
    QTimer m_viewSettle;

    // Gesture state.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    std::optional<QPointF> m_tapDownPoint;
    std::optional<QString> m_tapDownHit;
    std::optional<qint64> m_lastTapTime;
    QPointF m_lastTapPoint;
    QPointF m_dragStart;
    bool m_moved = false;
    bool m_panning = false;
    bool m_drawingRect = false;
    QPointF m_rectStart;
    QPointF m_rectEnd;
    std::optional<QString> m_draggedId;
    QPointF m_dragOrigin;
    QPointF m_dragValueStart;
    std::optional<QPointF> m_crosshair;
};

} // namespace markora
