// Database files as a backup brings them: any bytes at all in place of markora.db. The check
// must come to a verdict without crashing, give a reason for every refusal and none for a
// sound file, and leave the file byte for byte as it found it (it runs the upgrade steps on
// it and rolls them back).
#include "fuzz_support.h"

#include "database/database_check.h"

#include <QFile>
#include <QTemporaryDir>

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("markora.db"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes);
    }
    const DatabaseCheck::Result result = DatabaseCheck::checkFile(path);
    if (result.reason.isEmpty() != (result.verdict == DatabaseCheck::Verdict::sound))
        fuzz::fail("a verdict without its reason, or a sound file with one", result.reason);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes)
        fuzz::fail("the check changed the file", result.reason);
    return 0;
}
