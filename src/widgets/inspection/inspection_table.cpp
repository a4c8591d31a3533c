/*
 * Drives the inspection spreadsheet, linking the drawing's balloon list and the shared search and
 * filter state to a model, view, header and delegate. Changes flow one way: edits from the model,
 * menus, dialogs and toolbar go out to the two notifiers, and their changed signals come back
 * through refreshBalloons and refreshTableState to update the model. refreshToolbar then redraws
 * the filter buttons, the action-button labels and visibility, the header checkbox and the choice
 * between the table and the empty page. Each dialog or prompt can be replaced by a hook, and every
 * store runs inside guarded so a thrown error becomes a toast.
 */
#include "widgets/inspection/inspection_table.h"

#include "models/enum_names.h"
#include "providers/balloons_notifier.h"
#include "providers/table_notifier.h"
#include "services/inspection/inspection_colors.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/limit_rule.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/inspection/column_customizer_dialog.h"
#include "widgets/inspection/group_edit_dialog.h"
#include "widgets/inspection/inspection_table_delegate.h"
#include "widgets/inspection/inspection_table_header.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/inspection/inspection_table_view.h"
#include "widgets/inspection/plan_parameter_sheet.h"
#include "widgets/material_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Draws an 8 px disc inset 2 px on each side of a transparent 12 px square, so the dot is centred
// with a margin around it.
QIcon dotIcon(const QColor &color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 8, 8));
    return QIcon(pixmap);
}

// The entry of the current choice: a check mark in the entry's colour where the others show
// their dot (a checkable entry with an icon would show only the icon).
QIcon checkIcon(const QColor &color)
{
    // Fixed at 14 px, while dotIcon makes a 12 px pixmap.
    return MaterialIcon::icon(u"check"_s, color, 14);
}

// One colour for each counter, in the same order as labels(): total, pass, fail, pending.
const QRgb counterColors[] = {0xFF3B82F6, 0xFF16A34A, 0xFFDC2626, 0xFFD97706};

} // namespace

// The toolbar's counters over the whole list: a dot, the label in grey, the number in colour.
class TableCounters final : public QWidget
{
public:
    // The fixed horizontal policy makes the layout give the widget exactly its sizeHint width.
    explicit TableCounters(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(u"tableCounters"_s);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    void setCounters(const inspection::TableCounters &counters)
    {
        // Copies the four values in the order shown in the toolbar. The widths depend on the
        // digits, so geometry is recomputed as well as repainted.
        m_values = {counters.total, counters.pass, counters.fail, counters.pending};
        updateGeometry();
        update();
    }
    std::array<int, 4> values() const { return m_values; }

    QSize sizeHint() const override
    {
        // Item widths plus a 12 px gap before every item except the first; for example, widths 54,
        // 50, 46 and 70 give 54+62+58+82 = 256.
        int width = 0;
        for (int i = 0; i < 4; ++i)
            width += itemWidth(i) + (i ? 12 : 0);
        return QSize(width, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ActiveTheme::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qreal x = 0;
        const qreal cy = height() / 2.0;
        for (int i = 0; i < 4; ++i) {
            const QColor color = QColor::fromRgba(counterColors[i]);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // The dot is centred 4 px into the item with a 3.5 px radius, so it spans x+0.5 to
            // x+7.5.
            p.drawEllipse(QPointF(x + 4, cy), 3.5, 3.5);
            p.setFont(labelFont());
            p.setPen(theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B));
            const qreal labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(labels()[i]);
            // The label starts 11 px in and gets 2 px more than its measured advance so rounding
            // does not clip the last letter.
            p.drawText(QRectF(x + 11, 0, labelWidth + 2, height()), Qt::AlignVCenter, labels()[i]);
            p.setFont(numberFont());
            p.setPen(color);
            // The number starts 4 px after the label ends (11 + labelWidth + 4). The 15 in
            // itemWidth is that same 11 + 4.
            p.drawText(QRectF(x + 15 + labelWidth, 0, 60, height()), Qt::AlignVCenter,
                QString::number(m_values[i]));
            // Moves on by the item's width plus the same 12 px gap that sizeHint counts.
            x += itemWidth(i) + 12;
        }
    }

private:
    static const QStringList &labels()
    {
        static const QStringList names {u"TOTAL"_s, u"PASS"_s, u"FAIL"_s, u"PENDING"_s};
        return names;
    }
    static QFont labelFont() { return AppFonts::inter(10, QFont::Bold, 0.4); }
    static QFont numberFont() { return AppFonts::inter(13, QFont::Bold); }
    int itemWidth(int i) const
    {
        // 15 px of dot and gaps plus the label and number advances, rounded up. For example, 15 +
        // 30.2 + 8.4 = 53.6 gives 54.
        return int(std::ceil(15 + QFontMetricsF(labelFont()).horizontalAdvance(labels()[i])
            + QFontMetricsF(numberFont()).horizontalAdvance(QString::number(m_values[i]))));
    }

    // Zero until the first setCounters, so each number first draws as "0".
    std::array<int, 4> m_values {};
};

// The date picker defaults to pickDate; the other hooks start empty, which makes each feature use
// its built-in dialog or the notifier directly.
InspectionTable::InspectionTable(BalloonsNotifier &balloons, TableNotifier &table, QWidget *parent)
    : QWidget(parent)
    , m_balloons(balloons)
    , m_table(table)
    , m_visible(inspection::allColumnIds())
    , m_datePicker(&pickDate)
{
    setObjectName(u"inspectionTable"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toolbar is built first because the code below and the final sync use m_search, the
    // filter buttons and the nav buttons it creates.
    column->addWidget(buildToolbar());

    m_model = new InspectionTableModel(this);
    // Every edit the model accepts is passed back through commit, so contradicted statuses are
    // asked about and failures become toasts.
    m_model->setCommit([this](const InspectionData &record) { commit(record); });
    m_view = new InspectionTableView;
    // The header is created with the view as its parent before it is installed, so the view owns
    // it.
    m_header = new InspectionTableHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    // The delegate reads from the model, so it is made after the model exists.
    m_delegate = new InspectionTableDelegate(*m_model, m_view);
    m_view->setItemDelegate(m_delegate);

    m_empty = new QWidget;
    m_empty->setObjectName(u"inspectionTableEmpty"_s);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel;
    emptyIcon->setObjectName(u"emptyIcon"_s);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    auto *emptyText = new QLabel(
        u"No inspection characteristics yet.\nDrag a rectangle or click on dimensions to add balloons."_s);
    emptyText->setObjectName(u"emptyText"_s);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFont(AppFonts::inter(12.5));
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);

    auto *body = new QWidget;
    // Index 0 is the table and index 1 the empty page; refreshToolbar switches between them by
    // this order.
    m_stack = new QStackedLayout(body);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    column->addWidget(body, 1);

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(scrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only produces values; each step is written straight into the view's horizontal
    // scroll bar.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_view->horizontalScrollBar()->setValue(value.toInt()); });

    connect(m_view, &InspectionTableView::locateRequested, this,
        [this](int row) { Q_EMIT locateRequested(m_model->balloonAt(row)); });
    // Selection is keyed by balloon id, not row, so it survives filtering and re-sorting.
    connect(m_view, &InspectionTableView::checkToggled, this,
        [this](int row) { m_model->toggleSelected(m_model->balloonAt(row).id); });
    connect(m_view, &InspectionTableView::signOffToggled, this,
        [this](int row, int which) { m_model->toggleSignOff(row, which); });
    connect(m_view, &InspectionTableView::menuRequested, this, &InspectionTable::openMenu);
    connect(m_view, &InspectionTableView::proposalAccepted, this,
        &InspectionTable::acceptProposedStatus);
    connect(m_view, &InspectionTableView::dateRequested, this, &InspectionTable::pickDateFor);
    // Action 0 opens the read-only plan parameter sheet; any other value deletes that single
    // balloon.
    connect(m_view, &InspectionTableView::actionRequested, this, [this](int row, int which) {
        const Balloon balloon = m_model->balloonAt(row);
        if (which == 0)
            showViewPlanParameter(balloon);
        else
            deleteBalloons({balloon.id});
    });
    connect(m_header, &InspectionTableHeader::checkBoxClicked, m_model,
        &InspectionTableModel::toggleAllShown);
    connect(
        m_model, &InspectionTableModel::selectionChanged, this, &InspectionTable::refreshToolbar);

    connect(&m_balloons, &BalloonsNotifier::changed, this, &InspectionTable::refreshBalloons);
    connect(&m_table, &TableNotifier::changed, this, &InspectionTable::refreshTableState);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &InspectionTable::applyTheme);

    // Initial sync: filters and search go into the model before the balloons are loaded, then
    // columns and theme. refreshBalloons and applyTheme both call refreshToolbar, which needs the
    // header and stack made above.
    m_model->setTableState(m_table.state());
    m_search->setText(m_table.state().search);
    refreshBalloons();
    setVisibleColumns(m_visible);
    applyTheme();
}

bool InspectionTable::confirmStatus(const QString &question)
{
    // A set StatusConfirm hook replaces the message box completely.
    if (m_statusConfirm)
        return m_statusConfirm(this, question);
    QMessageBox box(QMessageBox::Warning, u"Confirm Result"_s, question,
        QMessageBox::Yes | QMessageBox::Cancel, this);
    // Cancel is the default, so pressing Enter without reading does not keep a contradicted
    // status.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

void InspectionTable::commit(const InspectionData &record)
{
    // A status that the measurements contradict is stored only once the inspector confirms.
    for (const Balloon &b : m_balloons.state()) {
        if (b.id != record.balloonId)
            continue;
        // The question is only asked when the balloon already has a record and its status changes.
        // A first record, or an edit that keeps the status, is stored without asking.
        if (b.inspectionData && b.inspectionData->status != record.status) {
            // verdictConflict gives a question only when the measurements disagree with the new
            // status; no question means the record is stored.
            if (const std::optional<QString> question
                = inspection::verdictConflict(record, record.status);
                question && !confirmStatus(*question)) {
                return;
            }
        }
        // Ids are unique in the list, so the search stops at the first match. If no balloon
        // matches, the record still goes to the notifier.
        break;
    }
    guarded([&] { m_balloons.updateInspection(record); });
}

void InspectionTable::acceptProposedStatus(int row)
{
    // Does nothing when the row's measurements propose no status.
    if (const std::optional<InspectionStatus> proposed = m_model->proposedStatus(row))
        m_model->commitStatus(row, *proposed);
}

int InspectionTable::staleLimitCount() const
{
    int count = 0;
    // Balloons without a record are not counted. This scan runs on each refreshToolbar, so it
    // covers the whole list every time.
    for (const Balloon &b : m_balloons.state())
        count += b.inspectionData && inspection::limitsDisagree(*b.inspectionData) ? 1 : 0;
    return count;
}

void InspectionTable::fixStaleLimits()
{
    QList<InspectionData> records;
    for (const Balloon &b : m_balloons.state()) {
        // Collects a recalculated copy of each disagreeing record so all of them go to the
        // notifier in one updateInspections call.
        if (b.inspectionData && inspection::limitsDisagree(*b.inspectionData))
            records.append(inspection::withLimitsFromTolerances(*b.inspectionData));
    }
    if (records.isEmpty())
        return;
    bool stored = false;
    guarded([&] {
        m_balloons.updateInspections(records);
        // Only reached if updateInspections did not throw, so the toast below appears only after a
        // successful store.
        stored = true;
    });
    if (stored) {
        // Singular and plural wording: 1 gives "1 record now has…", 3 gives "3 records now have…".
        AppToast::golden(this, u"Limits Recalculated"_s,
            QString::number(records.size())
                + (records.size() == 1 ? u" record now has"_s : u" records now have"_s)
                + u" limits that match the tolerances"_s,
            std::nullopt, u"auto_fix_high"_s);
    }
}

template<typename Work> void InspectionTable::guarded(Work work)
{
    // Only std::exception and its subclasses are turned into an error toast; anything else
    // propagates to the caller.
    try {
        work();
    } catch (const std::exception &e) {
        AppToast::error(this, u"Operation Failed"_s, QString::fromUtf8(e.what()));
    }
}

QWidget *InspectionTable::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"inspectionToolbar"_s);
    // The 44 px height matches the separator that paintEvent draws at y = 43, the toolbar's last
    // pixel row.
    bar->setFixedHeight(44);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);

    m_search = new QLineEdit;
    m_search->setObjectName(u"tableSearch"_s);
    m_search->setFixedWidth(190);
    m_search->setPlaceholderText(u"Search callout, tool, #..."_s);
    m_search->setClearButtonEnabled(false);
    m_search->setAccessibleName(u"Search the inspection table"_s);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_searchIcon->setText(u"Search"_s);
    // textEdited fires only for user typing. The setText in refreshTableState therefore does not
    // write the search back to the notifier and start a loop.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_table.setSearch(text); });
    row->addWidget(m_search);

    const auto filterButton = [this](const QString &name) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        // InstantPopup opens the menu on any click on the button, not only on an arrow.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFixedHeight(30);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMenu(new QMenu(button));
        return button;
    };
    m_classFilter = filterButton(u"classFilter"_s);
    {
        QMenu *menu = m_classFilter->menu();
        menu->addAction(u"All Classes"_s, this,
            [this] { m_table.setFilter(std::nullopt, m_table.state().statusFilter); });
        for (const Criticality c : enumValues<Criticality>()) {
            menu->addAction(dotIcon(inspection::criticalityBadgeColors(c).text),
                enumName(c).toUpper(), this,
                [this, c] { m_table.setFilter(enumName(c), m_table.state().statusFilter); });
        }
    }
    row->addWidget(m_classFilter);
    m_statusFilter = filterButton(u"statusFilter"_s);
    {
        QMenu *menu = m_statusFilter->menu();
        menu->addAction(u"All Status"_s, this,
            [this] { m_table.setFilter(m_table.state().criticalityFilter, std::nullopt); });
        for (const InspectionStatus s : enumValues<InspectionStatus>()) {
            menu->addAction(dotIcon(inspection::statusMenuColor(s)),
                inspection::statusDisplayName(s), this,
                [this, s] { m_table.setFilter(m_table.state().criticalityFilter, enumName(s)); });
        }
    }
    row->addWidget(m_statusFilter);

    m_reset = new QPushButton(u"Reset"_s);
    m_reset->setObjectName(u"resetFilters"_s);
    m_reset->setProperty("flat", true);
    m_reset->setFocusPolicy(Qt::NoFocus);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // clear() does not emit textEdited, so the notifier's search is reset by m_table.reset()
        // and not by the field.
        m_search->clear();
        m_table.reset();
    });
    row->addWidget(m_reset);

    row->addSpacing(6);
    m_counters = new TableCounters;
    row->addWidget(m_counters);
    row->addStretch(1);

    const auto navButton = [this, row](const QString &name, const QString &text,
                               const QString &tooltip, auto target) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(tooltip);
        // Buttons without text (the two chevrons) take their tooltip as the accessible name; the
        // others, whose tooltip is empty, use their text.
        button->setAccessibleName(tooltip.isEmpty() ? text : tooltip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(28);
        button->setAutoRaise(true);
        connect(
            button, &QToolButton::clicked, this, [this, target] { scrollColumnsTo(target(this)); });
        m_navButtons.append(button);
        row->addWidget(button);
        return button;
    };
    // The creation order matters: applyTheme puts the chevron icons on entries 0 and 4 of
    // m_navButtons, this button and the last one.
    navButton(u"scrollColumnsLeft"_s, QString(), u"Scroll Columns Left"_s,
        [](InspectionTable *t) { return t->columnOffset() - columnScrollStep; });
    navButton(u"scrollToDims"_s, u"Dims"_s, QString(), [](InspectionTable *) { return 0; });
    navButton(u"scrollToSamples"_s, u"S1-S5"_s, QString(),
        [](InspectionTable *) { return samplesOffset; });
    navButton(u"scrollToEnd"_s, u"End ❯"_s, QString(),
        [](InspectionTable *t) { return t->m_view->horizontalScrollBar()->maximum(); });
    navButton(u"scrollColumnsRight"_s, QString(), u"Scroll Columns Right (Samples, Cpk, Status)"_s,
        [](InspectionTable *t) { return t->columnOffset() + columnScrollStep; });

    m_columns = new QPushButton;
    m_columns->setObjectName(u"columnsButton"_s);
    m_columns->setProperty("outlined", true);
    m_columns->setFocusPolicy(Qt::NoFocus);
    connect(m_columns, &QPushButton::clicked, this, &InspectionTable::showColumnCustomizer);
    row->addWidget(m_columns);
    m_edit = new QPushButton;
    m_edit->setObjectName(u"groupEditButton"_s);
    m_edit->setFocusPolicy(Qt::NoFocus);
    connect(m_edit, &QPushButton::clicked, this, &InspectionTable::showGroupEdit);
    row->addWidget(m_edit);
    m_fixLimits = new QPushButton;
    m_fixLimits->setObjectName(u"fixLimitsButton"_s);
    m_fixLimits->setFocusPolicy(Qt::NoFocus);
    m_fixLimits->setToolTip(u"Recalculate the limits of every record whose limits do not match "
                            "its tolerances (one step, undoable)"_s);
    connect(m_fixLimits, &QPushButton::clicked, this, &InspectionTable::fixStaleLimits);
    row->addWidget(m_fixLimits);
    m_delete = new QPushButton(u"Delete"_s);
    m_delete->setObjectName(u"deleteSelectionButton"_s);
    m_delete->setFocusPolicy(Qt::NoFocus);
    connect(m_delete, &QPushButton::clicked, this, &InspectionTable::deleteSelection);
    row->addWidget(m_delete);
    return bar;
}

void InspectionTable::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    // The same grey is used for the search icon and the empty page's icon and text.
    const QColor grey = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);
    m_searchIcon->setIcon(MaterialIcon::icon(u"search"_s, grey, 18));
    m_search->setStyleSheet(AppFonts::scaledStyleSheet(
        u"QLineEdit { padding: 3px 8px; font-size: 12px; border-radius: 8px; }"_s));
    m_navButtons.at(0)->setIcon(MaterialIcon::icon(u"chevron_left"_s, theme.text, 20));
    m_navButtons.at(4)->setIcon(MaterialIcon::icon(u"chevron_right"_s, theme.text, 20));
    const QString navStyle
        = u"QToolButton { color: %1; background: transparent; border: 1px solid %2;"
          " border-radius: 7px; padding: 2px 8px; font-size: 11.5px; font-weight: 600; }"
          "QToolButton:hover { background: %3; }"_s.arg(cssColor(theme.text),
              cssColor(theme.border),
              cssColor(theme.isDark ? QColor(255, 255, 255, 18) : QColor(15, 23, 42, 12)));
    for (QToolButton *button : std::as_const(m_navButtons))
        button->setStyleSheet(AppFonts::scaledStyleSheet(navStyle));
    const QString small = AppFonts::scaledStyleSheet(
        u"QPushButton { padding: 4px 12px; font-size: 12px; border-radius: 7px; }"_s);
    m_columns->setStyleSheet(small);
    m_edit->setStyleSheet(small);
    // The colour rules are appended after the shared padding rules for the same selector, adding a
    // background to the shared sizes.
    m_fixLimits->setStyleSheet(small
        + u"QPushButton { background: #D97706; color: white; } QPushButton:hover { background: #B45309; }"_s);
    m_delete->setStyleSheet(small
        + u"QPushButton { background: #DC2626; color: white; } QPushButton:hover { background: #B91C1C; }"_s);
    m_reset->setStyleSheet(
        AppFonts::scaledStyleSheet(u"QPushButton { padding: 4px 8px; font-size: 12px; }"_s));
    // The empty-page labels are found by their object names; a missing one is skipped. The icon
    // pixmap is rebuilt at the widget's device pixel ratio.
    if (auto *icon = m_empty->findChild<QLabel *>(u"emptyIcon"_s))
        icon->setPixmap(MaterialIcon::pixmap(u"table_chart"_s, 40, grey, devicePixelRatioF()));
    if (auto *text = m_empty->findChild<QLabel *>(u"emptyText"_s))
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(grey)));
    m_view->setStyleSheet(u"QTableView { background: %1; border: none; }"_s.arg(
        cssColor(theme.isDark ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white))));
    // The filter buttons' colours depend on the theme, so the toolbar is restyled too.
    refreshToolbar();
    m_view->viewport()->update();
    update();
}

void InspectionTable::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.fillRect(rect(), theme.surface);
    // A 1 px line in the theme's border colour along the bottom row of the 44 px toolbar.
    p.fillRect(QRect(0, 43, width(), 1), theme.border);
}

void InspectionTable::refreshBalloons()
{
    const QList<Balloon> list = m_balloons.state();
    // The model gets the list first, so the stale-limit count and row count read later in
    // refreshToolbar match it.
    m_model->setBalloons(list);
    // Balloons that went (a delete, an undo) leave the selection.
    QSet<QString> kept;
    // Returned by reference; it is read completely before setSelection can replace it.
    const QSet<QString> &selected = m_model->selection();
    if (!selected.isEmpty()) {
        for (const Balloon &b : list) {
            if (selected.contains(b.id))
                kept.insert(b.id);
        }
        // setSelection is called only when an id was dropped, avoiding a needless
        // selectionChanged. For example, {a, b} selected with only a left gives kept = {a}, so
        // sizes 1 and 2 differ.
        if (kept.size() != selected.size())
            m_model->setSelection(kept);
    }
    // The counters are computed from the full balloon list, not from the rows the filters leave.
    m_counters->setCounters(inspection::tableCounters(list));
    refreshToolbar();
}

void InspectionTable::refreshTableState()
{
    const TableState &state = m_table.state();
    // The text is only replaced when it differs. Typing, which already wrote the same text into
    // the state, therefore keeps the cursor where it was.
    if (m_search->text() != state.search)
        m_search->setText(state.search);
    m_model->setTableState(state);
    refreshToolbar();
}

void InspectionTable::refreshToolbar()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const TableState &state = m_table.state();
    const QColor highlight = QColor::fromRgba(0xFF3B82F6);
    const QColor grey = theme.isDark ? QColor::fromRgba(0xFFCBD5E1) : QColor::fromRgba(0xFF475569);
    const auto styleFilter = [&](QToolButton *button, const QString &icon, const QString &label,
                                 const std::optional<QString> &value) {
        // A set filter is shown as a filled button with its upper-cased value and a white icon; an
        // unset one shows the plain label with an outline.
        const bool on = value.has_value();
        button->setText(on ? value->toUpper() : label);
        button->setIcon(MaterialIcon::icon(icon, on ? QColor(Qt::white) : grey, 16));
        button->setStyleSheet(AppFonts::scaledStyleSheet(
            u"QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 7px;"
            " padding: 2px 8px; font-size: 11.5px; font-weight: 600; }"
            "QToolButton::menu-indicator { image: none; width: 0; }"_s.arg(
                on ? u"white"_s : cssColor(grey), on ? cssColor(highlight) : u"transparent"_s,
                on ? cssColor(highlight) : cssColor(theme.border))));
    };
    styleFilter(m_classFilter, u"filter_list"_s, u"Class"_s, state.criticalityFilter);
    styleFilter(m_statusFilter, u"rule"_s, u"Status"_s, state.statusFilter);
    // Reset is shown only while the state counts as narrowed.
    m_reset->setVisible(state.isNarrowed());

    // Shows the visible count against all columns, for example "Columns (12/20)". Locked columns
    // are included because setVisibleColumns always adds them.
    m_columns->setText(u"Columns ("_s + QString::number(m_visible.size()) + u"/"_s
        + QString::number(inspection::tableColumnCount()) + u")"_s);
    const qsizetype selected = m_model->selection().size();
    m_edit->setText(u"Edit ("_s + QString::number(selected) + u")"_s);
    // Edit and Delete appear only while at least one balloon is selected; Fix Limits appears only
    // while a record has stale limits.
    m_edit->setVisible(selected > 0);
    m_delete->setVisible(selected > 0);
    const int stale = staleLimitCount();
    m_fixLimits->setText(u"Fix Limits ("_s + QString::number(stale) + u")"_s);
    m_fixLimits->setVisible(stale > 0);
    m_header->setAllChecked(m_model->allShownSelected());
    // With no rows in the model, the empty page replaces the table.
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

QSet<QString> InspectionTable::selection() const
{
    return m_model->selection();
}

void InspectionTable::setSelection(const QSet<QString> &ids)
{
    m_model->setSelection(ids);
}

void InspectionTable::setVisibleColumns(const QSet<QString> &columns)
{
    QSet<QString> visible = columns;
    for (const inspection::ColDef &c : inspection::tableColumns()) {
        // Locked columns are added whatever the caller passed, so they can never be hidden.
        if (c.locked)
            visible.insert(c.id);
    }
    m_visible = visible;
    const QList<inspection::ColDef> &defs = inspection::tableColumns();
    // Column index i of the view is the i-th entry of tableColumns(); this code relies on the
    // model using the same order.
    for (int i = 0; i < defs.size(); ++i)
        m_view->setColumnHidden(i, !m_visible.contains(defs.at(i).id));
    relayoutColumns();
    refreshToolbar();
}

void InspectionTable::relayoutColumns()
{
    const QList<inspection::ColDef> &defs = inspection::tableColumns();
    int total = 0;
    for (const inspection::ColDef &c : defs) {
        // Only visible columns count toward the total that sets the extra width.
        if (m_visible.contains(c.id))
            total += c.width;
    }
    // The table is drawn at least 600 wide and fills the space it has; the callout column
    // takes what is left over.
    const int target = std::max({total, minimumTableWidth, m_view->viewport()->width()});
    for (int i = 0; i < defs.size(); ++i) {
        int width = defs.at(i).width;
        if (i == InspectionTableModel::colCallout)
            width += target - total;
        // Widths are set only when they change, so repeated resizes do not relayout columns that
        // stay the same.
        if (m_view->columnWidth(i) != width)
            m_view->setColumnWidth(i, width);
    }
}

void InspectionTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The viewport width is part of the target, so the columns are laid out again after each
    // resize.
    relayoutColumns();
}

int InspectionTable::columnOffset() const
{
    return m_view->horizontalScrollBar()->value();
}

void InspectionTable::scrollColumnsTo(int offset)
{
    QScrollBar *bar = m_view->horizontalScrollBar();
    // For example, at value 300 a left step asks for -100, which clamps to the minimum.
    const int target = std::clamp(offset, bar->minimum(), bar->maximum());
    // A running animation is stopped first so two animations cannot write the scroll bar at once.
    m_scroll->stop();
    // While the table is hidden, the value is set at once with no animation.
    if (!isVisible()) {
        bar->setValue(target);
        return;
    }
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void InspectionTable::openMenu(int row, int column)
{
    const Balloon balloon = m_model->balloonAt(row);
    const QString id = balloon.id;
    auto *menu = new QMenu(this);
    // The menu deletes itself when closed, since popup() returns immediately and nothing else
    // keeps it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row is found again by id when a choice is made: the list may have changed meanwhile.
    const auto commitFor = [this, id](auto commit) {
        return [this, id, commit] {
            const int current = m_model->rowOf(id);
            if (current >= 0)
                commit(current);
        };
    };
    if (column == InspectionTableModel::colStatus) {
        if (const std::optional<InspectionStatus> proposed = m_model->proposedStatus(row)) {
            QAction *accept = menu->addAction(dotIcon(inspection::statusMenuColor(*proposed)),
                u"Use measured result: "_s + inspection::statusDisplayName(*proposed), this,
                commitFor([this](int r) { acceptProposedStatus(r); }));
            // The proposal entry comes first, is highlighted as the active action and also answers
            // Ctrl+Return.
            accept->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
            menu->addSeparator();
            menu->setActiveAction(accept);
        }
        // The entry for the effective status gets the check mark, bold text and a tooltip; the
        // others show their coloured dot.
        const InspectionStatus current = inspection::effectiveStatus(balloon);
        for (const InspectionStatus s : enumValues<InspectionStatus>()) {
            const QColor color = inspection::statusMenuColor(s);
            QAction *entry = menu->addAction(s == current ? checkIcon(color) : dotIcon(color),
                inspection::statusDisplayName(s), this,
                commitFor([this, s](int r) { m_model->commitStatus(r, s); }));
            if (s == current) {
                QFont bold = entry->font();
                bold.setBold(true);
                entry->setFont(bold);
                entry->setToolTip(u"Current result"_s);
            }
        }
    } else {
        // "—" leaves the stored type as it is.
        menu->addAction(u"—"_s);
        for (const QString &type : inspection::measurementTypes()) {
            menu->addAction(type, this,
                commitFor([this, type](int r) { m_model->commitMeasurementType(r, type); }));
        }
    }
    const QRect cell = m_view->cellRect(row, column);
    // The cell rectangle is in viewport coordinates, so it is mapped from the viewport to place
    // the menu below the cell's left edge.
    menu->popup(m_view->viewport()->mapToGlobal(cell.bottomLeft()));
}

void InspectionTable::pickDateFor(int row)
{
    const Balloon balloon = m_model->balloonAt(row);
    // Starts from the record's inspection date when there is one, else today's date.
    const QDate initial = balloon.inspectionData && balloon.inspectionData->inspectedAt
        ? balloon.inspectionData->inspectedAt->date()
        : Clock::now().date();
    // An empty picker hook, or a cancelled pick, leaves the date unchanged.
    const std::optional<QDate> chosen = m_datePicker ? m_datePicker(this, initial) : std::nullopt;
    if (!chosen)
        return;
    // The row is looked up again by id, because the list may change while the picker is open.
    const int current = m_model->rowOf(balloon.id);
    if (current >= 0)
        m_model->commitDate(current, *chosen);
}

void InspectionTable::showColumnCustomizer()
{
    std::optional<QSet<QString>> chosen;
    if (m_columnPrompt) {
        // The prompt hook replaces the dialog; nullopt from it or a rejected dialog means no
        // change.
        chosen = m_columnPrompt(this, m_visible);
    } else {
        ColumnCustomizerDialog dialog(m_visible, this);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.columns();
    }
    if (!chosen)
        return;
    setVisibleColumns(*chosen);
    // The count is read after setVisibleColumns, so it includes the locked columns added there.
    AppToast::golden(this, u"Columns Updated"_s,
        QString::number(m_visible.size()) + u" columns displayed in table"_s);
}

void InspectionTable::showViewPlanParameter(const Balloon &balloon)
{
    PlanParameterSheet sheet(balloon, this);
    // Modal; the table waits until the sheet closes.
    sheet.exec();
}

void InspectionTable::showGroupEdit()
{
    const int count = int(m_model->selection().size());
    // Does nothing with an empty selection, so the dialog is never opened for zero balloons.
    if (count == 0)
        return;
    std::optional<inspection::GroupEditResult> result;
    if (m_groupEditPrompt) {
        // The hook receives only the count; the ids are read from the model when the result is
        // applied.
        result = m_groupEditPrompt(this, count);
    } else {
        GroupEditDialog dialog(count, this);
        if (dialog.exec() == QDialog::Accepted)
            result = dialog.result();
    }
    if (result)
        applyGroupEdit(*result);
}

void InspectionTable::applyGroupEdit(const inspection::GroupEditResult &result)
{
    const QSet<QString> selected = m_model->selection();
    // groupEditRecords builds the records to store from the current balloons, the selected ids and
    // the dialog result.
    const QList<InspectionData> records
        = inspection::groupEditRecords(m_balloons.state(), selected, result);
    bool stored = false;
    guarded([&] {
        m_balloons.updateInspections(records);
        stored = true;
    });
    // On failure the selection is kept, so the user can try again on the same balloons.
    if (!stored)
        return;
    m_model->setSelection({});
    // The number in the toast is the size of the selection, not the number of records stored.
    AppToast::golden(this, QString::number(selected.size()) + u" Characteristics Updated"_s,
        u"Bulk parameters applied successfully"_s, std::nullopt, u"auto_awesome"_s);
}

void InspectionTable::deleteSelection()
{
    QStringList ids;
    const QSet<QString> selected = m_model->selection();
    // The ids follow the balloon list's order, and selected ids no longer in the list are left
    // out.
    for (const Balloon &b : m_balloons.state()) {
        if (selected.contains(b.id))
            ids.append(b.id);
    }
    deleteBalloons(ids);
    m_model->setSelection({});
}

void InspectionTable::deleteBalloons(const QStringList &ids)
{
    // An empty list returns without calling the deleter or the notifier.
    if (ids.isEmpty())
        return;
    guarded([&] {
        // A set Deleter takes over the delete completely; otherwise the balloons notifier deletes
        // the ids directly.
        if (m_deleter)
            m_deleter(ids);
        else
            m_balloons.deleteBalloons(ids);
    });
}

} // namespace markora
