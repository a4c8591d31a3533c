#pragma once

#include "main/app_export.h"

#include <QDialog>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

namespace markora {

class ProgressRing;

// "API Key Configuration": stores the recognition key and hands it to the client.
class MARKORA_APP_EXPORT ApiKeyDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiKeyDialog)

public:
    explicit ApiKeyDialog(QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }

Q_SIGNALS:
    // The stored key has been read into the field (tests and the screenshot tool wait for it).
    void keyLoaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    void setSaving(bool saving);
    void showLocation();

    QLineEdit *m_field;
    QLabel *m_location;
    QPushButton *m_save;
    ProgressRing *m_spinner;
    bool m_saving = false;
};

} // namespace markora
