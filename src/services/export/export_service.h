#pragma once

#include "models/balloon.h"
#include "models/drawing.h"
#include "models/project.h"
#include "services/export/export_formats.h"
#include "services/export/report_context.h"
#include "services/export/report_coverage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace markora {

// Writes the reports and puts them into the user's documents folder. The writers run in a
// background worker, so a long report never holds the interface; errors come back as
// markora::Error for the screen action to show.
class ExportService final
{
public:
    using FileOpener = std::function<void(const QString &path)>;
    // Writes bytes to a full path (ReportFileWriter::write unless a test fails on purpose).
    using FileWriter = std::function<void(const QString &path, const QByteArray &bytes)>;

    static ExportService &instance();

    // What the reports print besides the balloons: settings, today's date and the drawing's
    // fingerprint (read in a worker; the file may be large).
    // A project-wide report passes its coverage (the drawings and the printed numbers).
    QCoro::Task<ReportContext> reportContext(
        Drawing drawing, Project project, ReportCoverage coverage = {}) const;
    ReportContext reportContextNow(const Drawing &drawing, const Project &project) const;
    // The same without the fingerprint: what a check of the printed texts needs, at once.
    ReportContext reportNames(
        const Drawing &drawing, const Project &project, const ReportCoverage &coverage = {}) const;

    QCoro::Task<QByteArray> generateExcelReport(QList<Balloon> balloons, Drawing drawing,
        Project project, ReportCoverage coverage = {}) const;
    QCoro::Task<QByteArray> generateAs9102ExcelReport(QList<Balloon> balloons, Drawing drawing,
        Project project, ReportCoverage coverage = {}) const;
    QString generateCsv(
        const QList<Balloon> &balloons, const QHash<QString, QString> &numberLabels = {}) const;
    QCoro::Task<QByteArray> generatePdfReport(QList<Balloon> balloons, Drawing drawing,
        QByteArray picture, bool includeDrawing, bool includeTable, QString inspector,
        bool landscape, ReportPageFormat format, Project project,
        ReportCoverage coverage = {}) const;
    QCoro::Task<QByteArray> generateNcrReport(QList<Balloon> balloons, Drawing drawing,
        Project project, ReportCoverage coverage = {}) const;

    // Writes the bytes under the name into the documents folder and returns the full path.
    // The bytes go to a temporary file beside the target that is renamed into place, so a
    // failure leaves neither a partial file nor a damaged older one. Saves every kind of
    // report, not only PDFs.
    QCoro::Task<QString> savePdf(QByteArray bytes, QString fileName) const;
    QCoro::Task<QString> saveCsv(QString text, QString fileName) const;
    // Writes the bytes to the path the inspector chose, in a worker, the same atomic way;
    // returns the path. Errors are SaveError with the cause named.
    QCoro::Task<QString> saveAs(QByteArray bytes, QString path) const;
    // Opens a saved file with the system's default application.
    void openPdf(const QString &path) const;
    // Shows a saved file in the system's file manager, selected where the platform allows.
    void showInFolder(const QString &path) const;

    QString documentsFolder() const;
    // Tests point the reports elsewhere and watch what would be opened.
    void setDocumentsFolder(const QString &folder) { m_documents = folder; }
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }
    void setFolderShower(FileOpener shower) { m_folderShower = std::move(shower); }
    void setFileWriter(FileWriter writer) { m_writer = std::move(writer); }

    // The same write, synchronous (the worker behind savePdf; tests).
    static QString writeFile(
        const QString &folder, const QString &fileName, const QByteArray &bytes);

private:
    ExportService() = default;

    QString m_documents;
    FileOpener m_opener;
    FileOpener m_folderShower;
    FileWriter m_writer;
};

// "report_" + the project name with everything but ASCII letters, digits, "_" and "-" made
// "_" + "_" + the time in milliseconds + ".pdf".
QString pdfReportFileName(const QString &projectName, qint64 msecsSinceEpoch);

} // namespace markora
