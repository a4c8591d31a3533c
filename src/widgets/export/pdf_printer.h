#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

class QPrinter;
class QWidget;

namespace markora {

// Hands a PDF to the system's printers: the print dialog, then every page rendered at the
// printer's resolution (in a worker, one page at a time) and laid onto the paper.
class PdfPrinter final
{
public:
    // Pages are never rendered finer than this, so a 2400 dpi plotter does not ask for
    // gigabytes per sheet.
    static constexpr int maxDpi = 600;

    // Shows the print dialog over the parent; prints when accepted. Returns whether it printed.
    static QCoro::Task<bool> printPdf(QWidget *parent, QByteArray pdf, QString title);
    // Prints every page onto a configured printer. Throws markora::Error.
    static QCoro::Task<> print(QPrinter *printer, QByteArray pdf);
    // Sets the paper and orientation of the printer from the document's first page.
    static void matchPaper(QPrinter &printer, const QByteArray &pdf);
};

} // namespace markora
