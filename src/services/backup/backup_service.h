#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace markora {

class BackupDialogs;
class DatabaseService;

// Packs the database file and the drawing copies under <documents>/drawings into one .mkbak
// archive (ZIP), and unpacks such an archive over the current data.
//
// The heavy steps (writeArchive, saveArchive, stageRestore) touch no shared state and run on
// a worker thread; the store keeps working meanwhile, since the database is read on a
// connection of its own. swapIn closes the store and moves the unpacked files into place:
// it may run on a worker only while nothing else uses the store. The synchronous flows run
// the steps one after the other for callers without an event loop.
class BackupService final
{
public:
    // Percent done, 0 … 100; called on the thread that runs the step.
    using Progress = std::function<void(int percent)>;

    // No archive may unpack to more than this many times its own size.
    static constexpr qint64 maxExpansion = 200;
    // Room left free on the disk after a restore has unpacked.
    static constexpr qint64 diskMargin = qint64(256) << 20;

    // A restore unpacked and checked beside the data it will replace. Dropping it removes
    // what was unpacked.
    class Staged
    {
    public:
        ~Staged();
        Q_DISABLE_COPY_MOVE(Staged)

        bool hasDatabase() const { return !m_database.isEmpty(); }
        qsizetype fileCount() const { return m_files.size(); }

    private:
        friend class BackupService;
        Staged() = default;
        struct Move
        {
            QString from;
            QString to;
        };
        QString m_documentsStaging;
        QString m_databaseStaging;
        QString m_database;
        QList<Move> m_files;
    };

    // The shared service over the shared store and the standard folders.
    static BackupService &instance();

    // Empty folders mean the standard documents and temporary folders, asked for at each
    // call. The database file is the store's own.
    explicit BackupService(
        DatabaseService &db, const QString &documentsFolder = {}, const QString &tempFolder = {});
    Q_DISABLE_COPY_MOVE(BackupService)

    // Markora_Backup_yyyyMMdd_HHmmss.mkbak for the given local time.
    static QString suggestedFileName(const QDateTime &time);

    // Writes the archive into the temporary folder, asks where to save it and copies it
    // there. Returns the saved path, or nothing when the user cancelled. Throws Error.
    std::optional<QString> createBackup(BackupDialogs &dialogs);

    // Asks for an archive and restores it (restoreFromFile). Returns false when the user
    // cancelled. Throws Error.
    bool restoreBackup(BackupDialogs &dialogs);
    // Restores the archive at path: stageRestore, then swapIn. Throws Error.
    void restoreFromFile(const QString &path);

    // Worker steps of a backup. writeArchive returns the temporary archive's path;
    // saveArchive copies it to the chosen path and removes it. Throw Error.
    QString writeArchive(const Progress &progress = {}) const;
    void saveArchive(const QString &temporaryArchive, const QString &chosen) const;

    // Worker step of a restore: checks every entry (names, links, duplicates, declared and
    // actual sizes), unpacks the archive beside the current data within a size cap (the free
    // disk space less a margin, and never more than maxExpansion × the archive's size), and
    // checks the database there. Nothing of the current data changes; a hostile or damaged
    // archive throws Error with the reason.
    std::unique_ptr<Staged> stageRestore(const QString &path, const Progress &progress = {}) const;
    // Closes the store, moves every unpacked file into place, each in one atomic step, the
    // database first, and opens the store on the restored file. Throws Error.
    void swapIn(Staged &staged);

    // One backup or restore at a time: the flows claim the service while they run.
    bool tryClaim() { return !m_busy.exchange(true); }
    void release() { m_busy = false; }

    QString documentsFolder() const;
    QString tempFolder() const;

private:
    DatabaseService &m_db;
    QString m_documentsFolder;
    QString m_tempFolder;
    std::atomic_bool m_busy = false;
};

} // namespace markora
