/*
 * Builds the store's five tables in a new file and brings an older file's tables up to the same
 * columns in the same order. The table texts below are shared: createSchema runs them as they are,
 * and putColumnsInOrder creates a renamed copy of each so SQLite can report the column list a new
 * file would have. upgradeSchema first runs the guarded ALTER steps that the stored version still
 * lacks, then reorders every table. runGuarded depends on the caller's transaction staying open
 * across statement errors, so both functions must run inside one.
 */
#include "database/database_schema.h"

#include "common/error.h"
#include "common/logging.h"
#include "database/sqlite_database.h"

#include <QString>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Column definitions are written exactly as the upgrade steps add them, so an upgraded file
// and a new one report the same types and defaults.
const QString projectsTable = u"CREATE TABLE projects ("
                              "id TEXT PRIMARY KEY, "
                              "name TEXT NOT NULL, "
                              "partNumber TEXT NOT NULL, "
                              "revision TEXT NOT NULL, "
                              "customer TEXT NOT NULL, "
                              "status TEXT DEFAULT 'inProgress', "
                              "notes TEXT, "
                              "firstArticle TEXT, "
                              "createdAt TEXT NOT NULL, "
                              "updatedAt TEXT NOT NULL)"_s;

// Each text begins "CREATE TABLE <name> (" with a single space before the parenthesis.
// putColumnsInOrder finds that exact text to rename its copy, so other spacing would make it
// create the existing table again and fail.
const QString drawingsTable = u"CREATE TABLE drawings ("
                              "id TEXT PRIMARY KEY, "
                              "projectId TEXT NOT NULL, "
                              "name TEXT NOT NULL, "
                              "filePath TEXT NOT NULL, "
                              "type TEXT NOT NULL, "
                              "pageCount INTEGER DEFAULT 1, "
                              "importedAt TEXT NOT NULL, "
                              "revisions TEXT)"_s;

// rotation, gdtSymbol and datumReference sit here before createdAt, but upgrade steps 3 to 5
// append them after updatedAt. That difference in order is what putColumnsInOrder later removes.
const QString balloonsTable = u"CREATE TABLE balloons ("
                              "id TEXT PRIMARY KEY, "
                              "drawingId TEXT NOT NULL, "
                              "normalizedX REAL NOT NULL, "
                              "normalizedY REAL NOT NULL, "
                              "leaderEndDx REAL DEFAULT 0, "
                              "leaderEndDy REAL DEFAULT 40, "
                              "number INTEGER NOT NULL, "
                              "shape TEXT DEFAULT 'circle', "
                              "colorValue INTEGER DEFAULT 4294961920, "
                              "scale REAL DEFAULT 1.0, "
                              "opacity REAL DEFAULT 1.0, "
                              "isVisible INTEGER DEFAULT 1, "
                              "pageIndex INTEGER DEFAULT 0, "
                              "rectWidth REAL, "
                              "rectHeight REAL, "
                              "rotation REAL, "
                              "gdtSymbol TEXT, "
                              "datumReference TEXT, "
                              "createdAt TEXT NOT NULL, "
                              "updatedAt TEXT NOT NULL)"_s;

// gdtType through photoPath are in the order that steps 4 to 9 add them, but an upgraded file has
// them after updatedAt. uom, frequency and supplier1 to supplier5 come from no step, so they must
// already be in any older file.
const QString inspectionItemsTable = u"CREATE TABLE inspection_items ("
                                     "id TEXT PRIMARY KEY, "
                                     "balloonId TEXT NOT NULL, "
                                     "dimensionValue TEXT, "
                                     "tolerancePlus TEXT, "
                                     "toleranceMinus TEXT, "
                                     "nominalValue TEXT, "
                                     "upperLimit TEXT, "
                                     "lowerLimit TEXT, "
                                     "featureDescription TEXT, "
                                     "measurementMethod TEXT, "
                                     "instrument TEXT, "
                                     "criticality TEXT DEFAULT 'minor', "
                                     "specificationReference TEXT, "
                                     "notes TEXT, "
                                     "status TEXT DEFAULT 'pending', "
                                     "actualValue TEXT, "
                                     "inspector TEXT, "
                                     "inspectedAt TEXT, "
                                     "uom TEXT, "
                                     "frequency TEXT, "
                                     "supplier1 TEXT, "
                                     "supplier2 TEXT, "
                                     "supplier3 TEXT, "
                                     "supplier4 TEXT, "
                                     "supplier5 TEXT, "
                                     "gdtType TEXT, "
                                     "datumReference TEXT, "
                                     "operation TEXT, "
                                     "places INTEGER, "
                                     "measurementType TEXT, "
                                     "serialNumber TEXT, "
                                     "lotNumber TEXT, "
                                     "calibrationDue TEXT, "
                                     "ncrNumber TEXT, "
                                     "signOffInspector INTEGER DEFAULT 0, "
                                     "signOffQE INTEGER DEFAULT 0, "
                                     "signOffCustomer INTEGER DEFAULT 0, "
                                     "photoPath TEXT, "
                                     "createdAt TEXT NOT NULL, "
                                     "updatedAt TEXT NOT NULL)"_s;

// Kept without its CREATE prefix because createSchema, the version-2 step and the reordering each
// add their own prefix, one of them with IF NOT EXISTS.
const QString annotationsColumns = u"("
                                   "id TEXT PRIMARY KEY, "
                                   "drawingId TEXT NOT NULL, "
                                   "pageIndex INTEGER DEFAULT 0, "
                                   "type TEXT NOT NULL, "
                                   "x1 REAL NOT NULL, "
                                   "y1 REAL NOT NULL, "
                                   "x2 REAL NOT NULL, "
                                   "y2 REAL NOT NULL, "
                                   "text TEXT, "
                                   "colorValue INTEGER DEFAULT 4294901760, "
                                   "strokeWidth REAL DEFAULT 2.0, "
                                   "fontSize REAL DEFAULT 14.0, "
                                   "isVisible INTEGER DEFAULT 1, "
                                   "createdAt TEXT NOT NULL, "
                                   "updatedAt TEXT NOT NULL)"_s;

// A step's statements run only for a file whose stored version is below belowVersion. For example,
// a file at version 8 runs the steps for 9 through 13.
struct UpgradeStep
{
    int belowVersion;
    std::initializer_list<const char16_t *> statements;
};

// Swallows a failing statement only while the transaction is still open, so later statements and
// steps keep running.
void runGuarded(SqliteDatabase &db, const QString &sql)
{
    try {
        db.exec(sql);
    } catch (const Error &e) {
        qCDebug(lcDb) << "Upgrade statement skipped:" << sql << "-" << e.message();
        // Statement errors leave the transaction open; the few that end it (a full disk)
        // must stop the upgrade, or the remaining steps would run outside it.
        if (!db.inTransaction())
            throw;
    }
}

// Returns the names in declaration order (cid). A table the file does not have yields no rows, so
// the list is empty.
QStringList columnNames(SqliteDatabase &db, const QString &table)
{
    QStringList names;
    db.query(u"SELECT name FROM pragma_table_info(?) ORDER BY cid"_s, {table},
        [&](const SqliteStatement &row) { names.append(row.column(0).toString()); });
    return names;
}

// Columns added by ALTER TABLE land at the end of their table. Once the upgrade steps have
// run, a table whose columns are all known but stand in another order is rebuilt in the
// order a new file has, so an upgraded file and a new one are alike column for column.
// A table with columns of its own is left as it is rather than lose them.
void putColumnsInOrder(SqliteDatabase &db, const QString &table, const QString &definition)
{
    // The copy is built under this name beside the original, and it takes the original's name only
    // after the original is dropped.
    const QString rebuilt = table + u"_reordered"_s;
    QString create = definition;
    create.replace(u"CREATE TABLE "_s + table + u' ', u"CREATE TABLE "_s + rebuilt + u' ');
    // Clears a table of this name that the file may already hold, which would otherwise make the
    // CREATE fail.
    db.exec(u"DROP TABLE IF EXISTS "_s + rebuilt);
    db.exec(create);
    // Read back from SQLite rather than parsed from the text, so both lists name columns exactly
    // as SQLite reports them.
    const QStringList wanted = columnNames(db, rebuilt);
    const QStringList present = columnNames(db, table);
    bool onlyKnown = true;
    for (const QString &name : present)
        onlyKnown = onlyKnown && wanted.contains(name);
    // Example: an upgraded balloons table has every known column but rotation after updatedAt, so
    // the lists differ and the table is rebuilt. If it held an extra column, onlyKnown would be
    // false and the copy would be dropped. A known column the file lacks still triggers a rebuild,
    // taking the definition's default.
    if (present == wanted || !onlyKnown) {
        db.exec(u"DROP TABLE "_s + rebuilt);
        return;
    }
    // Identifiers come from our own schema and from the file's own column list, quoted.
    QStringList quoted;
    for (const QString &name : present)
        quoted.append(u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"');
    const QString columns = quoted.join(u", "_s);
    // Copies by column name, so each value lands in its own column whatever its position was.
    db.exec(
        u"INSERT INTO "_s + rebuilt + u" (" + columns + u") SELECT " + columns + u" FROM " + table);
    // The drop has to come before the rename, which needs the name free. Both run in the caller's
    // transaction, so a failure between them leaves the original table in place.
    db.exec(u"DROP TABLE "_s + table);
    db.exec(u"ALTER TABLE "_s + rebuilt + u" RENAME TO "_s + table);
}

} // namespace

// Has no IF NOT EXISTS, so a file that already has any of these tables makes this throw. It is
// meant only for an empty file.
void createSchema(SqliteDatabase &db)
{
    db.exec(projectsTable);
    db.exec(drawingsTable);
    db.exec(balloonsTable);
    db.exec(inspectionItemsTable);
    db.exec(u"CREATE TABLE annotations "_s + annotationsColumns);
}

// Example: for storedVersion 10, the steps below 3 through 10 are skipped, then opacity, status
// and firstArticle are added. After that, all five tables are reordered.
void upgradeSchema(SqliteDatabase &db, int storedVersion)
{
    static const UpgradeStep steps[] = {
        {3, {u"ALTER TABLE balloons ADD COLUMN rotation REAL"}},
        {4,
            {u"ALTER TABLE balloons ADD COLUMN gdtSymbol TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN gdtType TEXT"}},
        {5,
            {u"ALTER TABLE balloons ADD COLUMN datumReference TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN datumReference TEXT"}},
        {7, {u"ALTER TABLE inspection_items ADD COLUMN operation TEXT"}},
        {8,
            {u"ALTER TABLE inspection_items ADD COLUMN places INTEGER",
                u"ALTER TABLE inspection_items ADD COLUMN measurementType TEXT"}},
        {9,
            {u"ALTER TABLE inspection_items ADD COLUMN serialNumber TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN lotNumber TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN calibrationDue TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN ncrNumber TEXT",
                u"ALTER TABLE inspection_items ADD COLUMN signOffInspector INTEGER DEFAULT 0",
                u"ALTER TABLE inspection_items ADD COLUMN signOffQE INTEGER DEFAULT 0",
                u"ALTER TABLE inspection_items ADD COLUMN signOffCustomer INTEGER DEFAULT 0",
                u"ALTER TABLE inspection_items ADD COLUMN photoPath TEXT"}},
        {10, {u"ALTER TABLE drawings ADD COLUMN revisions TEXT"}},
        {11, {u"ALTER TABLE balloons ADD COLUMN opacity REAL DEFAULT 1.0"}},
        {12, {u"ALTER TABLE projects ADD COLUMN status TEXT DEFAULT 'inProgress'"}},
        {13, {u"ALTER TABLE projects ADD COLUMN firstArticle TEXT"}},
    };

    // The annotations table comes at version 2 and has no UpgradeStep. IF NOT EXISTS lets a
    // repeated upgrade pass over it.
    if (storedVersion < 2)
        runGuarded(db, u"CREATE TABLE IF NOT EXISTS annotations "_s + annotationsColumns);
    for (const UpgradeStep &step : steps) {
        // Steps are in ascending order, so a file runs exactly those above its version, in the
        // order the columns were introduced.
        if (storedVersion >= step.belowVersion)
            continue;
        for (const char16_t *statement : step.statements)
            runGuarded(db, QString::fromUtf16(statement));
    }

    // The reordering runs on every upgrade, even one whose steps were all skipped. Its statements
    // are not guarded, so any error here reaches the caller and ends the transaction.
    putColumnsInOrder(db, u"projects"_s, projectsTable);
    putColumnsInOrder(db, u"drawings"_s, drawingsTable);
    putColumnsInOrder(db, u"balloons"_s, balloonsTable);
    putColumnsInOrder(db, u"inspection_items"_s, inspectionItemsTable);
    putColumnsInOrder(db, u"annotations"_s, u"CREATE TABLE annotations "_s + annotationsColumns);
}

} // namespace markora
