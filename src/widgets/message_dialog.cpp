/*
 * Builds the application's modal message dialogs from a Content description. frame lays out the
 * margins and the icon-and-title header and returns the column to fill, the constructor adds the
 * wrapped text, and footer appends the optional cancel button and the default confirm button,
 * wired to reject and accept. frame and footer are static, so other dialogs can reuse the same
 * layout without this class. confirm and inform build a dialog on the stack and run it with exec,
 * confirm reporting whether it was accepted. When Content is not dismissible, keyPressEvent keeps
 * Escape from rejecting the dialog.
 */
#include "widgets/message_dialog.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

MessageDialog::MessageDialog(const Content &content, QWidget *parent)
    : QDialog(parent)
    , m_dismissible(content.dismissible)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("messageDialog"));
    setWindowTitle(content.title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(520);
    // frame creates the dialog's layout and puts the header in it, so it must run before anything
    // is added; the text and then the footer are appended below it in that order.
    QVBoxLayout *layout = frame(this, content.icon, content.iconColor, content.title);

    auto *text = new QLabel(content.text);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setFont(AppFonts::inter(13));
    // A question that says it all in its title has no text below it.
    text->setVisible(!content.text.isEmpty());
    layout->addWidget(text);

    QPushButton *confirm = footer(
        this, layout, content.cancelText, content.confirmText, QStringLiteral("confirmButton"));
    // An invalid confirmColor leaves the button with the theme's look; a valid one is applied as a
    // stylesheet, its hover shade made 12 % lighter by lighter(112).
    if (content.confirmColor.isValid()) {
        confirm->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; }"
                           "QPushButton:hover { background: %2; }")
                .arg(cssColor(content.confirmColor), cssColor(content.confirmColor.lighter(112))));
    }
}

QPushButton *MessageDialog::footer(QDialog *dialog, QVBoxLayout *layout, const QString &cancelText,
    const QString &confirmText, const QString &confirmName)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // An empty cancelText produces a dialog with the confirm button alone, as notices use.
    if (!cancelText.isEmpty()) {
        auto *cancel = new QPushButton(cancelText);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setProperty("outlined", true);
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    auto *confirm = new QPushButton(confirmText);
    confirm->setObjectName(confirmName);
    // Being the default button, confirm also fires on Enter, so Enter accepts the dialog.
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    return confirm;
}

QVBoxLayout *MessageDialog::frame(
    QDialog *dialog, const QString &icon, const QColor &iconColor, const QString &title)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (!icon.isEmpty()) {
        auto *iconLabel = new QLabel;
        iconLabel->setPixmap(MaterialIcon::pixmap(icon, 26,
            iconColor.isValid() ? iconColor : theme.primary, dialog->devicePixelRatioF()));
        header->addWidget(iconLabel);
    }
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);
    return layout;
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted here rather than passed on, because QDialog's own handler would reject
    // and close the dialog.
    if (event->key() == Qt::Key_Escape && !m_dismissible) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MessageDialog::confirm(QWidget *parent, const Content &content)
{
    MessageDialog dialog(content, parent);
    // Any other way of closing, such as Escape on a dismissible dialog or the cancel button, ends
    // in Rejected and so returns false.
    return dialog.exec() == QDialog::Accepted;
}

void MessageDialog::inform(QWidget *parent, const Content &content)
{
    MessageDialog dialog(content, parent);
    dialog.exec();
}

} // namespace markora
