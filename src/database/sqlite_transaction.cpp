/*
 * Runs a transaction on a SqliteDatabase. The constructor begins it in the chosen mode, commit
 * ends it and marks it done, and the destructor rolls back one that is still open.
 */
#include "database/sqlite_transaction.h"

#include "common/logging.h"
#include "database/sqlite_database.h"

using namespace Qt::StringLiterals;

namespace markora {

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, Mode mode)
    : m_db(db)
{
    switch (mode) {
    case Mode::Deferred:
        m_db.exec(u"BEGIN DEFERRED"_s);
        break;
    case Mode::Immediate:
        m_db.exec(u"BEGIN IMMEDIATE"_s);
        break;
    case Mode::Exclusive:
        m_db.exec(u"BEGIN EXCLUSIVE"_s);
        break;
    }
}

SqliteTransaction::~SqliteTransaction()
{
    // Some errors (a full disk, for one) already end the transaction inside SQLite.
    if (m_done || !m_db.inTransaction())
        return;
    try {
        // A rollback failure is only logged, because an exception leaving a destructor during
        // unwinding would end the program.
        m_db.exec(u"ROLLBACK"_s);
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "Rollback failed:" << e.what();
    }
}

void SqliteTransaction::commit()
{
    // If COMMIT throws, m_done stays false and the destructor rolls back.
    m_db.exec(u"COMMIT"_s);
    m_done = true;
}

} // namespace markora
