#include "services/recognition/pdf_region_extractor.h"

namespace markora {

PdfRegionExtractor &PdfRegionExtractor::instance()
{
    static PdfRegionExtractor extractor;
    return extractor;
}

std::optional<QList<DetectedFeature>> PdfRegionExtractor::extractFeatures(const QString &, int,
                                                                          const QRectF &) const
{
    return std::nullopt;
}

} // namespace markora
