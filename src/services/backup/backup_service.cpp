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
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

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


namespace {

const QString stagingPrefix = u".markora-restore-"_s;

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Replaces `to` by `from` in one step: a reader sees the old file or the new one, never a
// mix, and a link at `to` is replaced rather than written through.
void moveOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw Error(u"%1 cannot be replaced (%2)."_s.arg(
            QDir::toNativeSeparators(to), QString::fromStdString(error.message())));
}

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// Refuses a target whose folders below the documents folder include a link: writing there
// would land wherever the link points.
void requireNoLinkOnTheWay(const QDir &documents, const QString &relative)
{
    const QStringList parts = relative.split(u'/');
    QString path;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += (path.isEmpty() ? QString() : u"/"_s) + parts.at(i);
        const QFileInfo info(documents.filePath(path));
        if (isLink(info))
            throw Error(u"Restore refused: %1 is a link, and the backup would write through "
                        "it. Nothing was restored."_s.arg(path));
        if (info.exists() && !info.isDir())
            throw Error(u"Restore refused: %1 is a file where the backup needs a folder. "
                        "Nothing was restored."_s.arg(path));
    }
}

// Free bytes on the disk that holds path (or would hold it, once created).
qint64 freeSpaceAt(QString path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath()) {
        path = info.absolutePath();
        info = QFileInfo(path);
    }
    const QStorageInfo storage(path);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

void removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QFileInfo info(dir.filePath(name));
        if (isLink(info))
            QFile::remove(info.filePath());
        else
            QDir(info.filePath()).removeRecursively();
    }
}

void syncToDisk(QFile &file)
{
    file.flush();
#ifdef Q_OS_WIN
    _commit(file.handle());
#else
    ::fsync(file.handle());
#endif
}

// Calls progress only when the whole percentage changes.
class PercentReporter
{
public:
    explicit PercentReporter(const BackupService::Progress &progress)
        : m_progress(progress)
    {
    }
    void report(double share)
    {
        const int percent = qBound(0, int(share * 100.0), 100);
        if (m_progress && percent != m_last) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    const BackupService::Progress &m_progress;
    int m_last = -1;
};

} // namespace

BackupService::Staged::~Staged()
{
    for (const QString &folder : {m_documentsStaging, m_databaseStaging}) {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

std::optional<QString> BackupService::createBackup(BackupDialogs &dialogs)
{
    const QString archivePath = writeArchive();
    const QString chosen
        = dialogs.saveFileName(u"Save Backup"_s, QFileInfo(archivePath).fileName());
    if (chosen.isEmpty()) {
        QFile::remove(archivePath);
        return std::nullopt;
    }
    saveArchive(archivePath, chosen);
    return chosen;
}

QString BackupService::writeArchive(const Progress &progress) const
{
    const QString fileName = suggestedFileName(Clock::now());
    const QString temp = tempFolder();
    if (!QDir().mkpath(temp))
        throw Error(
            u"The temporary folder %1 cannot be created."_s.arg(QDir::toNativeSeparators(temp)));
    const QString archivePath = QDir(temp).filePath(fileName);
    const QString snapshot = QDir(temp).filePath(
        u"markora-snapshot-%1.db"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const auto removeSnapshot = qScopeGuard([&] { QFile::remove(snapshot); });
    PercentReporter reporter(progress);
    reporter.report(0.0);

    ZipArchiveWriter archive(archivePath);
    // The store keeps running: the copy comes from SQLite's online backup on a connection of
    // its own, which sees one committed state however the store writes meanwhile.
    const QFileInfo database(m_db.dbPath());
    if (database.isFile()) {
        SqliteDatabase::snapshot(database.absoluteFilePath(), snapshot);
        archive.addFile(snapshot, databaseEntry);
    }

    const QDir documents(documentsFolder());
    const QString drawings = documents.filePath(drawingsFolderName);
    if (QFileInfo(drawings).isDir()) {
        QStringList files;
        // Links are neither followed into nor archived; only regular files are.
        QDirIterator it(drawings, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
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
    archive.close([&](double done) { reporter.report(done); });
    reporter.report(1.0);
    return archivePath;
}

void BackupService::saveArchive(const QString &temporaryArchive, const QString &chosen) const
{
    if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(temporaryArchive).absoluteFilePath()) {
        copyFile(temporaryArchive, chosen);
        QFile::remove(temporaryArchive);
    }
    qCInfo(lcBackup) << "Backup saved to" << chosen;
}

bool BackupService::restoreBackup(BackupDialogs &dialogs)
{
    const QString path = dialogs.openFileName(u"Open Backup File"_s);
    if (path.isEmpty())
        return false;
    restoreFromFile(path);
    return true;
}

void BackupService::restoreFromFile(const QString &path)
{
    const std::unique_ptr<Staged> staged = stageRestore(path);
    swapIn(*staged);
}

std::unique_ptr<BackupService::Staged> BackupService::stageRestore(
    const QString &path, const Progress &progress) const
{
    ZipArchiveReader reader(path);
    const QDir documents(documentsFolder());
    const QString database = m_db.dbPath();
    const QString databaseFolder = QFileInfo(database).absolutePath();

    // The cap: what the disks can take with room to spare, and never more than any honest
    // archive of this size could hold.
    quint64 cap = quint64(qMax<qint64>(QFileInfo(path).size(), 1)) * quint64(maxExpansion);
    for (const QString &folder : {documents.absolutePath(), databaseFolder}) {
        const qint64 free = freeSpaceAt(folder);
        if (free >= 0)
            cap = qMin<quint64>(cap, quint64(qMax<qint64>(free - diskMargin, 0)));
    }
    const auto tooLarge = [&] {
        return Error(u"Restore refused: the backup would unpack to more than %1 MB, more than "
                     "its size allows or the disk can hold. Nothing was restored."_s.arg(
                         double(cap) / 1048576.0, 0, 'f', 1));
    };

    // Every entry is judged before a byte is unpacked.
    struct Planned
    {
        qsizetype index;
        QString target;
        bool isDatabase;
    };
    QList<Planned> plan;
    QSet<QString> seen;
    quint64 declared = 0;
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const ZipArchiveReader::Entry &entry = reader.entries().at(i);
        if (entry.isDirectory)
            continue;
        if (entry.isSymbolicLink) {
            qCWarning(lcBackup) << "Skipping link entry" << entry.name;
            continue;
        }
        const bool isDatabase = entry.name == databaseEntry;
        const QString relative = isDatabase ? databaseEntry : safeRelativePath(entry.name);
        if (!isDatabase
            && (relative.isEmpty() || !relative.startsWith(drawingsFolderName + u'/'))) {
            qCWarning(lcBackup) << "Skipping entry outside the drawings folder" << entry.name;
            continue;
        }
        if (seen.contains(relative))
            throw Error(u"The backup archive is damaged: it holds %1 more than once. Nothing "
                        "was restored."_s.arg(relative));
        seen.insert(relative);
        declared += entry.declaredSize;
        if (declared > cap)
            throw tooLarge();
        if (!isDatabase)
            requireNoLinkOnTheWay(documents, relative);
        const QString target = isDatabase ? database : documents.filePath(relative);
        const QFileInfo existing(target);
        if (existing.isDir() && !isLink(existing))
            throw Error(u"Restore refused: %1 is a folder where the backup holds a file. "
                        "Nothing was restored."_s.arg(relative));
        plan.append({i, target, isDatabase});
    }
    if (plan.isEmpty())
        throw Error(u"The file is not a Markora backup: it holds neither markora.db nor any "
                    "drawings. Nothing was restored."_s);

    // Unpacked beside the data it replaces, on the same disk, so each file moves into place
    // in one step. Folders left by an interrupted restore go first.
    std::unique_ptr<Staged> staged(new Staged);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    removeLeftovers(documents.absolutePath());
    removeLeftovers(databaseFolder);
    PercentReporter reporter(progress);
    reporter.report(0.0);
    quint64 written = 0;
    for (qsizetype k = 0; k < plan.size(); ++k) {
        const Planned &item = plan.at(k);
        QString &folder = item.isDatabase ? staged->m_databaseStaging : staged->m_documentsStaging;
        if (folder.isEmpty()) {
            folder = QDir(item.isDatabase ? databaseFolder : documents.absolutePath())
                         .filePath(stagingPrefix + id);
            if (!QDir().mkpath(folder))
                throw Error(u"The folder %1 cannot be created. Nothing was restored."_s.arg(
                    QDir::toNativeSeparators(folder)));
        }
        const QString stagedPath
            = QDir(folder).filePath(item.isDatabase ? databaseEntry : QString::number(k));
        QFile out(stagedPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Error(u"%1 cannot be written (%2). Nothing was restored."_s.arg(
                QDir::toNativeSeparators(stagedPath), out.errorString()));
        reader.read(item.index, [&](const char *data, qsizetype size) {
            written += quint64(size);
            if (written > cap)
                throw tooLarge();
            if (out.write(data, size) != size)
                throw Error(u"%1 cannot be written (%2). Nothing was restored."_s.arg(
                    QDir::toNativeSeparators(stagedPath), out.errorString()));
            reporter.report(double(written) / double(qMax<quint64>(declared, 1)));
        });
        syncToDisk(out);
        out.close();
        if (item.isDatabase)
            staged->m_database = stagedPath;
        else
            staged->m_files.append({stagedPath, item.target});
    }

    if (staged->hasDatabase()) {
        const SqliteDatabase::FileCheck check = SqliteDatabase::checkFile(staged->m_database);
        for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(staged->m_database + suffix);
        if (!check.readable)
            throw Error(u"The backup's database (markora.db) is damaged or is not an SQLite "
                        "database. Nothing was restored."_s);
        if (!check.passesCheck)
            throw Error(u"The backup's database (markora.db) fails its integrity check. "
                        "Nothing was restored."_s);
        if (check.userVersion > DatabaseService::schemaVersion)
            throw Error(u"The backup's database comes from a newer Markora (schema version "
                        "%1). Nothing was restored."_s.arg(check.userVersion));
        if (check.userVersion < 1 || !check.hasProjects)
            throw Error(u"The file is not a Markora backup: its database holds no Markora "
                        "data. Nothing was restored."_s);
    }
    reporter.report(1.0);
    return staged;
}

void BackupService::swapIn(Staged &staged)
{
    m_db.close();
    if (staged.hasDatabase()) {
        const QString target = m_db.dbPath();
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw Error(u"The data folder cannot be created. Nothing was restored."_s);
        // The store was closed cleanly, so its log is empty; a log left beside the new file
        // would be played into it.
        for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(target + suffix);
        moveOver(staged.m_database, target);
    }
    const QDir documents(documentsFolder());
    for (const Staged::Move &move : std::as_const(staged.m_files)) {
        const QString relative = documents.relativeFilePath(move.to);
        requireNoLinkOnTheWay(documents, relative);
        const QString folder = QFileInfo(move.to).absolutePath();
        if (!QDir().mkpath(folder))
            throw Error(
                u"The folder %1 cannot be created."_s.arg(QDir::toNativeSeparators(folder)));
        moveOver(move.from, move.to);
    }
    qCInfo(lcBackup) << "Restored" << staged.fileCount() + (staged.hasDatabase() ? 1 : 0)
                     << "files";
    // Opened here rather than by the first screen that asks: opening a restored file sets up
    // its log, which waits for the disk.
    m_db.db();
}

} // namespace markora
