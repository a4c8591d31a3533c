/*
 * Lets the inspector review features found by recognition before balloons are placed. Each
 * DetectedFeature becomes a card with a check box, a number disc, a description, a criticality
 * badge, its values, and edit and remove buttons. The state is the ordered m_items, the set
 * m_selectedIds of ticked balloon numbers (all ticked at first) and m_current, the index of the
 * card the preview highlights. Every change goes through rebuild(), which clamps m_current,
 * refreshes the header, footer and buttons, recreates all cards and calls showCurrent to sync the
 * preview, scroll and focus. Keys reach handleKey from keyPressEvent and from an event filter on
 * the list and the cards' controls. After acceptance, acceptedFeatures returns the ticked items in
 * list order.
 */
#include "widgets/recognition/ai_result_dialog.h"

#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/recognition/feature_edit_dialog.h"
#include "widgets/recognition/proposal_preview.h"
#include "widgets/recognition/recognition_dialog_style.h"
#include "widgets/screen_fit.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace markora {

namespace {

// The dialog opens at these maximum sizes; setPage raises the height limit when a page preview is
// shown.
constexpr int kMaxWidth = 580;
constexpr int kMaxHeight = 560;
// The page above the list, when the dialog has it.
constexpr int kPreviewHeight = 210;
// Room kept between the dialog and the edge of the window it opens beside.
constexpr int kAsideMargin = 24;

// An absent value becomes empty text. With both tolerances missing, the values line ends in a bare
// "/".
QString optionalText(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// The card's number disc, filled with the criticality's colour.
class NumberDisc final : public QWidget
{
public:
    // A fixed 26 px disc showing the card's one-based position, not its balloon number.
    NumberDisc(int number, QColor color)
        : m_number(number)
        , m_color(std::move(color))
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::white);
        // Numbers above 99 use a smaller font so that three digits fit inside the disc.
        p.setFont(AppFonts::inter(m_number > 99 ? 9.5 : 11.5, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    QColor m_color;
};

// The card's frame: white with a light shadow when ticked, pale grey otherwise; the current
// card (the one the page shows) has a purple border. A press anywhere on it makes it current.
class CardFrame final : public QWidget
{
public:
    CardFrame(bool ticked, bool current, std::function<void()> pressed)
        : m_ticked(ticked)
        , m_current(current)
        , m_pressed(std::move(pressed))
    {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The current card gets a 2 px purple border. Other cards get a 1 px grey one, slightly
        // different for ticked and unticked cards.
        const QColor border = m_current ? QColor::fromRgba(RecognitionDialogStyle::purple)
                                        : QColor(m_ticked ? 0xE2E8F0 : 0xE5E7EB);
        p.setPen(QPen(border, m_current ? 2 : 1));
        p.setBrush(m_ticked ? QColor(Qt::white) : QColor(0xF3, 0xF4, 0xF6));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The callback runs first, and the base handler still receives the press.
        m_pressed();
        QWidget::mousePressEvent(event);
    }

private:
    bool m_ticked;
    bool m_current;
    std::function<void()> m_pressed;
};

// Builds a 30×30 tool button with an 18 px icon; the tooltip also serves as the accessible name.
QToolButton *iconButton(
    const QString &icon, const QColor &color, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(icon, color, 18));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(30, 30);
    return button;
}

} // namespace

// Matches are exact and case-sensitive. Any other string, including an empty one, gets the last
// set of three ARGB values, which buildCard uses for the disc, the badge text and the badge
// background.
AiResultDialog::CriticalityColors AiResultDialog::colorsFor(const QString &criticality)
{
    if (criticality == QStringLiteral("critical"))
        return {0xFFEF4444, 0xFFDC2626, 0xFFFEE2E2};
    if (criticality == QStringLiteral("major"))
        return {0xFFF59E0B, 0xFFD97706, 0xFFFEF3C7};
    if (criticality == QStringLiteral("informational"))
        return {0xFF64748B, 0xFF475569, 0xFFF1F5F9};
    return {0xFF2563EB, 0xFF0284C7, 0xFFE0F2FE};
}

// Shows the first three letters in upper case: "critical" becomes "CRI" and "major" becomes "MAJ".
// Shorter strings are kept whole, and an empty one gives an empty badge.
QString AiResultDialog::badgeText(const QString &criticality)
{
    return criticality.left(3).toUpper();
}

// Selection is keyed by balloon number, so features sharing a number are ticked and unticked
// together.
AiResultDialog::AiResultDialog(QList<DetectedFeature> features, QWidget *parent)
    : QDialog(parent)
    , m_items(std::move(features))
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("aiResultDialog"));
    setWindowTitle(QStringLiteral("AI Detected Features"));
    setModal(true);
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMaxWidth, kMaxHeight);
    const QColor purple = QColor::fromRgba(RecognitionDialogStyle::purple);
    RecognitionDialogStyle::apply(this, purple);
    for (const DetectedFeature &item : std::as_const(m_items))
        m_selectedIds.insert(item.balloonNumber);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("auto_awesome"), 24, purple, devicePixelRatioF()));
    header->addWidget(icon);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(m_title);
    m_chip = new QLabel;
    m_chip->setObjectName(QStringLiteral("selectionChip"));
    m_chip->setFont(AppFonts::inter(11.5, QFont::DemiBold));
    m_chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px;"
                                         " padding: 3px 10px; }")
                              .arg(cssColor(purple), cssColor(QColor(0xF3, 0xE8, 0xFF))));
    header->addWidget(m_chip);
    header->addStretch(1);
    layout->addLayout(header);

    auto *intro = new QLabel(QStringLiteral(
        "Inspection AI found these features. Edit, delete, or choose balloons to place:"));
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setProperty("role", QStringLiteral("muted"));
    intro->setWordWrap(true);
    intro->setFont(AppFonts::inter(12.5));
    layout->addWidget(intro);

    m_notes = new QLabel;
    m_notes->setObjectName(QStringLiteral("readingNotes"));
    m_notes->setWordWrap(true);
    m_notes->setFont(AppFonts::inter(12, QFont::DemiBold));
    m_notes->setStyleSheet(QStringLiteral("QLabel { color: #92400E; background: #FEF3C7;"
                                          " border-radius: 8px; padding: 6px 10px; }"));
    // The notes stay hidden until setNotes supplies text.
    m_notes->hide();
    layout->addWidget(m_notes);

    m_preview = new ProposalPreview;
    m_preview->setFixedHeight(kPreviewHeight);
    // The preview stays hidden until setPage supplies a page.
    m_preview->hide();
    layout->addWidget(m_preview);

    auto *tools = new QHBoxLayout;
    m_selectAll = new QPushButton;
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setFlat(true);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_selectAll->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    connect(m_selectAll, &QPushButton::clicked, this, &AiResultDialog::toggleAll);
    tools->addWidget(m_selectAll);
    tools->addStretch(1);
    m_hint = new QLabel(QStringLiteral("Use ✏️ to edit values or 🗑️ to delete"));
    m_hint->setToolTip(QStringLiteral("Keys: ↑ ↓ move, Space keeps or drops, Delete removes,"
                                      " F2 edits, Enter places"));
    m_hint->setObjectName(QStringLiteral("editHint"));
    m_hint->setProperty("role", QStringLiteral("muted"));
    m_hint->setFont(AppFonts::inter(11.5));
    tools->addWidget(m_hint);
    layout->addLayout(tools);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("featureList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    // Key presses on the list itself pass through eventFilter; buildCard installs the same filter
    // on each card's controls.
    m_list->installEventFilter(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(2, 2, 6, 2);
    m_listLayout->setSpacing(8);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    m_footer = new QLabel;
    m_footer->setObjectName(QStringLiteral("footerLabel"));
    m_footer->setProperty("role", QStringLiteral("muted"));
    m_footer->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    footer->addWidget(m_footer, 1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_place = new QPushButton;
    m_place->setObjectName(QStringLiteral("placeButton"));
    m_place->setProperty("primary", true);
    m_place->setIcon(MaterialIcon::icon(QStringLiteral("auto_awesome"), Qt::white, 16));
    // As the default button, Place answers Enter when no focused widget takes the key.
    m_place->setDefault(true);
    connect(m_place, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(m_place);
    layout->addLayout(footer);

    rebuild();
}

// Items come back in list order and include any changes made in the edit dialog.
QList<DetectedFeature> AiResultDialog::acceptedFeatures() const
{
    QList<DetectedFeature> accepted;
    for (const DetectedFeature &item : m_items) {
        if (m_selectedIds.contains(item.balloonNumber))
            accepted.append(item);
    }
    return accepted;
}

// One note per line; an empty list hides the banner again.
void AiResultDialog::setNotes(const QStringList &notes)
{
    m_notes->setText(notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!notes.isEmpty());
}

// A real page adds the preview's height to the dialog, so 560 becomes 770; a null page hides the
// preview and shrinks the dialog back. showCurrent(false) hands over the proposals without moving
// focus.
void AiResultDialog::setPage(const QImage &page)
{
    m_preview->setPage(page);
    m_preview->setVisible(!page.isNull());
    const int height = page.isNull() ? kMaxHeight : kMaxHeight + kPreviewHeight;
    setMaximumSize(kMaxWidth, height);
    resize(kMaxWidth, height);
    showCurrent(false);
}

// Out-of-range indices are ignored, which makes Up on the first card and Down on the last do
// nothing. The same index is ignored too, which avoids a needless rebuild.
void AiResultDialog::setCurrentIndex(int index)
{
    if (m_items.isEmpty() || index < 0 || index >= m_items.size() || index == m_current)
        return;
    m_current = index;
    // Read before rebuild, which deletes the card widgets that may hold focus. rebuild itself
    // moves focus only when it was already inside the list.
    const QWidget *focused = focusWidget();
    rebuild();
    // Moving by keyboard from the dialog itself takes the keyboard to the list.
    if (!focused || focused == this)
        showCurrent(true);
}

// Sends one proposal per item, with its box and ticked state, and marks the current one.
void AiResultDialog::showCurrent(bool takeFocus)
{
    QList<ProposalPreview::Proposal> proposals;
    for (const DetectedFeature &item : std::as_const(m_items))
        proposals.append({item.imageBox(), m_selectedIds.contains(item.balloonNumber)});
    m_preview->setProposals(proposals, m_current);
    // Found by object name. rebuild blanks the names of cards it discards, so only the fresh card
    // can match.
    auto *card = m_list->findChild<QWidget *>(
        QStringLiteral("featureCard_%1").arg(m_current), Qt::FindDirectChildrenOnly);
    if (!card)
        return;
    // The card is scrolled into view with 8 px of vertical room.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("featureList")))
        scroll->ensureWidgetVisible(card, 0, 8);
    // Space on the current card keeps or drops it: the focus follows the current card, unless
    // the inspector had moved it elsewhere in the dialog.
    if (takeFocus) {
        if (auto *check = card->findChild<QCheckBox *>(QStringLiteral("itemCheck")))
            check->setFocus(Qt::OtherFocusReason);
    }
}

// Returns true for every key it handles, even when the move is out of range, so the key is
// consumed either way. Delete and Backspace both remove the current card.
bool AiResultDialog::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        return true;
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        return true;
    case Qt::Key_Space:
        toggleItem(m_current);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeItem(m_current);
        return true;
    case Qt::Key_F2:
        editItem(m_current);
        return true;
    default:
        return false;
    }
}

void AiResultDialog::keyPressEvent(QKeyEvent *event)
{
    // Unhandled keys, such as Enter and Escape, go on to QDialog.
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}

// The cards' buttons take Up and Down to move the focus, and the list's scroll area takes
// them to scroll: they are taken first, on the card's buttons and on the list.
bool AiResultDialog::eventFilter(QObject *watched, QEvent *event)
{
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && widget
        && (widget == m_list || m_list->isAncestorOf(widget))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space is left to the focused widget: a card's check box ticks through its own click, and
        // a button is pressed.
        if (key != Qt::Key_Space && handleKey(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog is placed only on its first show, so it does not jump when it is hidden and shown
// again.
void AiResultDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The keyboard starts on the list.
    showCurrent(true);
    if (!parentWidget())
        return;
    // Beside the drawing, not over its middle: against the right edge of the window, where
    // the side panels are, so the drawing stays in view while the list is reviewed.
    const QWidget *window = parentWidget()->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // The height is capped to the window's height minus both margins, but never below 320. In a
    // 700 px window a 770 px dialog becomes 652, while in a 300 px window the cap is 320.
    const int height = std::min(this->height(), std::max(320, area.height() - 2 * kAsideMargin));
    resize(width(), height);
    // The right edge stays 24 px inside the window's right edge but never starts left of the
    // window. The dialog is centred vertically, never above the window's top.
    move(std::max(area.left(), area.right() - width() - kAsideMargin),
        area.top() + std::max(0, (area.height() - height) / 2));
}

// An empty list counts as not all selected, so the toggle reads "Select All", and rebuild disables
// it.
bool AiResultDialog::allSelected() const
{
    if (m_items.isEmpty())
        return false;
    return std::all_of(m_items.cbegin(), m_items.cend(),
        [this](const DetectedFeature &item) { return m_selectedIds.contains(item.balloonNumber); });
}

qsizetype AiResultDialog::selectedCount() const
{
    return std::count_if(m_items.cbegin(), m_items.cend(),
        [this](const DetectedFeature &item) { return m_selectedIds.contains(item.balloonNumber); });
}

// Toggling a card also makes it current.
void AiResultDialog::toggleItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_current = index;
    const int number = m_items[index].balloonNumber;
    if (m_selectedIds.contains(number))
        m_selectedIds.remove(number);
    else
        m_selectedIds.insert(number);
    rebuild();
}

void AiResultDialog::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The balloon number is unticked first; any other item with the same number is unticked too.
    // Later items move up one index, and rebuild clamps m_current if the last card went.
    m_selectedIds.remove(m_items[index].balloonNumber);
    m_items.removeAt(index);
    rebuild();
}

void AiResultDialog::toggleAll()
{
    // When every item is ticked, everything is cleared. Otherwise the unticked items are added,
    // leaving already ticked ones as they are.
    if (allSelected()) {
        m_selectedIds.clear();
    } else {
        for (const DetectedFeature &item : std::as_const(m_items))
            m_selectedIds.insert(item.balloonNumber);
    }
    rebuild();
}

// Replaces the item at the index captured when its edit dialog opened.
void AiResultDialog::replaceItem(int index, const DetectedFeature &feature)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index] = feature;
    rebuild();
}

void AiResultDialog::editItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The edit dialog is numbered like the card's disc and frees itself on close. Only acceptance
    // writes its feature back.
    auto *dialog = new FeatureEditDialog(m_items[index], index + 1, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
        [this, dialog, index] { replaceItem(index, dialog->feature()); });
    dialog->open();
}

QWidget *AiResultDialog::buildCard(int index)
{
    const DetectedFeature &item = m_items[index];
    const bool ticked = m_selectedIds.contains(item.balloonNumber);
    const CriticalityColors colors = colorsFor(item.criticality);

    // setCurrentIndex rebuilds and deletes this very card, so the call is queued until the press
    // handler has returned.
    auto *card = new CardFrame(ticked, index == m_current, [this, index] {
        QMetaObject::invokeMethod(
            this, [this, index] { setCurrentIndex(index); }, Qt::QueuedConnection);
    });
    card->setObjectName(QStringLiteral("featureCard_%1").arg(index));
    // Only ticked cards get the drop shadow.
    if (ticked) {
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(15, 23, 42, 28));
        card->setGraphicsEffect(shadow);
    }
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(10);

    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("itemCheck"));
    check->setAccessibleName(QStringLiteral("Add feature %1").arg(index + 1));
    check->setAccessibleDescription(item.featureDescription.value_or(QString()));
    check->setChecked(ticked);
    check->setCursor(Qt::PointingHandCursor);
    // Queued: the card that owns the check box is rebuilt by the toggle.
    connect(check, &QCheckBox::clicked, this, [this, index] {
        QMetaObject::invokeMethod(
            this, [this, index] { toggleItem(index); }, Qt::QueuedConnection);
    });
    // Lets Up, Down, Delete and F2 reach handleKey before the check box uses them.
    check->installEventFilter(this);
    row->addWidget(check);
    row->addWidget(new NumberDisc(index + 1, QColor::fromRgba(colors.disc)));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *topLine = new QHBoxLayout;
    topLine->setSpacing(8);
    // An absent or empty description falls back to "Feature N", where N is the one-based position.
    const QString description = item.featureDescription && !item.featureDescription->isEmpty()
        ? *item.featureDescription
        : QStringLiteral("Feature ") + QString::number(index + 1);
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("descriptionLabel"));
    title->setFont(AppFonts::inter(13.5, QFont::DemiBold));
    title->setToolTip(description);
    title->setMinimumWidth(40);
    // The Ignored width lets the label shrink with the list instead of widening it. The text is
    // elided to 300 px when the card is built, and the full text stays in the tooltip and the
    // "fullText" property.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setProperty("fullText", description);
    title->setText(QFontMetrics(title->font()).elidedText(description, Qt::ElideRight, 300));
    topLine->addWidget(title, 1);
    auto *badge = new QLabel(badgeText(item.criticality));
    badge->setObjectName(QStringLiteral("criticalityBadge"));
    badge->setFont(AppFonts::inter(10.5, QFont::Bold));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px;"
                                        " padding: 2px 7px; }")
                             .arg(cssColor(QColor::fromRgba(colors.badgeText)),
                                 cssColor(QColor::fromRgba(colors.badgeBackground))));
    topLine->addWidget(badge);
    texts->addLayout(topLine);
    const QString nominal = item.nominalValue && !item.nominalValue->isEmpty()
        ? *item.nominalValue
        : QStringLiteral("—");
    // The unit as the drawing gives it, so that an inch drawing is not taken for millimetres.
    const QString unit = item.unit ? QStringLiteral(" ") + *item.unit : QString();
    // For nominal "10", unit "mm" and tolerances "+0.1" and "-0.1", this reads "Nominal: 10 mm
    // +0.1/-0.1". A missing nominal shows a dash, and a missing unit adds nothing.
    auto *values = new QLabel(QStringLiteral("Nominal: ") + nominal + unit + QStringLiteral("  ")
        + optionalText(item.tolerancePlus) + QStringLiteral("/")
        + optionalText(item.toleranceMinus));
    values->setObjectName(QStringLiteral("valuesLabel"));
    values->setProperty("role", QStringLiteral("muted"));
    values->setFont(AppFonts::inter(12));
    texts->addWidget(values);
    row->addLayout(texts, 1);

    auto *edit = iconButton(QStringLiteral("edit"), QColor(0x47, 0x55, 0x69),
        QStringLiteral("Edit values"), QStringLiteral("editButton"));
    // Opening the edit dialog rebuilds nothing, so this connection needs no queuing.
    connect(edit, &QToolButton::clicked, this, [this, index] { editItem(index); });
    edit->installEventFilter(this);
    row->addWidget(edit);
    auto *remove = iconButton(QStringLiteral("delete_outline"), QColor(0xEF, 0x44, 0x44),
        QStringLiteral("Remove"), QStringLiteral("removeButton"));
    // Queued because removeItem rebuilds the list and deletes the button that was clicked.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        QMetaObject::invokeMethod(
            this, [this, index] { removeItem(index); }, Qt::QueuedConnection);
    });
    remove->installEventFilter(this);
    row->addWidget(remove);
    return card;
}

// The order matters: m_current is clamped before anything reads it, the counts are taken before
// the labels use them, and the cards exist before showCurrent looks one up.
void AiResultDialog::rebuild()
{
    const qsizetype count = m_items.size();
    // With three items and the last one current, removing it leaves two, and 2 clamps to 1. An
    // empty list gives -1.
    m_current = count == 0 ? -1 : std::clamp(m_current, 0, int(count) - 1);
    const qsizetype selected = selectedCount();
    const bool all = allSelected();

    m_title->setText(
        QStringLiteral("AI Detected ") + QString::number(count) + QStringLiteral(" Features"));
    m_chip->setText(QString::number(selected) + QStringLiteral(" of ") + QString::number(count)
        + QStringLiteral(" selected"));

    const QColor purple = QColor::fromRgba(RecognitionDialogStyle::purple);
    const QColor muted = QColor::fromRgba(RecognitionDialogStyle::muted);
    m_selectAll->setText(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    m_selectAll->setIcon(MaterialIcon::icon(
        all ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
        all ? purple : muted, 18));
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent;"
                                              " border: none; padding: 4px 2px; text-align: left; }"
                                              "QPushButton:disabled { color: #CBD5E1; }")
                                   .arg(cssColor(all ? purple : muted)));
    m_selectAll->setEnabled(count > 0);
    m_hint->setVisible(count > 0);

    // The keyboard stays on the list when the card it was on is rebuilt.
    const QWidget *focused = focusWidget();
    const bool focusInList = focused && m_list->isAncestorOf(focused);
    // Old cards are hidden and unnamed at once but deleted on a later event loop pass, so
    // showCurrent cannot find a card that is waiting to be deleted.
    while (QLayoutItem *old = m_listLayout->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    // With every feature removed, a centred notice takes the list's place.
    if (count == 0) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyState"));
        auto *column = new QVBoxLayout(empty);
        column->setSpacing(8);
        column->addStretch(1);
        auto *icon = new QLabel;
        icon->setPixmap(MaterialIcon::pixmap(
            QStringLiteral("layers_clear"), 48, QColor(0x94, 0xA3, 0xB8), devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = new QLabel(QStringLiteral("All features removed"));
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setFont(AppFonts::inter(15, QFont::DemiBold));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *text = new QLabel(QStringLiteral("Cancel or re-scan the region to detect again"));
        text->setObjectName(QStringLiteral("emptyText"));
        text->setProperty("role", QStringLiteral("muted"));
        text->setFont(AppFonts::inter(12.5));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(1);
        m_listLayout->addWidget(empty, 1);
    } else {
        for (int i = 0; i < count; ++i)
            m_listLayout->addWidget(buildCard(i));
        // The trailing stretch keeps the cards packed at the top.
        m_listLayout->addStretch(1);
    }
    // Focus moves to the new current card's check box only when it was somewhere in the list
    // before the rebuild.
    showCurrent(focusInList);

    if (selected == 0) {
        m_footer->setText(QStringLiteral("No balloons selected"));
    } else {
        // One selection reads "1 balloon ready to place", and three read "3 balloons ready to
        // place".
        m_footer->setText(QString::number(selected) + QStringLiteral(" balloon")
            + (selected == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral(" ready to place"));
    }
    // With everything ticked the button reads "Place All N Balloons", otherwise "Place N Selected
    // Balloons". It is disabled at zero, so Enter cannot place an empty selection.
    m_place->setText(all
            ? QStringLiteral("Place All ") + QString::number(selected) + QStringLiteral(" Balloons")
            : QStringLiteral("Place ") + QString::number(selected)
                + QStringLiteral(" Selected Balloons"));
    m_place->setEnabled(selected > 0);
}

} // namespace markora
