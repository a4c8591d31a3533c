#include "services/backup/backup_service.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/logging.h"
#include "database/database_check.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/zip_archive_reader.h"
#include "services/backup/zip_archive_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
// Inside a staging folder: what the restore brings, what it replaced (kept until the swap
// is done, or for good when it could not be put back), and what is about to be deleted.
const QString newPart = u"new"_s;
const QString oldPart = u"old"_s;
const QString discardPart = u"discard"_s;
// The files SQLite keeps beside a database; they belong to it and move with it.
const QStringList databaseCompanions {u"-wal"_s, u"-shm"_s, u"-journal"_s};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString errorText(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message().c_str());
}

// Whether anything, a dangling link included, is at path.
bool occupied(const QString &path)
{
    std::error_code error;
    return std::filesystem::symlink_status(nativePath(path), error).type()
        != std::filesystem::file_type::not_found;
}

void renameOnDisk(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw Error(
            u"%1 cannot be moved to %2 (%3)"_s.arg(native(from), native(to), errorText(error)));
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

// The nearest folder at or above path that exists.
QString existingAncestor(QString path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath()) {
        path = info.absolutePath();
        info = QFileInfo(path);
    }
    return path;
}

// Free bytes on the disk that holds path (or would hold it, once created).
qint64 freeSpaceAt(const QString &path)
{
    const QStorageInfo storage(existingAncestor(path));
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// The longest name of one file or folder that the disk holding folder takes, and the length
// of a name in the units that limit counts: bytes of the file-name encoding on Unix, UTF-16
// code units on Windows.
qsizetype longestNameAt(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return 255;
#else
    const long longest
        = ::pathconf(QFile::encodeName(existingAncestor(folder)).constData(), _PC_NAME_MAX);
    return longest > 0 ? qsizetype(longest) : 255;
#endif
}

qsizetype nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

// Why the disk cannot hold a file or folder of this name, or an empty string.
QString nameProblem(const QString &name, qsizetype longest)
{
    if (nameLength(name) > longest)
        return u"it is longer than the %1 characters a name may have there"_s.arg(longest);
#ifdef Q_OS_WIN
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringView(u"<>:\"|?*").contains(c))
            return u"it holds the character %1, which Windows does not allow"_s.arg(
                c.unicode() < 0x20 ? u"U+%1"_s.arg(int(c.unicode()), 4, 16, u'0') : QString(c));
    }
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return u"it ends with a dot or a space, which Windows drops"_s;
    static const QStringList reserved {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s, u"COM1"_s, u"COM2"_s,
        u"COM3"_s, u"COM4"_s, u"COM5"_s, u"COM6"_s, u"COM7"_s, u"COM8"_s, u"COM9"_s, u"LPT1"_s,
        u"LPT2"_s, u"LPT3"_s, u"LPT4"_s, u"LPT5"_s, u"LPT6"_s, u"LPT7"_s, u"LPT8"_s, u"LPT9"_s};
    if (reserved.contains(name.section(u'.', 0, 0).trimmed(), Qt::CaseInsensitive))
        return u"Windows keeps that name for a device"_s;
#endif
    return {};
}

// Whether the disk holding folder (which exists and is writable) treats names that differ
// only in case as one; Windows and macOS disks usually do.
bool ignoresCase(const QString &folder)
{
    const QString probe = QDir(folder).filePath(u"case-Probe"_s);
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const bool ignores = QFileInfo::exists(QDir(folder).filePath(u"CASE-pROBE"_s));
    QFile::remove(probe);
    return ignores;
}

// Refuses names the disk cannot hold as they are, and names that would land on one another:
// one used both as a file and as a folder, or two alike but for case where the disk does
// not tell case apart. Any of them would otherwise fail, or overwrite, halfway through.
void requireDistinctNames(const QStringList &files, bool caseInsensitive, qsizetype longest)
{
    const auto key
        = [&](const QString &name) { return caseInsensitive ? name.toCaseFolded() : name; };
    QHash<QString, QString> fileKeys;
    QHash<QString, QString> folderKeys;
    for (const QString &file : files) {
        const QStringList parts = file.split(u'/');
        for (const QString &part : parts) {
            const QString problem = nameProblem(part, longest);
            if (!problem.isEmpty())
                throw Error(
                    u"Restore refused: the backup holds %1, and the name %2 cannot be "
                    "kept on this disk: %3. Nothing was restored."_s.arg(file, part, problem));
        }
        const QString fileKey = key(file);
        const auto same = fileKeys.constFind(fileKey);
        if (same != fileKeys.constEnd())
            throw Error(u"Restore refused: the backup holds %1 and %2, which this disk cannot "
                        "tell apart since it ignores case. Nothing was restored."_s.arg(
                            same.value(), file));
        fileKeys.insert(fileKey, file);
        for (qsizetype i = 1; i < parts.size(); ++i)
            folderKeys.insert(key(parts.first(i).join(u'/')), file);
    }
    for (const QString &file : files) {
        const auto below = folderKeys.constFind(key(file));
        if (below != folderKeys.constEnd())
            throw Error(u"Restore refused: the backup holds %1 both as a file and as a folder "
                        "(of %2). Nothing was restored."_s.arg(file, below.value()));
    }
}

void removePath(const QString &path)
{
    std::error_code error;
    std::filesystem::remove_all(nativePath(path), error);
    if (error)
        qCWarning(lcBackup) << "Could not remove" << path << errorText(error);
}

bool isEmptyFolder(const QString &path)
{
    return QDir(path).isEmpty(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Clears what an earlier restore left in folder. What it had moved aside and not yet put
// back or thrown away is someone's data: a database or drawings folder that is missing from
// its place goes back there, and anything else of it stays where it is.
void removeLeftovers(const QString &folder, const QString &database, const QString &drawings)
{
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        if (isLink(QFileInfo(path))) {
            QFile::remove(path);
            continue;
        }
        removePath(QDir(path).filePath(newPart));
        removePath(QDir(path).filePath(discardPart));
        const QDir old(QDir(path).filePath(oldPart));
        const QString oldDatabase = old.filePath(QFileInfo(database).fileName());
        if (QFileInfo::exists(oldDatabase) && !occupied(database)) {
            try {
                renameOnDisk(oldDatabase, database);
                for (const QString &suffix : databaseCompanions) {
                    if (occupied(oldDatabase + suffix))
                        renameOnDisk(oldDatabase + suffix, database + suffix);
                }
                qCWarning(lcBackup) << "Put back the database an interrupted restore had moved";
            } catch (const Error &e) {
                qCWarning(lcBackup) << e.message();
            }
        }
        const QString oldDrawings = old.filePath(QFileInfo(drawings).fileName());
        if (QFileInfo(oldDrawings).isDir() && !occupied(drawings)) {
            try {
                renameOnDisk(oldDrawings, drawings);
                qCWarning(lcBackup) << "Put back the drawings an interrupted restore had moved";
            } catch (const Error &e) {
                qCWarning(lcBackup) << e.message();
            }
        }
        if (old.exists() && !isEmptyFolder(old.path())) {
            qCWarning(lcBackup) << "Keeping" << old.path()
                                << "from an interrupted restore: it holds earlier data";
            continue;
        }
        removePath(path);
    }
}

#ifndef Q_OS_LINUX
void syncToDisk(QFile &file)
{
    file.flush();
#ifdef Q_OS_WIN
    _commit(file.handle());
#else
    ::fsync(file.handle());
#endif
}
#endif

// Makes everything written below folder last through a power cut. On Linux one call flushes
// the file system that holds it, which costs one wait for the disk where a flush per file
// costs one wait per file; elsewhere each file is flushed, once all are written.
void syncTree(const QString &folder)
{
#ifdef Q_OS_LINUX
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int rc = fd < 0 ? -1 : ::syncfs(fd);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (rc != 0)
        throw Error(u"The restored files in %1 cannot be written to disk (%2). Nothing was "
                    "restored."_s.arg(native(folder), QString::fromLocal8Bit(strerror(error))));
#else
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!it.fileInfo().isSymLink() && file.open(QIODevice::ReadWrite))
            syncToDisk(file);
    }
#endif
}

// Makes the renames inside folder last through a power cut (a folder's entries are written
// like a file's contents on Unix; Windows keeps them in its journal).
void syncFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
#else
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// Brings the present drawing files that the backup does not hold into the new drawings
// folder, so that swapping the folders keeps them: a second link to the same file where the
// disk has them (no copy, no space), else a copy. Links are carried as links.
void carryOver(const QString &current, const QString &staged)
{
    if (!QFileInfo(current).isDir() || isLink(QFileInfo(current)))
        return;
    const QDir base(current);
    QDirIterator it(current, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = staged + u'/' + base.relativeFilePath(info.filePath());
        // The backup's own file wins, as it replaces the present one.
        if (occupied(target))
            continue;
        const std::filesystem::path from = nativePath(info.filePath());
        const std::filesystem::path to = nativePath(target);
        std::error_code error;
        std::filesystem::create_directories(to.parent_path(), error);
        if (!error) {
            if (isLink(info)) {
                std::filesystem::copy_symlink(from, to, error);
            } else if (info.isDir()) {
                std::filesystem::create_directory(to, error);
            } else if (info.isFile()) {
                std::filesystem::create_hard_link(from, to, error);
                if (error) {
                    error.clear();
                    std::filesystem::copy_file(from, to, error);
                    if (!error)
                        std::filesystem::last_write_time(
                            to, std::filesystem::last_write_time(from, error), error);
                }
            } else {
                continue; // pipes and sockets are no drawings
            }
        }
        if (error)
            throw Error(u"%1 cannot be kept in the restored drawings folder (%2). Nothing was "
                        "restored."_s.arg(native(info.filePath()), errorText(error)));
    }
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
    if (m_keep)
        return;
    for (const QString &folder : {m_documentsStaging, m_databaseStaging}) {
        if (!folder.isEmpty())
            removePath(folder);
    }
}

void BackupService::setRename(Rename rename)
{
    m_rename = std::move(rename);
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
    const QString drawings = documents.filePath(drawingsFolderName);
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
        QString relative; // below the documents folder, or markora.db
        bool isDatabase;
    };
    QList<Planned> plan;
    QStringList drawingFiles;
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
        if (!isDatabase) {
            // The present files the backup does not hold stay, so the backup's may not land
            // on a present folder, nor in a present file or through a present link.
            requireNoLinkOnTheWay(documents, relative);
            const QFileInfo existing(documents.filePath(relative));
            if (existing.isDir() && !isLink(existing))
                throw Error(u"Restore refused: %1 is a folder where the backup holds a file. "
                            "Nothing was restored."_s.arg(relative));
            drawingFiles.append(relative);
        }
        plan.append({i, relative, isDatabase});
    }
    if (plan.isEmpty())
        throw Error(u"The file is not a Markora backup: it holds neither markora.db nor any "
                    "drawings. Nothing was restored."_s);

    // Unpacked beside the data it replaces, on the same disk, so that each part moves into
    // place with one rename. Folders left by an interrupted restore go first.
    std::unique_ptr<Staged> staged(new Staged);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    removeLeftovers(documents.absolutePath(), database, drawings);
    removeLeftovers(databaseFolder, database, drawings);
    const auto makeFolder = [](const QString &folder) {
        if (!QDir().mkpath(folder))
            throw Error(
                u"The folder %1 cannot be created. Nothing was restored."_s.arg(native(folder)));
    };
    const bool hasDatabase = plan.size() > drawingFiles.size();
    QString stagedDatabase;
    if (hasDatabase) {
        staged->m_databaseStaging = QDir(databaseFolder).filePath(stagingPrefix + id);
        stagedDatabase = QDir(staged->m_databaseStaging).filePath(newPart + u'/' + databaseEntry);
        makeFolder(QFileInfo(stagedDatabase).absolutePath());
        staged->m_hasDatabase = true;
    }
    QString stagedDrawings;
    if (!drawingFiles.isEmpty()) {
        staged->m_documentsStaging = documents.filePath(stagingPrefix + id);
        stagedDrawings
            = QDir(staged->m_documentsStaging).filePath(newPart + u'/' + drawingsFolderName);
        makeFolder(stagedDrawings);
        requireDistinctNames(
            drawingFiles, ignoresCase(stagedDrawings), longestNameAt(documents.absolutePath()));
        staged->m_hasDrawings = true;
        staged->m_fileCount = drawingFiles.size();
    }

    PercentReporter reporter(progress);
    reporter.report(0.0);
    // The unpacking is most of the work; carrying over and flushing are the rest.
    const double unpackShare = 0.9;
    quint64 written = 0;
    QSet<QString> madeFolders;
    for (const Planned &item : std::as_const(plan)) {
        const QString stagedPath = item.isDatabase
            ? stagedDatabase
            : stagedDrawings + item.relative.mid(drawingsFolderName.size());
        const QString folder = QFileInfo(stagedPath).path();
        if (!madeFolders.contains(folder)) {
            makeFolder(folder);
            madeFolders.insert(folder);
        }
        QFile out(stagedPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Error(u"%1 cannot be written (%2). Nothing was restored."_s.arg(
                native(stagedPath), out.errorString()));
        reader.read(item.index, [&](const char *data, qsizetype size) {
            written += quint64(size);
            if (written > cap)
                throw tooLarge();
            if (out.write(data, size) != size)
                throw Error(u"%1 cannot be written (%2). Nothing was restored."_s.arg(
                    native(stagedPath), out.errorString()));
            reporter.report(unpackShare * double(written) / double(qMax<quint64>(declared, 1)));
        });
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw Error(u"%1 cannot be written (%2). Nothing was restored."_s.arg(
                native(stagedPath), out.errorString()));
    }

    if (hasDatabase) {
        const DatabaseCheck::Result check = DatabaseCheck::checkFile(stagedDatabase);
        for (const QString &suffix : databaseCompanions)
            QFile::remove(stagedDatabase + suffix);
        switch (check.verdict) {
        case DatabaseCheck::Verdict::sound:
            break;
        case DatabaseCheck::Verdict::notSqlite:
            throw Error(u"The backup's database (markora.db) is damaged or is not an SQLite "
                        "database. Nothing was restored."_s);
        case DatabaseCheck::Verdict::newer:
            throw Error(u"The backup's database comes from a newer Markora (schema version "
                        "%1). Nothing was restored."_s.arg(check.userVersion));
        case DatabaseCheck::Verdict::notMarkora:
            throw Error(u"The file is not a Markora backup: its database holds no Markora "
                        "data. Nothing was restored."_s);
        case DatabaseCheck::Verdict::damaged:
        case DatabaseCheck::Verdict::schemaMismatch:
            throw Error(u"The backup's database (markora.db) is refused: %1. Nothing was "
                        "restored."_s.arg(check.reason));
        }
    }
    if (staged->m_hasDrawings)
        carryOver(drawings, stagedDrawings);
    reporter.report(0.95);
    // One flush for everything unpacked, rather than one wait for the disk per file.
    if (staged->m_hasDrawings)
        syncTree(staged->m_documentsStaging);
    if (hasDatabase)
        syncTree(staged->m_databaseStaging);
    reporter.report(1.0);
    return staged;
}

void BackupService::swapIn(Staged &staged)
{
    const Rename rename = m_rename ? m_rename : Rename(renameOnDisk);
    const QString database = m_db.dbPath();
    const QString databaseFolder = QFileInfo(database).absolutePath();
    const QDir documents(documentsFolder());
    const QString drawings = documents.filePath(drawingsFolderName);
    const QString oldDatabase
        = QDir(staged.m_databaseStaging).filePath(oldPart + u'/' + databaseEntry);
    const QString newDatabase
        = QDir(staged.m_databaseStaging).filePath(newPart + u'/' + databaseEntry);
    const QString oldDrawings
        = QDir(staged.m_documentsStaging).filePath(oldPart + u'/' + drawingsFolderName);
    const QString newDrawings
        = QDir(staged.m_documentsStaging).filePath(newPart + u'/' + drawingsFolderName);

    // Every rename done, so that a failure can undo them newest first.
    struct Done
    {
        QString from;
        QString to;
    };
    QList<Done> done;
    const auto move = [&](const QString &from, const QString &to) {
        rename(from, to);
        done.append({from, to});
    };

    m_db.close();
    try {
        if (staged.hasDatabase()) {
            if (!QDir().mkpath(QFileInfo(oldDatabase).absolutePath()))
                throw Error(u"the folder %1 cannot be created"_s.arg(
                    native(QFileInfo(oldDatabase).absolutePath())));
            // The present file goes aside with its log, if any: a log left beside the
            // restored file would be played into it.
            for (const QString &suffix : QStringList {QString()} + databaseCompanions) {
                if (occupied(database + suffix))
                    move(database + suffix, oldDatabase + suffix);
            }
            move(newDatabase, database);
        }
        if (staged.hasDrawings()) {
            if (!QDir().mkpath(QFileInfo(oldDrawings).absolutePath()))
                throw Error(u"the folder %1 cannot be created"_s.arg(
                    native(QFileInfo(oldDrawings).absolutePath())));
            if (occupied(drawings))
                move(drawings, oldDrawings);
            move(newDrawings, drawings);
        }
        syncFolder(databaseFolder);
        syncFolder(documents.absolutePath());
        // Opened here rather than by the first screen that asks: a restored file that the
        // store cannot open is undone like any other failure.
        m_db.db();
    } catch (const Error &error) {
        m_db.close();
        // The reason goes inside a sentence of its own.
        QString failure = error.message();
        while (failure.endsWith(u'.'))
            failure.chop(1);
        QStringList stuck;
        for (qsizetype i = done.size() - 1; i >= 0; --i) {
            const Done &step = done.at(i);
            try {
                if (step.to == database) {
                    // The restored file's own log, from the store's opening, stays with it.
                    for (const QString &suffix : databaseCompanions) {
                        if (occupied(database + suffix))
                            rename(database + suffix, step.from + suffix);
                    }
                }
                rename(step.to, step.from);
            } catch (const Error &e) {
                stuck.append(e.message());
            }
        }
        if (stuck.isEmpty()) {
            qCWarning(lcBackup) << "Restore undone after" << failure;
            throw Error(
                u"The backup could not be put in place: %1. %2; nothing was restored."_s.arg(
                    failure,
                    done.isEmpty() ? u"Your projects and drawings are as they were"_s
                                   : u"Your earlier projects and drawings were put "
                                     "back as they were"_s));
        }
        // Some of the earlier data could not be put back: it stays where it is, and the
        // message says where each part is now.
        staged.m_keep = true;
        QStringList state;
        if (staged.hasDatabase()) {
            if (QFileInfo::exists(oldDatabase))
                state.append(u"your earlier database is kept as %1, and %2"_s.arg(
                    native(oldDatabase),
                    QFileInfo::exists(database) ? u"markora.db is now the backup's"_s
                                                : u"there is no markora.db in the data folder"_s));
            else
                state.append(u"your database is as it was"_s);
        }
        if (staged.hasDrawings()) {
            if (occupied(oldDrawings))
                state.append(u"your earlier drawings folder is kept as %1, and %2"_s.arg(
                    native(oldDrawings),
                    occupied(drawings) ? u"the drawings folder now holds the backup's drawings"_s
                                       : u"there is no drawings folder"_s));
            else
                state.append(u"your drawings folder is as it was"_s);
        }
        qCWarning(lcBackup) << "Restore half undone after" << failure << stuck;
        throw Error(
            u"The backup could not be put in place: %1. Putting the earlier data back "
            "failed too (%2): %3."_s.arg(failure, stuck.join(u"; "_s), state.join(u"; "_s)));
    }

    // In place: what was replaced goes, off the interface thread. A folder that will not go
    // away whole is cleared by the next restore.
    qCInfo(lcBackup) << "Restored" << staged.fileCount() + (staged.hasDatabase() ? 1 : 0)
                     << "files";
    for (const QString &folder : {staged.m_databaseStaging, staged.m_documentsStaging}) {
        if (folder.isEmpty())
            continue;
        const QString old = QDir(folder).filePath(oldPart);
        const QString discard = QDir(folder).filePath(discardPart);
        if (!occupied(old) || QFile::rename(old, discard))
            removePath(folder);
    }
}

} // namespace markora
