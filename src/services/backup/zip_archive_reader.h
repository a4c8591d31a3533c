#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace markora {

// Decodes a whole ZIP archive held in memory. Archives come from outside (any file the user
// picks), so every inconsistency, damaged entry or checksum mismatch is an Error and nothing
// is trusted beyond what libzip has verified.
class ZipArchiveReader final
{
public:
    struct Entry
    {
        QString name;
        QByteArray data;
        bool isDirectory = false;
        bool isSymbolicLink = false;
    };

    // All entries in archive order, decompressed. Throws Error.
    static QList<Entry> readAll(const QByteArray &archive);
};

} // namespace markora
