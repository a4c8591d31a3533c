/*
 * Lets the user enter the recognition key, fills the field with any stored key and writes the key
 * back on Save. The constructor builds the form and starts load(), a coroutine that puts the
 * stored key into the field once the key store answers and then emits keyLoaded. save() is also a
 * coroutine: m_saving blocks a second run, and a spinner replaces the Save button's label while
 * the store writes. Only after a successful write is the trimmed key handed to the recognition
 * client and the dialog accepted. Both coroutines hold a QPointer and stop if the dialog was
 * destroyed while they waited.
 */
#include "widgets/recognition/api_key_dialog.h"

#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/material_icon.h"
#include "widgets/progress_ring.h"
#include "widgets/recognition/recognition_dialog_style.h"
#include "widgets/screen_fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

ApiKeyDialog::ApiKeyDialog(QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("apiKeyDialog"));
    setWindowTitle(QStringLiteral("API Key Configuration"));
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(480);
    const QColor teal = QColor::fromRgba(RecognitionDialogStyle::teal);
    RecognitionDialogStyle::apply(this, teal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("key"), 24, teal, devicePixelRatioF()));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("API Key Configuration"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);
    layout->addSpacing(4);

    auto *label = new QLabel(QStringLiteral("PaddleOCR API Key"));
    label->setFont(AppFonts::inter(12, QFont::DemiBold));
    label->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(label);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("keyField"));
    // Password echo mode keeps the key from showing on screen while it is typed or loaded.
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QStringLiteral("mk-…"));
    m_field->setFont(AppFonts::inter(13));
    label->setBuddy(m_field);
    layout->addWidget(m_field);

    auto *purpose = new QLabel(QStringLiteral(
        "Powers PaddleOCR blueprint text/dimension detection and GD&T symbol analysis."));
    purpose->setObjectName(QStringLiteral("purposeLabel"));
    purpose->setProperty("role", QStringLiteral("muted"));
    purpose->setWordWrap(true);
    purpose->setFont(AppFonts::inter(11.5));
    layout->addWidget(purpose);
    m_location = new QLabel;
    m_location->setObjectName(QStringLiteral("locationLabel"));
    m_location->setProperty("role", QStringLiteral("muted"));
    m_location->setWordWrap(true);
    m_location->setFont(AppFonts::inter(11.5));
    layout->addWidget(m_location);
    layout->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setIcon(MaterialIcon::icon(QStringLiteral("save"), Qt::white, 16));
    m_save->setDefault(true);
    // The layout sits inside the button itself, so the centred spinner covers the button face;
    // setSaving clears the text and icon so only the spinner shows while saving.
    auto *saveRow = new QHBoxLayout(m_save);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressRing(16);
    m_spinner->setObjectName(QStringLiteral("saveSpinner"));
    m_spinner->setColor(Qt::white);
    m_spinner->setVisible(false);
    saveRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Fills the storage note at once, so the label is not empty while the asynchronous load runs.
    showLocation();
    // The returned task is not awaited, so the constructor returns while the store is still being
    // read.
    load();
}

void ApiKeyDialog::showLocation()
{
    m_location->setText(
        KeyStorageService::instance().location() == KeyStorageService::Location::credentialStore
            ? QStringLiteral("Kept in the system's credential store.")
            : QStringLiteral("No system credential store is available on this "
                             "computer, so the key is kept in Markora's "
                             "preferences file."));
}

QCoro::Task<> ApiKeyDialog::load()
{
    // After the co_await the dialog may already be closed and deleted; the guard is checked before
    // any member is touched.
    QPointer<ApiKeyDialog> self(this);
    const KeyStorageService::Keys keys = co_await KeyStorageService::instance().loadKeys();
    if (!self)
        co_return;
    // The user may have started typing while the store answered.
    if (m_field->text().isEmpty())
        m_field->setText(keys.paddle);
    // Read again after loading, so the note matches the store's state at that point.
    showLocation();
    Q_EMIT keyLoaded();
}

void ApiKeyDialog::setSaving(bool saving)
{
    // Disabling Save while the write runs stops clicks from starting another save; clearing the
    // text and icon leaves only the spinner visible.
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : QStringLiteral("Save"));
    m_save->setIcon(saving ? QIcon() : MaterialIcon::icon(QStringLiteral("save"), Qt::white, 16));
    m_spinner->setVisible(saving);
}

QCoro::Task<> ApiKeyDialog::save()
{
    // A save that is already running wins, and a second request returns without doing anything.
    if (m_saving)
        co_return;
    QPointer<ApiKeyDialog> self(this);
    const QString key = m_field->text();
    setSaving(true);
    try {
        // The task is created and awaited inside the try, so an exception thrown by the store's
        // write is caught below.
        QCoro::Task<> saving = KeyStorageService::instance().saveKey(key);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // The dialog stays usable so the user can try again or cancel.
        setSaving(false);
        // The note is refreshed after a failure as well, since the store's state may have changed
        // during the attempt.
        showLocation();
        // The toast appears on the parent window when there is one, otherwise on the dialog; the
        // exception text becomes its message.
        AppToast::error(parentWidget() ? parentWidget() : this, QStringLiteral("Key Not Saved"),
            QString::fromUtf8(e.what()));
        co_return;
    }
    // The store receives the key as typed, while the client gets it trimmed, e.g. " abc " is
    // stored with spaces and passed as "abc". This runs before the liveness check, so the client
    // is updated even if the dialog is gone.
    AiBalloonService::instance().setApiKey(key.trimmed());
    if (!self)
        co_return;
    setSaving(false);
    accept();
}

} // namespace markora
