/*
 * Prints a PDF by replaying each page through a QPainter onto a QPrinter, either synchronously in
 * printPages or on a worker. printPdf first matches the paper to page one and shows the print
 * dialog. It then runs printPages on a worker and sends progress back through a relay object to a
 * progress dialog on the GUI thread. Each page-level failure ends the painter and throws an Error;
 * a cancel aborts the job.
 */
#include "widgets/export/pdf_printer.h"

#include "common/error.h"
#include "common/worker_result.h"
#include "services/drawings/page_renderer.h"
#include "widgets/app_toast.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <atomic>
#include <memory>

namespace markora {

namespace {

// A written report is printed once; keeping it open would only push drawings out.
PageRenderer::Document open(const QByteArray &pdf)
{
    try {
        return PageRenderer::instance().open(pdf, PageRenderer::Reuse::once);
    } catch (const Error &) {
        throw Error(QStringLiteral("The report cannot be read for printing"));
    }
}

} // namespace

void PdfPrinter::matchPaper(QPrinter &printer, const QByteArray &pdf)
{
    // Example: a first page of 842 x 595 points is landscape, so the printer gets a 595 x 842 page
    // size with landscape orientation; an empty document leaves the printer untouched.
    const PageRenderer::Document document = open(pdf);
    if (document.pageCount() == 0)
        return;
    const QSizeF size = document.pageSize(0);
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    // FuzzyMatch lets Qt snap the size to a nearby standard paper.
    printer.setPageSize(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PdfPrinter::printPages(QPrinter &printer, const QByteArray &pdf, const Progress &progress)
{
    const PageRenderer::Document document = open(pdf);
    const int pageCount = document.pageCount();
    if (pageCount == 0)
        throw Error(QStringLiteral("The report has no pages to print"));
    // Vector output: the pages are replayed onto the printer, which rasterises (or, for a
    // plotter or a PDF printer, keeps the vectors) at its own resolution.
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("The printer cannot be started"));
    // Images inside the report (a scanned drawing) go to the printer without lossy
    // compression.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRect area = painter.viewport();
    for (int i = 0; i < pageCount; ++i) {
        const QSizeF points = document.pageSize(i);
        if (!points.isValid()) {
            // The painter is ended before each throw so the printer is not left with an active
            // painter.
            painter.end();
            throw Error(QStringLiteral("Page %1 of the report cannot be read").arg(i + 1));
        }
        // begin already opened the first page, so only later pages need newPage.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw Error(QStringLiteral("The printer refused page %1").arg(i + 1));
        }
        // Fitted into the printable area and centred.
        const double scale
            = std::min(area.width() / points.width(), area.height() / points.height());
        // Example: an area of 4800 x 6600 device pixels and an A4 page of 595 x 842 points give
        // scale = min(8.07, 7.84) = 7.84, a fitted size of about 4664 x 6600 and a left offset of
        // 68.
        const QSize fitted = (points * scale).toSize();
        const QPoint offset(area.x() + (area.width() - fitted.width()) / 2,
            area.y() + (area.height() - fitted.height()) / 2);
        painter.save();
        painter.setClipRect(QRect(offset, fitted));
        // At 72 times the scale in dots per inch, one point of the page covers scale device
        // pixels, which matches the fitted rectangle.
        const bool drawn = document.paint(painter, i, offset, 72.0 * scale);
        painter.restore();
        if (!drawn) {
            printer.abort();
            painter.end();
            throw Error(QStringLiteral("Page %1 of the report cannot be printed").arg(i + 1));
        }
        // Progress is reported after a page is drawn, so a cancel takes effect between pages.
        if (progress && !progress(i + 1, pageCount)) {
            printer.abort();
            painter.end();
            // Printing into a file leaves no half-written one behind.
            if (!printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
            return false;
        }
    }
    if (!painter.end())
        throw Error(QStringLiteral("The printer did not accept the job"));
    return true;
}

QCoro::Task<> PdfPrinter::print(QPrinter *printer, QByteArray pdf)
{
    // Awaited by name: the compiler destroys temporaries of a co_await expression twice.
    QCoro::Task<bool> printing
        = awaitWorker(QtConcurrent::run([printer, pdf] { return printPages(*printer, pdf); }));
    // The worker's bool is awaited but not used: no progress callback is passed, so it cannot be
    // cancelled and failures arrive as exceptions.
    co_await printing;
}

QCoro::Task<bool> PdfPrinter::printPdf(QWidget *parent, QByteArray pdf, QString title)
{
    // Shared with the worker lambda, so the printer lives as long as the worker.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    printer->setFullPage(false);
    // Done before the dialog so the dialog opens with the paper of the report.
    matchPaper(*printer, pdf);
    {
        QPrintDialog dialog(printer.get(), parent);
        dialog.setWindowTitle(QStringLiteral("Print"));
        if (dialog.exec() != QDialog::Accepted)
            co_return false;
    }
    // Read again after the dialog to set the progress range and the count in the toast.
    const int pageCount = open(pdf).pageCount();
    // Both are guarded pointers because the parent or the dialog can be destroyed while the
    // coroutine waits on the worker.
    QPointer<QWidget> host(parent);
    QPointer<QProgressDialog> progress(
        new QProgressDialog(QStringLiteral("Sending the pages to the printer..."),
            QStringLiteral("Cancel"), 0, pageCount, parent));
    progress->setWindowTitle(QStringLiteral("Printing"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setValue(0);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        progress, &QProgressDialog::canceled, progress, [cancelled] { cancelled->store(true); });
    // The worker reports through a relay that lives on this thread until the worker is done;
    // calls still queued when it goes are dropped with it.
    const auto relay = std::make_shared<QObject>();
    QObject *const relayObject = relay.get();
    const Progress report = [relayObject, progress, cancelled](int done, int total) {
        QMetaObject::invokeMethod(
            relayObject,
            [progress, done, total] {
                if (progress) {
                    progress->setLabelText(QStringLiteral("Sent page %1 of %2 to the printer...")
                                               .arg(done)
                                               .arg(total));
                    progress->setValue(done);
                }
            },
            Qt::QueuedConnection);
        // Returning false makes printPages abort the job after the page just sent.
        return !cancelled->load();
    };
    bool printed = false;
    try {
        QCoro::Task<bool> printing = awaitWorker(QtConcurrent::run(
            [printer, pdf, report] { return printPages(*printer, pdf, report); }));
        printed = co_await printing;
    } catch (...) {
        // The progress dialog is removed on failure too, before the Error reaches the caller.
        if (progress)
            progress->deleteLater();
        throw;
    }
    if (progress)
        progress->deleteLater();
    if (printed && host) {
        // A printer without a name is printing to a file, so the toast names that file.
        const QString name
            = printer->printerName().isEmpty() ? printer->outputFileName() : printer->printerName();
        AppToast::golden(host, QStringLiteral("Sent to Printer"),
            QStringLiteral("%1 page(s) handed to %2").arg(pageCount).arg(name));
    }
    co_return printed;
}

} // namespace markora
