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

    // A restore unpacked and checked beside the data it will replace: the database in a
    // folder beside markora.db, the new drawings folder in a folder beside the drawings
    // folder, each on the disk of what it replaces so that it moves into place by a rename.
    // Dropping it removes what was unpacked.
    class Staged
    {
    public:
        ~Staged();
        Q_DISABLE_COPY_MOVE(Staged)

        bool hasDatabase() const { return m_hasDatabase; }
        bool hasDrawings() const { return m_hasDrawings; }
        // The drawing files the backup holds.
        qsizetype fileCount() const { return m_fileCount; }

    private:
        friend class BackupService;
        Staged() = default;
        QString m_documentsStaging;
        QString m_databaseStaging;
        bool m_hasDatabase = false;
        bool m_hasDrawings = false;
        qsizetype m_fileCount = 0;
        // Set when a failed swap could not put everything back: the folders then hold the
        // user's earlier data and stay.
        bool m_keep = false;
    };

    // Renames one file or folder; throws Error with the reason when it cannot. Every rename
    // of a restore's swap goes through it, so a test can make any one of them fail.
    using Rename = std::function<void(const QString &from, const QString &to)>;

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

    // Worker step of a restore: checks every entry against the disks it will land on (names
    // and their lengths, links, duplicates, a name used both as a file and as a folder, names
    // that differ only in case where the disk does not tell case apart, declared and actual
    // sizes, free space), unpacks the archive beside the current data within a size cap (the
    // free disk space less a margin, and never more than maxExpansion × the archive's size),
    // checks the database there, and builds the whole new drawings folder: the backup's files
    // and, linked rather than copied where the disk allows, the present files the backup
    // does not hold. Everything is flushed to disk once, at the end. Nothing of the current
    // data changes; a hostile or damaged archive throws Error with the reason.
    std::unique_ptr<Staged> stageRestore(const QString &path, const Progress &progress = {}) const;
    // Closes the store and swaps whole: markora.db and the drawings folder each move aside
    // and the staged ones take their place, and the store opens on the restored file. Any
    // failure puts the earlier ones back; the Error then says what the data is now.
    void swapIn(Staged &staged);

    // For tests: the rename the swap uses (std::filesystem::rename by default).
    void setRename(Rename rename);

    // One backup or restore at a time: the flows claim the service while they run.
    bool tryClaim() { return !m_busy.exchange(true); }
    void release() { m_busy = false; }

    QString documentsFolder() const;
    QString tempFolder() const;

private:
    DatabaseService &m_db;
    QString m_documentsFolder;
    QString m_tempFolder;
    Rename m_rename;
    std::atomic_bool m_busy = false;
};

} // namespace markora
