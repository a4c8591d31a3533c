// Backup archives as a restore reads them: any bytes at all, as the file the user picked. The
// reader must refuse what it cannot read with an Error, list only names it can give, and
// stream no entry past the size it declares.
#include "fuzz_support.h"

#include "common/error.h"
#include "services/backup/zip_archive_reader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzzed.mkbak"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        ZipArchiveReader reader(path);
        for (qsizetype i = 0; i < reader.entries().size(); ++i) {
            const ZipArchiveReader::Entry &entry = reader.entries().at(i);
            if (entry.name.isEmpty() && !entry.isDirectory)
                fuzz::fail("an entry without a name", entry.name);
            quint64 streamed = 0;
            try {
                reader.read(i, [&](const char *, qsizetype n) { streamed += quint64(n); });
            } catch (const Error &) {
                continue;
            }
            if (streamed > entry.declaredSize)
                fuzz::fail("an entry streamed more than it declares", entry.name);
        }
    } catch (const Error &) {
    }
    return 0;
}
