#pragma once

#include <QString>

namespace markora {

// Judges a database file that comes from outside the store (an unpacked backup) by what the
// store needs of it: SQLite's full integrity check, its foreign-key check, and then the
// tables column by column against those the store itself would have once it has opened the
// file. The expected tables are not written down twice: they come from building a new file
// in memory and from running the file's own upgrade steps on it inside a transaction that is
// rolled back, so the file on disk is left as it was.
class DatabaseCheck final
{
public:
    enum class Verdict {
        sound,
        notSqlite, // no SQLite file at all
        damaged, // fails the integrity or foreign-key check, or cannot be read
        newer, // written by a newer schema version than this program knows
        notMarkora, // an SQLite file without any of the store's tables
        schemaMismatch, // the store's tables, but not as the store needs them
    };

    struct Result
    {
        Verdict verdict = Verdict::notSqlite;
        int userVersion = 0;
        // What is wrong, in words (empty when sound).
        QString reason;
    };

    // May run on any thread: it opens connections of its own. Never throws.
    static Result checkFile(const QString &path);
};

} // namespace markora
