/*
 * Writes a report's bytes so that the target is either replaced whole or left as it was, and turns
 * each failure into a SaveError naming its cause. write checks the target and its folder, then
 * creates a new temporary file beside the target with an exclusive open. It writes and syncs that
 * file, copies the old file's permission bits on POSIX, closes it, and renames it over the target.
 * Every failing step removes the temporary file and calls fail, which inspects the folder, then
 * calls classify and message. The openNew, writeSome, closeFile and syncFile wrappers hide the
 * differences between the Windows C runtime and the POSIX calls.
 */
#include "services/export/report_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace markora {

namespace {

// The C runtime's file calls report through errno on every platform (on Windows the runtime
// maps the system's codes: a full disk is ENOSPC there too), which is what lets a full disk be
// told from a locked folder.
std::error_code lastError()
{
    // This must be called straight after the failing call, before anything else can overwrite
    // errno.
    return {errno, std::generic_category()};
}

#ifdef Q_OS_WIN
int openNew(const QString &path)
{
    // _O_EXCL makes the open fail with EEXIST when the name already exists, so an existing file is
    // never reused; _O_BINARY stops newline translation of the report bytes.
    return _wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
        _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long writeSome(int fd, const char *data, long long size)
{
    // _write takes an unsigned count, so one call sends at most 1 GiB; the caller's loop sends the
    // rest.
    return _write(fd, data, unsigned(std::min<long long>(size, 1 << 30)));
}
int closeFile(int fd)
{
    return _close(fd);
}
int syncFile(int fd)
{
    return _commit(fd);
}
#else
int openNew(const QString &path)
{
    // O_EXCL fails with EEXIST on an existing name, O_CLOEXEC keeps the descriptor out of child
    // processes, and the 0666 mode is reduced by the process umask.
    return ::open(
        QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}
long long writeSome(int fd, const char *data, long long size)
{
    return ::write(fd, data, size_t(size));
}
int closeFile(int fd)
{
    return ::close(fd);
}
int syncFile(int fd)
{
    return ::fsync(fd);
}
#endif

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    // On Windows the path is built from UTF-16; elsewhere it uses the same encodeName bytes that
    // openNew passes to open, so both calls name the same file.
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

[[noreturn]] void fail(std::error_code error, const QString &path)
{
    // The folder is inspected after the failure, so classify sees the folder's current state
    // rather than what it was when the save began.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    const SaveFailure failure
        = ReportFileWriter::classify(error, folder.isDir(), folder.isDir() && folder.isWritable());
    throw SaveError(
        failure, ReportFileWriter::message(failure, path, QString::fromLocal8Bit(error.message())));
}

} // namespace

SaveFailure ReportFileWriter::classify(
    std::error_code error, bool folderExists, bool folderWritable)
{
    // Full-disk causes are checked first, so they win over any folder state. They are a full
    // device, a file too large, and an exceeded quota where EDQUOT is defined.
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large
#ifdef EDQUOT
        || error == std::error_condition(EDQUOT, std::generic_category())
#endif
    ) {
        return SaveFailure::diskFull;
    }
    // A folder that does not exist is reported as missing whatever error code came back.
    if (!folderExists || error == std::errc::no_such_file_or_directory
        || error == std::errc::not_a_directory)
        return SaveFailure::missingFolder;
    if (error == std::errc::read_only_file_system)
        return SaveFailure::readOnlyFolder;
    // A permission error inside a writable folder points at the file itself; in a folder that is
    // not writable, the folder is blamed.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return folderWritable ? SaveFailure::permissionDenied : SaveFailure::readOnlyFolder;
    return SaveFailure::other;
}

QString ReportFileWriter::message(SaveFailure failure, const QString &path, const QString &detail)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (failure) {
    case SaveFailure::diskFull:
        return QStringLiteral("The disk is full: %1 could not be saved. Free some space or "
                              "choose another drive.")
            .arg(file);
    case SaveFailure::readOnlyFolder:
        return QStringLiteral("The folder %1 is read-only. Choose another folder.").arg(folder);
    case SaveFailure::missingFolder:
        return QStringLiteral("The folder %1 does not exist.").arg(folder);
    case SaveFailure::permissionDenied:
        return QStringLiteral("Permission denied: %1 cannot be written (it may be open in "
                              "another program).")
            .arg(file);
    case SaveFailure::other:
        break;
    }
    // Only the other cause carries the system's own wording, passed in as detail.
    return QStringLiteral("Cannot write %1: %2").arg(file, detail);
}

void ReportFileWriter::write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // A symbolic link that points to a folder passes this check; the final rename then replaces
    // the link itself.
    if (target.isDir() && !target.isSymLink()) {
        throw SaveError(SaveFailure::other,
            QStringLiteral("Cannot write %1: a folder of that name is in the way.")
                .arg(QDir::toNativeSeparators(path)));
    }
    const QString folder = target.absolutePath();
    // This is checked before any temporary file exists, so a missing folder leaves nothing behind
    // and is reported as missingFolder.
    if (!QFileInfo(folder).isDir())
        fail(std::make_error_code(std::errc::no_such_file_or_directory), path);

    // The temporary file sits beside the target, so the rename never crosses file systems.
    QString temp;
    int fd = -1;
    // For a target "/out/r.xlsx" the temporary file is "/out/.r.xlsx.<hex>.part". Up to 16 random
    // names are tried. Only EEXIST leads to another try; any other error ends the save at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder + QStringLiteral("/.") + target.fileName() + u'.'
            + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".part");
        fd = openNew(temp);
        if (fd < 0 && errno != EEXIST)
            fail(lastError(), path);
    }
    // After 16 name collisions errno still holds EEXIST, which classify reports as other.
    if (fd < 0)
        fail(lastError(), path);

    // abandon closes and deletes the temporary file before fail throws, so no failure after the
    // open leaves the file behind.
    const auto abandon = [&](std::error_code error) {
        closeFile(fd);
        QFile::remove(temp);
        fail(error, path);
    };
    const char *data = bytes.constData();
    long long left = bytes.size();
    while (left > 0) {
        const long long written = writeSome(fd, data, left);
        if (written < 0) {
            // A write interrupted by a signal is retried with the same data and size.
            if (errno == EINTR)
                continue;
            abandon(lastError());
        }
        data += written;
        left -= written;
    }
    // A full disk may only show when the data reaches it.
    if (syncFile(fd) != 0)
        abandon(lastError());
#ifndef Q_OS_WIN
    // A replaced report keeps its permissions; a symbolic link's target is not the report's.
    struct stat existing
    {
    };
    // When nothing exists at the path, stat fails and the new file keeps the mode it was opened
    // with. The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (!target.isSymLink() && ::stat(QFile::encodeName(path).constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
#endif
    // close can report a write error that was held back until then, so it is checked. The error is
    // saved before QFile::remove can change errno.
    if (closeFile(fd) != 0) {
        const std::error_code error = lastError();
        QFile::remove(temp);
        fail(error, path);
    }
    // rename() replaces the directory entry itself: a symbolic link there is swapped for the
    // file instead of being followed.
    std::error_code error;
    // The error_code overload returns a failure instead of throwing, so a failed rename goes
    // through fail like every other step.
    std::filesystem::rename(fsPath(temp), fsPath(path), error);
    if (error) {
        QFile::remove(temp);
        fail(error, path);
    }
}

} // namespace markora
