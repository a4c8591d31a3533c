/*
 * Asks the backup's save and open questions with Qt's file dialogs, both starting in the user's
 * Documents folder.
 */
#include "widgets/file_backup_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace markora {

QString FileBackupDialogs::saveFileName(const QString &title, const QString &suggestedName)
{
    // The suggested name is joined to the Documents path, so the save dialog opens there with it
    // filled in.
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(suggestedName);
    return QFileDialog::getSaveFileName(m_parent, title, start);
}

QString FileBackupDialogs::openFileName(const QString &title)
{
    return QFileDialog::getOpenFileName(
        m_parent, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace markora
