#pragma once

#include "main/app_export.h"

#include <QDialog>

class QLineEdit;

namespace markora {

// Asks, before the first export, for the two names every report prints: the issuing
// organisation and the inspector. Nothing is made up when the user skips: the reports then
// print the fields empty, and the names can be given later in the settings.
class MARKORA_APP_EXPORT ReportNamesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportNamesDialog)

public:
    explicit ReportNamesDialog(QWidget *parent = nullptr);

    // Shows the dialog and waits for its answer when the names have never been asked for and
    // are not both set; otherwise returns at once. Whatever the answer, it is not asked again.
    static void askOnce(QWidget *parent);

private:
    void save();

    QLineEdit *m_organization = nullptr;
    QLineEdit *m_inspector = nullptr;
};

} // namespace markora
