#include "database/sqlite_database.h"

#include "common/error.h"
#include "common/logging.h"

#include <sqlite3.h>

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

SqliteDatabase::SqliteDatabase(const QString &path)
{
    const QByteArray file = path.toUtf8();
    // One connection, used from the interface thread only: SQLite's own locking would be
    // pure overhead on every call.
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(u"The database file %1 cannot be opened (%2)."_s.arg(path, detail));
    }
    sqlite3_extended_result_codes(m_db, 1);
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

bool SqliteDatabase::isSoundDatabaseImage(const QByteArray &bytes)
{
    static constexpr char header[] = "SQLite format 3";
    if (bytes.size() < 100 || std::memcmp(bytes.constData(), header, sizeof header) != 0)
        return false;

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    auto *copy = static_cast<unsigned char *>(sqlite3_malloc64(quint64(bytes.size())));
    if (!copy) {
        sqlite3_close_v2(db);
        return false;
    }
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // An in-memory image cannot be read in WAL mode; the check only needs the pages, so the
    // copy is marked as a rollback-journal file.
    copy[18] = copy[18] == 2 ? 1 : copy[18];
    copy[19] = copy[19] == 2 ? 1 : copy[19];
    const int rc = sqlite3_deserialize(db, "main", copy, bytes.size(), bytes.size(),
        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    bool sound = false;
    if (rc == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            sound = text && std::strcmp(text, "ok") == 0;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return sound;
}

} // namespace markora
