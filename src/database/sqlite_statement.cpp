/*
 * Wraps one prepared SQLite statement. The constructor compiles the text and records the column
 * names, plus a list of column indexes sorted by name. bind and bindAll turn QVariant values into
 * SQLite types, step walks the rows, and column and row read values back as QVariants. reset makes
 * the statement ready to use again. Calls go in the order bind, then step until it returns false,
 * then reset. Every SQLite failure becomes an Error through SqliteDatabase::raise.
 */
#include "database/sqlite_statement.h"

#include "common/error.h"
#include "database/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace markora {

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql, bool persistent)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT is set for statements that will be kept and reused, as cached ones
    // are. The length passed is the UTF-8 byte count, so SQLite needs no terminator.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
        persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt, nullptr);
    // raise throws out of the constructor, so the destructor never runs for this object; the
    // handle is finalized and cleared here instead.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        SqliteDatabase::raise(m_db, rc);
    }
    const int count = sqlite3_column_count(m_stmt);
    m_columnNames.reserve(count);
    for (int i = 0; i < count; ++i) {
        m_columnNames.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        m_columnsByName.append(i);
    }
    // The stable sort keeps columns that share a name in their column order.
    std::stable_sort(m_columnsByName.begin(), m_columnsByName.end(),
        [this](int a, int b) { return m_columnNames[a] < m_columnNames[b]; });
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // Both an invalid and a null variant bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString text = value.toString();
            // The length is in bytes, two per UTF-16 unit, so "abc" is 6. SQLITE_TRANSIENT makes
            // SQLite copy the text, because the local string dies at the end of this case.
            rc = sqlite3_bind_text16(
                m_stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        // All four types fit in a signed 64-bit integer, so each binds through toLongLong; true
        // binds as 1.
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            // SQLite has only signed 64-bit integers. 9223372036854775807 still binds, and
            // anything above it is refused before binding.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw Error(QStringLiteral("Database error: an integer value is out of range."));
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // The copy is needed for the same reason as with text: the local byte array outlives
            // the call only until the break.
            rc = sqlite3_bind_blob64(
                m_stmt, index, bytes.constData(), quint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Types not listed, such as dates, must be converted by the caller before they are bound.
        default:
            throw Error(QStringLiteral("Database error: a value of type %1 cannot be stored.")
                            .arg(QString::fromLatin1(value.typeName())));
        }
    }
    if (rc != SQLITE_OK)
        SqliteDatabase::raise(m_db, rc);
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    // SQLite numbers parameters from 1, so list element 0 fills ?1.
    for (qsizetype i = 0; i < values.size(); ++i)
        bind(int(i + 1), values[i]);
}

// Only ROW and DONE return. Any other code throws through raise, including BUSY after the busy
// timeout and constraint failures; raise is noreturn, so no return follows it.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    SqliteDatabase::raise(m_db, rc);
}

void SqliteStatement::reset()
{
    // The result repeats the last step's error, which the step already reported.
    sqlite3_reset(m_stmt);
    // This puts every parameter back to NULL. A reused cached statement therefore never carries an
    // earlier call's values into a call that binds fewer.
    sqlite3_clear_bindings(m_stmt);
}

QVariant SqliteStatement::column(int index) const
{
    // The type is that of the value in the current row, so the same column can give different
    // QVariant types on different rows. NULL falls to default and gives an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        // text16 is called before bytes16 so that the byte count describes the UTF-16 form. The
        // count is then halved into code units.
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, index));
        const int bytes = sqlite3_column_bytes16(m_stmt, index);
        return QVariant(QString::fromUtf16(text, bytes / 2));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return QVariant();
    }
}

QVariantMap SqliteStatement::row() const
{
    QVariantMap map;
    // m_columnsByName gives the names in ascending order, so each insert lands at the end of the
    // map. For example, columns (name, id) are visited as indexes 1 and then 0.
    for (const int i : m_columnsByName)
        map.insert(map.cend(), m_columnNames[i], column(i));
    return map;
}

} // namespace markora
