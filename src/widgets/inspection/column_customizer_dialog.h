#pragma once

#include "main/app_export.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace markora {

class InspectionChip;

// "Customize Table Columns": works on a copy of the table's visible columns, with the quick
// presets, a search over label, group and id, and the columns grouped as the table orders
// them. Nothing changes in the table until "Apply & Close".
class MARKORA_APP_EXPORT ColumnCustomizerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnCustomizerDialog)

public:
    ColumnCustomizerDialog(const QSet<QString> &visible, QWidget *parent = nullptr);

    // The copy being edited; the table takes it when the dialog is accepted.
    QSet<QString> columns() const { return m_copy; }
    void toggleColumn(const QString &id);
    void applyPreset(const QString &name);
    InspectionChip *presetChip(const QString &name) const;
    QLineEdit *searchField() const { return m_search; }
    // The ids of the column lines the search leaves.
    QStringList listedColumns() const;
    QString noMatchText() const;

private:
    void rebuildList();
    void refresh();

    QSet<QString> m_copy;
    QLabel *m_count = nullptr;
    QLineEdit *m_search = nullptr;
    QList<InspectionChip *> m_presets;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_noMatch = nullptr;
    QStringList m_listed;
};

} // namespace markora
