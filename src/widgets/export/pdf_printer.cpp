#include "widgets/export/pdf_printer.h"

#include "common/error.h"
#include "common/worker_result.h"

#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <poppler-qt6.h>

#include <memory>

namespace markora {

namespace {

std::unique_ptr<Poppler::Document> open(const QByteArray &pdf)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked())
        throw Error(QStringLiteral("The report cannot be read for printing"));
    return document;
}

QImage renderPage(const QByteArray &pdf, int index, double dpi)
{
    const std::unique_ptr<Poppler::Document> document = open(pdf);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(index);
    if (!page)
        throw Error(QStringLiteral("Page %1 of the report cannot be read").arg(index + 1));
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        throw Error(QStringLiteral("Page %1 of the report cannot be rendered").arg(index + 1));
    return image;
}

} // namespace

void PdfPrinter::matchPaper(QPrinter &printer, const QByteArray &pdf)
{
    const std::unique_ptr<Poppler::Document> document = open(pdf);
    if (document->numPages() == 0)
        return;
    const QSizeF size = document->page(0)->pageSizeF();
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    printer.setPageSize(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QCoro::Task<> PdfPrinter::print(QPrinter *printer, QByteArray pdf)
{
    const int pageCount = open(pdf)->numPages();
    if (pageCount == 0)
        throw Error(QStringLiteral("The report has no pages to print"));
    const double dpi = std::min(printer->resolution(), maxDpi);
    QPainter painter;
    if (!painter.begin(printer))
        throw Error(QStringLiteral("The printer cannot be started"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < pageCount; ++i) {
        // Awaited by name: the compiler destroys temporaries of a co_await expression twice.
        QCoro::Task<QImage> render =
            awaitWorker(QtConcurrent::run([pdf, i, dpi] { return renderPage(pdf, i, dpi); }));
        const QImage image = co_await render;
        if (i > 0 && !printer->newPage()) {
            painter.end();
            throw Error(QStringLiteral("The printer refused page %1").arg(i + 1));
        }
        const QRect area = painter.viewport();
        const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - fitted.width()) / 2,
            area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(target, image);
    }
    painter.end();
}

QCoro::Task<bool> PdfPrinter::printPdf(QWidget *parent, QByteArray pdf, QString title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setFullPage(false);
    matchPaper(*printer, pdf);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        co_return false;
    QCoro::Task<> printing = print(printer.get(), pdf);
    co_await printing;
    co_return true;
}

} // namespace markora
