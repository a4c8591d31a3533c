/*
 * Runs the export actions of a drawing viewer as coroutines: workbook, AS9102, CSV and NCR files,
 * and an export studio dialog for the PDF and print actions. run starts runFlow without waiting
 * for it. runFlow asks once for the report names, picks the flow, turns Error and std::exception
 * into an error toast and always emits finished while the exporter is alive. The host and data
 * come through hooks. Every flow re-checks a QPointer to itself and the host after each dialog or
 * await, because either can be destroyed meanwhile.
 */
#include "widgets/export/viewer_exporter.h"

#include "common/error.h"
#include "services/export/export_service.h"
#include "services/export/ncr_report_writer.h"
#include "services/export/pre_export_check.h"
#include "widgets/app_toast.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/report_names_dialog.h"
#include "widgets/export/report_saver.h"

#include <QScopeGuard>

namespace markora {

// Parented to the host, so the exporter is destroyed with it; this is why the flows guard
// themselves with QPointer.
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
    // Both separators are searched so Windows and POSIX paths work. Example: "out\\sub/report.pdf"
    // cuts after the slash and gives "report.pdf"; with no separator the cut is -1 and the whole
    // string is kept.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

void ViewerExporter::run(const QString &action)
{
    // The empty continuation lets the task run detached; runFlow handles its own errors.
    QCoro::connect(runFlow(action), this, [] {});
}

Project ViewerExporter::currentProject() const
{
    const std::optional<Project> project = m_hooks.project ? m_hooks.project() : std::nullopt;
    // Without a project hook, or when it returns none, the placeholder project is used.
    return project.value_or(placeholderProject());
}

QCoro::Task<> ViewerExporter::runFlow(QString action)
{
    QPointer<ViewerExporter> self(this);
    try {
        // The names every report prints are asked for once, before the first report.
        ReportNamesDialog::askOnce(m_host);
        // The names dialog runs a modal loop, during which the exporter may have been destroyed.
        if (!self)
            co_return;
        // Tasks are awaited by name: the compiler destroys temporaries of a co_await
        // expression twice.
        QCoro::Task<> flow = action == QStringLiteral("export_excel") ? exportWorkbook(false)
            : action == QStringLiteral("export_as9102")               ? exportWorkbook(true)
            : action == QStringLiteral("export_csv")                  ? exportCsv()
            : action == QStringLiteral("export_ncr")                  ? exportNcr()
                                                                      : openStudio();
        // "export_pdf", "print" and any other unlisted action all open the studio.
        co_await flow;
    } catch (const Error &e) {
        if (self && m_host)
            AppToast::error(errorContext(), QStringLiteral("Operation Failed"), e.message());
    } catch (const std::exception &e) {
        if (self && m_host)
            AppToast::error(
                errorContext(), QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
    }
    // finished follows failures as well as successes, but not a destroyed exporter.
    if (self)
        Q_EMIT finished(action);
}

QWidget *ViewerExporter::errorContext() const
{
    // Errors appear over the studio while it is showing, else over the host.
    if (m_studio && m_studio->isVisible())
        return m_studio.data();
    return m_host.data();
}

QList<Balloon> ViewerExporter::reportBalloons(ReportCoverage *coverage) const
{
    *coverage = {};
    // A project-wide export with at least one sheet takes the balloons and coverage of every
    // sheet; otherwise the coverage stays default and only the current balloons are used.
    if (m_projectWide && m_hooks.sheets) {
        const QList<ReportSheet> sheets = m_hooks.sheets();
        if (!sheets.isEmpty()) {
            QList<Balloon> balloons;
            *coverage = projectCoverage(sheets, &balloons);
            return balloons;
        }
    }
    return m_hooks.balloons();
}

QCoro::Task<> ViewerExporter::exportWorkbook(bool as9102)
{
    QPointer<ViewerExporter> self(this);
    const Project project = currentProject();
    // The path is asked for before generating, so a cancel costs no report work.
    const std::optional<QString> chosen
        = ReportSaver::choosePath(m_host, project, as9102 ? ReportKind::as9102 : ReportKind::excel);
    if (!chosen || !self || !m_host)
        co_return;
    if (as9102) {
        AppToast::info(m_host, QStringLiteral("Generating AS9102 Form 3..."),
            QStringLiteral("Compiling characteristics and GD&T specifications"));
    } else {
        AppToast::info(m_host, QStringLiteral("Generating Excel Report..."),
            QStringLiteral("Exporting characteristics data"));
    }
    ExportService &service = ExportService::instance();
    ReportCoverage coverage;
    const QList<Balloon> balloons = reportBalloons(&coverage);
    QCoro::Task<QByteArray> generate = as9102
        ? service.generateAs9102ExcelReport(balloons, m_drawing, project, coverage)
        : service.generateExcelReport(balloons, m_drawing, project, coverage);
    // Both generation and the save are awaited, so the exporter can be gone when they return;
    // hence the check after them.
    const QByteArray bytes = co_await generate;
    QCoro::Task<QString> save = service.saveAs(bytes, *chosen);
    const QString path = co_await save;
    if (!self || !m_host)
        co_return;
    ReportSaver::announce(m_host,
        as9102 ? QStringLiteral("AS9102 Form 3 Saved") : QStringLiteral("Excel Report Exported"),
        fileNameOf(path), path);
}

QCoro::Task<> ViewerExporter::exportCsv()
{
    QPointer<ViewerExporter> self(this);
    const std::optional<QString> chosen
        = ReportSaver::choosePath(m_host, currentProject(), ReportKind::csv);
    if (!chosen || !self || !m_host)
        co_return;
    ExportService &service = ExportService::instance();
    ReportCoverage coverage;
    const QList<Balloon> balloons = reportBalloons(&coverage);
    // The CSV is built synchronously; only the save is awaited.
    const QString text = service.generateCsv(balloons, coverage.numberLabels);
    QCoro::Task<QString> save = service.saveAs(text.toUtf8(), *chosen);
    const QString path = co_await save;
    if (!self || !m_host)
        co_return;
    ReportSaver::announce(
        m_host, QStringLiteral("CSV Exported Successfully"), fileNameOf(path), path);
}

QCoro::Task<> ViewerExporter::exportNcr()
{
    QPointer<ViewerExporter> self(this);
    ReportCoverage coverage;
    const QList<Balloon> balloons = reportBalloons(&coverage);
    const qsizetype count = NcrReportWriter::failedBalloons(balloons).size();
    // With nothing failed no file is written, only an information toast.
    if (count == 0) {
        AppToast::info(m_host, QStringLiteral("No Non-Conformances Found"),
            QStringLiteral("All characteristics passed or pending"));
        co_return;
    }
    // Text no font can print would come out as empty boxes: say where before writing.
    ExportService &service = ExportService::instance();
    const QList<PreExportFinding> unprintable
        = glyphCheck(NcrReportWriter::failedBalloons(balloons),
            service.reportNames(m_drawing, currentProject(), coverage));
    // Unprintable text only warns about its first finding; the export still goes ahead.
    if (!unprintable.isEmpty())
        AppToast::error(
            m_host, QStringLiteral("Some Text Cannot Be Printed"), unprintable.first().text());
    const std::optional<QString> chosen
        = ReportSaver::choosePath(m_host, currentProject(), ReportKind::ncr);
    if (!chosen || !self || !m_host)
        co_return;
    AppToast::info(m_host, QStringLiteral("Generating NCR Report..."),
        QStringLiteral("Processing ") + QString::number(count)
            + QStringLiteral(" failed feature(s)"));
    QCoro::Task<QByteArray> generate
        = service.generateNcrReport(balloons, m_drawing, currentProject(), coverage);
    const QByteArray bytes = co_await generate;
    QCoro::Task<QString> save = service.saveAs(bytes, *chosen);
    const QString path = co_await save;
    // The report is announced and opened only while the host is still visible.
    if (!self || !m_host || !m_host->isVisible())
        co_return;
    ReportSaver::announce(m_host, QStringLiteral("NCR Report Saved"),
        QStringLiteral("NCR generated for ") + QString::number(count)
            + QStringLiteral(" feature(s)"),
        path);
    service.openPdf(path);
}

QCoro::Task<> ViewerExporter::openStudio()
{
    QPointer<ViewerExporter> self(this);
    // Re-entry is refused while a studio is open, which is then raised, or while a capture is
    // still running, so only one studio exists per exporter.
    if (m_studio || m_capturing) {
        if (m_studio)
            m_studio->raise();
        co_return;
    }
    m_capturing = true;
    // Clears the capture flag on every exit, including an exit where the exporter was destroyed
    // during the capture, which the self check covers.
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
    ReportCoverage coverage;
    QList<Balloon> balloons = reportBalloons(&coverage);
    PdfExportDialog::Inputs inputs {currentProject(), m_drawing, std::move(balloons),
        picture.value_or(QByteArray()), std::move(coverage)};
    // m_studio is a guarded pointer, so studio returns null once the dialog is gone and a later
    // open starts afresh.
    m_studio = PdfExportDialog::show(std::move(inputs), m_host);
    connect(m_studio, &PdfExportDialog::locateRequested, this, [this](const QString &id) {
        // The locate hook is optional; requests are ignored without it.
        if (m_hooks.locate)
            m_hooks.locate(id);
    });
}

} // namespace markora
