/*
 * A frameless modal wait dialog: a logo loader, an optional status line and pass bar, and a Cancel
 * button. setStatus updates the line and the bar as the scan goes. finish is the way it closes:
 * closeEvent refuses every close until finish has set m_closing, and Escape is swallowed. Cancel
 * emits cancelRequested and then finishes. paintEvent draws its rounded card on the translucent
 * window in the active theme's colours.
 */
#include "widgets/recognition/scan_progress_dialog.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_logo_loader.h"
#include "widgets/screen_fit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace markora {

ScanProgressDialog::ScanProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("scanProgressDialog"));
    setWindowTitle(QStringLiteral("AI Scanning Blueprint Region..."));
    setModal(true);
    // The window is translucent so only the rounded card painted in paintEvent shows; its corners
    // stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    m_loader = new AppLogoLoader(80, QStringLiteral("AI Scanning Blueprint Region..."));
    m_loader->setObjectName(QStringLiteral("scanLoader"));
    layout->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("scanStatusLabel"));
    m_status->setProperty("role", QStringLiteral("muted"));
    m_status->setFont(AppFonts::inter(12));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumWidth(260);
    // Status line and bar start hidden; setStatus shows them once there is text or a pass count.
    m_status->hide();
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
    m_passes = new QProgressBar;
    m_passes->setObjectName(QStringLiteral("scanPassBar"));
    m_passes->setTextVisible(false);
    m_passes->setFixedSize(220, 4);
    m_passes->hide();
    layout->addWidget(m_passes, 0, Qt::AlignHCenter);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelScanButton"));
    cancel->setProperty("outlined", true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(AppFonts::inter(13, QFont::DemiBold));
    connect(cancel, &QPushButton::clicked, this, [this] {
        Q_EMIT cancelRequested();
        finish();
    });
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

void ScanProgressDialog::setAnimationTime(qint64 ms)
{
    m_loader->setAnimationTime(ms);
}

void ScanProgressDialog::setStatus(const QString &text, int pass, int passCount)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_status->setAccessibleName(text);
    // The pass under way shows half done: the bar moves as each pass begins.
    if (passCount > 0) {
        m_passes->setRange(0, 2 * passCount);
        // Each pass counts as two steps and the bar stands at its middle: pass 2 of 5 gives range
        // 0–10 and value 3. Pass 0 clamps to 0, and passes past the count stop at full.
        m_passes->setValue(std::clamp(2 * pass - 1, 0, 2 * passCount));
    }
    // A zero or negative count hides the bar and leaves its range as it was.
    m_passes->setVisible(passCount > 0);
}

QString ScanProgressDialog::status() const
{
    return m_status->text();
}

void ScanProgressDialog::finish()
{
    // Guards against a second done(), as when Cancel has already finished the dialog and the
    // scan's end calls finish again.
    if (m_closing)
        return;
    m_closing = true;
    // m_closing is set first so closeEvent, if reached, lets this close through. The result is
    // Rejected whether the scan ended or was cancelled.
    done(QDialog::Rejected);
}

void ScanProgressDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting Escape here keeps QDialog from turning it into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ScanProgressDialog::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        // Ignoring the event keeps the dialog open for closes that did not come through finish,
        // such as the window's close button.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ScanProgressDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours are read from the active theme on every paint, so the card follows a theme change at
    // its next repaint.
    const AppTheme &theme = ActiveTheme::instance().theme();
    p.setPen(QPen(theme.border, 1));
    p.setBrush(theme.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

} // namespace markora
