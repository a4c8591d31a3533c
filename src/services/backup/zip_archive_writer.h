#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

struct zip;
struct zip_source;

namespace markora {

// Writes a ZIP archive (deflate). Files added by path are read only when close() writes the
// archive, a buffer at a time, so archiving large drawings does not hold them in memory.
// Without close() the archive is discarded.
class ZipArchiveWriter final
{
public:
    // Creates or truncates the archive at path. Throws Error.
    explicit ZipArchiveWriter(const QString &path);
    ~ZipArchiveWriter();
    Q_DISABLE_COPY_MOVE(ZipArchiveWriter)

    // Entry names use forward slashes. The entry keeps the file's modification time.
    void addFile(const QString &filePath, const QString &entryName);
    // unixMode is recorded as the entry's Unix file type and permission bits.
    void addBytes(const QString &entryName, const QByteArray &bytes, quint32 unixMode = 0100644);
    // Writes the archive, reporting the share done (0 … 1) as it goes. Throws Error when it
    // cannot be written.
    void close(const std::function<void(double)> &progress = {});

private:
    void add(const QString &entryName, ::zip_source *source);

    ::zip *m_zip = nullptr;
    QString m_path;
    QList<QByteArray> m_buffers;
};

} // namespace markora
