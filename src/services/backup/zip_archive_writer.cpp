/*
 * Builds a ZIP archive through libzip: each add call only registers a source under an entry name,
 * and the reading, deflating and writing all happen inside close. Buffers passed to addBytes stay
 * in m_buffers until then, because their sources point into them. A writer destroyed without a
 * successful close discards everything registered.
 */
#include "services/backup/zip_archive_writer.h"

#include "common/error.h"

#include <QDir>
#include <QFile>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

ZipArchiveWriter::ZipArchiveWriter(const QString &path)
    : m_path(path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip)
        throw Error(u"The archive %1 cannot be created (%2)."_s.arg(
            QDir::toNativeSeparators(path), zipErrorText(code)));
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipArchiveWriter::add(const QString &entryName, zip_source_t *source)
{
    const zip_int64_t index = zip_file_add(
        m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // When adding fails libzip does not take the source, so it is freed here; on success the
    // archive owns it. ZIP_FL_OVERWRITE makes a repeated entry name replace the earlier entry
    // instead of failing.
    if (index < 0) {
        zip_source_free(source);
        throw Error(u"The file %1 cannot be added to the archive (%2)."_s.arg(
            entryName, QString::fromUtf8(zip_strerror(m_zip))));
    }
    zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
}

void ZipArchiveWriter::addFile(const QString &filePath, const QString &entryName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source
        = zip_source_file_create(QFile::encodeName(filePath).constData(), 0, -1, &error);
    if (!source) {
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(
            u"The file %1 cannot be read (%2)."_s.arg(QDir::toNativeSeparators(filePath), text));
    }
    zip_error_fini(&error);
    add(entryName, source);
}

void ZipArchiveWriter::addBytes(const QString &entryName, const QByteArray &bytes, quint32 unixMode)
{
    // libzip reads the buffer when the archive is written, so it must live until then.
    m_buffers.append(bytes);
    const QByteArray &kept = m_buffers.constLast();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source
        = zip_source_buffer_create(kept.constData(), zip_uint64_t(kept.size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        throw Error(u"The entry %1 cannot be added to the archive."_s.arg(entryName));
    add(entryName, source);
    const zip_int64_t index
        = zip_name_locate(m_zip, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index >= 0)
        zip_file_set_external_attributes(
            m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, unixMode << 16);
}

void ZipArchiveWriter::close(const std::function<void(double)> &progress)
{
    if (progress) {
        // libzip compresses and writes everything inside zip_close; it reports from there.
        zip_register_progress_callback_with_state(
            m_zip, 0.01,
            [](zip_t *, double done, void *state) {
                (*static_cast<const std::function<void(double)> *>(state))(done);
            },
            nullptr, const_cast<std::function<void(double)> *>(&progress));
    }
    if (zip_close(m_zip) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(m_zip));
        throw Error(u"The archive %1 cannot be written (%2)."_s.arg(
            QDir::toNativeSeparators(m_path), text));
    }
    // After a successful close the handle is gone, so the destructor must not discard it; after a
    // failure it stays set and the destructor discards the archive.
    m_zip = nullptr;
    m_buffers.clear();
}

} // namespace markora
