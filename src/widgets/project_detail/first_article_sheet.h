#pragma once

#include "main/app_export.h"

#include "models/first_article.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace markora {

// The sheet behind "First Article": the facts of the project's first-article inspection that
// the AS9102 forms print besides the drawings and balloons — the part's serial and report
// numbers, the order, the kind and scope of the inspection, and the materials, special
// processes and functional tests of the product accountability form.
class MARKORA_APP_EXPORT FirstArticleSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstArticleSheet)

public:
    explicit FirstArticleSheet(const FirstArticle &facts, QWidget *parent = nullptr);

    // The facts as entered; rows left blank are dropped.
    FirstArticle facts() const;

    void addMaterialRow(const FirstArticleMaterial &material = {});
    void addTestRow(const FirstArticleTest &test = {});
    int materialRowCount() const { return int(m_materials.size()); }
    int testRowCount() const { return int(m_tests.size()); }

private:
    QLineEdit *lineEdit(const QString &name, const QString &label, const QString &value);
    void appendRow(QGridLayout *grid, QList<QList<QLineEdit *>> &rows, const QStringList &columns,
        const QString &name, const QStringList &values);
    void removeRow(QGridLayout *grid, QList<QList<QLineEdit *>> &rows, int index);
    void updatePartial();

    FirstArticle m_original;
    QLineEdit *m_serialNumber = nullptr;
    QLineEdit *m_reportNumber = nullptr;
    QLineEdit *m_purchaseOrder = nullptr;
    QLineEdit *m_supplierCode = nullptr;
    QLineEdit *m_processReference = nullptr;
    QLineEdit *m_additionalChanges = nullptr;
    QRadioButton *m_assembly = nullptr;
    QRadioButton *m_partial = nullptr;
    QLineEdit *m_partialReason = nullptr;
    QGridLayout *m_materialGrid = nullptr;
    QGridLayout *m_testGrid = nullptr;
    QList<QList<QLineEdit *>> m_materials;
    QList<QList<QLineEdit *>> m_tests;
};

} // namespace markora
