#pragma once

#include "services/recognition/text_layer_reader.h"

namespace markora {

// The text layer as the word boxes of the PDF library's public Qt interface, with the box of
// each character. The boxes are upright rectangles, so the reading direction is known in
// quarter turns only (from the order of the characters' boxes), and the baseline and glyph
// height are estimated from the box; text at other angles comes in fragments. The glyphs of
// symbol fonts stay the letters they are coded as.
class PopplerQtTextReader final : public TextLayerReader
{
public:
    QString name() const override;
    bool readsAnyAngle() const override { return false; }
    std::optional<TextLayerPage> readPage(const QString &pdfPath, int pageIndex) const override;
};

} // namespace markora
