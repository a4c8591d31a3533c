#pragma once

#include "main/app_export.h"

#include "models/project.h"
#include "services/export/report_file_name.h"
#include "widgets/message_dialog.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <QCoroTask>

class QWidget;

namespace markora {

// "Save As" for the reports: the platform's save dialog with a suggested name in the folder
// used last, a question before an existing file is replaced, the write, and the toast that
// offers to open the file or show it in its folder.
class MARKORA_APP_EXPORT ReportSaver final
{
public:
    // Asks where to save; returns the chosen path or empty when the inspector cancels.
    using Chooser = std::function<QString(
        QWidget *parent, const QString &suggestedPath, const QString &filter)>;
    // Asks whether an existing file may be replaced.
    using Confirmer = std::function<bool(QWidget *parent, const QString &path)>;

    // The preference that keeps the folder a report was saved into last.
    static QString folderKey() { return QStringLiteral("last_export_folder"); }

    // Tests answer the dialogs; an empty function restores the system's.
    static void setChooser(Chooser chooser);
    static void setConfirmer(Confirmer confirmer);

    // The name suggested for a report of the project, dated today.
    static QString suggestedName(const Project &project, ReportKind kind);
    // The remembered folder when it still exists, else the documents folder.
    static QString startFolder();
    // The save dialog, then the question for an existing name. None when the inspector
    // cancels either; the folder is remembered once a path is chosen.
    static std::optional<QString> choosePath(
        QWidget *parent, const Project &project, ReportKind kind);
    // The question shown before an existing file is replaced.
    static MessageDialog::Content replaceQuestion(const QString &path);

    // The golden toast naming the saved file, with "Open" and "Show in folder".
    static void announce(
        QWidget *context, const QString &title, const QString &subtitle, const QString &path);
};

} // namespace markora
