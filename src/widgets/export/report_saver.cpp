/*
 * Chooses where a report is saved and announces a saved file. choosePath builds a suggested path
 * from the remembered folder and a dated name. It asks through the system save dialog, adds a
 * missing extension and remembers the folder. When the file already exists, it asks before
 * replacing it. Tests can swap both questions through setChooser and setConfirmer; an empty
 * function falls back to the system dialogs.
 */
#include "widgets/export/report_saver.h"

#include "common/clock.h"
#include "common/preferences.h"
#include "services/export/export_service.h"
#include "widgets/app_toast.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace markora {

namespace {

ReportSaver::Chooser &chooser()
{
    // Function-local statics start empty, which means the system dialogs until a test installs its
    // own.
    static ReportSaver::Chooser value;
    return value;
}

ReportSaver::Confirmer &confirmer()
{
    static ReportSaver::Confirmer value;
    return value;
}

QString systemChoice(QWidget *parent, const QString &suggestedPath, const QString &filter)
{
    // The question about an existing file is ours, asked once, so the dialog does not ask too.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Report As"), suggestedPath,
        filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace

void ReportSaver::setChooser(Chooser value)
{
    chooser() = std::move(value);
}

void ReportSaver::setConfirmer(Confirmer value)
{
    confirmer() = std::move(value);
}

QString ReportSaver::suggestedName(const Project &project, ReportKind kind)
{
    return reportFileName(
        project.partNumber, project.revision, kind, Clock::now().date(), project.name);
}

QString ReportSaver::startFolder()
{
    const QString remembered = Preferences::instance().value(folderKey()).toString();
    // A remembered folder that was deleted or is now a file is ignored.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    // The documents folder is where reports have always gone; on a fresh account it may not
    // exist yet.
    const QString documents = ExportService::instance().documentsFolder();
    // Creating the folder first keeps the save dialog from opening in a path that does not exist.
    QDir().mkpath(documents);
    return documents;
}

MessageDialog::Content ReportSaver::replaceQuestion(const QString &path)
{
    const QFileInfo file(path);
    return {.title = QStringLiteral("Replace File?"),
        .icon = QStringLiteral("warning_amber"),
        .iconColor = QColor(0xFFF59E0B),
        .text = QStringLiteral("\"") + file.fileName() + QStringLiteral("\" already exists in ")
            + QDir::toNativeSeparators(file.absolutePath())
            + QStringLiteral(". Replacing it overwrites its contents."),
        .cancelText = QStringLiteral("Cancel"),
        .confirmText = QStringLiteral("Replace"),
        .confirmColor = QColor(0xFFDC2626)};
}

std::optional<QString> ReportSaver::choosePath(
    QWidget *parent, const Project &project, ReportKind kind)
{
    const QString suggested = QDir(startFolder()).filePath(suggestedName(project, kind));
    // An empty path means the user cancelled.
    QString path = chooser() ? chooser()(parent, suggested, reportKindFilter(kind))
                             : systemChoice(parent, suggested, reportKindFilter(kind));
    if (path.isEmpty())
        return std::nullopt;
    // A name typed without its extension gets the report's own.
    const QString extension = u'.' + reportKindExtension(kind);
    // Example: if the kind's extension is csv, "parts" becomes "parts.csv", while "PARTS.CSV" is
    // kept as typed because the comparison ignores case.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    path = QFileInfo(path).absoluteFilePath();
    // The folder is remembered before the replace question, so declining to replace still keeps
    // the folder for next time.
    Preferences::instance().setValue(folderKey(), QFileInfo(path).absolutePath());
    const QFileInfo existing(path);
    // isSymLink catches a link whose target is missing, for which exists is false but a file would
    // still be overwritten.
    if (existing.exists() || existing.isSymLink()) {
        const bool replace = confirmer() ? confirmer()(parent, path)
                                         : MessageDialog::confirm(parent, replaceQuestion(path));
        if (!replace)
            return std::nullopt;
    }
    return path;
}

void ReportSaver::announce(
    QWidget *context, const QString &title, const QString &subtitle, const QString &path)
{
    // Each action captures the path by value, so the toast's buttons still work after this call
    // returns.
    AppToast::goldenWithActions(context, title, subtitle,
        {ToastAction {QStringLiteral("Open"), [path] { ExportService::instance().openPdf(path); }},
            ToastAction {QStringLiteral("Show in folder"),
                [path] { ExportService::instance().showInFolder(path); }}});
}

} // namespace markora
