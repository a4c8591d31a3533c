#pragma once

#include "models/detected_feature.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace markora {

class TextLayerReader;

// Reads the callouts of a region of a PDF page from the page's text layer, so that vector
// drawings are read exactly instead of through OCR. Answers none when the region holds no
// usable text layer (stroked or scanned drawings), and the caller takes the image route.
// Reading a page takes tens of milliseconds on large sheets: callers on the interface thread
// run it in a worker; any thread may call it.
class PdfRegionExtractor
{
public:
    // Reads through the best text layer reader this build has.
    static PdfRegionExtractor &instance();

    explicit PdfRegionExtractor(const TextLayerReader &reader);
    virtual ~PdfRegionExtractor() = default;

    // What one reading of the page gives: the region's features (none as for
    // extractFeatures()) and the page's unit, which the image route needs as well.
    struct Reading
    {
        std::optional<QList<DetectedFeature>> features;
        std::optional<QString> unit;
    };
    Reading read(const QString &pdfPath, int pageIndex, const QRectF &region) const;

    // `region` and the positions of the features are fractions 0..1 of the unturned page
    // (x of its width, y of its height), as for the image route.
    virtual std::optional<QList<DetectedFeature>> extractFeatures(
        const QString &pdfPath, int pageIndex, const QRectF &region) const;
    // The unit the page's text layer gives its sizes in (notes, title block, the form of its
    // numbers); none without a text layer or when it does not tell.
    std::optional<QString> pageUnit(const QString &pdfPath, int pageIndex) const;

private:
    const TextLayerReader &m_reader;
};

} // namespace markora
