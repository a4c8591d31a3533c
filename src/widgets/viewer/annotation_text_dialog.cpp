/*
 * Builds the modal dialog that asks for a text annotation's text: a single line edit above a
 * Cancel/Add button row, all placed inside the frame that MessageDialog::frame sets up. Add and
 * Enter in the field both accept, and Cancel rejects. Callers read text() once the dialog has
 * closed.
 */
#include "widgets/viewer/annotation_text_dialog.h"

#include "widgets/app_fonts.h"
#include "widgets/message_dialog.h"
#include "widgets/screen_fit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

AnnotationTextDialog::AnnotationTextDialog(QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("annotationTextDialog"));
    setWindowTitle(QStringLiteral("Add text annotation"));
    setModal(true);
    setMinimumWidth(380);
    // frame returns the layout for the dialog's content, so the field and the button row are added
    // below its header.
    QVBoxLayout *layout = MessageDialog::frame(
        this, QStringLiteral("text_fields"), QColor(), QStringLiteral("Add text annotation"));

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("annotationTextField"));
    m_field->setAccessibleName(QStringLiteral("Annotation text"));
    m_field->setPlaceholderText(QStringLiteral("Enter annotation text..."));
    m_field->setFont(AppFonts::inter(13.5));
    // Enter in the field adds, as the "Add" button does.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    // With neither button auto-default, Enter is handled only by the field's returnPressed
    // connection and does not press whichever button happens to have focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(add);
    layout->addLayout(buttons);
}

QString AnnotationTextDialog::text() const
{
    return m_field->text();
}

void AnnotationTextDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The field takes the focus each time the dialog appears, so the user can start typing at
    // once.
    m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace markora
