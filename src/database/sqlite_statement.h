#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

namespace markora {

// One prepared statement. Values are always bound, never spliced into the text. A statement
// that has stepped holds a read lock until reset, so callers reset it as soon as they are
// done (SqliteDatabase::query and execute do that for them).
class SqliteStatement final
{
public:
    // Throws Error when the text does not compile.
    SqliteStatement(sqlite3 *db, const QString &sql, bool persistent);
    ~SqliteStatement();
    Q_DISABLE_COPY_MOVE(SqliteStatement)

    void bind(int index, const QVariant &value); // index from 1
    void bindAll(const QVariantList &values);

    // Returns true while a row is available; throws Error on failure.
    bool step();
    void reset();

    int columnCount() const { return int(m_columnNames.size()); }
    const QStringList &columnNames() const { return m_columnNames; }
    QVariant column(int index) const;
    // The current row as a map from column name to value (NULL as an invalid QVariant).
    QVariantMap row() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_columnNames;
    // Column indexes in name order: rows are built by appending in key order, which spares
    // the map a search per column.
    QList<int> m_columnsByName;
};

} // namespace markora
