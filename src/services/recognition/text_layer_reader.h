#pragma once

#include "models/text_run.h"

#include <QList>
#include <QString>

#include <optional>

namespace markora {

// Reads the words of a PDF page's text layer. A build has one or two readers: glyph by glyph
// through the PDF library's core (exact positions and directions at any angle), where
// configure found a library version that reader was written for; and always the word boxes of
// the library's public Qt interface, which knows text in quarter turns only.
class TextLayerReader
{
public:
    virtual ~TextLayerReader() = default;

    // A short name for the logs and the benchmark ("glyphs", "word boxes").
    virtual QString name() const = 0;
    // Whether text lettered at any angle, not only in quarter turns, reads as whole words.
    virtual bool readsAnyAngle() const = 0;
    // None when the file or the page cannot be read. Any thread may call it: each call opens
    // the document itself, a document is never shared between threads.
    virtual std::optional<TextLayerPage> readPage(const QString &pdfPath, int pageIndex) const = 0;

    // The best reader this build has.
    static const TextLayerReader &preferred();
    // Every reader this build has, the preferred first: the benchmark compares them.
    static QList<const TextLayerReader *> available();
};

} // namespace markora
