#pragma once

#include "services/backup/backup_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace markora {

// The backup's save and open questions, asked with the system file dialogs.
class FileBackupDialogs final : public BackupDialogs
{
public:
    explicit FileBackupDialogs(QWidget *parent)
        : m_parent(parent)
    {
    }

    QString saveFileName(const QString &title, const QString &suggestedName) override;
    QString openFileName(const QString &title) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace markora
