#include "database/database_service.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/logging.h"
#include "database/database_schema.h"
#include "database/sqlite_database.h"
#include "database/sqlite_transaction.h"
#include "models/date_time_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', u"\"\""_s) + u'"';
}

QString nowText()
{
    return toStoredDateTime(Clock::now());
}

} // namespace

DatabaseService &DatabaseService::instance()
{
    static DatabaseService service;
    return service;
}

DatabaseService::DatabaseService(const QString &path)
    : m_path(path)
{
}

DatabaseService::~DatabaseService() = default;

QString DatabaseService::dbPath() const
{
    if (!m_path.isEmpty())
        return m_path;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/markora.db"_s;
}

SqliteDatabase &DatabaseService::db()
{
    if (!m_db)
        m_db = open();
    return *m_db;
}

void DatabaseService::close()
{
    m_db.reset();
}

std::unique_ptr<SqliteDatabase> DatabaseService::open()
{
    const QString path = dbPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(
            u"The data folder %1 cannot be created."_s.arg(QDir::toNativeSeparators(folder)));

    auto database = std::make_unique<SqliteDatabase>(path);
    // With the write-ahead log a commit is one append to the log, not a wait for the disk:
    // a commit survives a crash or kill of the program, and only a power cut may lose the
    // last few (the file itself stays whole). Readers on other connections, such as a
    // backup being written, see one consistent state and do not hold up the writes.
    database->exec(u"PRAGMA journal_mode=WAL"_s);
    database->exec(u"PRAGMA synchronous=NORMAL"_s);
    // The first read of the file: a file that is not a database fails here, and the handle
    // is dropped so that the next call tries again (for example after a restore).
    const int stored = database->userVersion();
    if (stored < schemaVersion) {
        SqliteTransaction transaction(*database, SqliteTransaction::Mode::Exclusive);
        if (stored == 0)
            createSchema(*database);
        else
            upgradeSchema(*database, stored);
        database->setUserVersion(schemaVersion);
        transaction.commit();
        if (stored == 0)
            qCInfo(lcDb) << "Created" << path;
        else
            qCInfo(lcDb) << "Upgraded" << path << "from version" << stored;
    } else if (stored > schemaVersion) {
        database->setUserVersion(schemaVersion);
    }
    return database;
}

void DatabaseService::insertOrReplace(const QString &table, const QVariantMap &row)
{
    QString columns;
    QString marks;
    QVariantList values;
    values.reserve(row.size());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!values.isEmpty()) {
            columns += u',';
            marks += u',';
        }
        columns += quoted(it.key());
        marks += u'?';
        values.append(it.value());
    }
    db().execute(u"INSERT OR REPLACE INTO "_s + quoted(table) + u" ("_s + columns + u") VALUES ("_s
            + marks + u')',
        values);
}

void DatabaseService::update(const QString &table, const QVariantMap &row, const QString &id)
{
    QString assignments;
    QVariantList values;
    values.reserve(row.size() + 1);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!values.isEmpty())
            assignments += u',';
        assignments += quoted(it.key()) + u"=?"_s;
        values.append(it.value());
    }
    values.append(id);
    db().execute(
        u"UPDATE "_s + quoted(table) + u" SET "_s + assignments + u" WHERE id=?"_s, values);
}

// Projects

QList<Project> DatabaseService::getAllProjects()
{
    QList<Project> projects;
    db().query(u"SELECT * FROM projects ORDER BY updatedAt DESC"_s, {},
        [&](const SqliteStatement &s) { projects.append(Project::fromMap(s.row())); });
    return projects;
}

void DatabaseService::insertProject(const Project &project)
{
    insertOrReplace(u"projects"_s, project.toMap());
}

void DatabaseService::updateProject(const Project &project)
{
    update(u"projects"_s, project.toMap(), project.id);
}

void DatabaseService::deleteProject(const QString &id)
{
    // Everything of the project goes at once: nothing may stay behind in the file (and in
    // every later backup) once the project is gone, and a failure leaves it all in place.
    SqliteDatabase &database = db();
    SqliteTransaction transaction(database, SqliteTransaction::Mode::Immediate);
    database.execute(u"DELETE FROM inspection_items WHERE balloonId IN (SELECT id FROM "
                     "balloons WHERE drawingId IN (SELECT id FROM drawings WHERE projectId=?))"_s,
        {id});
    database.execute(u"DELETE FROM balloons WHERE drawingId IN "
                     "(SELECT id FROM drawings WHERE projectId=?)"_s,
        {id});
    database.execute(u"DELETE FROM annotations WHERE drawingId IN "
                     "(SELECT id FROM drawings WHERE projectId=?)"_s,
        {id});
    database.execute(u"DELETE FROM drawings WHERE projectId=?"_s, {id});
    database.execute(u"DELETE FROM projects WHERE id=?"_s, {id});
    transaction.commit();
}

// Drawings

QList<Drawing> DatabaseService::getDrawingsForProject(const QString &projectId)
{
    QList<Drawing> drawings;
    db().query(u"SELECT * FROM drawings WHERE projectId=? ORDER BY importedAt ASC"_s, {projectId},
        [&](const SqliteStatement &s) { drawings.append(Drawing::fromMap(s.row())); });
    return drawings;
}

void DatabaseService::insertDrawing(const Drawing &drawing)
{
    insertOrReplace(u"drawings"_s, drawing.toMap());
}

void DatabaseService::updateDrawing(const Drawing &drawing)
{
    update(u"drawings"_s, drawing.toMap(), drawing.id);
}

void DatabaseService::updateDrawingPath(const QString &drawingId, const QString &filePath)
{
    db().execute(u"UPDATE drawings SET filePath=? WHERE id=?"_s, {filePath, drawingId});
}

void DatabaseService::deleteDrawing(const QString &id)
{
    db().execute(u"DELETE FROM drawings WHERE id=?"_s, {id});
}

// Balloons and inspection records

QList<Balloon> DatabaseService::getBalloonsForDrawing(const QString &drawingId)
{
    SqliteDatabase &database = db();
    QList<Balloon> balloons;
    QHash<QString, qsizetype> indexById;
    database.query(u"SELECT * FROM balloons WHERE drawingId=? ORDER BY number ASC"_s, {drawingId},
        [&](const SqliteStatement &s) {
            balloons.append(Balloon::fromMap(s.row()));
            indexById.insert(balloons.constLast().id, balloons.size() - 1);
        });
    if (balloons.isEmpty())
        return balloons;

    // Each balloon gets the first inspection row (in table order) with its id, as one lookup
    // per balloon would give; without an index on balloonId each such lookup scans the whole
    // table, so all of this drawing's records are collected in a single scan instead.
    database.query(u"SELECT * FROM inspection_items WHERE balloonId IN "
                   "(SELECT id FROM balloons WHERE drawingId=?) ORDER BY rowid"_s,
        {drawingId}, [&](const SqliteStatement &s) {
            const int key = int(s.columnNames().indexOf(u"balloonId"_s));
            const QString balloonId = s.column(key).toString();
            const auto it = indexById.constFind(balloonId);
            if (it == indexById.constEnd())
                return;
            Balloon &balloon = balloons[*it];
            if (!balloon.inspectionData)
                balloon.inspectionData = InspectionData::fromMap(s.row());
        });
    return balloons;
}

std::optional<InspectionData> DatabaseService::getInspectionForBalloon(const QString &balloonId)
{
    std::optional<InspectionData> data;
    db().query(u"SELECT * FROM inspection_items WHERE balloonId=? LIMIT 1"_s, {balloonId},
        [&](const SqliteStatement &s) { data = InspectionData::fromMap(s.row()); });
    return data;
}

void DatabaseService::insertBalloon(const Balloon &balloon)
{
    QVariantMap row = balloon.toMap();
    const QString now = nowText();
    row.insert(u"createdAt"_s, now);
    row.insert(u"updatedAt"_s, now);
    insertOrReplace(u"balloons"_s, row);
}

void DatabaseService::updateBalloon(const Balloon &balloon)
{
    QVariantMap row = balloon.toMap();
    row.insert(u"updatedAt"_s, nowText());
    update(u"balloons"_s, row, balloon.id);
}

void DatabaseService::deleteBalloon(const QString &id)
{
    SqliteDatabase &database = db();
    // The balloon and its record go together; inside a caller's transaction that one holds.
    std::optional<SqliteTransaction> transaction;
    if (!database.inTransaction())
        transaction.emplace(database, SqliteTransaction::Mode::Immediate);
    database.execute(u"DELETE FROM balloons WHERE id=?"_s, {id});
    database.execute(u"DELETE FROM inspection_items WHERE balloonId=?"_s, {id});
    if (transaction)
        transaction->commit();
}

int DatabaseService::getNextBalloonNumber(const QString &drawingId)
{
    std::optional<qlonglong> highest;
    db().query(u"SELECT number FROM balloons WHERE drawingId=? ORDER BY number DESC LIMIT 1"_s,
        {drawingId}, [&](const SqliteStatement &s) {
            const QVariant value = s.column(0);
            if (value.typeId() != QMetaType::LongLong)
                throw Error(u"Cannot read a stored row of table \"balloons\": field "
                            "\"number\" is not an integer."_s);
            highest = value.toLongLong();
        });
    return highest ? int(*highest + 1) : 1;
}

void DatabaseService::syncBalloonsForDrawing(
    const QString &drawingId, const QList<Balloon> &balloons)
{
    SqliteDatabase &database = db();
    SqliteTransaction transaction(database, SqliteTransaction::Mode::Exclusive);
    // The list is the whole state of the drawing, records included: a balloon the list no
    // longer holds takes its inspection record with it, and so does a balloon the list holds
    // without one (its record was made after the state the list brings back). Undo and redo
    // thus leave no record behind without its balloon, and bring none back that they undid.
    QSet<QString> kept;
    for (const Balloon &balloon : balloons) {
        if (balloon.inspectionData)
            kept.insert(balloon.id);
    }
    QStringList removed;
    database.query(
        u"SELECT id FROM balloons WHERE drawingId=?"_s, {drawingId}, [&](const SqliteStatement &s) {
            const QString id = s.column(0).toString();
            if (!kept.contains(id))
                removed.append(id);
        });
    for (const QString &id : std::as_const(removed))
        database.execute(u"DELETE FROM inspection_items WHERE balloonId=?"_s, {id});
    database.execute(u"DELETE FROM balloons WHERE drawingId=?"_s, {drawingId});
    const QString now = nowText();
    for (const Balloon &balloon : balloons) {
        QVariantMap row = balloon.toMap();
        row.insert(u"createdAt"_s, now);
        row.insert(u"updatedAt"_s, now);
        insertOrReplace(u"balloons"_s, row);
        if (balloon.inspectionData) {
            QVariantMap record = balloon.inspectionData->toMap();
            record.insert(u"createdAt"_s, now);
            record.insert(u"updatedAt"_s, now);
            insertOrReplace(u"inspection_items"_s, record);
        }
    }
    transaction.commit();
}

void DatabaseService::upsertInspection(const InspectionData &data)
{
    QVariantMap row = data.toMap();
    const QString now = nowText();
    row.insert(u"createdAt"_s, now);
    row.insert(u"updatedAt"_s, now);
    insertOrReplace(u"inspection_items"_s, row);
}

// Annotations

QList<DrawingAnnotation> DatabaseService::getAnnotationsForDrawing(const QString &drawingId)
{
    QList<DrawingAnnotation> annotations;
    db().query(u"SELECT * FROM annotations WHERE drawingId=? ORDER BY createdAt ASC"_s, {drawingId},
        [&](const SqliteStatement &s) { annotations.append(DrawingAnnotation::fromMap(s.row())); });
    return annotations;
}

void DatabaseService::insertAnnotation(const DrawingAnnotation &annotation)
{
    QVariantMap row = annotation.toMap();
    const QString now = nowText();
    row.insert(u"createdAt"_s, now);
    row.insert(u"updatedAt"_s, now);
    insertOrReplace(u"annotations"_s, row);
}

void DatabaseService::deleteAnnotation(const QString &id)
{
    db().execute(u"DELETE FROM annotations WHERE id=?"_s, {id});
}

} // namespace markora
