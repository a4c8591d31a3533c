#pragma once

#include "common/error.h"

#include <QByteArray>
#include <QString>

#include <system_error>

namespace markora {

// Why a report could not be written, in the words an inspector acts on.
enum class SaveFailure { diskFull, readOnlyFolder, missingFolder, permissionDenied, other };

// A failed save: the user-facing text names the cause ("The disk is full …").
class SaveError final : public Error
{
public:
    SaveError(SaveFailure failure, const QString &message)
        : Error(message)
        , m_failure(failure)
    {
    }
    SaveFailure failure() const { return m_failure; }

private:
    SaveFailure m_failure;
};

// Writes a report file where the inspector chose to put it.
class ReportFileWriter final
{
public:
    // Writes the bytes to a temporary file beside the target and renames it over the target,
    // so a failure leaves neither a partial file nor a damaged older one. A symbolic link at
    // the target is replaced by the file; the file it points to is never touched. Throws
    // SaveError.
    static void write(const QString &path, const QByteArray &bytes);

    // The cause of a failed system call, given what is known of the folder.
    static SaveFailure classify(std::error_code error, bool folderExists, bool folderWritable);
    // The text shown for a failure to write `path`; `detail` is the system's own words.
    static QString message(SaveFailure failure, const QString &path, const QString &detail);
};

} // namespace markora
