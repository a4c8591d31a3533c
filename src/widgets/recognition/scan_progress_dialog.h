#pragma once

#include "main/app_export.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace markora {

class AppLogoLoader;

// The modal wait of a region scan: the logo loader and "AI Scanning Blueprint Region...", the
// page and the engine's pass under way ("Page 2 of 5 · reading turned text") over a bar of the
// page's passes. It does not close on Escape or from the window's close button; its "Cancel"
// gives up the scan.
class MARKORA_APP_EXPORT ScanProgressDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanProgressDialog)

public:
    explicit ScanProgressDialog(QWidget *parent = nullptr);

    // Freezes the loader's animation at one moment (screenshots).
    void setAnimationTime(qint64 ms);
    // Closes the dialog for good (the scan ended or was cancelled).
    void finish();
    // The line under the loader; with a pass count, the bar shows `pass` of them begun.
    void setStatus(const QString &text, int pass = 0, int passCount = 0);
    QString status() const;

Q_SIGNALS:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_closing = false;
    AppLogoLoader *m_loader;
    QLabel *m_status;
    QProgressBar *m_passes;
};

} // namespace markora
