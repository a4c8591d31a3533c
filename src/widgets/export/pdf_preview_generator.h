#pragma once

#include "models/balloon.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/report_context.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace markora {

// Writes the PDF report and renders its pages for the studio's preview, entirely in a
// background worker. Each request carries a revision; a newer request supersedes an older
// one, whose worker stops at the next page and whose result is dropped.
class PdfPreviewGenerator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfPreviewGenerator)

public:
    struct Result
    {
        quint64 revision = 0;
        QByteArray pdf;
        QList<QImage> pages;
        QString error;
    };

    explicit PdfPreviewGenerator(QObject *parent = nullptr);
    ~PdfPreviewGenerator() override;

    // Pages are rendered this many pixels wide.
    void request(quint64 revision, const QList<Balloon> &balloons, const ReportContext &context,
        const PdfReportWriter::Options &options, int pageWidthPx);
    bool isBusy() const { return m_busy; }

    // Renders every page of a PDF to images of a width; stops early when told to.
    static QList<QImage> renderPages(
        const QByteArray &pdf, int pageWidthPx, const std::function<bool()> &cancelled = {});

Q_SIGNALS:
    void started();
    void ready(const markora::PdfPreviewGenerator::Result &result);

private:
    std::shared_ptr<std::atomic<quint64>> m_latest;
    QList<QFutureWatcher<Result> *> m_running;
    bool m_busy = false;
};

} // namespace markora
