#include "widgets/export/viewer_exporter.h"

#include "common/clock.h"
#include "common/error.h"
#include "services/export/export_service.h"
#include "services/export/ncr_report_writer.h"
#include "widgets/app_toast.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/report_names_dialog.h"

#include <QScopeGuard>

namespace markora {

ViewerExporter::ViewerExporter(QWidget *host, Drawing drawing, Hooks hooks)
    : QObject(host)
    , m_host(host)
    , m_drawing(std::move(drawing))
    , m_hooks(std::move(hooks))
{
}

PdfExportDialog *ViewerExporter::studio() const
{
    return m_studio.data();
}

bool ViewerExporter::handles(const QString &action)
{
    return action == QStringLiteral("export_pdf") || action == QStringLiteral("export_excel")
           || action == QStringLiteral("export_as9102") || action == QStringLiteral("export_csv")
           || action == QStringLiteral("export_ncr") || action == QStringLiteral("print");
}

QString ViewerExporter::fileNameOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void ViewerExporter::run(const QString &action)
{
    QCoro::connect(runFlow(action), this, [] {});
}

Project ViewerExporter::currentProject() const
{
    const std::optional<Project> project = m_hooks.project ? m_hooks.project() : std::nullopt;
    return project.value_or(placeholderProject());
}

QCoro::Task<> ViewerExporter::runFlow(QString action)
{
    QPointer<ViewerExporter> self(this);
    try {
        // The names every report prints are asked for once, before the first report.
        ReportNamesDialog::askOnce(m_host);
        if (!self)
            co_return;
        // Tasks are awaited by name: the compiler destroys temporaries of a co_await
        // expression twice.
        QCoro::Task<> flow = action == QStringLiteral("export_excel")    ? exportWorkbook(false)
                             : action == QStringLiteral("export_as9102") ? exportWorkbook(true)
                             : action == QStringLiteral("export_csv")    ? exportCsv()
                             : action == QStringLiteral("export_ncr")    ? exportNcr()
                                                                         : openStudio();
        co_await flow;
    } catch (const Error &e) {
        if (self && m_host)
            AppToast::error(m_host, QStringLiteral("Operation Failed"), e.message());
    } catch (const std::exception &e) {
        if (self && m_host)
            AppToast::error(m_host, QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
    }
    if (self)
        Q_EMIT finished(action);
}

QCoro::Task<> ViewerExporter::exportWorkbook(bool as9102)
{
    QPointer<ViewerExporter> self(this);
    if (as9102) {
        AppToast::info(m_host, QStringLiteral("Generating AS9102 Form 3..."),
            QStringLiteral("Compiling characteristics and GD&T specifications"));
    } else {
        AppToast::info(m_host, QStringLiteral("Generating Excel Report..."),
            QStringLiteral("Exporting characteristics data"));
    }
    ExportService &service = ExportService::instance();
    const QList<Balloon> balloons = m_hooks.balloons();
    QCoro::Task<QByteArray> generate =
        as9102 ? service.generateAs9102ExcelReport(balloons, m_drawing, currentProject())
               : service.generateExcelReport(balloons, m_drawing, currentProject());
    const QByteArray bytes = co_await generate;
    const QString name = (as9102 ? QStringLiteral("AS9102_Form3_") : QStringLiteral("report_"))
                         + QString::number(Clock::currentMSecsSinceEpoch()) + QStringLiteral(".xlsx");
    QCoro::Task<QString> save = service.savePdf(bytes, name);
    const QString path = co_await save;
    if (!self || !m_host)
        co_return;
    AppToast::golden(m_host,
        as9102 ? QStringLiteral("AS9102 Form 3 Saved") : QStringLiteral("Excel Report Exported"),
        fileNameOf(path));
}

QCoro::Task<> ViewerExporter::exportCsv()
{
    QPointer<ViewerExporter> self(this);
    ExportService &service = ExportService::instance();
    const QString text = service.generateCsv(m_hooks.balloons());
    const QString name = QStringLiteral("report_") + QString::number(Clock::currentMSecsSinceEpoch())
                         + QStringLiteral(".csv");
    QCoro::Task<QString> save = service.saveCsv(text, name);
    const QString path = co_await save;
    if (!self || !m_host)
        co_return;
    AppToast::golden(m_host, QStringLiteral("CSV Exported Successfully"), fileNameOf(path));
}

QCoro::Task<> ViewerExporter::exportNcr()
{
    QPointer<ViewerExporter> self(this);
    const QList<Balloon> balloons = m_hooks.balloons();
    const qsizetype count = NcrReportWriter::failedBalloons(balloons).size();
    if (count == 0) {
        AppToast::info(m_host, QStringLiteral("No Non-Conformances Found"),
            QStringLiteral("All characteristics passed or pending"));
        co_return;
    }
    AppToast::info(m_host, QStringLiteral("Generating NCR Report..."),
        QStringLiteral("Processing ") + QString::number(count) + QStringLiteral(" failed feature(s)"));
    ExportService &service = ExportService::instance();
    QCoro::Task<QByteArray> generate = service.generateNcrReport(balloons, m_drawing, currentProject());
    const QByteArray bytes = co_await generate;
    const QString name = QStringLiteral("NCR_") + QString::number(Clock::currentMSecsSinceEpoch())
                         + QStringLiteral(".pdf");
    QCoro::Task<QString> save = service.savePdf(bytes, name);
    const QString path = co_await save;
    if (!self || !m_host || !m_host->isVisible())
        co_return;
    AppToast::golden(m_host, QStringLiteral("NCR Report Saved"),
        QStringLiteral("NCR generated for ") + QString::number(count) + QStringLiteral(" feature(s)"));
    service.openPdf(path);
}

QCoro::Task<> ViewerExporter::openStudio()
{
    QPointer<ViewerExporter> self(this);
    if (m_studio || m_capturing) {
        if (m_studio)
            m_studio->raise();
        co_return;
    }
    m_capturing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_capturing = false;
    });
    // One picture per opening: every preview and output of this studio reuses it.
    std::optional<QByteArray> picture;
    if (m_hooks.capture) {
        QCoro::Task<std::optional<QByteArray>> capture = m_hooks.capture();
        picture = co_await capture;
    }
    if (!self || !m_host)
        co_return;
    PdfExportDialog::Inputs inputs{currentProject(), m_drawing, m_hooks.balloons(),
        picture.value_or(QByteArray())};
    m_studio = PdfExportDialog::show(std::move(inputs), m_host);
    connect(m_studio, &PdfExportDialog::locateRequested, this, [this](const QString &id) {
        if (m_hooks.locate)
            m_hooks.locate(id);
    });
}

} // namespace markora
