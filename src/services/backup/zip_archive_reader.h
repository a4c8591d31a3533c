#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace markora {

// Reads a ZIP archive from a file, one entry at a time through a fixed buffer, so an archive
// of any size (or one crafted to unpack to far more than it holds) costs the same small
// amount of memory. Archives come from outside (any file the user picks): every
// inconsistency, damaged entry or checksum mismatch is an Error, and an entry that yields
// more bytes than it declares is one too.
class ZipArchiveReader final
{
public:
    struct Entry
    {
        QString name;
        quint64 declaredSize = 0;
        bool isDirectory = false;
        bool isSymbolicLink = false;
    };
    using Sink = std::function<void(const char *data, qsizetype size)>;

    // Opens the archive and reads its table of contents. Throws Error that tells a file that
    // is no ZIP archive at all from a damaged or truncated one.
    explicit ZipArchiveReader(const QString &path);
    ~ZipArchiveReader();
    Q_DISABLE_COPY_MOVE(ZipArchiveReader)

    const QList<Entry> &entries() const { return m_entries; }

    // Streams the decompressed bytes of entry index to sink. Throws Error when the entry is
    // damaged or yields more than its declared size.
    void read(qsizetype index, const Sink &sink);

    // Every entry with its bytes, in archive order; for small archives and tests. Throws.
    struct Loaded
    {
        QString name;
        QByteArray data;
        bool isDirectory = false;
        bool isSymbolicLink = false;
    };
    static QList<Loaded> readAll(const QByteArray &archive);

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QList<Entry> m_entries;
};

} // namespace markora
