#pragma once

#include <QString>

namespace markora {

// The SHA-256 of a drawing file as the reports print it: its first 16 hex digits, which is
// plenty to tell two revisions of a drawing apart. Empty for the built-in demo drawing or a
// file that cannot be read. Reads the file in pieces; safe on any thread.
QString drawingFingerprint(const QString &filePath);

} // namespace markora
