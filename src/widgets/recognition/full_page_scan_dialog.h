#pragma once

#include "main/app_export.h"

#include <QDialog>

class QLineEdit;

namespace markora {

// "Full Page Scan": asks for the number the new balloons start from.
class MARKORA_APP_EXPORT FullPageScanDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FullPageScanDialog)

public:
    explicit FullPageScanDialog(QWidget *parent = nullptr);

    // The field's trimmed text as a whole number; 1 when it does not read as one.
    int startNumber() const;
    static int startNumber(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_field;
};

} // namespace markora
