/*
 * Lets the user edit a drawing's revision list as a timeline before saving it. The constructor
 * copies the drawing and turns its oldest-first revisions into m_entries, newest first. addEntry
 * and removeEntry change only m_entries, then call rebuild, which recreates every row and the
 * count badge and picks the empty page or the timeline. save reverses m_entries back, puts them
 * into a copy of the drawing and calls the save action. On success the dialog accepts; on an Error
 * or std::exception it stays open with its changes and shows a toast.
 */
#include "widgets/revisions/revision_history_dialog.h"

#include "common/error.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/material_icon.h"
#include "widgets/progress_ring.h"
#include "widgets/revisions/new_revision_dialog.h"
#include "widgets/revisions/revision_timeline_row.h"
#include "widgets/screen_fit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace markora {

namespace {

// Colours go by shown position, not by entry, so adding an entry shifts every older entry to the
// next colour.
const std::array<QColor, 8> kTimeline {
    QColor::fromRgba(0xFF1565C0),
    QColor::fromRgba(0xFF2E7D32),
    QColor::fromRgba(0xFF6A1B9A),
    QColor::fromRgba(0xFFBF360C),
    QColor::fromRgba(0xFF00695C),
    QColor::fromRgba(0xFF4527A0),
    QColor::fromRgba(0xFF37474F),
    QColor::fromRgba(0xFFF57F17),
};

// Takes the list by value and reverses that copy, leaving the caller's list alone. The same call
// turns oldest first into newest first and back.
QList<RevisionEntry> reversed(QList<RevisionEntry> entries)
{
    std::reverse(entries.begin(), entries.end());
    return entries;
}

} // namespace

QColor RevisionHistoryDialog::timelineColor(int position)
{
    // qAbs keeps a negative position from giving a negative remainder and an out-of-range index:
    // -3 gives 3 % 8 = 3.
    return kTimeline[std::size_t(qAbs(position) % int(kTimeline.size()))];
}

QString RevisionHistoryDialog::countText(int count)
{
    // Only exactly 1 takes the singular; 0 and negative counts take the plural.
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" revision") : QStringLiteral(" revisions"));
}

RevisionHistoryDialog::RevisionHistoryDialog(Drawing drawing, SaveAction save, QWidget *parent)
    : QDialog(parent)
    , m_drawing(std::move(drawing))
    , m_save(std::move(save))
    // Stored oldest first; shown newest first.
    , m_entries(reversed(m_drawing.revisions))
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("revisionHistoryDialog"));
    setWindowTitle(QStringLiteral("Revision History"));
    setModal(true);
    setMinimumSize(520, 460);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const qreal dpr = devicePixelRatioF();
    QColor muted = theme.text;
    // Muted text is the theme text at 65% opacity, used for the drawing name and the empty-state
    // message.
    muted.setAlphaF(0.65f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new QLabel;
    QColor tint = theme.primary;
    tint.setAlphaF(0.14f);
    tile->setFixedSize(42, 42);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(tint)));
    tile->setPixmap(MaterialIcon::pixmap(QStringLiteral("history"), 24, theme.primary, dpr));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Revision History"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    titles->addWidget(title);
    auto *name = new QLabel;
    name->setObjectName(QStringLiteral("drawingName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::inter(12.5, QFont::Medium));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    // Names wider than 320 px are cut with an ellipsis; the tooltip keeps the full name.
    name->setText(QFontMetrics(name->font()).elidedText(m_drawing.name, Qt::ElideRight, 320));
    name->setToolTip(m_drawing.name);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("revisionCount"));
    m_count->setStyleSheet(AppFonts::scaledStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px;"
                       " padding: 3px 10px; font-size: 11.5px; font-weight: 600;")
            .arg(cssColor(tint), cssColor(theme.primary))));
    header->addWidget(m_count, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_body = new QStackedWidget;
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyHistory"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->setSpacing(8);
    auto *emptyIcon = new QLabel;
    QColor faint = theme.text;
    faint.setAlphaF(0.3f);
    emptyIcon->setPixmap(MaterialIcon::pixmap(QStringLiteral("history"), 48, faint, dpr));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyText = new QLabel(QStringLiteral("No revisions yet.\nTap + to add the first one."));
    emptyText->setObjectName(QStringLiteral("emptyHistoryText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFont(AppFonts::inter(13));
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    emptyColumn->addWidget(emptyText);
    // The empty page is added first, so index 0 is the empty page and index 1 the timeline, as
    // rebuild's setCurrentIndex expects.
    m_body->addWidget(m_empty);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("timelineScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    m_timeline = new QWidget;
    m_timeline->setObjectName(QStringLiteral("timeline"));
    // m_rows holds the rows and one trailing stretch; rebuild empties and refills it.
    m_rows = new QVBoxLayout(m_timeline);
    m_rows->setContentsMargins(0, 4, 4, 4);
    m_rows->setSpacing(0);
    scroll->setWidget(m_timeline);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *add
        = new QPushButton(MaterialIcon::icon(QStringLiteral("add"), theme.outlinedButtonText, 18),
            QStringLiteral("Add Revision"));
    add->setObjectName(QStringLiteral("addRevisionButton"));
    add->setProperty("outlined", true);
    connect(add, &QPushButton::clicked, this, &RevisionHistoryDialog::openNewRevision);
    buttons->addWidget(add);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_saveButton = new QPushButton(
        MaterialIcon::icon(QStringLiteral("save"), theme.onPrimary, 18), QStringLiteral("Save"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumWidth(96);
    connect(m_saveButton, &QPushButton::clicked, this, &RevisionHistoryDialog::save);
    // The ring is a child of the Save button, placed over it by setSaving while a save runs.
    m_saveRing = new ProgressRing(16, m_saveButton);
    m_saveRing->setObjectName(QStringLiteral("saveProgress"));
    m_saveRing->setColor(theme.onPrimary);
    m_saveRing->hide();
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    // Fills the rows, count and page from m_entries once every widget they need exists.
    rebuild();
}

void RevisionHistoryDialog::rebuild()
{
    // Later, not now: the row whose delete button asked for this is still in its click.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Hidden at once, so the old row does not linger on screen until its deferred
            // deletion.
            row->hide();
            row->deleteLater();
        }
        // takeAt hands over the layout item, which is deleted here; the row widget itself goes
        // through deleteLater.
        delete item;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *row
            = new RevisionTimelineRow(m_entries.at(i), timelineColor(i), i == m_entries.size() - 1);
        // Each row captures its index at build time. Every change rebuilds all rows, so the
        // captured index matches the list the row was built from.
        connect(row, &RevisionTimelineRow::deleteRequested, this, [this, i] { removeEntry(i); });
        m_rows->addWidget(row);
    }
    // The stretch keeps rows packed at the top when they do not fill the scroll area.
    m_rows->addStretch(1);
    m_count->setText(countText(int(m_entries.size())));
    m_body->setCurrentIndex(m_entries.isEmpty() ? 0 : 1);
}

void RevisionHistoryDialog::openNewRevision()
{
    // A blank rev from the form is dropped by addEntry without a message.
    if (const std::optional<RevisionEntry> entry = NewRevisionDialog::ask(this))
        addEntry(*entry);
}

bool RevisionHistoryDialog::addEntry(const RevisionEntry &entry)
{
    // addEntry trims on its own, so entries that did not come through the form meet the same
    // blank-rev rule.
    const QString rev = entry.rev.trimmed();
    if (rev.isEmpty())
        return false;
    // prepend puts the entry at position 0, the newest end of the shown list.
    m_entries.prepend(RevisionEntry {.rev = rev,
        .description = entry.description.trimmed(),
        .date = entry.date,
        .author = entry.author.trimmed()});
    rebuild();
    return true;
}

void RevisionHistoryDialog::removeEntry(int position)
{
    // An out-of-range index is ignored rather than removing anything.
    if (position < 0 || position >= m_entries.size())
        return;
    m_entries.removeAt(position);
    rebuild();
}

void RevisionHistoryDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    // While saving, the button's icon is cleared and the ring shows in its place.
    m_saveButton->setIcon(saving ? QIcon()
                                 : MaterialIcon::icon(QStringLiteral("save"),
                                     ActiveTheme::instance().theme().onPrimary, 18));
    m_saveRing->setVisible(saving);
    if (saving)
        m_saveRing->move(14, (m_saveButton->height() - 16) / 2);
}

void RevisionHistoryDialog::save()
{
    // m_saving stops a second click, or a nested call, from starting another save while the action
    // runs.
    if (m_saving)
        return;
    setSaving(true);
    // The working copy is reversed back to oldest first, the order the drawing stores.
    const Drawing changed = m_drawing.copyWith({.revisions = reversed(m_entries)});
    // If the dialog is destroyed while the action runs, self becomes null and nothing below
    // touches the dialog.
    QPointer<RevisionHistoryDialog> self(this);
    try {
        // With no save action set, saving just accepts the dialog.
        if (m_save)
            m_save(changed);
    } catch (const Error &e) {
        // Keep the dialog and its changes so the user can try again or cancel.
        if (self) {
            setSaving(false);
            AppToast::error(this, QStringLiteral("Operation Failed"), e.message());
        }
        return;
    } catch (const std::exception &e) {
        if (self) {
            setSaving(false);
            AppToast::error(this, QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
        }
        return;
    }
    // Only a save that threw nothing closes the dialog, with the Accepted result.
    if (self)
        accept();
}

} // namespace markora
