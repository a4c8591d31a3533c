#include "services/backup/backup_service.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/logging.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/zip_archive_reader.h"
#include "services/backup/zip_archive_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

const QString databaseEntry = u"markora.db"_s;
const QString drawingsFolderName = u"drawings"_s;

// The path below the documents folder that an entry may be written to, or an empty string
// when the name is absolute or climbs out. Backslashes count as separators: archives made
// on Windows may use them, and on Windows they would climb out just the same.
QString safeRelativePath(const QString &entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || QDir::isAbsolutePath(name)
        || (name.size() >= 2 && name[0].isLetter() && name[1] == u':'))
        return {};
    const QString cleaned = QDir::cleanPath(name);
    if (cleaned.isEmpty() || cleaned == u"." || cleaned == u".." || cleaned.startsWith(u"../")
        || cleaned.startsWith(u'/'))
        return {};
    return cleaned;
}

void writeAtomically(const QString &target, const QByteArray &bytes)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(u"The folder %1 cannot be created."_s.arg(QDir::toNativeSeparators(folder)));
    // A link in place of the file is replaced, never written through.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        throw Error(u"%1 cannot be replaced."_s.arg(QDir::toNativeSeparators(target)));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(u"%1 cannot be written (%2)."_s.arg(
            QDir::toNativeSeparators(target), file.errorString()));
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(
            u"%1 cannot be read (%2)."_s.arg(QDir::toNativeSeparators(from), source.errorString()));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw Error(u"%1 cannot be written (%2)."_s.arg(
            QDir::toNativeSeparators(to), target.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            throw Error(u"%1 cannot be read (%2)."_s.arg(
                QDir::toNativeSeparators(from), source.errorString()));
        if (n == 0)
            break;
        if (target.write(buffer.constData(), n) != n)
            throw Error(u"%1 cannot be written (%2)."_s.arg(
                QDir::toNativeSeparators(to), target.errorString()));
    }
    if (!target.commit())
        throw Error(u"%1 cannot be written (%2)."_s.arg(
            QDir::toNativeSeparators(to), target.errorString()));
}

} // namespace

BackupService &BackupService::instance()
{
    static BackupService service(DatabaseService::instance());
    return service;
}

BackupService::BackupService(
    DatabaseService &db, const QString &documentsFolder, const QString &tempFolder)
    : m_db(db)
    , m_documentsFolder(documentsFolder)
    , m_tempFolder(tempFolder)
{
}

QString BackupService::documentsFolder() const
{
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString BackupService::tempFolder() const
{
    if (!m_tempFolder.isEmpty())
        return m_tempFolder;
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString BackupService::suggestedFileName(const QDateTime &time)
{
    return u"Markora_Backup_"_s + time.toLocalTime().toString(u"yyyyMMdd_HHmmss"_s) + u".mkbak"_s;
}

std::optional<QString> BackupService::createBackup(BackupDialogs &dialogs)
{
    const QString fileName = suggestedFileName(Clock::now());
    const QString temp = tempFolder();
    if (!QDir().mkpath(temp))
        throw Error(
            u"The temporary folder %1 cannot be created."_s.arg(QDir::toNativeSeparators(temp)));
    const QString archivePath = QDir(temp).filePath(fileName);

    {
        ZipArchiveWriter archive(archivePath);
        // The store keeps its file open; with no transaction running between calls, the
        // file on disk is complete and is copied as it is.
        const QFileInfo database(m_db.dbPath());
        if (database.isFile())
            archive.addFile(database.absoluteFilePath(), databaseEntry);

        const QDir documents(documentsFolder());
        const QString drawings = documents.filePath(drawingsFolderName);
        if (QFileInfo(drawings).isDir()) {
            QStringList files;
            // Links are neither followed into nor archived; only regular files are.
            QDirIterator it(drawings,
                QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                if (info.isSymLink() || !info.isFile())
                    continue;
                files.append(documents.relativeFilePath(info.filePath()));
            }
            std::sort(files.begin(), files.end());
            for (const QString &relative : files)
                archive.addFile(documents.filePath(relative), relative);
        }
        archive.close();
    }

    const QString chosen = dialogs.saveFileName(u"Save Backup"_s, fileName);
    if (chosen.isEmpty()) {
        QFile::remove(archivePath);
        return std::nullopt;
    }
    if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(archivePath).absoluteFilePath()) {
        copyFile(archivePath, chosen);
        QFile::remove(archivePath);
    }
    qCInfo(lcBackup) << "Backup saved to" << chosen;
    return chosen;
}

bool BackupService::restoreBackup(BackupDialogs &dialogs)
{
    const QString path = dialogs.openFileName(u"Open Backup File"_s);
    if (path.isEmpty())
        return false;

    QList<ZipArchiveReader::Entry> entries;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"%1 cannot be read (%2)."_s.arg(
                QDir::toNativeSeparators(path), file.errorString()));
        entries = ZipArchiveReader::readAll(file.readAll());
    }

    // Decide every target, and check the database, before anything is replaced.
    struct Write
    {
        QString target;
        QByteArray bytes;
        bool isDatabase = false;
    };
    QList<Write> writes;
    const QDir documents(documentsFolder());
    for (ZipArchiveReader::Entry &entry : entries) {
        if (entry.isDirectory)
            continue;
        if (entry.isSymbolicLink) {
            qCWarning(lcBackup) << "Skipping link entry" << entry.name;
            continue;
        }
        if (entry.name == databaseEntry) {
            if (!SqliteDatabase::isSoundDatabaseImage(entry.data))
                throw Error(u"The backup's database (markora.db) is not a valid SQLite "
                            "database. Nothing was restored."_s);
            writes.append({m_db.dbPath(), std::move(entry.data), true});
            continue;
        }
        const QString relative = safeRelativePath(entry.name);
        if (relative.isEmpty()) {
            qCWarning(lcBackup) << "Skipping entry outside the documents folder" << entry.name;
            continue;
        }
        writes.append({documents.filePath(relative), std::move(entry.data), false});
    }
    entries.clear();

    m_db.close();
    for (const Write &write : std::as_const(writes)) {
        writeAtomically(write.target, write.bytes);
        if (write.isDatabase) {
            // A journal left beside the old file would be played into the restored one.
            for (const QString &suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s})
                QFile::remove(write.target + suffix);
        }
    }
    qCInfo(lcBackup) << "Restored" << writes.size() << "files from" << path;
    return true;
}

} // namespace markora
