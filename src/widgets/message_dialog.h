#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QPushButton;
class QVBoxLayout;

namespace markora {

// The small dialogs of the application: a coloured icon and a title, a text, and one or two
// buttons. Used for confirmations ("Delete Project", "Restore Backup") and notices ("Up to
// Date", "Restore Complete").
class MARKORA_APP_EXPORT MessageDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageDialog)

public:
    struct Content
    {
        QString title {};
        QString icon {};
        QColor iconColor {};
        QString text {};
        QString cancelText {}; // empty: no cancel button
        QString confirmText {};
        QColor confirmColor {}; // invalid: the theme's button colour
        bool dismissible = true; // closes on Escape / outside
    };

    explicit MessageDialog(const Content &content, QWidget *parent = nullptr);

    // Lays out a dialog of this family: the margins, and the header with the coloured icon (the
    // theme's primary colour when invalid) and the title. Returns the column to fill below.
    static QVBoxLayout *frame(
        QDialog *dialog, const QString &icon, const QColor &iconColor, const QString &title);

    // The foot of a dialog of this family, added to its column: an outlined "cancel" button
    // that rejects (none when its text is empty) and the default button that accepts, named
    // `confirmName`. Returns the default button.
    static QPushButton *footer(QDialog *dialog, QVBoxLayout *layout, const QString &cancelText,
        const QString &confirmText, const QString &confirmName);

    // Returns true when the confirm button was chosen; closing the dialog counts as no.
    static bool confirm(QWidget *parent, const Content &content);
    static void inform(QWidget *parent, const Content &content);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_dismissible;
};

} // namespace markora
