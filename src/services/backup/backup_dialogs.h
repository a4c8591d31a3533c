#pragma once

#include <QString>

namespace markora {

// The file dialogs a backup and a restore need. The interface layer implements them with the
// system dialogs; tests answer them directly.
class BackupDialogs
{
public:
    virtual ~BackupDialogs() = default;

    // The chosen path, or an empty string when the user cancelled.
    virtual QString saveFileName(const QString &title, const QString &suggestedName) = 0;
    // The chosen file, or an empty string when the user cancelled.
    virtual QString openFileName(const QString &title) = 0;
};

} // namespace markora
