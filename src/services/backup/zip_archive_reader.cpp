/*
 * Opens a ZIP archive by path with libzip, reads its whole table of contents into a list of
 * entries up front, and then streams one entry at a time on request. List positions are the
 * archive's own entry indexes, so read(i) opens the i-th entry directly. Every failure becomes an
 * Error, and each entry's declared size is enforced exactly while it is read.
 */
#include "services/backup/zip_archive_reader.h"

#include "common/error.h"

#include <QFile>
#include <QTemporaryFile>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The Unix file-type bits of a mode; an entry is a link when they equal the link type, e.g. mode
// 0120777 masks to 0120000.
constexpr quint32 unixTypeMask = 0170000;
constexpr quint32 unixSymbolicLink = 0120000;

// Deleter for the entry handle in read, so the entry is closed on every exit, each throw included.
struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QString damaged(const QString &detail)
{
    return u"The backup archive is damaged or truncated (%1)."_s.arg(detail);
}

} // namespace

// Owns the libzip handle; the archive is opened read-only, so discarding it on destruction has
// nothing to write.
struct ZipArchiveReader::Archive
{
    zip_t *zip = nullptr;
    ~Archive() { zip_discard(zip); }
};

ZipArchiveReader::ZipArchiveReader(const QString &path)
    : m_archive(std::make_unique<Archive>())
{
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"The backup file cannot be read (%1)."_s.arg(file.errorString()));
        // Every ZIP archive starts with a local entry header, or with the end record when it
        // is empty; anything else was never one, however damaged.
        const QByteArray magic = file.read(4);
        if (magic != QByteArrayLiteral("PK\x03\x04") && magic != QByteArrayLiteral("PK\x05\x06"))
            throw Error(u"The file is not a Markora backup: it is not a ZIP archive."_s);
    }

    int code = 0;
    const QByteArray file = QFile::encodeName(path);
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening, so such damage
    // shows here rather than later in read.
    m_archive->zip = zip_open(file.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_archive->zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (code == ZIP_ER_EXISTS)
            throw Error(u"The backup archive is damaged: it holds an entry more than once. "
                        "Nothing was restored."_s);
        // The magic bytes already passed, so ZIP_ER_NOZIP here means libzip found no table of
        // contents.
        throw Error(damaged(code == ZIP_ER_NOZIP ? u"its table of contents is missing"_s : detail));
    }

    const zip_int64_t count = zip_get_num_entries(m_archive->zip, 0);
    m_entries.reserve(qsizetype(qMax<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without a name or a size could not be held to its declared size in read, so it
        // fails the whole archive.
        if (zip_stat_index(m_archive->zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            throw Error(damaged(QString::fromUtf8(zip_strerror(m_archive->zip))));
        Entry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.declaredSize = stat.size;
        entry.isDirectory = entry.name.endsWith(u'/');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Only Unix-made entries carry a mode, in the upper 16 bits of the external attributes;
        // any other entry is never taken as a link.
        if (zip_file_get_external_attributes(m_archive->zip, index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX)
            entry.isSymbolicLink = ((attributes >> 16) & unixTypeMask) == unixSymbolicLink;
        m_entries.append(std::move(entry));
    }
}

ZipArchiveReader::~ZipArchiveReader() = default;

void ZipArchiveReader::read(qsizetype index, const Sink &sink)
{
    const Entry &entry = m_entries.at(index);
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(m_archive->zip, zip_uint64_t(index), 0));
    if (!file)
        throw Error(
            damaged(u"%1: %2"_s.arg(entry.name, QString::fromUtf8(zip_strerror(m_archive->zip)))));
    char buffer[64 * 1024];
    quint64 total = 0;
    for (;;) {
        // Each chunk is at most the 64 KiB buffer; the total is checked before the sink sees the
        // chunk, so a chunk that crosses the declared size never reaches it.
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            throw Error(damaged(
                u"%1: %2"_s.arg(entry.name, QString::fromUtf8(zip_file_strerror(file.get())))));
        if (n == 0)
            break;
        total += quint64(n);
        // The declared size is what every limit was checked against: not one byte more.
        if (total > entry.declaredSize)
            throw Error(damaged(u"%1 holds more than it declares"_s.arg(entry.name)));
        sink(buffer, qsizetype(n));
    }
    // Ending early is as much a fault as running over.
    if (total != entry.declaredSize)
        throw Error(damaged(u"%1 is shorter than it declares"_s.arg(entry.name)));
}

QList<ZipArchiveReader::Loaded> ZipArchiveReader::readAll(const QByteArray &archive)
{
    // The reader opens archives by path, so the bytes go to a temporary file first; flushing puts
    // every byte in the file before libzip opens it, and the file goes when this function returns.
    QTemporaryFile file;
    if (!file.open() || file.write(archive) != archive.size() || !file.flush())
        throw Error(u"The backup file cannot be read (%1)."_s.arg(file.errorString()));
    ZipArchiveReader reader(file.fileName());
    QList<Loaded> loaded;
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const Entry &entry = reader.entries().at(i);
        Loaded item {entry.name, {}, entry.isDirectory, entry.isSymbolicLink};
        // Directories and links keep empty data; only other entries are read.
        if (!entry.isDirectory && !entry.isSymbolicLink)
            reader.read(i, [&](const char *data, qsizetype size) { item.data.append(data, size); });
        loaded.append(std::move(item));
    }
    return loaded;
}

} // namespace markora
