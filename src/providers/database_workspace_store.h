/*
 * Declares a single store that serves both the balloon list and the annotation list. It holds one
 * DatabaseService by reference and does not own it, so the service must outlive the store. Every
 * override is a thin forward to that service, except inTransaction, which groups one operation's
 * writes into a single transaction.
 */
#pragma once

#include "providers/annotation_store.h"
#include "providers/balloon_store.h"

namespace markora {

class DatabaseService;

// Serves the balloon and annotation lists from the SQLite store.
class DatabaseWorkspaceStore final : public BalloonStore, public AnnotationStore
{
public:
    explicit DatabaseWorkspaceStore(DatabaseService &db);

    QList<Balloon> getBalloonsForDrawing(const QString &drawingId) override;
    int getNextBalloonNumber(const QString &drawingId) override;
    void insertBalloon(const Balloon &balloon) override;
    void updateBalloon(const Balloon &balloon) override;
    void deleteBalloon(const QString &id) override;
    void syncBalloonsForDrawing(const QString &drawingId, const QList<Balloon> &balloons) override;
    void upsertInspection(const InspectionData &data) override;
    void inTransaction(const std::function<void()> &writes) override;

    QList<DrawingAnnotation> getAnnotationsForDrawing(const QString &drawingId) override;
    void insertAnnotation(const DrawingAnnotation &annotation) override;
    void deleteAnnotation(const QString &id) override;

private:
    DatabaseService &m_db;
};

} // namespace markora
