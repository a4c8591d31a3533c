#pragma once

#include "common/rest_timer.h"
#include "models/balloon.h"
#include "models/enums.h"
#include "models/inspection_data.h"
#include "providers/creation_stamp.h"

#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace markora {

class BalloonStore;

// The balloons of one drawing, in store order (ascending number), and the only writer of
// balloons and their inspection records from the drawing workspace. Every change goes through
// to the store. Everything the inspector changes on the drawing — places, looks, numbers and
// inspection records alike — is one history: undo and redo keep whole-list snapshots (records
// included) and write a snapshot back in one transaction, so the store always holds what the
// list shows. A drag changes the list at once and reaches the store only once the pointer has
// rested; the whole drag is one step.
//
// Operations run synchronously and let store failures (markora::Error) pass to the caller.
// The writes of one operation form one transaction. A failing operation publishes nothing, so
// the list stays as it was before the failing store call; rotateBalloon is the exception, its
// new angle is shown before it is stored.
class BalloonsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BalloonsNotifier)

public:
    static constexpr qsizetype maxUndoEntries = 50;
    static constexpr std::chrono::milliseconds saveDelay {250};

    // Where and how a new balloon is placed. x and y are normalised canvas coordinates (the
    // top-left corner of the box when a box is given); rectWidth and rectHeight are fractions
    // of the canvas; leaderDx and leaderDy are canvas units.
    struct Placement
    {
        QRgb color = 0xFFF44336;
        double x = 0.0;
        double y = 0.0;
        int pageIndex = 0;
        BalloonShape shape = BalloonShape::circle;
        std::optional<double> rectWidth = std::nullopt;
        std::optional<double> rectHeight = std::nullopt;
        std::optional<double> leaderDx = std::nullopt;
        std::optional<double> leaderDy = std::nullopt;
    };

    // Loads the list at once; a failing first load is only logged and leaves it empty.
    BalloonsNotifier(BalloonStore &store, const QString &drawingId, QObject *parent = nullptr);
    ~BalloonsNotifier() override;

    QList<Balloon> state() const { return m_state; }
    QString drawingId() const { return m_drawingId; }

    // Set by the full-page scan: balloons added afterwards continue its numbering until an
    // undo or redo clears it.
    std::optional<int> nextNumberOverride() const { return m_nextNumberOverride; }
    void setNextNumberOverride(std::optional<int> number);

    void load();
    // Returns the new balloon as stored, with its fresh inspection record.
    Balloon addBalloon(const Placement &placement);
    // Moves the anchor; a balloon with a box keeps its box and moves its callout instead
    // (a and b are then the leader offset in canvas units).
    void moveBalloon(const QString &id, double a, double b);
    void moveBalloonNormalized(const QString &id, double x, double y);
    // Writes the drag position now (the viewer calls it when a drag ends); fails silently.
    void flushPendingSave();
    void rotateBalloon(const QString &id, double degrees);
    void updateBalloon(const Balloon &balloon);
    // One continuous edit — a slider dragged from press to release, a run of wheel or key
    // steps — is one undo step: between beginGesture and endGesture only the first
    // updateBalloon takes a snapshot, while every step is still stored and shown. Should the
    // history change meanwhile (an undo, another action), the next step takes a snapshot again.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return m_gestureOpen; }
    // A record edit is one step of the history. Edits that carry the same non-empty runKey
    // one after another (the keystrokes of one typed field) form a single step, as long as
    // nothing else changed the history in between.
    void updateInspection(const InspectionData &data, const QString &runKey = {});
    // Several records in one transaction, one reload and one step (group edit).
    void updateInspections(const QList<InspectionData> &records, const QString &runKey = {});
    // Everything changed between beginStep and endStep is one step of the history (a scan
    // that places a balloon and fills its record, say). Steps nest; the outermost counts.
    void beginStep();
    void endStep();
    class StepScope final
    {
    public:
        explicit StepScope(BalloonsNotifier &balloons)
            : m_balloons(balloons)
        {
            m_balloons.beginStep();
        }
        ~StepScope() { m_balloons.endStep(); }
        Q_DISABLE_COPY_MOVE(StepScope)

    private:
        BalloonsNotifier &m_balloons;
    };
    // Ends the drag under way: its position is stored now, and the next drag is a new step.
    void finishDrag();
    void deleteBalloon(const QString &id);
    // Deletes several balloons as one user action and one step of the undo history.
    void deleteBalloons(const QStringList &ids);
    void renumberBalloons();
    void renumberByPosition(int page, int startNumber);
    void bulkUpdateShape(const QStringList &ids, BalloonShape shape);
    void bulkUpdateColor(const QStringList &ids, QRgb color);
    void bulkUpdateScale(const QStringList &ids, double scale);
    void bulkUpdateOpacity(const QStringList &ids, double opacity);
    void undo();
    void redo();
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    // Saves a pending drag and stops the timer.
    void dispose();
    // Forgets the pending drag and the undo history without writing anything: the store
    // under this list was replaced (a restore), and nothing of the old state may reach it.
    void discard();

Q_SIGNALS:
    void changed();

private:
    template<typename Change> void bulkUpdate(const QStringList &ids, Change change);
    void saveUndo();
    // Writes a snapshot back to the store.
    void restore(const QList<Balloon> &snapshot);
    // Takes a snapshot unless this write continues the run named by runKey (or the open step).
    void takeStep(const QString &runKey);
    qsizetype indexOf(const QString &id) const;
    void replaceAt(qsizetype index, const Balloon &balloon);
    void scheduleSave(const Balloon &balloon);
    bool storeContiguousNumbers(QList<Balloon> balloons);
    QList<Balloon> fetch();
    void publish(QList<Balloon> balloons);

    BalloonStore &m_store;
    const QString m_drawingId;
    QList<Balloon> m_state;
    std::optional<int> m_nextNumberOverride;
    QList<QList<Balloon>> m_undoStack;
    QList<QList<Balloon>> m_redoStack;
    RestTimer m_saveTimer;
    std::optional<Balloon> m_pendingSave;
    CreationStamp m_stamp;

    bool m_gestureOpen = false;
    quint64 m_gestureCount = 0;
    quint64 m_snapshots = 0;

    // The run of edits that the last snapshot began, and the history as it left it.
    struct RunMark
    {
        QString key;
        quint64 snapshots = 0;
        qsizetype undoDepth = 0;
    };
    std::optional<RunMark> m_run;
    int m_stepDepth = 0;
    quint64 m_stepCount = 0;
    quint64 m_dragCount = 0;
};

} // namespace markora
