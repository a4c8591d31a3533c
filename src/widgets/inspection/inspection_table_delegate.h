#pragma once

#include "main/app_export.h"

#include <QRect>
#include <QStyledItemDelegate>

namespace markora {

class InspectionTableModel;

// Paints every cell of the inspection table (badges, verdict colours, sign-off toggles, the
// GD&T icon, the row's buttons) and edits the text columns in a small input field. One
// delegate for the whole table: no widget per cell.
class MARKORA_APP_EXPORT InspectionTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionTableDelegate)

public:
    static constexpr int rowHeight = 36;
    static constexpr int editorHeight = 28;

    InspectionTableDelegate(const InspectionTableModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // Hit areas inside a cell's rectangle: the sign-off toggle (0 inspector, 1 QE, 2 customer)
    // and the row's buttons (0 eye, 1 bin); -1 for none.
    static int signOffAt(const QRect &cell, const QPoint &pos);
    static int actionAt(const QRect &cell, const QPoint &pos);
    // Each of the row's action icons names itself.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    static QString actionName(int which);

private:
    const InspectionTableModel &m_model;
};

} // namespace markora
