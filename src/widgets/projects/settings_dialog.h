#pragma once

#include "main/app_export.h"

#include <QDialog>

class QPlainTextEdit;

namespace markora {

class AppThemePresetNotifier;

// "Settings": a column of tiles — Theme Studio, Create Backup, Restore Backup, Check for
// Updates — and the recognition service addresses. Choosing a tile closes the dialog and
// reports which one was chosen; the addresses are kept however it closes.
class MARKORA_APP_EXPORT SettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDialog)

public:
    enum class Choice { none, themeStudio, createBackup, restoreBackup, checkForUpdates };

    explicit SettingsDialog(const QString &presetLabel, QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    // Stores the recognition service addresses as typed, one a line (blank lines dropped).
    void saveAddresses();

    // Shows the dialog and returns the chosen tile (none when closed).
    static Choice ask(const QString &presetLabel, QWidget *parent);

private:
    Choice m_choice = Choice::none;
    QPlainTextEdit *m_addresses = nullptr;
};

} // namespace markora
