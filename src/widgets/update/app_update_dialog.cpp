/*
 * Runs the software update dialog through four stages (ready, downloading, readyToInstall, error)
 * over an InstallerDownload it owns as a child. The widgets for every stage are built once in the
 * constructor; setStage stores the stage, and refresh shows only that stage's body and buttons.
 * The download's progressChanged, finished and failed signals fill m_received, m_expected and
 * m_progress, m_installerPath and m_errorText, and move the stage on. Everything that reaches
 * outside the dialog (opening URLs, checking and launching the installer, quitting) goes through
 * the Environment function table, with system() supplying the real calls. A forced dialog ignores
 * reject(); besides quitting for the install, only the error stage's Cancel, which calls done()
 * directly, closes it.
 */
#include "widgets/update/app_update_dialog.h"

#include "common/app_info.h"
#include "common/error.h"
#include "common/logging.h"
#include "services/update/installer_verifier.h"
#include "services/update/store_page.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The progress bar runs from 0 to 1000, so it moves in steps of 0.1 % of the fraction in
// m_progress.
constexpr int kProgressSteps = 1000;

// kSuccessOnDark replaces kSuccess wherever the theme is dark, except on the update button.
const QColor kSuccess = QColor::fromRgba(0xFF16A34A);
const QColor kSuccessOnDark = QColor::fromRgba(0xFF4ADE80);

QLabel *makeLabel(const QString &name, qreal size, QFont::Weight weight, bool wrap = false)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setFont(AppFonts::inter(size, weight));
    label->setWordWrap(wrap);
    return label;
}

QPushButton *makeButton(const QString &name, const QString &text, bool outlined)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (outlined)
        button->setProperty("outlined", true);
    return button;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

AppUpdateDialog::Environment AppUpdateDialog::Environment::system()
{
    Environment e;
    e.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    e.verifyInstaller = &InstallerVerifier::verify;
    e.startDetached = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // The installer runs from its own folder.
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
        // A failed launch becomes an Error, which updateAndRestart catches and shows as a toast.
        if (!process.startDetached())
            throw Error(u"The installer could not be started: "_s + process.errorString());
    };
    // Ends the application's event loop with the given code.
    e.exitApplication = [](int code) { QCoreApplication::exit(code); };
    return e;
}

AppUpdateDialog::AppUpdateDialog(
    const VersionCheckResult &result, bool forced, Environment environment, QWidget *parent)
    : QDialog(parent)
    , m_result(result)
    , m_forced(forced)
    , m_environment(std::move(environment))
    , m_download(new InstallerDownload(this))
{
    ScreenFit::install(this);
    setObjectName(u"appUpdateDialog"_s);
    setWindowTitle(u"Software Update"_s);
    setModal(true);
    setFixedWidth(kWidth);
    // setWindowFlags replaces all flags; without a close hint the title bar offers no close
    // button.
    if (m_forced) // no close button: the only ways on are the dialog's own buttons
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Folder and timeout are set before any start, from the injected environment.
    m_download->setTargetFolder(m_environment.downloadFolder);
    m_download->setInactivityTimeout(m_environment.inactivityTimeout);
    connect(m_download, &InstallerDownload::progressChanged, this,
        [this](qint64 received, qint64 expected) {
            m_received = received;
            m_expected = expected;
            // refreshProgress reads m_progress as a fraction of the whole: times 1000 for the bar,
            // times 100 for the percentage.
            m_progress = InstallerDownload::progressOf(received, expected);
            refreshProgress();
        });
    connect(m_download, &InstallerDownload::finished, this, [this](const QString &path) {
        // Kept for updateAndRestart, which does nothing while this is empty.
        m_installerPath = path;
        setStage(UpdateStage::readyToInstall);
    });
    connect(m_download, &InstallerDownload::failed, this, [this](const QString &error) {
        m_errorText = error;
        setStage(UpdateStage::error);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 24, 26, 22);
    layout->setSpacing(16);

    // Header: icon and title, then where the update leads from and to.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_headerIcon = new QLabel;
    m_headerIcon->setObjectName(u"headerIcon"_s);
    m_headerIcon->setFixedSize(44, 44);
    m_headerIcon->setAlignment(Qt::AlignCenter);
    header->addWidget(m_headerIcon);
    m_headerTitle = makeLabel(u"headerTitle"_s, 19, QFont::Bold);
    header->addWidget(m_headerTitle, 1);
    layout->addLayout(header);

    auto *versions = new QFrame;
    versions->setObjectName(u"versionsRow"_s);
    auto *versionsLayout = new QHBoxLayout(versions);
    versionsLayout->setContentsMargins(14, 9, 14, 9);
    versionsLayout->setSpacing(10);
    m_currentVersion = makeLabel(u"currentVersion"_s, 13, QFont::Medium);
    m_currentVersion->setText(u"Current: "_s + appVersionLabel());
    m_arrow = new QLabel;
    m_arrow->setObjectName(u"versionArrow"_s);
    m_newVersion = makeLabel(u"newVersion"_s, 13, QFont::Bold);
    // For example, a version of "2.4.0" shows as "New: v2.4.0".
    m_newVersion->setText(u"New: "_s + u"v"_s + m_result.version);
    versionsLayout->addWidget(m_currentVersion);
    versionsLayout->addWidget(m_arrow);
    versionsLayout->addWidget(m_newVersion);
    versionsLayout->addStretch(1);
    layout->addWidget(versions);

    // ready: the release notes and the way to the store.
    m_readyBody = new QWidget;
    m_readyBody->setObjectName(u"readyBody"_s);
    auto *readyLayout = new QVBoxLayout(m_readyBody);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->setSpacing(8);
    m_notesTitle = makeLabel(u"notesTitle"_s, 13, QFont::Bold);
    m_notesTitle->setText(u"Release Notes:"_s);
    readyLayout->addWidget(m_notesTitle);
    m_notes = makeLabel(u"releaseNotes"_s, 13, QFont::Normal, true);
    // A message in the check result, when present, is shown instead of the release notes.
    m_notes->setText(m_result.message.value_or(m_result.releaseNotes));
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long notes scroll instead of pushing the buttons off the screen.
    auto *notesScroll = new QScrollArea;
    notesScroll->setObjectName(u"notesScroll"_s);
    notesScroll->setWidgetResizable(true);
    notesScroll->setFrameShape(QFrame::NoFrame);
    notesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesScroll->setWidget(m_notes);
    // 520 minus the 26 + 26 px side margins is 468; another 12 px is kept back, leaving 456 for
    // the wrapped text.
    const int notesWidth = kWidth - 52 - 12;
    // Notes up to 216 px tall show whole (plus 4 px slack); taller ones are capped at 220 and
    // scroll. The height is computed once, with the font the label has here.
    notesScroll->setFixedHeight(qMin(220, m_notes->heightForWidth(notesWidth) + 4));
    readyLayout->addWidget(notesScroll);
    m_storeLink = new QPushButton(u"Installed via Microsoft Store? Update here"_s);
    m_storeLink->setObjectName(u"storeLink"_s);
    m_storeLink->setCursor(Qt::PointingHandCursor);
    m_storeLink->setProperty("flat", true);
    m_storeLink->setIconSize(QSize(17, 17));
    connect(m_storeLink, &QPushButton::clicked, this, &AppUpdateDialog::launchStore);
    readyLayout->addWidget(m_storeLink, 0, Qt::AlignLeft);
    layout->addWidget(m_readyBody);

    // downloading: the bar, the percentage and the amounts.
    m_downloadingBody = new QWidget;
    m_downloadingBody->setObjectName(u"downloadingBody"_s);
    auto *downloadingLayout = new QVBoxLayout(m_downloadingBody);
    downloadingLayout->setContentsMargins(0, 4, 0, 4);
    downloadingLayout->setSpacing(10);
    m_downloadingTitle = makeLabel(u"downloadingTitle"_s, 14, QFont::DemiBold);
    m_downloadingTitle->setText(u"Downloading update..."_s);
    downloadingLayout->addWidget(m_downloadingTitle);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(u"downloadProgress"_s);
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    downloadingLayout->addWidget(m_progressBar);
    auto *amounts = new QHBoxLayout;
    m_percent = makeLabel(u"progressPercent"_s, 12, QFont::Medium);
    m_bytes = makeLabel(u"progressBytes"_s, 12, QFont::Medium);
    amounts->addWidget(m_percent);
    amounts->addStretch(1);
    amounts->addWidget(m_bytes);
    downloadingLayout->addLayout(amounts);
    layout->addWidget(m_downloadingBody);

    // readyToInstall
    m_installBody = new QWidget;
    m_installBody->setObjectName(u"installBody"_s);
    auto *installLayout = new QVBoxLayout(m_installBody);
    installLayout->setContentsMargins(0, 4, 0, 4);
    installLayout->setSpacing(8);
    m_completeTitle = makeLabel(u"completeTitle"_s, 15, QFont::Bold);
    m_completeTitle->setText(u"Download Complete!"_s);
    installLayout->addWidget(m_completeTitle);
    m_installText = makeLabel(u"installText"_s, 13, QFont::Normal, true);
    m_installText->setText(
        u"Markora will close, install v"_s + m_result.version + u", and restart."_s);
    installLayout->addWidget(m_installText);
    layout->addWidget(m_installBody);

    // error
    m_errorBody = new QFrame;
    m_errorBody->setObjectName(u"errorBody"_s);
    auto *errorLayout = new QHBoxLayout(m_errorBody);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    errorLayout->setSpacing(10);
    auto *errorIcon = new QLabel;
    errorIcon->setObjectName(u"errorIcon"_s);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorLabel = makeLabel(u"errorText"_s, 13, QFont::Medium, true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_errorLabel, 1);
    layout->addWidget(m_errorBody);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_laterButton = makeButton(u"laterButton"_s, u"Later"_s, true);
    // "&&" shows a single "&" (a lone one would mark a keyboard mnemonic).
    m_downloadButton = makeButton(u"downloadButton"_s, u"Download && Update"_s, false);
    m_cancelDownloadButton = makeButton(u"cancelDownloadButton"_s, u"Cancel"_s, true);
    m_updateButton = makeButton(u"updateButton"_s, u"Update and Restart"_s, false);
    m_closeButton = makeButton(u"closeButton"_s, u"Cancel"_s, true);
    m_retryButton = makeButton(u"retryButton"_s, u"Retry"_s, false);
    // All six buttons stay in the row, and refresh picks the visible ones: Later and Download when
    // ready, Cancel while downloading, Later and Update when ready to install, Cancel and Retry on
    // error.
    for (QPushButton *b : {m_laterButton, m_downloadButton, m_cancelDownloadButton, m_updateButton,
             m_closeButton, m_retryButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The overridden reject does nothing when forced, and refresh also hides Later in that case.
    connect(m_laterButton, &QPushButton::clicked, this, &AppUpdateDialog::reject);
    connect(m_downloadButton, &QPushButton::clicked, this, &AppUpdateDialog::startDownload);
    connect(m_cancelDownloadButton, &QPushButton::clicked, this, &AppUpdateDialog::cancelDownload);
    connect(m_updateButton, &QPushButton::clicked, this, &AppUpdateDialog::updateAndRestart);
    // Closes even a forced dialog: what lies beneath (the force-update screen) stays.
    connect(m_closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Retry reuses startDownload, which clears the previous attempt's state.
    connect(m_retryButton, &QPushButton::clicked, this, &AppUpdateDialog::startDownload);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &AppUpdateDialog::applyTheme);
    applyTheme();
    refresh();
}

AppUpdateDialog *AppUpdateDialog::show(
    QWidget *parent, const VersionCheckResult &result, bool forced)
{
    // Deletes itself once closed, so the returned pointer is only good until then. open() returns
    // at once instead of blocking like exec().
    auto *dialog = new AppUpdateDialog(result, forced, Environment::system(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void AppUpdateDialog::openStorePage(QWidget *context, const Environment &environment)
{
    // When the store cannot be opened, a toast shows the store's web address instead.
    if (StorePage::open(environment.openUrl))
        return;
    AppToast::info(context, u"Store Link"_s, StorePage::webUrl());
}

QString AppUpdateDialog::formatMegabytes(qint64 bytes)
{
    // Zero or negative sizes, such as an expected length that is not known, read "0 MB". Otherwise
    // bytes are divided by 1048576 with one decimal: 5,242,880 gives "5.0 MB".
    if (bytes <= 0)
        return u"0 MB"_s;
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + u" MB"_s;
}

void AppUpdateDialog::startDownload()
{
    // Stops any running download first, so Retry or a second start never runs two at once. The
    // state is reset before setStage, so the new stage opens at 0 %.
    m_download->cancel();
    m_progress = 0.0;
    m_received = 0;
    m_expected = 0;
    m_errorText.clear();
    m_installerPath.clear();
    setStage(UpdateStage::downloading);
    // Starting after setStage means a failure reported during start leaves the error stage in
    // place rather than being overwritten by downloading.
    m_download->start(m_result.downloadUrl, m_result.version);
}

void AppUpdateDialog::cancelDownload()
{
    m_download->cancel();
    m_progress = 0.0;
    m_received = 0;
    // m_expected is left as it was; startDownload clears it on the next attempt.
    setStage(UpdateStage::ready);
}

void AppUpdateDialog::updateAndRestart()
{
    // Nothing to install until finished has delivered a path.
    if (m_installerPath.isEmpty())
        return;
    try {
        // Either step can throw Error. The dialog then stays in readyToInstall with the button
        // enabled, so the user can try again.
        m_environment.verifyInstaller(m_installerPath, m_download->announcedLength());
        m_environment.startDetached(m_installerPath, {u"/CLOSEAPPLICATIONS"_s});
    } catch (const Error &e) {
        qCWarning(lcUpdate) << "installer not started:" << e.message();
        AppToast::error(this, u"Update Failed"_s, e.message());
        return;
    }
    // The installer is running; a second click before the application has ended must not
    // start another one.
    m_updateButton->setEnabled(false);
    // Exit code 0 ends the application so the installer can replace it.
    m_environment.exitApplication(0);
}

void AppUpdateDialog::launchStore()
{
    openStorePage(this, m_environment);
}

void AppUpdateDialog::reject()
{
    // Escape and close requests arrive here, so a forced dialog stays open.
    if (m_forced)
        return;
    QDialog::reject();
}

void AppUpdateDialog::done(int result)
{
    // Every way out of the dialog stops the download.
    m_download->cancel();
    QDialog::done(result);
}

void AppUpdateDialog::setStage(UpdateStage stage)
{
    // refresh and adjustSize run even when the stage is unchanged, but stageChanged is emitted
    // only on a real change.
    const bool changed = stage != m_stage;
    m_stage = stage;
    refresh();
    // Stage bodies differ in height. Resizing a visible dialog makes ScreenFit fit it to its
    // screen again.
    adjustSize();
    if (changed)
        Q_EMIT stageChanged(stage);
}

void AppUpdateDialog::refresh()
{
    const bool installing = m_stage == UpdateStage::readyToInstall;
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor success = theme.isDark ? kSuccessOnDark : kSuccess;
    m_headerTitle->setText(installing ? u"Update Ready to Install"_s : u"Software Update"_s);
    const QColor iconColor = installing ? success : theme.primary;
    m_headerIcon->setPixmap(MaterialIcon::pixmap(
        installing ? u"check_circle"_s : u"system_update"_s, 26, iconColor, devicePixelRatioF()));
    m_headerIcon->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
        cssColor(withAlpha(iconColor, 0.14))));

    m_readyBody->setVisible(m_stage == UpdateStage::ready);
    m_downloadingBody->setVisible(m_stage == UpdateStage::downloading);
    m_installBody->setVisible(installing);
    m_errorBody->setVisible(m_stage == UpdateStage::error);

    // Later never appears on a forced dialog.
    m_laterButton->setVisible(!m_forced && (m_stage == UpdateStage::ready || installing));
    m_downloadButton->setVisible(m_stage == UpdateStage::ready);
    m_cancelDownloadButton->setVisible(m_stage == UpdateStage::downloading);
    m_updateButton->setVisible(installing);
    m_closeButton->setVisible(m_stage == UpdateStage::error);
    m_retryButton->setVisible(m_stage == UpdateStage::error);
    // Set on every refresh, even while the error body is hidden.
    m_errorLabel->setText(u"Download failed: "_s + m_errorText);

    refreshProgress();
}

void AppUpdateDialog::refreshProgress()
{
    // A fraction of 0.4567 puts the bar at 457 of 1000.
    m_progressBar->setValue(qRound(m_progress * kProgressSteps));
    // Cut, not rounded: 99.9 % is not yet "100% completed".
    m_percent->setText(QString::number(int(m_progress * 100.0 + 1e-9)) + u"% completed"_s);
    m_bytes->setText(formatMegabytes(m_received) + u" / "_s + formatMegabytes(m_expected));
}

void AppUpdateDialog::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor success = theme.isDark ? kSuccessOnDark : kSuccess;
    const QColor muted = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);

    m_headerTitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.displayText)));
    // Looked up by the object name set in the constructor, since the frame is not kept as a
    // member; a renamed frame would make this a null dereference.
    findChild<QFrame *>(u"versionsRow"_s)
        ->setStyleSheet(u"QFrame#versionsRow { background: %1; border: 1px solid %2;"
                        " border-radius: 10px; }"_s.arg(
                            cssColor(withAlpha(theme.primary, 0.07)), cssColor(theme.border)));
    m_currentVersion->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    m_arrow->setPixmap(MaterialIcon::pixmap(u"arrow_forward"_s, 16, muted, devicePixelRatioF()));
    m_newVersion->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.primary)));
    m_notes->setStyleSheet(
        u"color: %1; background: transparent;"_s.arg(cssColor(withAlpha(theme.text, 0.85))));
    findChild<QScrollArea *>(u"notesScroll"_s)
        ->setStyleSheet(u"QScrollArea { background: transparent; }"
                        " QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    m_storeLink->setIcon(MaterialIcon::icon(u"storefront"_s, theme.primary, 17));
    m_storeLink->setStyleSheet(AppFonts::scaledStyleSheet(
        u"QPushButton { background: transparent; border: none; color: %1; padding: 2px 0;"
        " font-size: 12px; font-weight: 600; text-align: left; }"
        " QPushButton:hover { text-decoration: underline; }"_s.arg(cssColor(theme.primary))));
    m_progressBar->setStyleSheet(
        u"QProgressBar { background: %1; border: none; border-radius: 4px; }"
        " QProgressBar::chunk { background: %2; border-radius: 4px; }"_s.arg(
            cssColor(withAlpha(theme.border, theme.isDark ? 1.0 : 0.9)), cssColor(theme.primary)));
    m_percent->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.primary)));
    m_bytes->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    m_completeTitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(success)));
    m_installText->setStyleSheet(u"color: %1;"_s.arg(cssColor(withAlpha(theme.text, 0.85))));
    m_errorBody->setStyleSheet(
        u"QFrame#errorBody { background: %1; border: 1px solid %2;"
        " border-radius: 10px; }"_s.arg(
            cssColor(withAlpha(theme.error, 0.08)), cssColor(withAlpha(theme.error, 0.35))));
    findChild<QLabel *>(u"errorIcon"_s)
        ->setPixmap(MaterialIcon::pixmap(u"error_outline"_s, 20, theme.error, devicePixelRatioF()));
    m_errorLabel->setStyleSheet(u"color: %1; background: transparent;"_s.arg(
        cssColor(theme.isDark ? QColor::fromRgba(0xFFFCA5A5) : QColor::fromRgba(0xFFB91C1C))));
    // The update button always uses kSuccess, whatever the theme; after the click in
    // updateAndRestart it shows the half-transparent disabled colour.
    m_updateButton->setStyleSheet(
        u"QPushButton { background: %1; color: white; }"
        " QPushButton:hover { background: %2; }"
        " QPushButton:disabled { background: %3; }"_s.arg(cssColor(kSuccess),
            cssColor(kSuccess.lighter(112)), cssColor(withAlpha(kSuccess, 0.5))));
    // Re-runs refresh because the header icon's colour and background come from the theme and the
    // stage together.
    refresh();
}

} // namespace markora
