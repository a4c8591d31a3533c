#pragma once

#include "models/balloon.h"
#include "models/drawing.h"
#include "providers/viewer_state.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace markora {

class BalloonsNotifier;
class ViewerNotifier;

// One drawing open in the viewer: what it shows and what is selected, and the editing rules
// that act on that selection through the balloon list. The screen and its panels hold no
// rules of their own; they read this session and call it, so every rule can be tested
// without a window.
//
// The viewer state and the balloon list stay the shared holders of the run; the session adds
// what lives only while the drawing is open (the multi-selection, recognition and continuous
// scan, the view's quarter turns) and turns the holders' one broad `changed()` into narrow
// signals, so each widget redraws only what it shows:
//
//   selectionChanged  the selected balloon or the multi-selection (also when the selected
//                     balloon itself changes in the list, e.g. moved or restyled)
//   pageChanged       the page on view
//   toolChanged       the active tool
//   placementChanged  the shape and colour new balloons get
//   layersChanged     a layer switch or the leader lines
//   modesChanged      recognition or continuous scan
//   turnsChanged      the view's quarter turns
//   balloonsChanged   the balloon list was replaced (forwarded)
//
// A new panel takes the session, connects to the signals it shows and calls the rules below
// (or `balloons()` for a list operation of its own); it never keeps a copy of the selection.
class ViewerSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerSession)

public:
    // Canvas units a single arrow press moves the selected balloon, and with Shift held.
    static constexpr double nudgeStep = 1.0;
    static constexpr double nudgeStepLarge = 5.0;
    // Degrees a rectangle balloon turns per key press.
    static constexpr double rotationStep = 15.0;

    // Points the shared viewer state at the drawing's first page at once, so nothing built
    // after the session reads another drawing's page.
    ViewerSession(ViewerNotifier &viewer, BalloonsNotifier &balloons, Drawing drawing,
        QString projectId, QObject *parent = nullptr);
    ~ViewerSession() override;

    ViewerNotifier &viewer() const { return m_viewer; }
    BalloonsNotifier &balloons() const { return m_balloons; }
    ViewerState state() const;
    QList<Balloon> balloonList() const;

    const Drawing &drawing() const { return m_drawing; }
    // The drawing's own record changed (a revision saved); pages and file stay.
    void setDrawing(const Drawing &drawing) { m_drawing = drawing; }
    QString projectId() const { return m_projectId; }
    bool hasDrawingFile() const { return !m_drawing.filePath.isEmpty(); }
    int pageCount() const;

    int currentPage() const;
    // Ignores pages the drawing does not have.
    void setPage(int page);

    ToolMode tool() const;
    void setTool(ToolMode tool);

    // The selected balloon as the list holds it now, or none (a selection whose balloon is
    // gone shows nothing).
    std::optional<Balloon> selectedBalloon() const;
    void selectBalloon(const std::optional<Balloon> &balloon);
    void selectBalloonAndFocus(const Balloon &balloon);
    // Ids in the order added; only balloons of the page on view that still exist.
    QStringList multiSelection() const { return m_multiSelection; }
    void setMultiSelection(QStringList ids);
    void toggleInMultiSelection(const QString &id);
    // Ends the selection and the multi-selection.
    void clearSelection();
    // Tab and Shift+Tab on the canvas: selects the next (forward) or previous balloon of the
    // page on view in number order, and ends the multi-selection. Past either end, or with the
    // balloon layer hidden, it ends the selection and returns false, so the keyboard focus
    // moves on to the next control instead of circling the page for ever.
    bool stepSelection(bool forward);
    bool hasSelection() const;

    bool isRecognitionEnabled() const { return m_recognition; }
    // Switching recognition off also leaves the scan tool.
    void setRecognitionEnabled(bool enabled);
    bool isContinuousScan() const { return m_continuousScan; }
    void setContinuousScan(bool on);

    int quarterTurns() const { return m_quarterTurns; }
    // Adds to the turn, wrapping into 0…3.
    void turn(int quarterTurnsDelta);

    // ---- Editing rules --------------------------------------------------------------------
    // Each acts on the balloons as the list holds them now, writes through the balloon list
    // and lets store failures (markora::Error) pass to the caller.

    // Places a balloon with the placement shape and colour on the page on view and selects it.
    Balloon placeBalloon(QPointF point, std::optional<QSizeF> rectSize = std::nullopt);
    // Moves the selected balloon by canvas units, kept on the canvas; one undo step. Returns
    // false when nothing is selected.
    bool nudgeSelected(double dxUnits, double dyUnits);
    // Whether the selected balloon has a box that can turn.
    bool canRotateSelected() const;
    // Turns the selected box balloon, the angle kept in 0…360.
    bool rotateSelected(double degrees);
    // Multi-selects every visible balloon of the page on view; returns their ids.
    QStringList selectAllOnPage();
    // Deletes the multi-selection, or else the selected balloon, as one undo step, and ends
    // the selection. Returns how many balloons were deleted (ids already gone do not count).
    qsizetype deleteSelection();
    // The same for given ids (the bulk bar's and the table's delete).
    qsizetype deleteBalloons(const QStringList &ids);
    // The next placement shape (circle → square → triangle → hexagon), applied to the
    // multi-selection or else to the selected balloon.
    BalloonShape cycleShape();
    // Numbers the balloons of the page on view by position from the start number.
    void renumber(int startNumber);
    // Leaves every mode: continuous scan off, no selection, the select tool.
    void escape();
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    static BalloonShape nextShape(BalloonShape shape);
    // The visible balloons of a page by number (list order among equal numbers): the order in
    // which the keyboard and assistive technology walk the page.
    static QList<Balloon> inNumberOrder(const QList<Balloon> &balloons, int page);
    // The balloon after (forward) or before fromId in that order; from no balloon, or one not
    // in it, the first or the last; none past either end.
    static std::optional<Balloon> stepOnPage(
        const QList<Balloon> &balloons, int page, const QString &fromId, bool forward);
    static double wrapAngle(double degrees);

Q_SIGNALS:
    void selectionChanged();
    void pageChanged(int page);
    void toolChanged(ToolMode tool);
    void placementChanged();
    void layersChanged();
    void modesChanged();
    void turnsChanged(int quarterTurns);
    void balloonsChanged();

private:
    void viewerChanged();
    void balloonListChanged();
    // Drops ids that are gone or lie on another page; true when something was dropped.
    bool pruneMultiSelection();
    // Emits selectionChanged once when what is selected differs from what was last announced.
    void announceSelection();

    ViewerNotifier &m_viewer;
    BalloonsNotifier &m_balloons;
    Drawing m_drawing;
    QString m_projectId;
    ViewerState m_seen;
    std::optional<Balloon> m_seenSelected;
    QStringList m_seenMulti;
    QStringList m_multiSelection;
    bool m_recognition = true;
    bool m_continuousScan = false;
    int m_quarterTurns = 0;
};

} // namespace markora
