#pragma once

#include <QtGlobal>

namespace markora {

class SqliteDatabase;

// Begins a transaction; rolls it back on destruction unless commit() was called, so an
// exception anywhere inside leaves the file as it was.
class SqliteTransaction final
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    SqliteTransaction(SqliteDatabase &db, Mode mode);
    ~SqliteTransaction();
    Q_DISABLE_COPY_MOVE(SqliteTransaction)

    void commit();

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};

} // namespace markora
