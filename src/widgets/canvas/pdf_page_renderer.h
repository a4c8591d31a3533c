#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace markora {

// Renders one page of a PDF with the PDF rasteriser. Safe to call from any thread: every call
// opens its own document, which the rasteriser does not share between threads.
class PdfPageRenderer final
{
public:
    // The image of a page at a resolution, or a null image when the document has no such page
    // or the rasteriser produced nothing. Throws markora::Error when the bytes are not a PDF
    // that can be opened.
    static QImage render(const QByteArray &pdf, int pageIndex, double dpi);
};

} // namespace markora
