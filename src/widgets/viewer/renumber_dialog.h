#pragma once

#include "main/app_export.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace markora {

// "Renumber Balloons": asks for the number the balloons of the current page start from. The
// viewer does the renumbering when the dialog is accepted.
class MARKORA_APP_EXPORT RenumberDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenumberDialog)

public:
    explicit RenumberDialog(QWidget *parent = nullptr);

    // The start number the field's text asks for: 1 when it is not a number, and never below 1,
    // because balloon numbers count from 1 and the next free number follows the highest.
    static int startNumber(const QString &text);

    QLineEdit *startField() const { return m_field; }
    int startNumber() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
};

} // namespace markora
