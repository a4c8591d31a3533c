/*
 * Turns the table view into a bench entry grid, where each key or mouse press either goes to a
 * cell's editor or becomes a signal for the owner to act on. Keys pass through event() for the
 * shortcut override, then keyPressEvent, then QTableView's own handling. Tab and Shift+Tab go
 * through moveCursor, which uses editableColumnFrom to skip hidden columns and columns that are
 * not typed into. When an edit ends, closeEditor either opens the status menu through
 * menuRequested or calls moveDown. Mouse presses use the delegate's hit tests to turn the painted
 * parts of a cell into signals. The model must be an InspectionTableModel, because the methods
 * below use tableModel() directly.
 */
#include "widgets/inspection/inspection_table_view.h"

#include "widgets/inspection/inspection_table_delegate.h"
#include "widgets/inspection/inspection_table_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace markora {

using Model = InspectionTableModel;

InspectionTableView::InspectionTableView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("inspectionTableView"));
    setAccessibleName(QStringLiteral("Inspection table"));
    // Qt's own selection is off; the checked rows live in the model's set of balloon ids, which
    // the owner changes on checkToggled.
    setSelectionMode(QAbstractItemView::NoSelection);
    // With AnyKeyPressed, a printable key opens the editor on the current cell. event() makes sure
    // such a key is not taken as a window shortcut first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    // Fixed sections at the delegate's row height keep every row the same height. The vertical
    // single step below is then half a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(InspectionTableDelegate::rowHeight);
    verticalHeader()->setMinimumSectionSize(InspectionTableDelegate::rowHeight);
    verticalScrollBar()->setSingleStep(InspectionTableDelegate::rowHeight / 2);
    horizontalScrollBar()->setSingleStep(24);
}

InspectionTableModel *InspectionTableView::tableModel() const
{
    // Null when no model is set or the model is another type.
    return qobject_cast<InspectionTableModel *>(model());
}

QRect InspectionTableView::cellRect(int row, int column) const
{
    // Viewport coordinates, as visualRect gives them. A row or column out of range gives an
    // invalid index and so an empty rect.
    return visualRect(model()->index(row, column));
}

bool InspectionTableView::event(QEvent *event)
{
    // Typing into a cell wins over single-key shortcuts of the window (tool keys), as it does
    // in an input field: the key then reaches keyPressEvent and starts editing.
    if (event->type() == QEvent::ShortcutOverride && state() != EditingState) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is allowed, so capitals and symbols still count as typing. Accepting the
        // ShortcutOverride stops the shortcut, and Qt then delivers the key as a normal key press.
        const bool plain
            = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QModelIndex current = currentIndex();
        if (plain && !key->text().isEmpty() && key->text().at(0).isPrint() && current.isValid()
            && Model::isTextEditable(current.column())) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

int InspectionTableView::editableColumnFrom(int column, int step) const
{
    // The walk starts one step past the given column, so that column is never returned. From colS1
    // (15) with step 1 and colS2 hidden, c = 16 is skipped and colS3 (17) is returned.
    for (int c = column + step; c >= 0 && c < Model::columnTotal; c += step) {
        if (!isColumnHidden(c) && Model::isTextEditable(c))
            return c;
    }
    return -1;
}

QModelIndex InspectionTableView::moveCursor(
    CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Only Tab and Shift+Tab are redirected. The arrow and paging keys keep Qt's behaviour, which
    // also stops on cells that are not typed into.
    if ((cursorAction == MoveNext || cursorAction == MovePrevious) && current.isValid()) {
        const int column = editableColumnFrom(current.column(), cursorAction == MoveNext ? 1 : -1);
        // At the end of the row the cell stays where it is.
        return column < 0 ? current : model()->index(current.row(), column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void InspectionTableView::moveDown()
{
    const QModelIndex current = currentIndex();
    // On the last row it does nothing, so Enter there leaves the cursor in place.
    if (!current.isValid() || current.row() + 1 >= model()->rowCount())
        return;
    setCurrentIndex(model()->index(current.row() + 1, current.column()));
}

void InspectionTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The index and the balloon id are read before the base class closes the editor, because the
    // commit can bring in a new list and move or hide the row.
    const QModelIndex edited = currentIndex();
    const QString balloonId
        = edited.isValid() ? tableModel()->balloonAt(edited.row()).id : QString();
    QTableView::closeEditor(editor, hint);
    // Only SubmitModelCache, the hint Enter gives, goes on. Escape (RevertModelCache) and Tab
    // (EditNextItem) leave the cursor to Qt.
    if (hint != QAbstractItemDelegate::SubmitModelCache)
        return;
    // Enter on the last sample of a row whose samples now give another result: the status
    // menu opens with that result chosen, so one more Enter accepts it.
    if (edited.isValid() && edited.column() == lastSampleColumn()) {
        // The row is found again by id. It is -1 when the balloon no longer shows.
        const int row = tableModel()->rowOf(balloonId);
        if (row >= 0 && tableModel()->proposedStatus(row)) {
            setCurrentIndex(model()->index(row, Model::colStatus));
            scrollTo(currentIndex());
            Q_EMIT menuRequested(row, Model::colStatus);
            return;
        }
    }
    // Enter: the next shown row's cell of the same column, ready for the next value.
    moveDown();
}

int InspectionTableView::lastSampleColumn() const
{
    // The scan starts at colS5, so the rightmost shown sample wins. With S4 and S5 hidden, it
    // returns colS3.
    for (int c = Model::colS5; c >= Model::colS1; --c) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

bool InspectionTableView::activate(const QModelIndex &index)
{
    // Returns false for any column without a click action of its own. Enter then moves down
    // instead, and Space goes on to Qt.
    switch (index.column()) {
    case Model::colCheck:
        Q_EMIT checkToggled(index.row());
        return true;
    case Model::colStatus:
    case Model::colType:
        Q_EMIT menuRequested(index.row(), index.column());
        return true;
    case Model::colDate:
        Q_EMIT dateRequested(index.row());
        return true;
    default:
        return false;
    }
}

void InspectionTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Enter does not match.
    if (state() != EditingState && current.isValid() && event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT proposalAccepted(current.row());
        event->accept();
        return;
    }
    // Only keys with no modifier at all are handled here. Shift+Enter, for example, goes on to Qt.
    if (state() != EditingState && current.isValid() && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!activate(current))
                moveDown();
            event->accept();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // As in a spreadsheet: the key clears the cell. It must not reach the viewer,
            // where Delete removes the selected balloon.
            if (Model::isTextEditable(current.column())) {
                // The cell is cleared by committing an empty string. No editor is opened.
                tableModel()->commitText(current.row(), current.column(), QString());
                event->accept();
                return;
            }
            break;
        case Qt::Key_Space:
            // Space on a cell with no action goes on to Qt. On a typed column, the AnyKeyPressed
            // trigger can then open the editor.
            if (activate(current)) {
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Read before the base call, so an editor opened by this very key can be told apart from one
    // that was already open.
    const bool wasEditing = state() == EditingState;
    QTableView::keyPressEvent(event);
    // The key that opened a cell's field was typed into it; Qt's view still marks it unused,
    // and the viewer around the table would take it as a tool key.
    if (!wasEditing && state() == EditingState)
        event->accept();
}

void InspectionTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    // The base handler runs first, so the current cell follows the click. Only left presses on a
    // cell go on to emit signals.
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const QRect cell = visualRect(index);
    const QPoint pos = event->position().toPoint();
    // Checkbox, status and action presses end here without locating. A sign-off press that misses
    // its toggles, and any type press, fall through to locateRequested. A type click therefore
    // both opens its menu and locates the balloon.
    switch (index.column()) {
    case Model::colCheck:
        Q_EMIT checkToggled(index.row());
        return;
    case Model::colStatus:
        Q_EMIT menuRequested(index.row(), index.column());
        return;
    case Model::colActions: {
        const int which = InspectionTableDelegate::actionAt(cell, pos);
        // A press between the buttons gives -1. It emits nothing and does not locate either.
        if (which >= 0)
            Q_EMIT actionRequested(index.row(), which);
        return;
    }
    case Model::colSignOff: {
        const int which = InspectionTableDelegate::signOffAt(cell, pos);
        if (which >= 0) {
            Q_EMIT signOffToggled(index.row(), which);
            return;
        }
        break;
    }
    case Model::colType:
        Q_EMIT menuRequested(index.row(), index.column());
        break;
    default:
        break;
    }
    Q_EMIT locateRequested(index.row());
}

void InspectionTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the date column handles a double click itself. Other columns go to Qt, whose
    // DoubleClicked trigger opens the editor.
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == Model::colDate) {
        Q_EMIT dateRequested(index.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace markora
