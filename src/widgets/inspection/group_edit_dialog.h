#pragma once

#include "main/app_export.h"
#include "services/inspection/inspection_table_rules.h"

#include <QDialog>
#include <QList>

class QLineEdit;

namespace markora {

class InspectionChip;

// "Group Edit": operation, method, instrument, frequency and class for every selected
// balloon at once. Blank fields and "Keep" leave the records' values as they are.
class MARKORA_APP_EXPORT GroupEditDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupEditDialog)

public:
    GroupEditDialog(int count, QWidget *parent = nullptr);

    inspection::GroupEditResult result() const;
    QLineEdit *operationField() const { return m_operation; }
    QLineEdit *methodField() const { return m_method; }
    QLineEdit *instrumentField() const { return m_instrument; }
    QLineEdit *frequencyField() const { return m_frequency; }
    // "Keep" first, then one chip per criticality.
    const QList<InspectionChip *> &classChips() const { return m_chips; }

private:
    QLineEdit *m_operation = nullptr;
    QLineEdit *m_method = nullptr;
    QLineEdit *m_instrument = nullptr;
    QLineEdit *m_frequency = nullptr;
    QList<InspectionChip *> m_chips;
};

} // namespace markora
