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

MessageDialog::MessageDialog(const Spec &spec, QWidget *parent)
    : QDialog(parent)
    , m_dismissible(spec.dismissible)
{
    setObjectName(QStringLiteral("messageDialog"));
    setWindowTitle(spec.title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(520);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (!spec.icon.isEmpty()) {
        auto *icon = new QLabel;
        icon->setPixmap(MaterialIcon::pixmap(spec.icon, 26, spec.iconColor.isValid() ? spec.iconColor
                                                                                    : theme.primary,
                                             devicePixelRatioF()));
        header->addWidget(icon);
    }
    auto *title = new QLabel(spec.title);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto *text = new QLabel(spec.text);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setFont(AppFonts::inter(13));
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!spec.cancelText.isEmpty()) {
        auto *cancel = new QPushButton(spec.cancelText);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setProperty("outlined", true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    auto *confirm = new QPushButton(spec.confirmText);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setDefault(true);
    if (spec.confirmColor.isValid()) {
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }"
                                              "QPushButton:hover { background: %2; }")
                                   .arg(cssColor(spec.confirmColor),
                                        cssColor(spec.confirmColor.lighter(112))));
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

bool MessageDialog::confirm(QWidget *parent, const Spec &spec)
{
    MessageDialog dialog(spec, parent);
    return dialog.exec() == QDialog::Accepted;
}

void MessageDialog::inform(QWidget *parent, const Spec &spec)
{
    MessageDialog dialog(spec, parent);
    dialog.exec();
}

} // namespace markora
