#include "providers/balloons_notifier.h"

#include "common/logging.h"
#include "providers/balloon_store.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Two balloons further apart than this (in normalised y) are in different rows.
constexpr double rowTolerance = 0.03;

bool readsBefore(const Balloon &a, const Balloon &b)
{
    if (std::abs(a.normalizedY - b.normalizedY) > rowTolerance)
        return a.normalizedY < b.normalizedY;
    return a.normalizedX < b.normalizedX;
}

} // namespace

BalloonsNotifier::BalloonsNotifier(BalloonStore &store, const QString &drawingId, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_drawingId(drawingId)
    , m_saveTimer(this, [this] { flushPendingSave(); })
{
    m_saveTimer.setInterval(saveDelay);
    try {
        load();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "Balloons of" << drawingId << "could not be loaded:" << e.what();
    }
}

BalloonsNotifier::~BalloonsNotifier()
{
    dispose();
}

void BalloonsNotifier::setNextNumberOverride(std::optional<int> number)
{
    m_nextNumberOverride = number;
}

// Every operation that reads the stored list or writes over it first saves a pending drag:
// otherwise a reload would show the dragged balloon jump back, and the late drag write would
// land on top of an undo, a rotation or a renumbering, leaving store and screen apart.

void BalloonsNotifier::load()
{
    flushPendingSave();
    publish(fetch());
}

Balloon BalloonsNotifier::addBalloon(const Placement &p)
{
    flushPendingSave();
    takeStep({});
    const int storedNext = m_store.getNextBalloonNumber(m_drawingId);
    const int number = m_nextNumberOverride.value_or(storedNext);

    const qint64 stamp = m_stamp.next([&](qint64 candidate) {
        return indexOf(m_drawingId + u'_' + QString::number(candidate)) >= 0;
    });
    const QString id = m_drawingId + u'_' + QString::number(stamp);
    const Balloon balloon {
        .id = id,
        .drawingId = m_drawingId,
        .normalizedX = p.x,
        .normalizedY = p.y,
        .leaderEndDx = p.leaderDx.value_or(p.rectWidth ? -40.0 : 0.0),
        .leaderEndDy = p.leaderDy.value_or(p.rectHeight ? -50.0 : 40.0),
        .number = number,
        .shape = p.shape,
        .color = p.color,
        .scale = 1.0,
        .opacity = 1.0,
        .isVisible = true,
        .pageIndex = p.pageIndex,
        .inspectionData = std::nullopt,
        .rectWidth = p.rectWidth,
        .rectHeight = p.rectHeight,
        .rotation = std::nullopt,
        .gdtSymbol = std::nullopt,
        .datumReference = std::nullopt,
    };
    InspectionData inspection;
    inspection.id = id + u"_insp"_s;
    inspection.balloonId = id;
    inspection.criticality = Criticality::minor;
    inspection.status = InspectionStatus::pending;

    m_store.inTransaction([&] {
        m_store.insertBalloon(balloon);
        m_store.upsertInspection(inspection);
    });
    // Counted only once the balloon is stored, so a failed placement does not skip a number.
    if (m_nextNumberOverride)
        ++*m_nextNumberOverride;
    publish(fetch());

    const qsizetype index = indexOf(id);
    if (index >= 0)
        return m_state.at(index);
    Balloon added = balloon;
    added.inspectionData = inspection;
    return added;
}

void BalloonsNotifier::moveBalloon(const QString &id, double a, double b)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    takeStep(u"drag:"_s + id + u':' + QString::number(m_dragCount));
    const Balloon &current = m_state.at(index);
    const Balloon moved = current.rectWidth
        ? current.copyWith({.leaderEndDx = a, .leaderEndDy = b})
        : current.copyWith({.normalizedX = a, .normalizedY = b});
    replaceAt(index, moved);
    scheduleSave(moved);
}

void BalloonsNotifier::moveBalloonNormalized(const QString &id, double x, double y)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    takeStep(u"drag:"_s + id + u':' + QString::number(m_dragCount));
    const Balloon moved = m_state.at(index).copyWith({.normalizedX = x, .normalizedY = y});
    replaceAt(index, moved);
    scheduleSave(moved);
}

void BalloonsNotifier::flushPendingSave()
{
    m_saveTimer.stop();
    if (!m_pendingSave)
        return;
    const Balloon balloon = std::move(*m_pendingSave);
    m_pendingSave.reset();
    // Nobody waits for this write: a failure keeps the new position on screen for this run.
    try {
        m_store.updateBalloon(balloon);
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "Saving the dragged balloon" << balloon.id << "failed:" << e.what();
    }
}

void BalloonsNotifier::finishDrag()
{
    flushPendingSave();
    ++m_dragCount;
}

void BalloonsNotifier::rotateBalloon(const QString &id, double degrees)
{
    flushPendingSave();
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // Turns of the same box one after another (a key held down) are one step.
    takeStep(u"rotate:"_s + id);
    const Balloon rotated = m_state.at(index).copyWith({.rotation = degrees});
    replaceAt(index, rotated);
    m_store.updateBalloon(rotated);
}

void BalloonsNotifier::updateBalloon(const Balloon &balloon)
{
    flushPendingSave();
    // Later steps of a gesture add to its snapshot, as long as the history is as it left it.
    takeStep(m_gestureOpen ? u"gesture:"_s + QString::number(m_gestureCount) : QString());
    m_store.inTransaction([&] {
        m_store.updateBalloon(balloon);
        if (balloon.inspectionData)
            m_store.upsertInspection(*balloon.inspectionData);
    });
    publish(fetch());
}

void BalloonsNotifier::beginGesture()
{
    m_gestureOpen = true;
    ++m_gestureCount;
}

void BalloonsNotifier::endGesture()
{
    m_gestureOpen = false;
}

void BalloonsNotifier::beginStep()
{
    if (m_stepDepth++ == 0)
        ++m_stepCount;
}

void BalloonsNotifier::endStep()
{
    if (m_stepDepth > 0)
        --m_stepDepth;
}

void BalloonsNotifier::updateInspection(const InspectionData &data, const QString &runKey)
{
    updateInspections({data}, runKey);
}

void BalloonsNotifier::updateInspections(
    const QList<InspectionData> &records, const QString &runKey)
{
    if (records.isEmpty())
        return;
    flushPendingSave();
    // Taken before the write: a failing write leaves a snapshot of the unchanged list behind,
    // whose undo changes nothing, rather than a history that skips this edit.
    takeStep(runKey);
    m_store.inTransaction([&] {
        for (const InspectionData &data : records)
            m_store.upsertInspection(data);
    });
    // Results are typed one keystroke at a time: rather than reading every balloon of the
    // drawing back after each, the records go into the list in the form the store gives them
    // back. A record that replaces none the balloon had (a first record, another id) is read
    // back from the store, which decides which record a balloon shows.
    QList<Balloon> next = m_state;
    for (const InspectionData &data : records) {
        const qsizetype index = indexOf(data.balloonId);
        if (index < 0 || !next.at(index).inspectionData
            || next.at(index).inspectionData->id != data.id) {
            publish(fetch());
            return;
        }
        next[index].inspectionData = InspectionData::fromMap(data.toMap());
    }
    publish(std::move(next));
}

void BalloonsNotifier::deleteBalloon(const QString &id)
{
    deleteBalloons({id});
}

void BalloonsNotifier::deleteBalloons(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    flushPendingSave();
    // One user action is one step of the history: a single undo brings every balloon of it
    // back, and the next undo goes on to what came before.
    takeStep({});
    // Deleting an early balloon renumbers all later ones; as one transaction that is a single
    // sync of the file, and a failure part way never leaves the drawing half renumbered.
    QList<Balloon> remaining;
    bool renumbered = false;
    m_store.inTransaction([&] {
        for (const QString &id : ids)
            m_store.deleteBalloon(id);
        remaining = fetch();
        renumbered = storeContiguousNumbers(remaining);
    });
    publish(renumbered ? fetch() : std::move(remaining));
}

void BalloonsNotifier::renumberBalloons()
{
    flushPendingSave();
    bool renumbered = false;
    m_store.inTransaction([&] { renumbered = storeContiguousNumbers(m_state); });
    if (renumbered)
        publish(fetch());
}

void BalloonsNotifier::renumberByPosition(int page, int startNumber)
{
    flushPendingSave();
    takeStep({});
    QList<const Balloon *> order;
    for (const Balloon &b : std::as_const(m_state)) {
        if (b.pageIndex == page && b.isVisible)
            order.append(&b);
    }
    // The row rule compares pairs and is not transitive (a chain of balloons each within
    // 0.03 of the next can span more), so library sorts, which require a strict weak
    // ordering, may misbehave on it. An insertion sort applies it pair by pair and gives the
    // same order for the same list every time.
    for (qsizetype i = 1; i < order.size(); ++i) {
        const Balloon *current = order.at(i);
        qsizetype j = i;
        while (j > 0 && readsBefore(*current, *order.at(j - 1))) {
            order[j] = order.at(j - 1);
            --j;
        }
        order[j] = current;
    }
    m_store.inTransaction([&] {
        int number = startNumber;
        for (const Balloon *b : std::as_const(order))
            m_store.updateBalloon(b->copyWith({.number = number++}));
    });
    publish(fetch());
}

void BalloonsNotifier::bulkUpdateShape(const QStringList &ids, BalloonShape shape)
{
    bulkUpdate(ids, [&](const Balloon &b) { return b.copyWith({.shape = shape}); });
}

void BalloonsNotifier::bulkUpdateColor(const QStringList &ids, QRgb color)
{
    bulkUpdate(ids, [&](const Balloon &b) { return b.copyWith({.color = color}); });
}

void BalloonsNotifier::bulkUpdateScale(const QStringList &ids, double scale)
{
    bulkUpdate(ids, [&](const Balloon &b) { return b.copyWith({.scale = scale}); });
}

void BalloonsNotifier::bulkUpdateOpacity(const QStringList &ids, double opacity)
{
    bulkUpdate(ids, [&](const Balloon &b) { return b.copyWith({.opacity = opacity}); });
}

template<typename Change> void BalloonsNotifier::bulkUpdate(const QStringList &ids, Change change)
{
    flushPendingSave();
    takeStep({});
    m_store.inTransaction([&] {
        for (const QString &id : ids) {
            const qsizetype index = indexOf(id);
            if (index >= 0)
                m_store.updateBalloon(change(m_state.at(index)));
        }
    });
    publish(fetch());
}

// Undo and redo write the snapshot before they show it: if the write fails, list, history
// and store all stay as they were, instead of showing a list the store does not hold.

// A snapshot is written back as it was, records included: the records of the balloons it
// holds return to what they were, and a record created since goes again (the store drops
// the records of balloons the snapshot carries none for).

void BalloonsNotifier::restore(const QList<Balloon> &snapshot)
{
    // Most steps touch one balloon or one record of a drawing that may hold a thousand: only
    // what differs between the list and the snapshot is written, in one transaction.
    QHash<QString, const Balloon *> now;
    now.reserve(m_state.size());
    for (const Balloon &b : std::as_const(m_state))
        now.insert(b.id, &b);
    QHash<QString, const Balloon *> then;
    then.reserve(snapshot.size());
    for (const Balloon &b : snapshot) {
        const Balloon *current = now.value(b.id);
        // A record made after the snapshot, of a balloon that stays, has to go: the store
        // does that only by writing the whole drawing.
        if (current && current->inspectionData && !b.inspectionData) {
            m_store.syncBalloonsForDrawing(m_drawingId, snapshot);
            return;
        }
        then.insert(b.id, &b);
    }
    const auto looks = [](Balloon b) {
        b.inspectionData.reset();
        return b;
    };
    m_store.inTransaction([&] {
        for (const Balloon &b : std::as_const(m_state)) {
            if (!then.contains(b.id))
                m_store.deleteBalloon(b.id);
        }
        for (const Balloon &b : snapshot) {
            const Balloon *current = now.value(b.id);
            if (!current)
                m_store.insertBalloon(b);
            else if (looks(*current) != looks(b))
                m_store.updateBalloon(b);
            if (b.inspectionData && (!current || current->inspectionData != b.inspectionData))
                m_store.upsertInspection(*b.inspectionData);
        }
    });
}

void BalloonsNotifier::undo()
{
    if (m_undoStack.isEmpty())
        return;
    flushPendingSave();
    const QList<Balloon> snapshot = m_undoStack.constLast();
    restore(snapshot);
    m_redoStack.append(m_state);
    m_undoStack.removeLast();
    m_nextNumberOverride.reset();
    m_run.reset();
    publish(snapshot);
}

void BalloonsNotifier::redo()
{
    if (m_redoStack.isEmpty())
        return;
    flushPendingSave();
    const QList<Balloon> snapshot = m_redoStack.constLast();
    restore(snapshot);
    m_undoStack.append(m_state);
    m_redoStack.removeLast();
    m_nextNumberOverride.reset();
    m_run.reset();
    publish(snapshot);
}

void BalloonsNotifier::dispose()
{
    flushPendingSave();
}

void BalloonsNotifier::discard()
{
    m_saveTimer.stop();
    m_pendingSave.reset();
    m_undoStack.clear();
    m_redoStack.clear();
    m_run.reset();
}

void BalloonsNotifier::takeStep(const QString &runKey)
{
    // Inside an open step every write belongs to it; otherwise the caller's run decides.
    const QString key = m_stepDepth > 0 ? u"step:"_s + QString::number(m_stepCount) : runKey;
    if (!key.isEmpty() && m_run && m_run->key == key && m_run->snapshots == m_snapshots
        && m_run->undoDepth == m_undoStack.size() && m_redoStack.isEmpty()) {
        return;
    }
    saveUndo();
    if (key.isEmpty())
        m_run.reset();
    else
        m_run = RunMark {.key = key, .snapshots = m_snapshots, .undoDepth = m_undoStack.size()};
}

void BalloonsNotifier::saveUndo()
{
    ++m_snapshots;
    m_undoStack.append(m_state);
    if (m_undoStack.size() > maxUndoEntries)
        m_undoStack.removeFirst();
    m_redoStack.clear();
}

qsizetype BalloonsNotifier::indexOf(const QString &id) const
{
    const auto it = std::find_if(
        m_state.cbegin(), m_state.cend(), [&](const Balloon &b) { return b.id == id; });
    return it == m_state.cend() ? -1 : qsizetype(it - m_state.cbegin());
}

void BalloonsNotifier::replaceAt(qsizetype index, const Balloon &balloon)
{
    // Writing through m_state detaches it when a watcher or a snapshot still shares the list,
    // so no copy handed out earlier ever changes; while nobody shares it, a drag step does not
    // copy the whole list.
    m_state[index] = balloon;
    Q_EMIT changed();
}

void BalloonsNotifier::scheduleSave(const Balloon &balloon)
{
    // A newer position of the same balloon replaces the older write; a pending write of
    // another balloon is saved first rather than lost.
    if (m_pendingSave && m_pendingSave->id != balloon.id)
        flushPendingSave();
    m_pendingSave = balloon;
    m_saveTimer.start();
}

bool BalloonsNotifier::storeContiguousNumbers(QList<Balloon> balloons)
{
    std::stable_sort(balloons.begin(), balloons.end(), [](const Balloon &a, const Balloon &b) {
        if (a.pageIndex != b.pageIndex)
            return a.pageIndex < b.pageIndex;
        return a.number < b.number;
    });
    bool stored = false;
    int counter = 1;
    for (const Balloon &b : std::as_const(balloons)) {
        if (b.number != counter) {
            m_store.updateBalloon(b.copyWith({.number = counter}));
            stored = true;
        }
        ++counter;
    }
    return stored;
}

QList<Balloon> BalloonsNotifier::fetch()
{
    return m_store.getBalloonsForDrawing(m_drawingId);
}

void BalloonsNotifier::publish(QList<Balloon> balloons)
{
    m_state = std::move(balloons);
    Q_EMIT changed();
}

} // namespace markora
