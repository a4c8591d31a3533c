#pragma once

#include "database/sqlite_statement.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <map>
#include <memory>

struct sqlite3;

namespace markora {

// Owns one SQLite connection and the statements prepared on it. Frequently used statements
// are prepared once and reused (cached), which keeps reading a drawing's balloons cheap.
class SqliteDatabase final
{
public:
    static constexpr int busyTimeoutMs = 5000;

    // Where a file comes from. A file from outside (an unpacked backup) is opened only if it
    // exists, and with SQLite's defences for files it did not write: its schema may not call
    // functions with side effects, page cells are checked as they are read, and statements
    // that could damage the file on purpose are refused.
    enum class Origin { own, outside };

    // Opens or creates the file. Throws Error when it cannot be opened.
    explicit SqliteDatabase(const QString &path, Origin origin = Origin::own);
    ~SqliteDatabase();
    Q_DISABLE_COPY_MOVE(SqliteDatabase)

    // Runs statement text without parameters (schema work only).
    void exec(const QString &sql);

    // Binds the parameters, steps through the rows and resets the statement afterwards, even
    // when onRow throws, so no read lock outlives the call.
    template<typename OnRow>
    void query(const QString &sql, const QVariantList &params, OnRow &&onRow)
    {
        SqliteStatement &statement = cached(sql);
        const ResetOnExit guard {statement};
        statement.bindAll(params);
        while (statement.step())
            onRow(statement);
    }
    // Runs a statement that returns no rows; returns the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &params = {});

    SqliteStatement &cached(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    bool inTransaction() const;

    // Writes a consistent copy of the database at sourcePath to targetPath with SQLite's
    // online backup, on connections of its own, so it may run on a worker thread while the
    // store keeps writing. The copy is a single file (no write-ahead log beside it). Throws.
    static void snapshot(const QString &sourcePath, const QString &targetPath);

    // Error text for a failed call on db, in the form the screens show.
    [[noreturn]] static void raise(sqlite3 *db, int code);

private:
    struct ResetOnExit
    {
        SqliteStatement &statement;
        ~ResetOnExit() { statement.reset(); }
    };

    sqlite3 *m_db = nullptr;
    std::map<QString, std::unique_ptr<SqliteStatement>> m_statements;
};

} // namespace markora
