/*
 * Turns one page of PDF bytes into an image: each call loads the bytes itself, throws
 * markora::Error for unreadable or locked documents, and yields a null image for a missing page.
 */
#include "widgets/canvas/pdf_page_renderer.h"

#include "common/error.h"
#include "common/page_raster_budget.h"

#include <poppler-qt6.h>

namespace markora {

QImage PdfPageRenderer::render(const QByteArray &pdf, int pageIndex, double dpi)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document)
        throw Error(QStringLiteral("The file is not a readable PDF document"));
    if (document->isLocked())
        throw Error(QStringLiteral("The PDF document is password protected"));
    // Without these hairlines thicken and small figures blur into each other at 150 dpi.
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    if (pageIndex < 0 || pageIndex >= document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(pageIndex);
    if (!page)
        return {};
    // The resolution actually used comes from budgetedDpi, given the page size and the requested
    // dpi, and applies to both axes.
    const double at = budgetedDpi(page->pageSizeF(), dpi);
    return page->renderToImage(at, at);
}

} // namespace markora
