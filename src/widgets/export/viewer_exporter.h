#pragma once

#include "main/app_export.h"

#include "models/balloon.h"
#include "models/drawing.h"
#include "models/project.h"
#include "services/export/report_coverage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <QCoroTask>

namespace markora {

class PdfExportDialog;

// The export entries of the drawing viewer: the Excel report, the AS9102 form, the CSV file,
// the non-conformance report, and the PDF studio for "Export PDF" and "Print". Each runs as
// an asynchronous flow that reports through toasts; any error ends in "Operation Failed".
class MARKORA_APP_EXPORT ViewerExporter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerExporter)

public:
    struct Hooks
    {
        // The drawing's balloon list as the viewer holds it now.
        std::function<QList<Balloon>()> balloons;
        // The selected project, or none (the placeholder project stands in).
        std::function<std::optional<Project>()> project;
        // The ballooned drawing as PNG bytes, or none.
        std::function<QCoro::Task<std::optional<QByteArray>>()> capture;
        // Shows a balloon the studio's pre-export check points at.
        std::function<void(const QString &balloonId)> locate;
        // Every drawing of the project in sheet order with its balloons (project-wide
        // reports); none means the reports cover the open drawing only.
        std::function<QList<ReportSheet>()> sheets;
    };

    ViewerExporter(QWidget *host, Drawing drawing, Hooks hooks);

    static bool handles(const QString &action);
    // Starts the flow of a menu value; returns at once.
    void run(const QString &action);

    // The studio the last "Export PDF" or "Print" opened, while it is open.
    PdfExportDialog *studio() const;

    // Whether the reports cover every drawing of the project instead of the open one.
    bool projectWide() const { return m_projectWide; }
    void setProjectWide(bool on) { m_projectWide = on; }

    // The text of a saved path after its last separator.
    static QString fileNameOf(const QString &path);

Q_SIGNALS:
    // A flow has ended, whatever its outcome (tests wait for it).
    void finished(const QString &action);

private:
    QCoro::Task<> runFlow(QString action);
    QCoro::Task<> exportWorkbook(bool as9102);
    QCoro::Task<> exportCsv();
    QCoro::Task<> exportNcr();
    QCoro::Task<> openStudio();
    Project currentProject() const;
    // The balloons the next report lists and what it covers, as the scope says.
    QList<Balloon> reportBalloons(ReportCoverage *coverage) const;
    // Where an error is shown: above the studio while it is open.
    QWidget *errorContext() const;

    QPointer<QWidget> m_host;
    Drawing m_drawing;
    Hooks m_hooks;
    QPointer<PdfExportDialog> m_studio;
    // A capture for the studio is under way: a second request waits for its studio.
    bool m_capturing = false;
    bool m_projectWide = false;
};

} // namespace markora
