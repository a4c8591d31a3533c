#pragma once

#include "main/app_export.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <functional>

class QPrinter;
class QWidget;

namespace markora {

// Hands a PDF to the system's printers: the print dialog, then every page replayed as vector
// output (paths, text and images as they are, never re-encoded as JPEG) at the printer's own
// resolution, in a worker, with progress and a way to cancel.
class MARKORA_APP_EXPORT PdfPrinter final
{
public:
    // Called after each page with the pages done and the page count; returns false to
    // cancel the job.
    using Progress = std::function<bool(int done, int total)>;

    // Shows the print dialog over the parent, then prints with a progress dialog; a toast
    // says when the job has been handed to the printer. Returns whether it printed (false
    // when the dialog was dismissed or the job cancelled). Throws markora::Error.
    static QCoro::Task<bool> printPdf(QWidget *parent, QByteArray pdf, QString title);
    // Prints every page onto a configured printer in a worker. Throws markora::Error.
    static QCoro::Task<> print(QPrinter *printer, QByteArray pdf);
    // The same, synchronous, on the calling thread. Returns false when cancelled, in which
    // case the job is aborted and nothing reaches the printer. Throws markora::Error.
    static bool printPages(QPrinter &printer, const QByteArray &pdf, const Progress &progress = {});
    // Sets the paper and orientation of the printer from the document's first page.
    static void matchPaper(QPrinter &printer, const QByteArray &pdf);
};

} // namespace markora
