/*
 * Builds a modal reference dialog of GD&T symbols. A search field and a row of category chips feed
 * GdtCatalogue::filter, and rebuild() turns the result into a one- or two-column grid of
 * SymbolCard widgets inside a scroll area, or shows an empty-state panel when nothing matches.
 * Each card paints itself from the catalogue and the active theme, lifts on hover with its own
 * animation, and calls back into copyGlyph when its glyph area is tapped. Typing, picking a chip
 * and crossing the column-width threshold all end in rebuild(), which discards the old cards and
 * creates new ones.
 */
#include "widgets/gdt_reference_sheet.h"

#include "services/recognition/gdt_symbol_painter.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/inspection/balloon_number_badge.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"
#include "widgets/title_bar.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

constexpr QRgb cyan = 0xFF00E5FF;

// Returns the colour with its alpha replaced, not multiplied, by a (0 to 1).
QColor alpha(QColor color, qreal a)
{
    color.setAlphaF(float(a));
    return color;
}

// One symbol: its icon tile, name, category tag, summary, datum rule and the glyph to copy.
// Hovering lifts it.
class SymbolCard final : public QWidget
{
public:
    // The copy callback receives the card's own symbol, and the card never touches the clipboard
    // itself. Its object name carries the symbol's display name, so each card can be found by
    // name.
    SymbolCard(GdtSymbol symbol, std::function<void(GdtSymbol)> copy, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_copy(std::move(copy))
    {
        setObjectName(u"symbolCard_"_s + GdtCatalogue::displayName(symbol));
        // The fixed height keeps every grid row the same; the width comes from the grid column.
        setFixedHeight(GdtReferenceSheet::cardHeight);
        // Mouse tracking delivers move events with no button pressed, so the cursor can change
        // over the glyph area.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        // Drives the lift from 0 to 1 over 180 ms; every value change repaints the card, and
        // paintEvent reads the current value.
        m_hover = new QVariantAnimation(this);
        m_hover->setDuration(180);
        m_hover->setEasingCurve(QEasingCurve::OutCubic);
        m_hover->setStartValue(0.0);
        m_hover->setEndValue(1.0);
        connect(m_hover, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    // The tappable copy target is a 58 by 22 box whose left edge is 70 px in from the right and
    // whose top is 30 px up from the bottom. paintEvent draws the glyph and the copy icon in the
    // same place.
    QRectF glyphArea() const { return QRectF(width() - 70, height() - 30, 58, 22); }

protected:
    void enterEvent(QEnterEvent *) override { animate(QAbstractAnimation::Forward); }
    void leaveEvent(QEvent *) override { animate(QAbstractAnimation::Backward); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        setCursor(
            glyphArea().contains(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    // Copies only on a left-button release inside the glyph area; only the release position is
    // tested.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && glyphArea().contains(event->position()))
            m_copy(m_symbol);
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ActiveTheme::instance().theme();
        const QColor color = GdtCatalogue::categoryColor(m_symbol);
        const GdtCategory category = GdtCatalogue::category(m_symbol);
        const qreal lift = m_hover->currentValue().toReal();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset 4 px on each side and shifted up by up to 2 px as lift reaches 1. At lift 0.5 the
        // card's top sits at y 3 and its bottom 5 px above the widget's bottom.
        const QRectF card = QRectF(rect()).adjusted(4, 4 - 2 * lift, -4, -4 - 2 * lift);
        if (lift > 0) {
            // Three halos, each grown by i px and dropped 2 px, each at 5 % of lift as opacity.
            // They overlap, so the shade is strongest next to the card and fades outward.
            for (int i = 3; i >= 1; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(alpha(color, 0.05 * lift));
                p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
            }
        }
        const QColor surface = theme.isDark ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white);
        const QColor border
            = theme.isDark ? QColor::fromRgba(0xFF1E293B) : QColor::fromRgba(0xFFE2E8F0);
        // While hovered, the border takes the category colour, its alpha running from 0.2 to 1.0
        // at full lift; at rest it is the neutral theme border.
        p.setPen(QPen(lift > 0 ? alpha(color, 0.8 * lift + 0.2) : border, 1.2));
        p.setBrush(surface);
        p.drawRoundedRect(card, 12, 12);

        // A 54 px icon tile 12 px in from the card's top-left corner; the symbol is painted in a
        // 38 px square centred in it.
        const QRectF tile(card.left() + 12, card.top() + 12, 54, 54);
        p.setPen(QPen(color, 1.4));
        p.setBrush(theme.isDark ? QColor::fromRgba(0xFF070D18) : QColor(Qt::white));
        p.drawRoundedRect(tile, 10, 10);
        GdtSymbolPainter::paint(
            p, m_symbol, QRectF(tile.center() - QPointF(19, 19), QSizeF(38, 38)), color);

        const qreal left = tile.right() + 12;
        const qreal right = card.right() - 12;
        p.setFont(AppFonts::inter(13.5, QFont::Bold));
        p.setPen(theme.text);
        const QString name = GdtCatalogue::displayName(m_symbol);
        // The name takes its natural width plus one pixel, but never more than the text column
        // less 90 px, which keeps room for the category tag. A longer name is elided.
        const qreal nameWidth
            = std::min(p.fontMetrics().horizontalAdvance(name) + 1.0, right - left - 90);
        p.drawText(QRectF(left, card.top() + 10, nameWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(name, Qt::ElideRight, int(nameWidth)));
        const QString tag = GdtCatalogue::categoryName(category).toUpper();
        const QFont tagFont = AppFonts::inter(9.5, QFont::Bold, 0.6);
        const qreal tagWidth = QFontMetricsF(tagFont).horizontalAdvance(tag) + 14;
        // The tag pill sits 8 px right of the name and is sized to its text plus 7 px of padding
        // on each side.
        const QRectF tagBox(left + nameWidth + 8, card.top() + 12, tagWidth, 17);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(color, theme.isDark ? 0.18 : 0.12));
        p.drawRoundedRect(tagBox, 8.5, 8.5);
        p.setFont(tagFont);
        p.setPen(color);
        p.drawText(tagBox, Qt::AlignCenter, tag);

        p.setFont(AppFonts::inter(11.5));
        p.setPen(theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF475569));
        p.drawText(QRectF(left, card.top() + 33, right - left, 34),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, GdtCatalogue::summary(m_symbol));

        const QString rule = GdtCatalogue::datumRule(category);
        // The form category alone is drawn without a datum: grey text and a block icon instead of
        // a flag in the accent colour.
        const bool noDatum = category == GdtCategory::form;
        const QColor ruleColor = noDatum ? QColor::fromRgba(0xFF9E9E9E) : QColor::fromRgba(cyan);
        const qreal baseline = card.bottom() - 22;
        MaterialIcon::paint(
            p, noDatum ? u"block"_s : u"flag"_s, QRectF(left, baseline, 14, 14), ruleColor);
        p.setFont(AppFonts::inter(11, QFont::DemiBold));
        // In the light theme the datum text uses a darker shade than the icon; the grey no-datum
        // text is the same in both themes.
        p.setPen(noDatum ? ruleColor : (theme.isDark ? ruleColor : QColor::fromRgba(0xFF0891B2)));
        p.drawText(
            QRectF(left + 18, baseline - 3, 140, 20), Qt::AlignLeft | Qt::AlignVCenter, rule);

        // The glyph fills the left 36 px of the glyph area, and the copy icon starts 2 px after
        // it.
        const QRectF glyph = glyphArea();
        p.setFont(AppFonts::inter(16, QFont::Bold));
        p.setPen(color);
        p.drawText(QRectF(glyph.left(), glyph.top(), 36, glyph.height()), Qt::AlignCenter,
            GdtCatalogue::glyph(m_symbol));
        MaterialIcon::paint(p, u"content_copy"_s,
            QRectF(glyph.left() + 38, glyph.top() + 4, 14, 14),
            theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B));
    }

private:
    // Reversing direction mid-run continues from the current lift instead of jumping. Only a
    // stopped animation is restarted, and for Backward it runs down from the end value.
    void animate(QAbstractAnimation::Direction direction)
    {
        m_hover->setDirection(direction);
        if (m_hover->state() != QAbstractAnimation::Running)
            m_hover->start();
    }

    GdtSymbol m_symbol;
    std::function<void(GdtSymbol)> m_copy;
    QVariantAnimation *m_hover = nullptr;
};

// Dims the window behind a modal sheet.
class Barrier final : public QWidget
{
public:
    // Covers the window's rect at construction and lets clicks pass through to it.
    explicit Barrier(QWidget *window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 179));
    }
};

} // namespace

// Builds the header, search field, chips, the scrolling grid with its empty-state panel, and the
// footer, top to bottom. It ends by selecting no category, which also runs the first rebuild.
GdtReferenceSheet::GdtReferenceSheet(QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(u"gdtReferenceSheet"_s);
    setWindowTitle(u"GD&T Symbol Reference"_s);
    setModal(true);
    // The width is fixed and the height only capped, so the sheet can be shorter than 760 px but
    // is always 780 px wide.
    setFixedWidth(sheetWidth);
    setMaximumHeight(maxSheetHeight);
    resize(sheetWidth, maxSheetHeight);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor muted = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *title = new QLabel(u"GD&T Symbol Reference"_s);
    title->setObjectName(u"dialogTitle"_s);
    title->setFont(AppFonts::inter(19, QFont::Bold));
    titleRow->addWidget(title);
    auto *standard = new QLabel(u"ASME Y14.5 / ISO 1101"_s);
    standard->setObjectName(u"standardChip"_s);
    standard->setFont(AppFonts::inter(10.5, QFont::Bold, 0.4));
    standard->setStyleSheet(
        u"color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
        " padding: 2px 8px;"_s.arg(
            cssColor(theme.isDark ? QColor::fromRgba(cyan) : QColor::fromRgba(0xFF0891B2)),
            cssColor(alpha(QColor::fromRgba(cyan), 0.12)),
            cssColor(alpha(QColor::fromRgba(cyan), 0.6))));
    titleRow->addWidget(standard);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    auto *subtitle
        = new QLabel(u"Geometric Dimensioning & Tolerancing visual vector specification & rules"_s);
    subtitle->setFont(AppFonts::inter(12));
    subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // The header's close button rejects and the footer's accepts; showSheet ignores the result, so
    // both simply close.
    auto *close = new IconButton(u"close"_s, u"Close"_s);
    close->setObjectName(u"closeButton"_s);
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_search = new QLineEdit;
    m_search->setObjectName(u"gdtSearch"_s);
    m_search->setPlaceholderText(u"Search GD&T symbols by name, rule, or characteristic..."_s);
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(u"Search GD&T symbols"_s);
    // Qt's line edit gives its clear-button action this name. When the action is found it gets a
    // readable text for accessibility; otherwise the field works unchanged.
    if (auto *clear = m_search->findChild<QAction *>(u"_q_qlineeditclearaction"_s))
        clear->setText(u"Clear search"_s);
    m_search->addAction(MaterialIcon::icon(u"search"_s, muted, 18), QLineEdit::LeadingPosition)
        ->setText(u"Search"_s);
    // Every keystroke refilters and rebuilds the whole grid.
    connect(m_search, &QLineEdit::textChanged, this, &GdtReferenceSheet::rebuild);
    layout->addWidget(m_search);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Chips are created in filterChips() order and appended to m_chips in that same order. chip()
    // and setCategory() rely on the two lists sharing indices.
    for (const std::optional<GdtCategory> &category : GdtCatalogue::filterChips()) {
        // The label is the chip's name, two spaces and the number of symbols in that category, so
        // a category with 5 symbols ends in "  5".
        auto *chip = new InspectionChip(GdtCatalogue::filterChipName(category) + u"  "_s
            + QString::number(GdtCatalogue::symbolsIn(category).size()));
        chip->setObjectName(u"filterChip_"_s + GdtCatalogue::filterChipName(category));
        chip->setCheckable(true);
        chip->setAccent(GdtCatalogue::filterChipColor(category));
        chip->setPixelSize(12);
        // The category is captured by value, so each chip selects its own filter.
        connect(chip, &InspectionChip::clicked, this, [this, category] { setCategory(category); });
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"symbolGrid"_s);
    // A resizable widget follows the viewport's width, so gridColumns() reads the width the cards
    // actually get; horizontal scrolling is off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(u"symbolGridContent"_s);
    m_scroll->setStyleSheet(
        u"QScrollArea, QWidget#symbolGridContent { background: transparent; }"_s);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    // Cards paint their frame 4 px inside their own edges. So 4 px of layout spacing plus 4 + 4 px
    // of inset gives the visible 12 px cardGap.
    m_gridLayout->setSpacing(cardGap - 8);
    contentLayout->addWidget(m_grid);

    m_empty = new QWidget;
    m_empty->setObjectName(u"gdtEmpty"_s);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 40, 0, 40);
    emptyLayout->setSpacing(8);
    auto *emptyIcon = new QLabel;
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(MaterialIcon::pixmap(u"search_off"_s, 44, muted, devicePixelRatioF()));
    emptyLayout->addWidget(emptyIcon);
    auto *emptyTitle = new QLabel(u"No matching GD&T symbols found"_s);
    emptyTitle->setObjectName(u"emptyTitle"_s);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setFont(AppFonts::inter(14, QFont::Bold));
    emptyLayout->addWidget(emptyTitle);
    auto *emptyHint = new QLabel(
        u"Try searching for \"flatness\", \"position\", \"datum\", or \"perpendicularity\""_s);
    emptyHint->setObjectName(u"emptyHint"_s);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setFont(AppFonts::inter(12));
    emptyHint->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    emptyLayout->addWidget(emptyHint);
    // The grid and the empty panel share one column above a stretch that keeps them at the top;
    // rebuild() shows exactly one of them.
    contentLayout->addWidget(m_empty);
    contentLayout->addStretch(1);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto *info = new QLabel;
    info->setPixmap(MaterialIcon::pixmap(u"info_outline"_s, 18, muted, devicePixelRatioF()));
    footer->addWidget(info);
    auto *note = new QLabel(
        u"Form tolerances do not reference datums. Orientation & Location tolerances require datum references."_s);
    note->setWordWrap(true);
    note->setFont(AppFonts::inter(11.5));
    note->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    footer->addWidget(note, 1);
    auto *closeButton = new QPushButton(u"Close"_s);
    closeButton->setObjectName(u"closeFooterButton"_s);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(closeButton);
    layout->addLayout(footer);

    // Starts unfiltered: the chip whose value is std::nullopt is checked, if the list has one, and
    // the first rebuild fills the grid.
    setCategory(std::nullopt);
}

// The barrier is parented to the context's window and owned by the unique_ptr. It is destroyed
// when exec() returns, so the dimming lasts only while the sheet is open. With no context, the
// sheet opens without a parent and without a barrier.
void GdtReferenceSheet::showSheet(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    std::unique_ptr<Barrier> barrier;
    if (window) {
        barrier = std::make_unique<Barrier>(window);
        barrier->show();
        barrier->raise();
    }
    // exec() runs a local event loop until either close button or Escape ends the dialog.
    GdtReferenceSheet sheet(window);
    sheet.exec();
}

// Looks the category up in the catalogue's chip order and returns the chip at the same index, or
// nullptr when the category has no chip.
InspectionChip *GdtReferenceSheet::chip(std::optional<GdtCategory> category) const
{
    const QList<std::optional<GdtCategory>> order = GdtCatalogue::filterChips();
    const qsizetype index = order.indexOf(category);
    return index >= 0 ? m_chips.at(index) : nullptr;
}

// Whatever a click did to a chip's own checked state, afterwards only the chip equal to the new
// category is checked. The chips therefore act as one exclusive choice.
void GdtReferenceSheet::setCategory(std::optional<GdtCategory> category)
{
    m_category = category;
    const QList<std::optional<GdtCategory>> order = GdtCatalogue::filterChips();
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(order.at(i) == category);
    rebuild();
}

int GdtReferenceSheet::gridColumns() const
{
    // Two columns only when the scroll viewport is wider than 580 px; at 580 or less the cards
    // stack in one column.
    return m_scroll->viewport()->width() > 580 ? 2 : 1;
}

// The toast shows on the sheet itself and reads the glyph, then the display name in parentheses,
// then "copied to clipboard".
void GdtReferenceSheet::copyGlyph(GdtSymbol symbol)
{
    const QString glyph = GdtCatalogue::glyph(symbol);
    QGuiApplication::clipboard()->setText(glyph);
    AppToast::golden(this, u"Symbol Copied"_s,
        glyph + u" ("_s + GdtCatalogue::displayName(symbol) + u") copied to clipboard"_s);
}

// Cards are rebuilt only when a resize crosses the 580 px threshold. Other resizes keep the
// existing cards and let the grid stretch them.
void GdtReferenceSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (gridColumns() != m_columns)
        rebuild();
}

// Filters by the current category and search text, and records the column count that resizeEvent
// compares against. It then replaces every card.
void GdtReferenceSheet::rebuild()
{
    m_shown = GdtCatalogue::filter(m_category, m_search->text());
    m_columns = gridColumns();
    // The line or card that was tapped may still be handling its event.
    clearLayoutLater(m_gridLayout);
    for (int i = 0; i < m_shown.size(); ++i) {
        auto *card = new SymbolCard(m_shown.at(i), [this](GdtSymbol s) { copyGlyph(s); });
        // Cards fill row by row: with two columns, the fifth symbol (i = 4) lands at row 2, column
        // 0.
        m_gridLayout->addWidget(card, i / m_columns, i % m_columns);
    }
    // Both possible columns are reset each time, so after a switch to one column the second column
    // no longer takes space.
    for (int c = 0; c < 2; ++c)
        m_gridLayout->setColumnStretch(c, c < m_columns ? 1 : 0);
    m_grid->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
}

} // namespace markora
