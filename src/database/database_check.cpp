/*
 * Decides whether an SQLite file can be opened as a Markora store, returning a verdict and a
 * sentence naming the first problem found. checkFile runs its checks in order: the file header,
 * SQLite's integrity and foreign-key checks, the schema version, then a comparison of the file's
 * tables with a reference schema. The reference is built once by running createSchema on an
 * in-memory database and reading it back with the same helpers that read the file, so both sides
 * are described the same way. An Error not caught by the schema comparison makes the verdict
 * damaged.
 */
#include "database/database_check.h"

#include "common/error.h"
#include "common/logging.h"
#include "database/database_schema.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "database/sqlite_transaction.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

struct Column
{
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue; // the default's text as written, or invalid for none
    int primaryKey = 0;
    int hidden = 0; // 0 for an ordinary column; generated and virtual-table columns are not 0

    // Compares everything but the name, which the caller has already matched. Types are compared
    // without regard to case, and a default must be present on both sides with the same text.
    bool sameAs(const Column &other) const
    {
        return type.compare(other.type, Qt::CaseInsensitive) == 0 && notNull == other.notNull
            && defaultValue.isValid() == other.defaultValue.isValid()
            && defaultValue.toString() == other.defaultValue.toString()
            && primaryKey == other.primaryKey && hidden == other.hidden;
    }
    QString describe() const
    {
        // Builds the text used in messages: a TEXT NOT NULL column with default 'x' reads "TEXT
        // NOT NULL DEFAULT 'x'".
        QString text = type.isEmpty() ? u"without a type"_s : type;
        if (primaryKey)
            text += u" PRIMARY KEY"_s;
        if (notNull)
            text += u" NOT NULL"_s;
        if (defaultValue.isValid())
            text += u" DEFAULT "_s + defaultValue.toString();
        if (hidden)
            text += u" (generated)"_s;
        return text;
    }
};

struct Table
{
    QString name;
    QList<Column> columns;
    // The unique indexes, each as "origin:partial" (pk, u for UNIQUE, c for CREATE INDEX).
    QStringList uniqueIndexes;
};

// Rows are ordered by column id, so the list follows the columns' declared order.
QList<Column> columnsOf(SqliteDatabase &db, const QString &table)
{
    QList<Column> columns;
    db.query(u"SELECT name, type, \"notnull\", dflt_value, pk, hidden "
             "FROM pragma_table_xinfo(?) ORDER BY cid"_s,
        {table}, [&](const SqliteStatement &row) {
            columns.append(
                {row.column(0).toString(), row.column(1).toString(), row.column(2).toInt() != 0,
                    row.column(3), row.column(4).toInt(), row.column(5).toInt()});
        });
    return columns;
}

QStringList uniqueIndexesOf(SqliteDatabase &db, const QString &table)
{
    QStringList indexes;
    db.query(u"SELECT origin, partial FROM pragma_index_list(?) WHERE \"unique\" = 1"_s, {table},
        [&](const SqliteStatement &row) {
            // Only the origin and partial flag are kept, not the index name, so indexes that
            // differ only by name compare equal. A primary-key index would read "pk:0".
            indexes.append(row.column(0).toString() + u':' + row.column(1).toString());
        });
    // The list is sorted so that the order in which SQLite lists the indexes does not matter.
    indexes.sort();
    return indexes;
}

QList<Table> tablesOf(SqliteDatabase &db)
{
    QStringList names;
    // Internal tables whose names start with sqlite are left out. The names are gathered before
    // the per-table queries run, so no query is started inside another's row callback.
    db.query(u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
             "ORDER BY rowid"_s,
        {}, [&](const SqliteStatement &row) { names.append(row.column(0).toString()); });
    QList<Table> tables;
    for (const QString &name : std::as_const(names))
        tables.append({name, columnsOf(db, name), uniqueIndexesOf(db, name)});
    return tables;
}

// The tables of a file the store has just created, built in memory by the store's own code.
const QList<Table> &expectedTables()
{
    // The reference is a function-local static: it is built on the first call and reused, and C++
    // guarantees a single initialisation even across threads.
    static const QList<Table> tables = [] {
        SqliteDatabase fresh(u":memory:"_s);
        createSchema(fresh);
        return tablesOf(fresh);
    }();
    return tables;
}

bool hasTable(SqliteDatabase &db, const QString &name)
{
    bool found = false;
    // The lookup ignores case, as SQLite does for table names.
    db.query(u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"_s,
        {name}, [&](const SqliteStatement &) { found = true; });
    return found;
}

// The first difference between the file's tables and the expected ones that the store would
// stumble on, or an empty string. Columns the store does not know are borne as long as a
// row can be written without them; anything that changes what a write does (a unique index
// of its own, a trigger) is not.
QString schemaDifference(SqliteDatabase &db)
{
    QString objects;
    // Any trigger or view is reported before the tables are compared; LIMIT 1 names just the
    // first.
    db.query(u"SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view') LIMIT 1"_s,
        {}, [&](const SqliteStatement &row) {
            objects = u"it holds a %1 (%2), which Markora never makes"_s.arg(
                row.column(0).toString(), row.column(1).toString());
        });
    if (!objects.isEmpty())
        return objects;

    for (const Table &expected : expectedTables()) {
        // Tables are checked in the reference's order, and the first problem ends the check.
        if (!hasTable(db, expected.name))
            return u"it has no table %1"_s.arg(expected.name);
        const QList<Column> present = columnsOf(db, expected.name);
        for (const Column &want : expected.columns) {
            // Column names are matched by their exact text.
            const auto it = std::find_if(present.begin(), present.end(),
                [&](const Column &c) { return c.name == want.name; });
            if (it == present.end())
                return u"the table %1 has no column %2"_s.arg(expected.name, want.name);
            if (!it->sameAs(want))
                return u"the column %1.%2 is %3 where Markora has %4"_s.arg(
                    expected.name, want.name, it->describe(), want.describe());
        }
        for (const Column &own : present) {
            const bool known = std::any_of(expected.columns.begin(), expected.columns.end(),
                [&](const Column &c) { return c.name == own.name; });
            if (known)
                continue;
            // An unknown column is accepted only if a row can be written without naming it: it
            // must be an ordinary column that is nullable or has a default, and it must lie
            // outside the primary key. An extra nullable note TEXT column passes; note TEXT NOT
            // NULL without a default fails.
            if (own.hidden || (own.notNull && !own.defaultValue.isValid()) || own.primaryKey)
                return u"the table %1 has a column %2 (%3) that Markora does not know and "
                       "could not fill"_s.arg(expected.name, own.name, own.describe());
        }
        // Both lists are sorted, so this catches an extra unique index, a missing one, or one
        // whose partial flag differs.
        if (uniqueIndexesOf(db, expected.name) != expected.uniqueIndexes)
            return u"the table %1 has unique keys of its own"_s.arg(expected.name);
    }
    return {};
}

QStringList firstLines(SqliteDatabase &db, const QString &sql, int limit)
{
    QStringList lines;
    db.query(sql, {}, [&](const SqliteStatement &row) {
        // Rows past the limit are still stepped through, but dropped.
        if (lines.size() < limit)
            lines.append(row.column(0).toString());
    });
    return lines;
}

} // namespace

DatabaseCheck::Result DatabaseCheck::checkFile(const QString &path)
{
    Result result;
    {
        // The block closes the file before SQLite opens it.
        QFile file(path);
        static constexpr char header[] = "SQLite format 3";
        // A missing, unreadable or short file fails here too. sizeof header is 16, so the trailing
        // zero byte is part of the comparison, as in the standard SQLite header.
        if (!file.open(QIODevice::ReadOnly)
            || file.read(sizeof header) != QByteArray(header, sizeof header)) {
            result.reason = u"it is not an SQLite database"_s;
            return result;
        }
    }
    try {
        SqliteDatabase db(path, SqliteDatabase::Origin::outside);
        result.userVersion = db.userVersion();

        // A sound file gives the single row "ok"; otherwise at most three problem lines go into
        // the message.
        const QStringList integrity = firstLines(db, u"PRAGMA integrity_check"_s, 3);
        if (integrity != QStringList {u"ok"_s}) {
            result.verdict = Verdict::damaged;
            result.reason = u"it fails SQLite's integrity check (%1)"_s.arg(integrity.join(u"; "));
            return result;
        }
        QString violation;
        db.query(u"SELECT \"table\", rowid, parent FROM pragma_foreign_key_check LIMIT 1"_s, {},
            [&](const SqliteStatement &row) {
                violation = u"row %1 of the table %2 refers to a missing row of %3"_s.arg(
                    row.column(1).toString(), row.column(0).toString(), row.column(2).toString());
            });
        if (!violation.isEmpty()) {
            result.verdict = Verdict::damaged;
            result.reason = u"it fails its foreign-key check: "_s + violation;
            return result;
        }

        // A newer version is rejected before any upgrade or comparison, so its tables are never
        // measured against the older reference.
        if (result.userVersion > DatabaseService::schemaVersion) {
            result.verdict = Verdict::newer;
            result.reason
                = u"it comes from a newer Markora (schema version %1)"_s.arg(result.userVersion);
            return result;
        }
        const bool anyKnownTable = std::any_of(expectedTables().begin(), expectedTables().end(),
            [&](const Table &t) { return hasTable(db, t.name); });
        // A fresh SQLite file has user_version 0. A file with a version but none of the expected
        // tables is also not Markora data.
        if (result.userVersion < 1 || !anyKnownTable) {
            result.verdict = Verdict::notMarkora;
            result.reason = u"it holds no Markora data"_s;
            return result;
        }

        // The file as the store will see it once it has opened it: the upgrade steps for its
        // version run here too, and are rolled back.
        QString difference;
        {
            // The exclusive lock keeps other connections away from the file while the upgrade
            // steps run.
            SqliteTransaction transaction(db, SqliteTransaction::Mode::Exclusive);
            try {
                if (result.userVersion < DatabaseService::schemaVersion)
                    upgradeSchema(db, result.userVersion);
                difference = schemaDifference(db);
            } catch (const Error &e) {
                // When the upgrade or the comparison throws, a missing expected table is named if
                // there is one, and only the first found is kept. Otherwise the error text is
                // used.
                for (const Table &t : expectedTables()) {
                    if (difference.isEmpty() && !hasTable(db, t.name))
                        difference = u"it has no table %1"_s.arg(t.name);
                }
                if (difference.isEmpty())
                    difference = u"its tables cannot be brought up to date (%1)"_s.arg(e.message());
            }
        }
        if (!difference.isEmpty()) {
            result.verdict = Verdict::schemaMismatch;
            result.reason = u"its tables are not those of Markora's schema version %1: %2"_s.arg(
                QString::number(result.userVersion), difference);
            return result;
        }
        result.verdict = Verdict::sound;
        result.reason.clear();
    } catch (const Error &e) {
        qCInfo(lcDb) << "Checked database is unreadable:" << e.message();
        result.verdict = Verdict::damaged;
        result.reason = u"it cannot be read (%1)"_s.arg(e.message());
    }
    return result;
}

} // namespace markora
