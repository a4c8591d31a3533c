#include "widgets/message_dialog.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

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
    setObjectName(QStringLiteral("messageDialog"));
    setWindowTitle(content.title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(520);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (!content.icon.isEmpty()) {
        auto *icon = new QLabel;
        icon->setPixmap(MaterialIcon::pixmap(content.icon, 26, content.iconColor.isValid() ? content.iconColor
                                                                                    : theme.primary,
                                             devicePixelRatioF()));
        header->addWidget(icon);
    }
    auto *title = new QLabel(content.title);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto *text = new QLabel(content.text);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setFont(AppFonts::inter(13));
    // A question that says it all in its title has no text below it.
    text->setVisible(!content.text.isEmpty());
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!content.cancelText.isEmpty()) {
        auto *cancel = new QPushButton(content.cancelText);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setProperty("outlined", true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    auto *confirm = new QPushButton(content.confirmText);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setDefault(true);
    if (content.confirmColor.isValid()) {
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }"
                                              "QPushButton:hover { background: %2; }")
                                   .arg(cssColor(content.confirmColor),
                                        cssColor(content.confirmColor.lighter(112))));
    }
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_dismissible) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MessageDialog::confirm(QWidget *parent, const Content &content)
{
    MessageDialog dialog(content, parent);
    return dialog.exec() == QDialog::Accepted;
}

void MessageDialog::inform(QWidget *parent, const Content &content)
{
    MessageDialog dialog(content, parent);
    dialog.exec();
}

} // namespace markora
