#pragma once

#include "main/app_export.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace markora {

// "Add text annotation": asks for the text of a new text annotation. "Add", or Enter in the
// field, accepts with the field's text; "Cancel", Escape or closing gives nothing.
class MARKORA_APP_EXPORT AnnotationTextDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnnotationTextDialog)

public:
    explicit AnnotationTextDialog(QWidget *parent = nullptr);

    QLineEdit *textField() const { return m_field; }
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
};

} // namespace markora
