#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace markora {

class BackupDialogs;
class DatabaseService;

// Packs the database file and the drawing copies under <documents>/drawings into one .mkbak
// archive (ZIP), and unpacks such an archive over the current data.
class BackupService final
{
public:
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

    // Asks for an archive and restores it. Returns false when the user cancelled. The whole
    // archive is read, decompressed and checked before anything is touched: a file that is
    // not a ZIP archive, a damaged entry or a markora.db that is not a sound SQLite database
    // throws Error with the current data unchanged. Each file is then replaced atomically.
    // The store is closed and reopens by itself on its next call. Throws Error.
    bool restoreBackup(BackupDialogs &dialogs);

    QString documentsFolder() const;
    QString tempFolder() const;

private:
    DatabaseService &m_db;
    QString m_documentsFolder;
    QString m_tempFolder;
};

} // namespace markora
