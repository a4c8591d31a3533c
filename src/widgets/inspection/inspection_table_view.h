#pragma once

#include "main/app_export.h"

#include <QTableView>

namespace markora {

class InspectionTableModel;

// The table body, made for typing results at the bench: on an editable cell, typing starts
// editing as in a spreadsheet (double click and F2 too); Enter commits and goes to the same
// column of the next shown row; Tab and Shift+Tab go to the next or previous editable cell of
// the row; Escape cancels; Delete clears the cell; the arrow keys move the current cell. Enter
// on the last sample of a row whose samples give another result opens its status menu with
// that result chosen; Ctrl+Enter accepts the proposed result at once. Clicks on the painted parts
// of a cell (checkbox, sign-off toggles, menus, buttons) and row taps come out as signals.
class MARKORA_APP_EXPORT InspectionTableView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionTableView)

public:
    explicit InspectionTableView(QWidget *parent = nullptr);

    InspectionTableModel *tableModel() const;
    bool isEditing() const { return state() == EditingState; }
    // The rectangle of a cell in viewport coordinates (for menus placed under it).
    QRect cellRect(int row, int column) const;

Q_SIGNALS:
    void locateRequested(int row);
    void checkToggled(int row);
    void signOffToggled(int row, int which);
    // The status or measurement type menu of a row.
    void menuRequested(int row, int column);
    void dateRequested(int row);
    // 0: the plan parameter sheet, 1: delete.
    void actionRequested(int row, int which);
    // Ctrl+Enter: the status the row's measurements give is accepted.
    void proposalAccepted(int row);

protected:
    bool event(QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The next (step 1) or previous (step -1) visible editable column of the row, or -1.
    int editableColumnFrom(int column, int step) const;
    void moveDown();
    // The rightmost sample column shown, or -1.
    int lastSampleColumn() const;
    // Enter or Space on a cell that is not typed into: what a click on it would do.
    bool activate(const QModelIndex &index);
};

} // namespace markora
