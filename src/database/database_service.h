#pragma once

#include "models/balloon.h"
#include "models/drawing.h"
#include "models/drawing_annotation.h"
#include "models/inspection_data.h"
#include "models/project.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace markora {

class SqliteDatabase;

// The SQLite store of projects, drawings, balloons, inspection records and annotations in
// markora.db, kept with a write-ahead log. Calls are synchronous and come from the interface
// thread; a backup reads the file on a connection of its own. The file is opened
// (created or upgraded) on the first call and kept open; close() is for the restore, and the
// next call opens the file again. Every failure, including a damaged file, reaches the
// caller as an Error with text the screen can show.
class DatabaseService final
{
public:
    static constexpr int schemaVersion = 13;

    // The shared store in the application-support folder.
    static DatabaseService &instance();

    // A store on the given file; an empty path means markora.db in the support folder.
    explicit DatabaseService(const QString &path = {});
    ~DatabaseService();
    Q_DISABLE_COPY_MOVE(DatabaseService)

    QString dbPath() const;
    // The open database, opening the file on first use.
    SqliteDatabase &db();
    bool isOpen() const { return m_db != nullptr; }
    void close();

    QList<Project> getAllProjects();
    void insertProject(const Project &project);
    void updateProject(const Project &project);
    // Deletes the project, its drawings and their balloons, inspection records and
    // annotations in one transaction.
    void deleteProject(const QString &id);

    QList<Drawing> getDrawingsForProject(const QString &projectId);
    void insertDrawing(const Drawing &drawing);
    void updateDrawing(const Drawing &drawing);
    void updateDrawingPath(const QString &drawingId, const QString &filePath);
    void deleteDrawing(const QString &id);

    QList<Balloon> getBalloonsForDrawing(const QString &drawingId);
    std::optional<InspectionData> getInspectionForBalloon(const QString &balloonId);
    void insertBalloon(const Balloon &balloon);
    void updateBalloon(const Balloon &balloon);
    void deleteBalloon(const QString &id);
    int getNextBalloonNumber(const QString &drawingId);
    // Replaces the drawing's balloons by the list in one exclusive transaction, deleting the
    // inspection records of balloons the list drops; on any failure nothing changes and the
    // error reaches the caller.
    void syncBalloonsForDrawing(const QString &drawingId, const QList<Balloon> &balloons);
    void upsertInspection(const InspectionData &data);

    QList<DrawingAnnotation> getAnnotationsForDrawing(const QString &drawingId);
    void insertAnnotation(const DrawingAnnotation &annotation);
    void deleteAnnotation(const QString &id);

private:
    std::unique_ptr<SqliteDatabase> open();
    void insertOrReplace(const QString &table, const QVariantMap &row);
    void update(const QString &table, const QVariantMap &row, const QString &id);

    QString m_path;
    std::unique_ptr<SqliteDatabase> m_db;
};

} // namespace markora
