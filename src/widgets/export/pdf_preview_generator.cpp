/*
 * Writes the PDF report and renders it to page images on a worker thread, tagging each run with a
 * caller-chosen revision number. request stores that revision in an atomic counter shared with the
 * worker. The worker checks the counter before writing and between pages. The finished handler,
 * which runs on the generator's thread, emits ready only for the result whose revision still
 * matches.
 */
#include "widgets/export/pdf_preview_generator.h"

#include "common/error.h"
#include "services/drawings/page_renderer.h"
#include "services/export/report_fonts.h"

#include <QtConcurrent/QtConcurrentRun>

namespace markora {

PdfPreviewGenerator::PdfPreviewGenerator(QObject *parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

PdfPreviewGenerator::~PdfPreviewGenerator()
{
    // A worker still running works on its own copies and stops at its next page; nobody
    // waits for it, so closing the studio never holds the interface.
    m_latest->store(~quint64(0));
    // Cutting the connections keeps a worker that finishes after destruction from reaching the
    // finished handler of a destroyed object.
    for (QFutureWatcher<Result> *watcher : std::as_const(m_running))
        watcher->disconnect(this);
}

QList<QImage> PdfPreviewGenerator::renderPages(
    const QByteArray &pdf, int pageWidthPx, const std::function<bool()> &cancelled)
{
    QList<QImage> pages;
    // Every revision is a new report: keeping it open would only push drawings out.
    const PageRenderer::Document document = [&pdf] {
        try {
            return PageRenderer::instance().open(pdf, PageRenderer::Reuse::once);
        } catch (const Error &) {
            throw Error(QStringLiteral("The generated PDF cannot be read"));
        }
    }();
    for (int i = 0; i < document.pageCount(); ++i) {
        if (cancelled && cancelled())
            break;
        // Pages with an invalid size are skipped, so the list can hold fewer images than the
        // document has pages; a cancel returns the pages rendered so far.
        if (!document.pageSize(i).isValid())
            continue;
        pages.append(document.renderToWidth(i, pageWidthPx));
    }
    return pages;
}

void PdfPreviewGenerator::request(quint64 revision, const QList<Balloon> &balloons,
    const ReportContext &context, const PdfReportWriter::Options &options, int pageWidthPx)
{
    // Set before the worker starts, so every older worker's superseded check now fails and its
    // result will be dropped on arrival.
    m_latest->store(revision);
    ReportFonts::ensureRegistered();
    // The worker holds its own share of the counter, so it can keep reading it after the generator
    // is gone.
    auto latest = m_latest;
    auto *watcher = new QFutureWatcher<Result>(this);
    m_running.append(watcher);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher] {
        m_running.removeOne(watcher);
        watcher->deleteLater();
        Result result = watcher->result();
        // A dropped result leaves m_busy set, so isBusy stays true until the latest revision
        // reports, with pages or an error.
        if (result.revision != m_latest->load())
            return;
        m_busy = false;
        Q_EMIT ready(result);
    });
    m_busy = true;
    Q_EMIT started();
    watcher->setFuture(QtConcurrent::run([=] {
        Result result;
        result.revision = revision;
        const auto superseded = [latest, revision] { return latest->load() != revision; };
        try {
            if (superseded())
                return result;
            result.pdf = PdfReportWriter::generate(balloons, context, options);
            result.pages = renderPages(result.pdf, pageWidthPx, superseded);
        } catch (const Error &e) {
            result.error = e.message();
        } catch (const std::exception &e) {
            result.error = QString::fromUtf8(e.what());
        }
        return result;
    }));
}

} // namespace markora
