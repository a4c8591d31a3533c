/*
 * A modal dialog that edits its own set of visible column ids, `m_copy`, which starts as the
 * caller's set. The preset chips, Select All, Reset and each column line change that set and then
 * rebuild the whole list from `inspection::tableColumns()`. The rebuild also updates every
 * checkbox, the active count and the checked preset chip. Each keystroke in the search field runs
 * the same rebuild, filtering on label, group and id. Accepting or rejecting only closes the
 * dialog. The table is never touched here.
 */
#include "widgets/inspection/column_customizer_dialog.h"

#include "services/inspection/inspection_table_rules.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/inspection/balloon_number_badge.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// One column of the chooser: a tap anywhere on the line switches it.
class ColumnLine final : public QWidget
{
public:
    // `toggle` runs on a click on the checkbox or a left-button release on the rest of the line.
    // For a locked column the line, box and label are disabled, so neither path runs.
    ColumnLine(const inspection::ColDef &def, bool checked, std::function<void()> toggle)
        : m_toggle(std::move(toggle))
        , m_locked(def.locked)
    {
        // Both object names carry the column id, so each line and its checkbox are named uniquely
        // per column.
        setObjectName(u"columnLine_"_s + def.id);
        setCursor(m_locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 10, 4);
        row->setSpacing(10);
        auto *box = new QCheckBox;
        box->setObjectName(u"columnCheck_"_s + def.id);
        box->setChecked(checked);
        box->setEnabled(!m_locked);
        // `clicked` fires only on user clicks, not on the `setChecked` above. The box's own state
        // is never read back: the toggle flips the id in the dialog's set, and the rebuild then
        // makes a fresh box from that set.
        connect(box, &QCheckBox::clicked, this, [this] { m_toggle(); });
        row->addWidget(box);
        // An empty label falls back to the upper-cased id, e.g. id "qty" shows "QTY". The box's
        // accessible name is whatever text the label ends up showing.
        auto *label = new QLabel(def.label.isEmpty() ? def.id.toUpper() : def.label);
        box->setAccessibleName(label->text());
        label->setFont(AppFonts::inter(13, QFont::Medium));
        label->setEnabled(!m_locked);
        row->addWidget(label, 1);
        const AppTheme &theme = ActiveTheme::instance().theme();
        // A locked column shows "LOCKED"; any other shows its width, e.g. 80 gives "80px".
        auto *mark = new QLabel(m_locked ? u"LOCKED"_s : QString::number(def.width) + u"px"_s);
        mark->setFont(AppFonts::inter(10.5, QFont::Bold, m_locked ? 0.5 : 0.0));
        mark->setStyleSheet(
            m_locked ? u"color: #D97706;"_s : u"color: %1;"_s.arg(cssColor(theme.hintText)));
        row->addWidget(mark);
        setEnabled(!m_locked);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The toggle runs only if the release is inside the line, so pressing and dragging off
        // cancels it. The checkbox takes its own mouse events, so this path serves the label and
        // the margins.
        if (!m_locked && event->button() == Qt::LeftButton
            && rect().contains(event->position().toPoint()))
            m_toggle();
    }

private:
    std::function<void()> m_toggle;
    bool m_locked;
};

} // namespace

// Builds the header, preset chips, search field, scrolling list and footer, then fills the list
// once at the end. Before that call the list is empty and the count label has no text.
ColumnCustomizerDialog::ColumnCustomizerDialog(const QSet<QString> &visible, QWidget *parent)
    : QDialog(parent)
    , m_copy(visible)
{
    ScreenFit::install(this);
    setObjectName(u"columnCustomizer"_s);
    setWindowTitle(u"Customize Table Columns"_s);
    setModal(true);
    setMaximumSize(580, 680);
    resize(580, 680);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(u"Customize Table Columns"_s);
    title->setObjectName(u"dialogTitle"_s);
    title->setFont(AppFonts::inter(17, QFont::Bold));
    titles->addWidget(title);
    m_count = new QLabel;
    m_count->setObjectName(u"activeCount"_s);
    m_count->setFont(AppFonts::inter(12));
    m_count->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.hintText)));
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    auto *close = new IconButton(u"close"_s, u"Close"_s);
    close->setObjectName(u"closeButton"_s);
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *presetsLabel = new QLabel(u"QUICK PRESETS"_s);
    presetsLabel->setFont(AppFonts::inter(11, QFont::Bold, 0.8));
    presetsLabel->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.hintText)));
    layout->addWidget(presetsLabel);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Each chip is checkable, so a click flips its check mark. The rebuild then sets every chip's
    // check from the resulting set, not from the click.
    for (const inspection::ColumnPreset &preset : inspection::columnPresets()) {
        auto *chip = new InspectionChip(preset.name);
        chip->setObjectName(u"preset_"_s + preset.name);
        chip->setCheckable(true);
        chip->setAccent(QColor::fromRgba(0xFF2563EB));
        chip->setPixelSize(12);
        const QString name = preset.name;
        connect(chip, &InspectionChip::clicked, this, [this, name] { applyPreset(name); });
        m_presets.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    m_search = new QLineEdit;
    m_search->setObjectName(u"columnSearch"_s);
    m_search->setPlaceholderText(u"Search columns..."_s);
    m_search->setAccessibleName(u"Search columns"_s);
    m_search
        ->addAction(MaterialIcon::icon(u"search"_s, theme.hintText, 18), QLineEdit::LeadingPosition)
        ->setText(u"Search"_s);
    // Every change of the search text rebuilds the list with the new filter.
    connect(m_search, &QLineEdit::textChanged, this, &ColumnCustomizerDialog::rebuildList);
    layout->addWidget(m_search);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"columnList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(u"columnListContent"_s);
    const QColor muted = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);
    scroll->setStyleSheet(
        u"QScrollArea, QWidget#columnListContent { background: transparent; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1.5px solid %1;"
        " border-radius: 3px; background: transparent; }"
        "QCheckBox::indicator:checked { background: #2563EB; border-color: #2563EB; }"
        "QCheckBox::indicator:checked:disabled { background: %2; border-color: %2; }"_s.arg(
            cssColor(muted),
            cssColor(theme.isDark ? QColor::fromRgba(0xFF475569) : QColor::fromRgba(0xFF94A3B8))));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 6, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    auto *selectAll = new QPushButton(u"Select All"_s);
    selectAll->setObjectName(u"selectAllButton"_s);
    selectAll->setProperty("outlined", true);
    // Select All replaces the set with every column id, then rebuilds.
    connect(selectAll, &QPushButton::clicked, this, [this] {
        m_copy = inspection::allColumnIds();
        refresh();
    });
    footer->addWidget(selectAll);
    auto *reset = new QPushButton(u"Reset"_s);
    reset->setObjectName(u"resetButton"_s);
    reset->setProperty("outlined", true);
    // Reset means the first preset in `columnPresets()`.
    connect(reset, &QPushButton::clicked, this,
        [this] { applyPreset(inspection::columnPresets().first().name); });
    footer->addWidget(reset);
    footer->addStretch(1);
    auto *apply = new QPushButton(u"Apply && Close"_s);
    apply->setObjectName(u"applyButton"_s);
    apply->setDefault(true);
    // Apply only accepts and Close only rejects. The edited set stays in `m_copy` for the caller
    // to read.
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(apply);
    layout->addLayout(footer);

    rebuildList();
}

// Ids unknown to the table (index -1) and locked columns are ignored. A locked column therefore
// keeps whatever membership the caller or the last preset gave it.
void ColumnCustomizerDialog::toggleColumn(const QString &id)
{
    const int index = inspection::columnIndex(id);
    if (index < 0 || inspection::tableColumns().at(index).locked)
        return;
    // `remove` returns false when the id was absent, so this flips membership: a present id is
    // removed, an absent one inserted.
    if (!m_copy.remove(id))
        m_copy.insert(id);
    refresh();
}

// Replaces the whole set with the preset's columns, dropping any single toggles made before.
void ColumnCustomizerDialog::applyPreset(const QString &name)
{
    m_copy = inspection::presetColumns(name);
    refresh();
}

// Matches on the chip's shown text, which is the preset name it was built with. Returns the first
// match, or nullptr when no chip has that name.
InspectionChip *ColumnCustomizerDialog::presetChip(const QString &name) const
{
    for (InspectionChip *chip : m_presets) {
        if (chip->text() == name)
            return chip;
    }
    return nullptr;
}

QStringList ColumnCustomizerDialog::listedColumns() const
{
    return m_listed;
}

// Returns empty unless the last rebuild matched no column and made the message label.
QString ColumnCustomizerDialog::noMatchText() const
{
    return m_noMatch && !m_noMatch->isHidden() ? m_noMatch->text() : QString();
}

void ColumnCustomizerDialog::refresh()
{
    // Rebuilding keeps every checkbox in step with the copy; 27 lines are cheap.
    rebuildList();
}

void ColumnCustomizerDialog::rebuildList()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    // The line or card that was tapped may still be handling its event.
    clearLayoutLater(m_listLayout);
    // The old message label goes away with the cleared layout, so the pointer is dropped here. It
    // is recreated only if this rebuild matches nothing.
    m_noMatch = nullptr;
    m_listed.clear();
    // Both the needle and each label, group and id are lower-cased, so "DIA" and "dia" find the
    // same columns.
    const QString needle = m_search->text().toLower();
    // Groups in the order they first appear in the table, each with all of its columns.
    QStringList groups;
    // The group order comes from every column, not just the matching ones, so it stays fixed while
    // a search narrows the list.
    for (const inspection::ColDef &def : inspection::tableColumns()) {
        if (!groups.contains(def.group))
            groups.append(def.group);
    }
    for (const QString &group : std::as_const(groups)) {
        // A group's heading is added just before its first matching column. A group with no match
        // gets no heading at all.
        bool headed = false;
        for (const inspection::ColDef &def : inspection::tableColumns()) {
            const bool matches = needle.isEmpty() || def.label.toLower().contains(needle)
                || def.group.toLower().contains(needle) || def.id.toLower().contains(needle);
            if (def.group != group || !matches)
                continue;
            if (!headed) {
                headed = true;
                auto *heading = new QLabel(group.toUpper());
                heading->setFont(AppFonts::inter(11, QFont::Bold, 0.8));
                heading->setStyleSheet(
                    u"color: %1; padding: 10px 4px 4px 4px;"_s.arg(cssColor(theme.primary)));
                m_listLayout->addWidget(heading);
            }
            const QString id = def.id;
            m_listLayout->addWidget(
                new ColumnLine(def, m_copy.contains(id), [this, id] { toggleColumn(id); }));
            // Records ids in display order; `listedColumns()` and the no-match check below read
            // this list.
            m_listed.append(id);
        }
    }
    if (m_listed.isEmpty()) {
        // The message quotes the search text as typed, not the lower-cased needle.
        m_noMatch = new QLabel(u"No columns matching \""_s + m_search->text() + u"\""_s);
        m_noMatch->setObjectName(u"noMatch"_s);
        m_noMatch->setAlignment(Qt::AlignCenter);
        m_noMatch->setStyleSheet(u"color: %1; padding: 24px;"_s.arg(cssColor(theme.hintText)));
        m_listLayout->addWidget(m_noMatch);
    }
    // The trailing stretch keeps the lines packed at the top of the scroll area.
    m_listLayout->addStretch(1);

    // The count is taken from the set, not from the listed lines. Five active columns read "5 of
    // …" even while a search shows only two.
    m_count->setText(QString::number(m_copy.size()) + u" of "_s
        + QString::number(inspection::tableColumnCount()) + u" columns active"_s);
    // A chip is checked only if its text equals the preset `matchingPreset` names for the current
    // set. When it names none, every chip ends up unchecked.
    const std::optional<QString> preset = inspection::matchingPreset(m_copy);
    for (InspectionChip *chip : std::as_const(m_presets))
        chip->setChecked(preset && *preset == chip->text());
}

} // namespace markora
