/*
 * Turns balloons, a drawing and a project into report bytes, then saves the result or shows it.
 * Each report generator goes through written. written awaits reportContext, which gathers the
 * names from ReportSettings and the date from Clock and hashes the drawing on a worker thread. It
 * then registers the report fonts, runs the format's writer on another worker and awaits the
 * bytes. Saving also runs on a worker, either into the documents folder or to a chosen path. When
 * set, m_writer, m_folderShower and m_opener replace the default file writer, folder view and PDF
 * viewer.
 */
#include "services/export/export_service.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/worker_result.h"
#include "services/export/csv_report_writer.h"
#include "services/export/drawing_fingerprint.h"
#include "services/export/ncr_report_writer.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/report_file_writer.h"
#include "services/export/report_fonts.h"
#include "services/export/report_settings.h"
#include "services/export/xlsx_report_writer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace markora {

// Fills every field a report prints with fixed text, and sets both timestamps to the same
// Clock::now().
Project placeholderProject()
{
    const QDateTime now = Clock::now();
    Project project;
    project.id = QStringLiteral("unknown");
    project.name = QStringLiteral("Unknown");
    project.partNumber = QStringLiteral("N/A");
    project.revision = QStringLiteral("A");
    project.customer = QStringLiteral("N/A");
    project.status = ProjectStatus::inProgress;
    project.createdAt = now;
    project.updatedAt = now;
    return project;
}

QString pdfReportFileName(const QString &projectName, qint64 msecsSinceEpoch)
{
    QString safe = projectName;
    // Every character outside ASCII letters, digits, underscore and hyphen becomes an underscore,
    // non-ASCII letters included. So "Gear Box/2" gives report_Gear_Box_2_, followed by the
    // milliseconds and .pdf, and no slash or dot can reach the name.
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!keep)
            c = u'_';
    }
    return QStringLiteral("report_") + safe + u'_' + QString::number(msecsSinceEpoch)
        + QStringLiteral(".pdf");
}

ExportService &ExportService::instance()
{
    static ExportService service;
    return service;
}

ReportContext ExportService::reportNames(
    const Drawing &drawing, const Project &project, const ReportCoverage &coverage) const
{
    // The fingerprint stays empty here. reportContextNow adds it on the calling thread, and
    // reportContext adds it on a worker.
    ReportContext context;
    context.project = project;
    context.drawing = drawing;
    context.drawings = coverage.drawings;
    context.numberLabels = coverage.numberLabels;
    context.organization = ReportSettings::organization();
    context.inspector = ReportSettings::inspector();
    context.date = Clock::now().date();
    return context;
}

ReportContext ExportService::reportContextNow(const Drawing &drawing, const Project &project) const
{
    ReportContext context = reportNames(drawing, project);
    // Reads and hashes the whole file before returning, on the calling thread.
    context.fingerprint = drawingFingerprint(drawing.filePath);
    return context;
}

// The arguments are taken by value, so they live in the coroutine frame while it is suspended
// instead of referring back to the caller's objects.
QCoro::Task<ReportContext> ExportService::reportContext(
    Drawing drawing, Project project, ReportCoverage coverage) const
{
    ReportContext context = reportNames(drawing, project, coverage);
    const QString path = drawing.filePath;
    // Futures and tasks are awaited by name: temporaries inside a co_await expression are
    // destroyed twice by the compiler this project builds with.
    const QFuture<QString> fingerprint
        = QtConcurrent::run([path] { return drawingFingerprint(path); });
    context.fingerprint = co_await fingerprint;
    co_return context;
}

namespace {

// Gathers the report's context, then runs the writer in a worker. An error thrown there comes
// back through the future and is rethrown where the task is awaited.
template<typename Write>
QCoro::Task<QByteArray> written(const ExportService &service, Drawing drawing, Project project,
    ReportCoverage coverage, Write write)
{
    // The task is kept in a named variable for the same reason reportContext gives.
    QCoro::Task<ReportContext> contextTask = service.reportContext(drawing, project, coverage);
    const ReportContext context = co_await contextTask;
    // Registration happens before the writer starts, so the fonts are in place when it lays out
    // the report.
    ReportFonts::ensureRegistered();
    // write and context are captured by value, so the worker holds its own inputs whatever happens
    // to this frame.
    QCoro::Task<QByteArray> work
        = awaitWorker(QtConcurrent::run([write, context] { return write(context); }));
    const QByteArray bytes = co_await work;
    co_return bytes;
}

} // namespace

QCoro::Task<QByteArray> ExportService::generateExcelReport(
    QList<Balloon> balloons, Drawing drawing, Project project, ReportCoverage coverage) const
{
    return written(*this, drawing, project, coverage, [balloons](const ReportContext &context) {
        return XlsxReportWriter::generateExcelReport(balloons, context);
    });
}

QCoro::Task<QByteArray> ExportService::generateAs9102ExcelReport(
    QList<Balloon> balloons, Drawing drawing, Project project, ReportCoverage coverage) const
{
    return written(*this, drawing, project, coverage, [balloons](const ReportContext &context) {
        return XlsxReportWriter::generateAs9102Report(balloons, context);
    });
}

QString ExportService::generateCsv(
    const QList<Balloon> &balloons, const QHash<QString, QString> &numberLabels) const
{
    return CsvReportWriter::generate(balloons, numberLabels);
}

QCoro::Task<QByteArray> ExportService::generatePdfReport(QList<Balloon> balloons, Drawing drawing,
    QByteArray picture, bool includeDrawing, bool includeTable, QString inspector, bool landscape,
    ReportPageFormat format, Project project, ReportCoverage coverage) const
{
    PdfReportWriter::Options options;
    options.picture = picture;
    options.includeDrawing = includeDrawing;
    options.includeTable = includeTable;
    options.landscape = landscape;
    options.format = format;
    return written(
        *this, drawing, project, coverage, [balloons, options, inspector](ReportContext context) {
            // The inspector passed in replaces the one from ReportSettings; the lambda takes the
            // context by value so that it can change its own copy.
            context.inspector = inspector;
            return PdfReportWriter::generate(balloons, context, options);
        });
}

QCoro::Task<QByteArray> ExportService::generateNcrReport(
    QList<Balloon> balloons, Drawing drawing, Project project, ReportCoverage coverage) const
{
    return written(*this, drawing, project, coverage, [balloons](const ReportContext &context) {
        return NcrReportWriter::generate(balloons, context);
    });
}

QString ExportService::documentsFolder() const
{
    // A non-empty m_documents takes precedence over the platform's Documents location.
    if (!m_documents.isEmpty())
        return m_documents;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ExportService::writeFile(
    const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    // A name is a name, never a path: nothing may land outside the documents folder.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\')
        || fileName == QStringLiteral(".") || fileName == QStringLiteral("..")) {
        throw Error(QStringLiteral("Invalid report file name: %1").arg(fileName));
    }
    // mkpath also succeeds when the folder already exists, so only a failure to create it throws.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QString path = folder + u'/' + fileName;
    ReportFileWriter::write(path, bytes);
    return path;
}

QCoro::Task<QString> ExportService::savePdf(QByteArray bytes, QString fileName) const
{
    const QString folder = documentsFolder();
    // The folder is chosen here, before the worker starts. The name check and the write both run
    // on the worker, so an Error from writeFile reaches the awaiting caller through awaitWorker.
    QCoro::Task<QString> work = awaitWorker(QtConcurrent::run(
        [folder, fileName, bytes] { return writeFile(folder, fileName, bytes); }));
    const QString path = co_await work;
    co_return path;
}

QCoro::Task<QString> ExportService::saveCsv(QString text, QString fileName) const
{
    // The text goes out as UTF-8 and is saved exactly like a PDF, through the same folder and name
    // checks.
    QCoro::Task<QString> save = savePdf(text.toUtf8(), fileName);
    const QString path = co_await save;
    co_return path;
}

QCoro::Task<QString> ExportService::saveAs(QByteArray bytes, QString path) const
{
    // Unlike savePdf, the path is written as given: no name check and no folder creation happen
    // here.
    const FileWriter writer
        = m_writer ? m_writer : FileWriter([](const QString &target, const QByteArray &data) {
              ReportFileWriter::write(target, data);
          });
    QCoro::Task<QString> work = awaitWorker(QtConcurrent::run([writer, path, bytes] {
        writer(path, bytes);
        return path;
    }));
    const QString saved = co_await work;
    co_return saved;
}

void ExportService::showInFolder(const QString &path) const
{
    if (m_folderShower) {
        m_folderShower(path);
        return;
    }
#if defined(Q_OS_WIN)
    // Explorer opens the folder with the file selected.
    QProcess::startDetached(QStringLiteral("explorer.exe"),
        {QStringLiteral("/select,") + QDir::toNativeSeparators(path)});
#elif defined(Q_OS_MACOS)
    // -R reveals the file in Finder instead of opening it.
    QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), path});
#else
    // Desktops differ in how a file is selected; opening its folder works everywhere.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

void ExportService::openPdf(const QString &path) const
{
    if (m_opener) {
        m_opener(path);
        return;
    }
    // Without an opener, the system's default application for the file opens it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace markora
