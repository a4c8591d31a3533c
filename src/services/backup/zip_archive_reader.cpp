#include "services/backup/zip_archive_reader.h"

#include "common/error.h"

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

constexpr quint32 unixTypeMask = 0170000;
constexpr quint32 unixSymbolicLink = 0120000;

} // namespace

QList<ZipArchiveReader::Entry> ZipArchiveReader::readAll(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source
        = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw Error(u"The backup file cannot be read."_s);
    }
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_source_free(source);
        const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (notZip)
            throw Error(u"The file is not a Markora backup: it is not a ZIP archive."_s);
        throw Error(u"The backup archive is damaged (%1)."_s.arg(detail));
    }
    zip_error_fini(&error);

    QList<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw Error(u"The backup archive is damaged (%1)."_s.arg(
                QString::fromUtf8(zip_strerror(zip.get()))));

        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.isDirectory = entry.name.endsWith(u'/');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX)
            entry.isSymbolicLink = ((attributes >> 16) & unixTypeMask) == unixSymbolicLink;
        if (entry.isDirectory || entry.isSymbolicLink) {
            entries.append(std::move(entry));
            continue;
        }

        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip.get(), index, 0));
        if (!file)
            throw Error(u"The backup archive is damaged: %1 cannot be read (%2)."_s.arg(
                entry.name, QString::fromUtf8(zip_strerror(zip.get()))));
        // The declared size is only a hint: it comes from the file and may be anything.
        if (stat.valid & ZIP_STAT_SIZE)
            entry.data.reserve(qsizetype(std::min<zip_uint64_t>(stat.size, 64u << 20)));
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                throw Error(u"The backup archive is damaged: %1 cannot be read (%2)."_s.arg(
                    entry.name, QString::fromUtf8(zip_file_strerror(file.get()))));
            if (n == 0)
                break;
            entry.data.append(buffer, qsizetype(n));
        }
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace markora
