/*
 * Adapts DatabaseService to the balloon and annotation store interfaces. Each read and write
 * passes straight to the DatabaseService call of the same name, so any failure it throws reaches
 * the caller unchanged. inTransaction is the only method that adds behaviour: it wraps a batch of
 * those calls in one SQLite transaction.
 */
#include "providers/database_workspace_store.h"

#include "database/database_service.h"
#include "database/sqlite_transaction.h"

namespace markora {

DatabaseWorkspaceStore::DatabaseWorkspaceStore(DatabaseService &db)
    : m_db(db)
{
}

QList<Balloon> DatabaseWorkspaceStore::getBalloonsForDrawing(const QString &drawingId)
{
    return m_db.getBalloonsForDrawing(drawingId);
}

int DatabaseWorkspaceStore::getNextBalloonNumber(const QString &drawingId)
{
    return m_db.getNextBalloonNumber(drawingId);
}

void DatabaseWorkspaceStore::insertBalloon(const Balloon &balloon)
{
    m_db.insertBalloon(balloon);
}

void DatabaseWorkspaceStore::updateBalloon(const Balloon &balloon)
{
    m_db.updateBalloon(balloon);
}

void DatabaseWorkspaceStore::deleteBalloon(const QString &id)
{
    m_db.deleteBalloon(id);
}

void DatabaseWorkspaceStore::syncBalloonsForDrawing(
    const QString &drawingId, const QList<Balloon> &balloons)
{
    m_db.syncBalloonsForDrawing(drawingId, balloons);
}

void DatabaseWorkspaceStore::upsertInspection(const InspectionData &data)
{
    m_db.upsertInspection(data);
}

void DatabaseWorkspaceStore::inTransaction(const std::function<void()> &writes)
{
    // The transaction is opened in Immediate mode before any of the batch's writes run.
    SqliteTransaction transaction(m_db.db(), SqliteTransaction::Mode::Immediate);
    writes();
    // Commit is reached only after writes returns. If writes throws, commit is skipped and the
    // transaction object is left to close as it goes out of scope.
    transaction.commit();
}

QList<DrawingAnnotation> DatabaseWorkspaceStore::getAnnotationsForDrawing(const QString &drawingId)
{
    return m_db.getAnnotationsForDrawing(drawingId);
}

void DatabaseWorkspaceStore::insertAnnotation(const DrawingAnnotation &annotation)
{
    m_db.insertAnnotation(annotation);
}

void DatabaseWorkspaceStore::deleteAnnotation(const QString &id)
{
    m_db.deleteAnnotation(id);
}

} // namespace markora
