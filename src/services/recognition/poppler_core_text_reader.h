#pragma once

#include "services/recognition/text_layer_reader.h"

namespace markora {

// The text layer glyph by glyph through the PDF library's core interface: each glyph's origin,
// advance and font matrix give its exact position and direction, so text at any angle, slanted
// or sheared as 3D views draw it, reads as exactly as level text, and the letters of symbol
// fonts read as the signs they draw. That interface has no stable API: this reader is built
// only where configure finds a library version it was written for.
class PopplerCoreTextReader final : public TextLayerReader
{
public:
    QString name() const override;
    bool readsAnyAngle() const override { return true; }
    std::optional<TextLayerPage> readPage(const QString &pdfPath, int pageIndex) const override;
};

} // namespace markora
