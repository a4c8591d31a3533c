#pragma once

#include "main/app_export.h"

#include "models/project.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace markora {

// "New Project": name (required), part number, revision, customer and status.
class MARKORA_APP_EXPORT CreateProjectDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateProjectDialog)

public:
    using Create = std::function<void(const Project &)>;

    explicit CreateProjectDialog(Create create, QWidget *parent = nullptr);

    // The project the fields describe, with a new id and the current time.
    Project buildProject() const;

private:
    void submit();

    Create m_create;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QLineEdit *m_partNumber = nullptr;
    QLineEdit *m_revision = nullptr;
    QLineEdit *m_customer = nullptr;
    QComboBox *m_status = nullptr;
    QPushButton *m_createButton = nullptr;
};

} // namespace markora
