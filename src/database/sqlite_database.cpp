#include "database/sqlite_database.h"

#include "common/error.h"
#include "common/logging.h"

#include <sqlite3.h>

#include <QFile>

#include <cstring>

using namespace Qt::StringLiterals;

namespace markora {

void SqliteDatabase::raise(sqlite3 *db, int code)
{
    const int primary = code & 0xFF;
    const QString detail
        = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    qCDebug(lcDb) << "SQLite error" << code << detail;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw Error(
            u"The database file is damaged or is not a Markora database (%1)."_s.arg(detail));
    throw Error(u"Database error: %1"_s.arg(detail));
}

SqliteDatabase::SqliteDatabase(const QString &path, Origin origin)
{
    const QByteArray file = path.toUtf8();
    // One connection, used from the interface thread only: SQLite's own locking would be
    // pure overhead on every call.
    const int create = origin == Origin::own ? SQLITE_OPEN_CREATE : 0;
    const int rc = sqlite3_open_v2(
        file.constData(), &m_db, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(u"The database file %1 cannot be opened (%2)."_s.arg(path, detail));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection (a backup being written, or a second program) may hold the file
    // for a moment; wait for it instead of failing the write.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    if (origin == Origin::outside) {
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        const int checks = sqlite3_exec(
            m_db, "PRAGMA cell_size_check=ON; PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        if (checks != SQLITE_OK) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw Error(u"The database file %1 cannot be opened (%2)."_s.arg(path, detail));
        }
    }
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements first: a connection with live statements does not close.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(m_db, rc);
}

qint64 SqliteDatabase::execute(const QString &sql, const QVariantList &params)
{
    SqliteStatement &statement = cached(sql);
    const ResetOnExit guard {statement};
    statement.bindAll(params);
    while (statement.step()) { }
    return sqlite3_changes64(m_db);
}

SqliteStatement &SqliteDatabase::cached(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<SqliteStatement>(m_db, sql, true)).first;
    it->second->reset();
    return *it->second;
}

int SqliteDatabase::userVersion()
{
    int version = 0;
    query(u"PRAGMA user_version"_s, {},
        [&](const SqliteStatement &s) { version = s.column(0).toInt(); });
    return version;
}

void SqliteDatabase::setUserVersion(int version)
{
    // PRAGMA takes no parameters; the number is ours, not outside input.
    exec(u"PRAGMA user_version = %1"_s.arg(version));
}

bool SqliteDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

namespace {

// A connection of a worker's own, closed on every way out.
struct OwnConnection
{
    sqlite3 *db = nullptr;
    OwnConnection(const QString &path, int flags)
    {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
            const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
            sqlite3_close_v2(db);
            db = nullptr;
            throw Error(u"The database file %1 cannot be opened (%2)."_s.arg(path, detail));
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, SqliteDatabase::busyTimeoutMs);
    }
    ~OwnConnection() { sqlite3_close_v2(db); }
    Q_DISABLE_COPY_MOVE(OwnConnection)

    // The first column of the first row, or an empty string when there is none.
    QString firstText(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        QString text;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            SqliteDatabase::raise(db, rc);
        }
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            SqliteDatabase::raise(db, step);
        return text;
    }
};

} // namespace

void SqliteDatabase::snapshot(const QString &sourcePath, const QString &targetPath)
{
    QFile::remove(targetPath);
    {
        const OwnConnection source(sourcePath, SQLITE_OPEN_READWRITE);
        const OwnConnection target(targetPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", source.db, "main");
        if (!backup)
            raise(target.db, sqlite3_errcode(target.db));
        // One step copies every page inside one read transaction: with the write-ahead log
        // the store's writers are not held up, and the copy is the state of one moment.
        int rc = sqlite3_backup_step(backup, -1);
        while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
            rc = sqlite3_backup_step(backup, -1);
        }
        const int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            raise(target.db, rc);
        if (finish != SQLITE_OK)
            raise(target.db, finish);
        // The copy travels alone: no log file may be needed to read it.
        if (target.firstText("PRAGMA journal_mode=DELETE").compare(u"delete", Qt::CaseInsensitive)
            != 0)
            throw Error(u"The database copy could not be made self-contained."_s);
    }
}

} // namespace markora
