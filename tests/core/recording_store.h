/*
 * Wraps a DatabaseWorkspaceStore over a DatabaseService whose database file lives in a temporary
 * folder. Each balloon and annotation operation is counted under its own name and then forwarded
 * to that store. A test names operations with failOn; from then on each such call is still counted
 * but throws Error before it reaches the database, so nothing is written. calls and resetCalls
 * read and clear the counts. db gives direct access to the database, so a test can check what was
 * stored without going through the counting wrapper.
 */
#pragma once

// A store for the state-holder tests: the real SQLite store in a temporary folder, with a
// count of every call and failures on demand.

#include "common/error.h"
#include "database/database_service.h"
#include "providers/annotation_store.h"
#include "providers/balloon_store.h"
#include "providers/database_workspace_store.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

namespace markora::testing {

class RecordingStore final : public BalloonStore, public AnnotationStore
{
public:
    // m_dir is declared first, so the folder exists before m_db opens its file in it, and m_inner
    // is built on the already opened m_db; reordering the fields would break this chain.
    RecordingStore()
        : m_db(m_dir.filePath(QStringLiteral("markora.db")))
        , m_inner(m_db)
    {
    }

    DatabaseService &db() { return m_db; }

    // Calls of the named store operation throw from now on (or stop throwing).
    void failOn(const QString &operation, bool fail = true)
    {
        // Inserting a name twice or removing one that was never set leaves the set as it was.
        if (fail)
            m_failing.insert(operation);
        else
            m_failing.remove(operation);
    }
    // An operation never called, or cleared by resetCalls, reads as 0.
    int calls(const QString &operation) const { return m_calls.value(operation); }
    void resetCalls() { m_calls.clear(); }

    QList<Balloon> getBalloonsForDrawing(const QString &drawingId) override
    {
        hit(QStringLiteral("getBalloonsForDrawing"));
        return m_inner.getBalloonsForDrawing(drawingId);
    }
    int getNextBalloonNumber(const QString &drawingId) override
    {
        hit(QStringLiteral("getNextBalloonNumber"));
        return m_inner.getNextBalloonNumber(drawingId);
    }
    void insertBalloon(const Balloon &balloon) override
    {
        hit(QStringLiteral("insertBalloon"));
        m_inner.insertBalloon(balloon);
    }
    void updateBalloon(const Balloon &balloon) override
    {
        hit(QStringLiteral("updateBalloon"));
        m_inner.updateBalloon(balloon);
    }
    void deleteBalloon(const QString &id) override
    {
        hit(QStringLiteral("deleteBalloon"));
        m_inner.deleteBalloon(id);
    }
    void syncBalloonsForDrawing(const QString &drawingId, const QList<Balloon> &balloons) override
    {
        hit(QStringLiteral("syncBalloonsForDrawing"));
        m_inner.syncBalloonsForDrawing(drawingId, balloons);
    }
    void upsertInspection(const InspectionData &data) override
    {
        hit(QStringLiteral("upsertInspection"));
        m_inner.upsertInspection(data);
    }
    // Forwards without hit, so it is never counted and failOn cannot make it throw.
    void inTransaction(const std::function<void()> &writes) override
    {
        m_inner.inTransaction(writes);
    }
    QList<DrawingAnnotation> getAnnotationsForDrawing(const QString &drawingId) override
    {
        hit(QStringLiteral("getAnnotationsForDrawing"));
        return m_inner.getAnnotationsForDrawing(drawingId);
    }
    void insertAnnotation(const DrawingAnnotation &annotation) override
    {
        hit(QStringLiteral("insertAnnotation"));
        m_inner.insertAnnotation(annotation);
    }
    void deleteAnnotation(const QString &id) override
    {
        hit(QStringLiteral("deleteAnnotation"));
        m_inner.deleteAnnotation(id);
    }

private:
    // Counts before checking for failure, so a failing call still shows in calls.
    void hit(const QString &operation)
    {
        ++m_calls[operation];
        if (m_failing.contains(operation))
            throw Error(QStringLiteral("disk I/O error"));
    }

    // Destroyed last, after the store and the database, so QTemporaryDir removes the folder and
    // its file only once nothing else uses them.
    QTemporaryDir m_dir;
    DatabaseService m_db;
    DatabaseWorkspaceStore m_inner;
    QHash<QString, int> m_calls;
    QSet<QString> m_failing;
};

} // namespace markora::testing
