#pragma once

#include "main/app_export.h"
#include "models/balloon.h"
#include "services/inspection/inspection_table_rules.h"
#include "widgets/inspection/date_picker.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;

namespace markora {

class BalloonsNotifier;
class InspectionTableDelegate;
class InspectionTableHeader;
class InspectionTableModel;
class InspectionTableView;
class TableCounters;
class TableNotifier;

// The spreadsheet of the open drawing's characteristics: one row per balloon that passes the
// shared search and filters, inline editing straight into the drawing's balloon list, result
// counters, row selection with group edit and delete, column navigation and the column
// chooser. A tap on a row asks for the balloon to be located on the page.
class MARKORA_APP_EXPORT InspectionTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionTable)

public:
    static constexpr int minimumTableWidth = 600;
    static constexpr int columnScrollStep = 400;
    static constexpr int samplesOffset = 620;
    static constexpr int scrollMs = 250;

    using GroupEditPrompt
        = std::function<std::optional<inspection::GroupEditResult>(QWidget *parent, int count)>;
    // Deletes balloons as one step of the undo history; the viewer routes it through its
    // selection so that a deleted balloon is no longer selected.
    using Deleter = std::function<void(const QStringList &ids)>;
    // Asks whether to keep a status the measurements contradict; true keeps it.
    using StatusConfirm = std::function<bool(QWidget *parent, const QString &question)>;
    using ColumnPrompt = std::function<std::optional<QSet<QString>>(
        QWidget *parent, const QSet<QString> &visible)>;

    InspectionTable(BalloonsNotifier &balloons, TableNotifier &table, QWidget *parent = nullptr);

    InspectionTableView *view() const { return m_view; }
    InspectionTableModel *model() const { return m_model; }
    InspectionTableHeader *header() const { return m_header; }
    QLineEdit *searchField() const { return m_search; }

    QSet<QString> selection() const;
    void setSelection(const QSet<QString> &ids);
    QSet<QString> visibleColumns() const { return m_visible; }
    // Replaces the visible set (locked columns always stay).
    void setVisibleColumns(const QSet<QString> &columns);

    // The column chooser; on apply it replaces the visible set and confirms with a toast.
    void showColumnCustomizer();
    void showViewPlanParameter(const Balloon &balloon);
    // The group edit dialog for the selected balloons; applies what it returns.
    void showGroupEdit();
    // Writes a group edit into every selected balloon that has a record, empties the
    // selection and confirms with a toast.
    void applyGroupEdit(const inspection::GroupEditResult &result);
    // Deletes every selected balloon as one step of the undo history.
    void deleteSelection();

    // Scrolls the columns to an offset, clamped, over 250 ms easing out.
    void scrollColumnsTo(int offset);
    int columnOffset() const;

    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }
    void setGroupEditPrompt(GroupEditPrompt prompt) { m_groupEditPrompt = std::move(prompt); }
    void setColumnPrompt(ColumnPrompt prompt) { m_columnPrompt = std::move(prompt); }
    void setDeleter(Deleter deleter) { m_deleter = std::move(deleter); }
    void setStatusConfirm(StatusConfirm confirm) { m_statusConfirm = std::move(confirm); }

    // Stores an edited record; a status the measurements contradict is asked about first.
    void commit(const InspectionData &record);
    // The status the row's measurements give, as the inspector's choice.
    void acceptProposedStatus(int row);
    // Puts the limits of every record whose limits disagree with its tolerances back where
    // the tolerances say, as one step.
    void fixStaleLimits();
    int staleLimitCount() const;

Q_SIGNALS:
    void locateRequested(const Balloon &balloon);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildToolbar();
    void refreshBalloons();
    void refreshTableState();
    void refreshToolbar();
    void relayoutColumns();
    void openMenu(int row, int column);
    void pickDateFor(int row);
    void applyTheme();
    void deleteBalloons(const QStringList &ids);
    template<typename Work> void guarded(Work work);
    bool confirmStatus(const QString &question);

    BalloonsNotifier &m_balloons;
    TableNotifier &m_table;
    QSet<QString> m_visible;
    DatePicker m_datePicker;
    GroupEditPrompt m_groupEditPrompt;
    ColumnPrompt m_columnPrompt;
    Deleter m_deleter;
    StatusConfirm m_statusConfirm;

    InspectionTableModel *m_model = nullptr;
    InspectionTableView *m_view = nullptr;
    InspectionTableHeader *m_header = nullptr;
    InspectionTableDelegate *m_delegate = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QVariantAnimation *m_scroll = nullptr;

    QLineEdit *m_search = nullptr;
    QAction *m_searchIcon = nullptr;
    QToolButton *m_classFilter = nullptr;
    QToolButton *m_statusFilter = nullptr;
    QPushButton *m_reset = nullptr;
    TableCounters *m_counters = nullptr;
    QList<QToolButton *> m_navButtons;
    QPushButton *m_columns = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_fixLimits = nullptr;
};

} // namespace markora
