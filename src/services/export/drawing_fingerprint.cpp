/*
 * Hashes the whole file with SHA-256 and keeps 16 hex digits; an empty path, a file that does not
 * open or a failed read each give an empty string.
 */
#include "services/export/drawing_fingerprint.h"

#include <QCryptographicHash>
#include <QFile>

namespace markora {

QString drawingFingerprint(const QString &filePath)
{
    if (filePath.isEmpty())
        return {};
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace markora
