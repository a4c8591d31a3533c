#pragma once

namespace markora {

class SqliteDatabase;

// The five tables of schema version 13, and the steps that bring older files up to it. Both
// run inside the caller's transaction.
void createSchema(SqliteDatabase &db);
// Runs every step for a file at storedVersion. Each statement is guarded: an error (such as
// a column that already exists) is logged and the next statement runs, so an upgrade that
// was interrupted or repeated finishes cleanly.
void upgradeSchema(SqliteDatabase &db, int storedVersion);

} // namespace markora
