/*
 * Builds the modal renumber prompt inside the shared message-dialog frame and footer, with a
 * start-number field limited by a validator. The chosen number is read back from the field's text
 * through the static parser. Each time the dialog is shown, the field takes focus with its text
 * selected, so typing replaces the default 1.
 */
#include "widgets/viewer/renumber_dialog.h"

#include "widgets/app_fonts.h"
#include "widgets/message_dialog.h"
#include "widgets/screen_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace markora {

RenumberDialog::RenumberDialog(QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("renumberDialog"));
    setWindowTitle(QStringLiteral("Renumber Balloons"));
    setModal(true);
    setMinimumWidth(400);
    QVBoxLayout *layout = MessageDialog::frame(this, QStringLiteral("format_list_numbered"),
        QColor(), QStringLiteral("Renumber Balloons"));

    auto *text = new QLabel(QStringLiteral(
        "Balloons on the current page will be renumbered top-to-bottom, left-to-right."));
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setFont(AppFonts::inter(13));
    layout->addWidget(text);

    auto *label = new QLabel(QStringLiteral("Start from number"));
    label->setFont(AppFonts::inter(12, QFont::Medium));
    layout->addWidget(label);
    m_field = new QLineEdit(QStringLiteral("1"));
    m_field->setObjectName(QStringLiteral("startNumberField"));
    m_field->setPlaceholderText(QStringLiteral("Start from number"));
    // The pattern allows zero to six digits, so an empty field is accepted; the parser maps empty
    // text to 1, and six digits always fit in an int.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_field));
    label->setBuddy(m_field);
    layout->addWidget(m_field);

    MessageDialog::footer(this, layout, QStringLiteral("Cancel"), QStringLiteral("Renumber"),
        QStringLiteral("renumberButton"));
}

int RenumberDialog::startNumber(const QString &text)
{
    bool ok = false;
    const int start = text.trimmed().toInt(&ok);
    // Example: " 0 " trims to 0, which is below 1, so the result is 1; "abc" fails toInt, which
    // also gives 1.
    return ok && start >= 1 ? start : 1;
}

int RenumberDialog::startNumber() const
{
    return startNumber(m_field->text());
}

void RenumberDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

} // namespace markora
