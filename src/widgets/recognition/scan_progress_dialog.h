#pragma once

#include <QDialog>

namespace markora {

class AppLogoLoader;

// The modal wait of a region scan: the logo loader and "AI Scanning Blueprint Region...". It
// does not close on Escape or from the window's close button; its "Cancel" gives up the scan.
class ScanProgressDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanProgressDialog)

public:
    explicit ScanProgressDialog(QWidget *parent = nullptr);

    // Freezes the loader's animation at one moment (screenshots).
    void setAnimationTime(qint64 ms);
    // Closes the dialog for good (the scan ended or was cancelled).
    void finish();

Q_SIGNALS:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_closing = false;
    AppLogoLoader *m_loader;
};

} // namespace markora
