/*
 * Edits one balloon's inspection record. setBalloon shows an empty page or the editor, which
 * buildEditor makes on first use, and fill copies the stored record into the fields and into the
 * held dates, photo and sign-offs. m_shownRecord holds the record the fields reflect, so a change
 * made elsewhere rewrites only the fields it touched. Typing goes through typed, which keeps
 * tolerances and limits in step and stores at once; photo and sign-offs wait for save, and a
 * picked date saves at once. Storing, deleting, undo and redo go through m_callbacks, and a failed
 * store shows a toast.
 */
#include "widgets/inspection/balloon_properties_panel.h"

#include "common/clock.h"
#include "models/enum_names.h"
#include "services/inspection/inspection_colors.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/inspection_table_rules.h"
#include "services/inspection/limit_rule.h"
#include "services/inspection/quick_fixes.h"
#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/gdt_detector.h"
#include "services/recognition/gdt_symbol_painter.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/decoration_painters.h"
#include "widgets/gdt_reference_sheet.h"
#include "widgets/gdt_symbol_icon.h"
#include "widgets/inspection/balloon_number_badge.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/material_icon.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The colour is taken by value, so the caller's colour keeps its own alpha; 0.12 gives a light
// wash of the same hue.
QColor tinted(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Blank or whitespace-only text becomes no value, so "  " is stored as absent, not as an empty
// string; any other text is stored trimmed.
std::optional<QString> filled(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// An empty table text shows as a dash, so a date button never has a blank label.
QString dateText(const std::optional<QDateTime> &date)
{
    const QString text = inspection::tableDateText(date);
    return text.isEmpty() ? u"—"_s : text;
}

// The GD&T switch.
class ToggleSwitch final : public QAbstractButton
{
public:
    // The fixed 36×20 size is what the track inset and the 16 px knob in paintEvent are measured
    // against.
    explicit ToggleSwitch(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ActiveTheme::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The track is inset 3 px top and bottom, a 14 px high pill inside the 20 px widget; a
        // radius of half its height rounds both ends fully.
        const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked()
                ? tinted(theme.primary, 0.55)
                : (theme.isDark ? QColor::fromRgba(0xFF334155) : QColor::fromRgba(0xFFCBD5E1)));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = 16;
        // When checked the knob sits at the right: 36 − 16 − 1 = 19, which leaves 1 px on either
        // side, matching the unchecked x of 1.
        const qreal x = isChecked() ? width() - d - 1 : 1;
        p.setBrush(isChecked() ? theme.primary : QColor(Qt::white));
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
        p.drawEllipse(QRectF(x, (height() - d) / 2.0, d, d));
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), height() / 2.0);
    }
};

// One sign-off: a check mark and bold label in its colour when set, an empty circle and grey
// label when not.
class SignOffToggle final : public QAbstractButton
{
public:
    // Expanding width lets the three toggles share one row evenly; the size hints below keep each
    // at least 56 px wide.
    SignOffToggle(const QString &label, const QColor &color, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_color(color)
    {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {64, 30}; }
    QSize minimumSizeHint() const override { return {56, 30}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ActiveTheme::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QColor grey = QColor::fromRgba(0xFF9E9E9E);
        if (isChecked()) {
            p.setPen(QPen(m_color, 1.5));
            p.setBrush(tinted(m_color, 0.12));
        } else {
            p.setPen(QPen(
                theme.isDark ? QColor::fromRgba(0xFF334155) : QColor::fromRgba(0xFFE0E0E0), 1));
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(box, 7, 7);
        const QFont font = AppFonts::inter(9.5, isChecked() ? QFont::Bold : QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Icon (12 px), gap (3 px) and text are centred as one group. With the 64 px hint and 40
        // px of text: centre 32, group 55, left 4.5. On a narrow button the max keeps the group 3
        // px inside the border instead of starting outside it.
        const qreal left = std::max(box.left() + 3, box.center().x() - (12 + 3 + textWidth) / 2.0);
        MaterialIcon::paint(p, isChecked() ? u"check_circle"_s : u"radio_button_unchecked"_s,
            QRectF(left, box.center().y() - 6, 12, 12), isChecked() ? m_color : grey);
        p.setFont(font);
        p.setPen(isChecked() ? m_color : grey);
        // The text starts 15 px after the icon's left edge (icon plus gap); the extra 2 px of
        // width keeps rounding from clipping the last glyph.
        p.drawText(
            QRectF(left + 15, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, text());
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), 7);
    }

private:
    QColor m_color;
};

// The GD&T type menu: icon, display name and, in grey at the right, the category.
class SymbolItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds 60 px to the default width for the icon and the category at the right, and gives every
    // row a fixed 30 px.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 60, 30);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const AppTheme &theme = ActiveTheme::instance().theme();
        // Each menu item carries its symbol's integer as item data, which QComboBox::addItem in
        // buildEditor stores under Qt::UserRole.
        const auto symbol = GdtSymbol(index.data(Qt::UserRole).toInt());
        // The painter is shared with the view, so pen, font and hints changed here are restored
        // before returning.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, tinted(theme.primary, 0.12));
        const QColor color = GdtCatalogue::categoryColor(symbol);
        GdtSymbolPainter::paint(*painter, symbol,
            QRectF(option.rect.left() + 6, option.rect.center().y() - 10, 22, 22)
                .adjusted(0, 0, 0, 0),
            color);
        painter->setFont(AppFonts::inter(12, QFont::Medium));
        painter->setPen(theme.text);
        // Leaves 36 px at the left for the icon and 70 px at the right where the category is
        // drawn, so a long name stops short of it.
        const QRect textRect = option.rect.adjusted(36, 0, -70, 0);
        painter->drawText(
            textRect, Qt::AlignVCenter | Qt::AlignLeft, GdtCatalogue::displayName(symbol));
        painter->setFont(AppFonts::inter(10.5));
        painter->setPen(QColor::fromRgba(0xFF9E9E9E));
        painter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
            GdtCatalogue::categoryName(GdtCatalogue::category(symbol)));
        painter->restore();
    }
};

// The file name of a photo path, whichever separator it was written with.
QString photoFileName(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name keeps all its text (mid(0));
    // "dir\shot.png" and "dir/shot.png" both give "shot.png".
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

} // namespace

// The date picker, photo picker and photo opener are held as members; by default a photo comes
// from a file dialog filtered to common image types and opens in the desktop's viewer.
BalloonPropertiesPanel::BalloonPropertiesPanel(QWidget *parent)
    : QWidget(parent)
    , m_datePicker(&pickDate)
    , m_photoPicker([](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, u"Attach Photo Evidence"_s, QString(),
            u"Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"_s);
    })
    , m_photoOpener(
          [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    setObjectName(u"balloonPropertiesPanel"_s);
    // Page 0 is the empty page and page 1 the scroll area; setBalloon selects them by these
    // indexes, so the order of the two addWidget calls matters.
    m_pages = new QStackedLayout(this);

    auto *empty = new QWidget;
    empty->setObjectName(u"noBalloonPage"_s);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *touch = new QLabel;
    touch->setObjectName(u"touchIcon"_s);
    touch->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(touch);
    auto *emptyText = new QLabel(u"Select a balloon\nto view properties"_s);
    emptyText->setObjectName(u"noBalloonText"_s);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFont(AppFonts::inter(12.5));
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(2);
    m_pages->addWidget(empty);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"propertiesScroll"_s);
    // The content follows the panel's width and never scrolls sideways, so wrapped labels and
    // expanding chips fit the column.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->addWidget(m_scroll);

    connect(
        &ActiveTheme::instance(), &ActiveTheme::changed, this, &BalloonPropertiesPanel::applyTheme);
    // Runs before any editor exists: refreshDates and refreshGdt return early while their widgets
    // are null, and setBalloon(nullopt) then shows the empty page.
    applyTheme();
    setBalloon(std::nullopt);
}

// The sectionTitle property is what applyTheme's style sheet matches to colour every section
// title; the 8 px top margin separates sections.
QWidget *BalloonPropertiesPanel::section(const QString &title)
{
    auto *label = new QLabel(title.toUpper());
    label->setProperty("sectionTitle", true);
    label->setFont(AppFonts::inter(10.5, QFont::Bold, 0.8));
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

// Stacks a caption over its field and makes the caption the field's buddy, so a click on it or its
// accessible name reaches the control.
QWidget *BalloonPropertiesPanel::labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // With a buddy, "&" would mark a mnemonic: "GD&T Type" is shown as written.
    auto *caption = new QLabel(QString(label).replace(u'&', u"&&"_s));
    caption->setProperty("fieldLabel", true);
    caption->setFont(AppFonts::inter(11, QFont::DemiBold));
    column->addWidget(caption);
    column->addWidget(field);
    // The caption names the field for assistive technology; a row of widgets lends it to the
    // first control in it.
    QWidget *target = field;
    // A container such as the criticality or NCR row takes no focus, so the first descendant that
    // does, as findChildren returns them, becomes the buddy.
    if (field->focusPolicy() == Qt::NoFocus) {
        for (QWidget *child : field->findChildren<QWidget *>()) {
            if (child->focusPolicy() != Qt::NoFocus) {
                target = child;
                break;
            }
        }
    }
    caption->setBuddy(target);
    // An accessible name already set on the control is kept; only an unnamed one takes the
    // caption.
    if (target->accessibleName().isEmpty())
        target->setAccessibleName(label);
    return box;
}

// Registers the edit in m_fields under which; every other method looks fields up there, so each
// Field must have been made before fill, typed or editFields runs.
QLineEdit *BalloonPropertiesPanel::makeField(Field which, const QString &hint, bool saves)
{
    auto *edit = new QLineEdit;
    // The name follows the Field's integer value, giving each field a stable object name.
    edit->setObjectName(u"field_"_s + QString::number(int(which)));
    edit->setPlaceholderText(hint);
    edit->setFont(AppFonts::inter(12));
    m_fields.insert(which, edit);
    if (saves) {
        // Only the user's typing stores; filling the fields from a balloon does not.
        connect(edit, &QLineEdit::textEdited, this, [this, which] { typed(which); });
        // Return in a saving field fills the other values from the nominal, as the Auto chip does.
        connect(edit, &QLineEdit::returnPressed, this, &BalloonPropertiesPanel::autoRecalculate);
    }
    // What is typed into a field until it is left or confirmed is one step of the history.
    connect(edit, &QLineEdit::editingFinished, this, [this] { ++m_typingRun; });
    // The panel filters each field's keys so that undo and redo go to the drawing's history (see
    // eventFilter).
    edit->installEventFilter(this);
    return edit;
}

// Builds the whole editor column once, called from ensureEditor. Every fill and refresh method
// dereferences the widgets made here, so setBalloon calls ensureEditor before fill.
QWidget *BalloonPropertiesPanel::buildEditor()
{
    auto *content = new QWidget;
    content->setObjectName(u"propertiesContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 16);
    column->setSpacing(8);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_numberBadge = new QLabel;
    m_numberBadge->setObjectName(u"numberBadge"_s);
    header->addWidget(m_numberBadge);
    auto *title = new QLabel(u"Balloon Properties"_s);
    title->setObjectName(u"panelTitle"_s);
    title->setFont(AppFonts::inter(13.5, QFont::Bold));
    header->addWidget(title, 1);
    auto *bin = new IconButton(u"delete_outline"_s, u"Delete balloon"_s);
    bin->setObjectName(u"deleteBalloonButton"_s);
    bin->setIconColor(QColor::fromRgba(0xFFDC2626));
    bin->setFixedSize(30, 30);
    // Deleting needs both a shown balloon and a callback; without either the click does nothing.
    connect(bin, &IconButton::clicked, this, [this] {
        if (m_balloon && m_callbacks.onDelete)
            m_callbacks.onDelete();
    });
    header->addWidget(bin);
    column->addLayout(header);

    // Dimensions: the palette, then the five fields.
    column->addWidget(section(u"Dimensions"_s));
    auto *palette = new QWidget;
    palette->setObjectName(u"quickFixPalette"_s);
    palette->setProperty("paletteBox", true);
    auto *paletteLayout = new QVBoxLayout(palette);
    paletteLayout->setContentsMargins(6, 7, 6, 7);
    paletteLayout->setSpacing(6);
    auto *paletteHeader = new QHBoxLayout;
    auto *bolt = new QLabel;
    bolt->setObjectName(u"boltIcon"_s);
    paletteHeader->addWidget(bolt);
    auto *paletteTitle = new QLabel(u"QUICK-FIX PALETTE"_s);
    paletteTitle->setFont(AppFonts::inter(10, QFont::Bold, 0.6));
    paletteTitle->setProperty("paletteTitle", true);
    paletteHeader->addWidget(paletteTitle, 1);
    auto *autoChip = new InspectionChip(u"Auto"_s);
    autoChip->setObjectName(u"chip_Auto"_s);
    autoChip->setPixelSize(10.5);
    autoChip->setAccent(QColor::fromRgba(0xFFF59E0B));
    connect(autoChip, &InspectionChip::clicked, this, &BalloonPropertiesPanel::autoRecalculate);
    paletteHeader->addWidget(autoChip);
    paletteLayout->addLayout(paletteHeader);

    const auto chip = [](const QString &text, const QColor &accent) {
        auto *c = new InspectionChip(text);
        c->setObjectName(u"chip_"_s + text);
        c->setPixelSize(10);
        c->setAccent(accent);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return c;
    };
    auto *tolerances = new QGridLayout;
    tolerances->setSpacing(4);
    // Each tolerance chip carries its plus and minus amounts; the symmetric ones pass the same
    // value twice.
    const struct
    {
        const char16_t *text;
        double plus;
        double minus;
    } toleranceChips[] = {{u"±0.05", 0.05, 0.05}, {u"±0.10", 0.10, 0.10}, {u"±0.15", 0.15, 0.15},
        {u"±0.20", 0.20, 0.20}, {u"+0.1/-0.05", 0.10, 0.05}, {u"+0.05/-0.01", 0.05, 0.01}};
    int index = 0;
    const QColor blue = QColor::fromRgba(0xFF2563EB);
    for (const auto &t : toleranceChips) {
        auto *c = chip(QString::fromUtf16(t.text), blue);
        // Copied into locals so each lambda captures its own amounts by value.
        const double plus = t.plus;
        const double minus = t.minus;
        connect(c, &InspectionChip::clicked, this,
            [this, plus, minus] { applyToleranceChip(plus, minus); });
        // Six chips at index 0 to 5 fill rows 0 and 1, three to a row; the three violet chips take
        // row 2.
        tolerances->addWidget(c, index / 3, index % 3);
        ++index;
    }
    const QColor violet = QColor::fromRgba(0xFF7C3AED);
    auto *basic = chip(u"Basic []"_s, violet);
    connect(basic, &InspectionChip::clicked, this, &BalloonPropertiesPanel::applyBasic);
    auto *ref = chip(u"Ref ()"_s, violet);
    connect(ref, &InspectionChip::clicked, this, &BalloonPropertiesPanel::applyRef);
    auto *fit = chip(u"H7 Fit"_s, violet);
    connect(fit, &InspectionChip::clicked, this, &BalloonPropertiesPanel::applyIsoFit);
    tolerances->addWidget(basic, 2, 0);
    tolerances->addWidget(ref, 2, 1);
    tolerances->addWidget(fit, 2, 2);
    paletteLayout->addLayout(tolerances);

    auto *symbols = new QGridLayout;
    symbols->setSpacing(4);
    const QColor teal = QColor::fromRgba(0xFF0D9488);
    const QColor orange = QColor::fromRgba(0xFFEA580C);
    // A chip either inserts a text prefix or, when gdt is set, chooses that GD&T symbol; the GD&T
    // chips have no prefix.
    struct SymbolChip
    {
        QString text;
        QString prefix;
        std::optional<GdtSymbol> gdt;
    };
    const QList<SymbolChip> symbolChips {
        {u"Ø"_s, u"Ø "_s, {}},
        {u"R"_s, u"R "_s, {}},
        {u"±"_s, u"±"_s, {}},
        {u"°"_s, u"°"_s, {}},
        {u"⌴"_s, u"⌴ "_s, {}},
        {u"↧"_s, u"↧ "_s, {}},
        {u"⏥"_s, {}, GdtSymbol::flatnessSurface},
        {u"⊕"_s, {}, GdtSymbol::position},
        {u"⊥"_s, {}, GdtSymbol::perpendicularityFeature},
        {u"∥"_s, {}, GdtSymbol::parallelism},
        {u"2X"_s, u"2X "_s, {}},
        {u"4X"_s, u"4X "_s, {}},
    };
    index = 0;
    for (const SymbolChip &s : symbolChips) {
        // Orange marks the chips that choose a GD&T symbol, teal those that insert text.
        auto *c = chip(s.text, s.gdt ? orange : teal);
        c->setPixelSize(11);
        // These two chips get a glyph painter; the other ten keep their text.
        if (s.text == u"⏥"_s) {
            c->setGlyphPainter([](QPainter &p, const QRectF &box, const QColor &color) {
                GdtSymbolPainter::paint(p, GdtSymbol::flatnessSurface, box, color);
            });
        } else if (s.text == u"⌴"_s) {
            c->setGlyphPainter([](QPainter &p, const QRectF &box, const QColor &color) {
                // Maps unit coordinates into the glyph box: at(0.5, 0.5) is its centre, so the
                // shape scales with the chip.
                const auto at = [&box](qreal x, qreal y) {
                    return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
                };
                p.setPen(QPen(color, GdtSymbolPainter::strokeWidth(box.width()), Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin));
                // A rim at 30% height with a dip down to 78% between 28% and 72% of the width.
                p.drawPolyline(QList<QPointF> {at(0.05, 0.3), at(0.28, 0.3), at(0.28, 0.78),
                    at(0.72, 0.78), at(0.72, 0.3), at(0.95, 0.3)});
            });
        }
        if (s.gdt) {
            const GdtSymbol symbol = *s.gdt;
            connect(c, &InspectionChip::clicked, this, [this, symbol] { chooseGdtSymbol(symbol); });
        } else {
            const QString prefix = s.prefix;
            connect(c, &InspectionChip::clicked, this, [this, prefix] { insertSymbol(prefix); });
        }
        // Twelve chips at six to a row make two rows.
        symbols->addWidget(c, index / 6, index % 6);
        ++index;
    }
    paletteLayout->addLayout(symbols);
    column->addWidget(palette);

    column->addWidget(labelled(u"Nominal"_s, makeField(Field::nominal, u"25.400"_s, true)));
    auto *tolRow = new QHBoxLayout;
    tolRow->setSpacing(6);
    tolRow->addWidget(labelled(u"Tol (+)"_s, makeField(Field::tolerancePlus, u"+0.050"_s, true)));
    tolRow->addWidget(labelled(u"Tol (−)"_s, makeField(Field::toleranceMinus, u"−0.050"_s, true)));
    column->addLayout(tolRow);
    auto *limitRow = new QHBoxLayout;
    limitRow->setSpacing(6);
    limitRow->addWidget(
        labelled(u"Upper Limit"_s, makeField(Field::upperLimit, u"25.450"_s, true)));
    limitRow->addWidget(
        labelled(u"Lower Limit"_s, makeField(Field::lowerLimit, u"25.350"_s, true)));
    column->addLayout(limitRow);

    // A line of words with one chip beside it, hidden until it has something to say.
    const auto notice = [this, column](const QString &name, QLabel *text, InspectionChip *chip,
                            void (BalloonPropertiesPanel::*act)()) {
        auto *row = new QWidget;
        row->setObjectName(name);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        text->setObjectName(name + u"Text"_s);
        text->setWordWrap(true);
        text->setFont(AppFonts::inter(11, QFont::DemiBold));
        layout->addWidget(text, 1);
        chip->setObjectName(name + u"Chip"_s);
        chip->setPixelSize(10.5);
        connect(chip, &InspectionChip::clicked, this, act);
        layout->addWidget(chip);
        row->hide();
        column->addWidget(row);
        return row;
    };
    // Limits stored before they followed the tolerances: shown, and fixed only on request.
    auto *staleText = new QLabel(u"The limits do not match the tolerances."_s);
    // A fixed colour set directly on the label, so the warning keeps it whatever the theme sheet
    // gives other labels.
    staleText->setStyleSheet(u"color: #D97706;"_s);
    auto *fix = new InspectionChip(u"Fix limits"_s);
    fix->setAccent(QColor::fromRgba(0xFFD97706));
    fix->setToolTip(u"Recalculate both limits from the nominal and the tolerances"_s);
    m_staleLimits = notice(u"staleLimits"_s, staleText, fix, &BalloonPropertiesPanel::fixLimits);
    // The verdict the measurements give, where it differs from the chosen result.
    m_measuredLabel = new QLabel;
    // Text, accent and tooltip are filled by refreshChecks once there is a verdict to offer.
    m_acceptMeasured = new InspectionChip(QString());
    m_measuredRow = notice(u"measuredVerdict"_s, m_measuredLabel, m_acceptMeasured,
        &BalloonPropertiesPanel::acceptMeasuredStatus);
    // Follows the five makeField calls above, since m_fields.value must find each edit.
    for (const Field f : {Field::nominal, Field::tolerancePlus, Field::toleranceMinus,
             Field::upperLimit, Field::lowerLimit}) {
        m_fields.value(f)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }

    // Feature: GD&T block, description and method fields, criticality.
    column->addWidget(section(u"Feature"_s));
    auto *gdtHeader = new QHBoxLayout;
    auto *gdtTitle = new QLabel(u"GD&T"_s);
    gdtTitle->setFont(AppFonts::inter(12.5, QFont::Bold));
    gdtHeader->addWidget(gdtTitle);
    auto *help = new IconButton(u"help_outline"_s, u"GD&T Symbol Reference"_s);
    help->setObjectName(u"gdtHelpButton"_s);
    help->setFixedSize(26, 26);
    connect(help, &IconButton::clicked, this, [this] { GdtReferenceSheet::showSheet(this); });
    gdtHeader->addWidget(help);
    gdtHeader->addStretch(1);
    m_gdtSwitch = new ToggleSwitch;
    m_gdtSwitch->setObjectName(u"gdtSwitch"_s);
    m_gdtSwitch->setAccessibleName(u"GD&T feature control frame"_s);
    // clicked fires only on the user's click, not on setChecked, so refreshGdt can set the switch
    // without calling setGdtEnabled back.
    connect(m_gdtSwitch, &QAbstractButton::clicked, this, [this](bool on) { setGdtEnabled(on); });
    gdtHeader->addWidget(m_gdtSwitch);
    column->addLayout(gdtHeader);

    m_gdtBlock = new QWidget;
    m_gdtBlock->setObjectName(u"gdtBlock"_s);
    auto *gdtLayout = new QVBoxLayout(m_gdtBlock);
    gdtLayout->setContentsMargins(0, 0, 0, 0);
    gdtLayout->setSpacing(6);
    m_gdtCard = new QWidget;
    m_gdtCard->setObjectName(u"gdtCard"_s);
    auto *cardLayout = new QHBoxLayout(m_gdtCard);
    cardLayout->setContentsMargins(8, 6, 8, 6);
    cardLayout->setSpacing(8);
    // A starting symbol and colour only; refreshGdt sets both before the card is shown.
    m_gdtIcon = new GdtSymbolIcon(GdtSymbol::position, 28, Qt::black);
    cardLayout->addWidget(m_gdtIcon);
    auto *cardText = new QVBoxLayout;
    cardText->setSpacing(0);
    m_gdtName = new QLabel;
    m_gdtName->setFont(AppFonts::inter(12.5, QFont::Bold));
    cardText->addWidget(m_gdtName);
    m_gdtCategory = new QLabel;
    m_gdtCategory->setFont(AppFonts::inter(10.5));
    cardText->addWidget(m_gdtCategory);
    cardLayout->addLayout(cardText, 1);
    gdtLayout->addWidget(m_gdtCard);
    m_gdtType = new QComboBox;
    m_gdtType->setObjectName(u"gdtTypeMenu"_s);
    m_gdtType->setItemDelegate(new SymbolItemDelegate(m_gdtType));
    m_gdtType->setPlaceholderText(u"Select symbol"_s);
    m_gdtType->setIconSize(QSize(22, 22));
    for (const GdtSymbol symbol : enumValues<GdtSymbol>()) {
        // The icon is drawn at the panel's device pixel ratio as it is when the editor is built.
        QPixmap icon(QSize(22, 22) * devicePixelRatioF());
        icon.setDevicePixelRatio(devicePixelRatioF());
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            GdtSymbolPainter::paint(
                p, symbol, QRectF(0, 0, 22, 22), GdtCatalogue::categoryColor(symbol));
        }
        // The symbol's integer is the item data that the delegate, refreshGdt's findData and the
        // activated handler read back.
        m_gdtType->addItem(QIcon(icon), GdtCatalogue::displayName(symbol), int(symbol));
    }
    // No item is current, so the placeholder shows until refreshGdt selects a known symbol.
    m_gdtType->setCurrentIndex(-1);
    // activated fires only on the user's choice, not on setCurrentIndex, so refreshGdt can select
    // a symbol without storing it again.
    connect(m_gdtType, &QComboBox::activated, this,
        [this](int i) { chooseGdtSymbol(GdtSymbol(m_gdtType->itemData(i).toInt())); });
    gdtLayout->addWidget(labelled(u"GD&T Type"_s, m_gdtType));
    gdtLayout->addWidget(labelled(
        u"Datum Reference"_s, makeField(Field::datumReference, u"e.g. A  or  A B"_s, false)));
    m_gdtTag = new QLabel;
    m_gdtTag->setObjectName(u"gdtTag"_s);
    m_gdtTag->setFont(AppFonts::inter(10.5, QFont::Bold));
    gdtLayout->addWidget(m_gdtTag, 0, Qt::AlignLeft);
    column->addWidget(m_gdtBlock);

    column->addWidget(
        labelled(u"Description"_s, makeField(Field::description, u"Feature description"_s, true)));
    column->addWidget(labelled(u"Method"_s, makeField(Field::method, u"CMM"_s, true)));
    column->addWidget(
        labelled(u"Instrument"_s, makeField(Field::instrument, u"Vernier #3"_s, true)));
    column->addWidget(
        labelled(u"Spec Ref"_s, makeField(Field::specReference, u"ASME Y14.5"_s, true)));
    auto *critRow = new QHBoxLayout;
    critRow->setSpacing(6);
    // One chip per criticality, labelled with the first letter; m_criticality follows enumValues
    // order, which refreshStoredLooks relies on to check the right chip.
    for (const Criticality c : enumValues<Criticality>()) {
        auto *button = new InspectionChip(enumName(c).left(1).toUpper());
        button->setObjectName(u"criticality_"_s + enumName(c));
        button->setToolTip(enumName(c).left(1).toUpper() + enumName(c).mid(1));
        button->setCheckable(true);
        button->setLook(InspectionChip::Look::tinted);
        button->setTint(0.2);
        button->setBorderWidth(2);
        button->setAccent(inspection::criticalityPaletteColor(c));
        button->setPixelSize(12.5);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &InspectionChip::clicked, this, [this, c] { chooseCriticality(c); });
        m_criticality.append(button);
        critRow->addWidget(button);
    }
    // The immediately called lambda wraps the row in one widget, so labelled takes it as a single
    // field and lends the caption to the first chip.
    column->addWidget(labelled(u"Criticality"_s, [&] {
        auto *box = new QWidget;
        box->setLayout(critRow);
        critRow->setContentsMargins(0, 0, 0, 0);
        return box;
    }()));

    // Notes.
    column->addWidget(section(u"Notes"_s));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(u"notesField"_s);
    m_notes->setPlaceholderText(u"Additional notes..."_s);
    m_notes->setFont(AppFonts::inter(12));
    // Three lines of the field's font plus 20 px for padding and frame.
    m_notes->setFixedHeight(3 * QFontMetrics(m_notes->font()).lineSpacing() + 20);
    column->addWidget(m_notes);

    // Traceability.
    column->addWidget(section(u"Traceability"_s));
    column->addWidget(labelled(u"Inspector"_s, makeField(Field::inspector, u"J. Okafor"_s, true)));
    auto *traceRow = new QHBoxLayout;
    traceRow->setSpacing(6);
    traceRow->addWidget(
        labelled(u"Serial No."_s, makeField(Field::serialNumber, u"SN-001"_s, true)));
    traceRow->addWidget(labelled(u"Lot No."_s, makeField(Field::lotNumber, u"LOT-A"_s, true)));
    column->addLayout(traceRow);
    m_inspectionDate = new QPushButton;
    m_inspectionDate->setObjectName(u"inspectionDateField"_s);
    connect(
        m_inspectionDate, &QPushButton::clicked, this, &BalloonPropertiesPanel::pickInspectionDate);
    column->addWidget(labelled(u"Inspection Date"_s, m_inspectionDate));

    // Calibration.
    column->addWidget(section(u"Gauge Calibration"_s));
    m_calibrationDate = new QPushButton;
    m_calibrationDate->setObjectName(u"calibrationDueField"_s);
    connect(m_calibrationDate, &QPushButton::clicked, this,
        &BalloonPropertiesPanel::pickCalibrationDue);
    column->addWidget(labelled(u"Calibration Due"_s, m_calibrationDate));

    // Sign-off.
    column->addWidget(section(u"Sign-off"_s));
    auto *signRow = new QHBoxLayout;
    signRow->setSpacing(5);
    // Index 0, 1 and 2 match m_signOffs and the inspector, QE and customer fields that save
    // writes.
    const struct
    {
        const char16_t *label;
        QRgb color;
    } signOffs[] = {{u"Inspector", 0xFF2196F3}, {u"QE", 0xFF009688}, {u"Customer", 0xFF9C27B0}};
    for (int i = 0; i < 3; ++i) {
        auto *toggle = new SignOffToggle(
            QString::fromUtf16(signOffs[i].label), QColor::fromRgba(signOffs[i].color));
        toggle->setObjectName(u"signOff_"_s + QString::fromUtf16(signOffs[i].label));
        // Clicking only flips the held value (toggleSignOff); nothing is stored until save.
        connect(toggle, &QAbstractButton::clicked, this, [this, i] { toggleSignOff(i); });
        m_signOffButtons.append(toggle);
        signRow->addWidget(toggle);
    }
    column->addLayout(signRow);

    // NCR and evidence.
    column->addWidget(section(u"NCR & Evidence"_s));
    auto *ncrRow = new QHBoxLayout;
    ncrRow->setSpacing(4);
    // The NCR field stores nothing as it is typed; save adds it to the record.
    ncrRow->addWidget(makeField(Field::ncrNumber, u"NCR-0000-00000"_s, false), 1);
    auto *generate = new IconButton(u"auto_fix_high"_s, u"Auto-generate NCR number"_s);
    generate->setObjectName(u"ncrGenerator"_s);
    generate->setFixedSize(32, 32);
    connect(generate, &IconButton::clicked, this, &BalloonPropertiesPanel::generateNcrNumber);
    ncrRow->addWidget(generate);
    auto *ncrBox = new QWidget;
    ncrBox->setLayout(ncrRow);
    ncrRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(labelled(u"NCR Number"_s, ncrBox));

    // The image, name and buttons are placed by hand in refreshPhoto, which the event filter calls
    // whenever the preview is resized.
    m_photoPreview = new QWidget;
    m_photoPreview->setObjectName(u"photoPreview"_s);
    m_photoPreview->setFixedHeight(120);
    m_photoImage = new QLabel(m_photoPreview);
    m_photoImage->setObjectName(u"photoImage"_s);
    m_photoImage->setAlignment(Qt::AlignCenter);
    m_photoName = new QLabel(m_photoPreview);
    m_photoName->setObjectName(u"photoName"_s);
    m_photoName->setFont(AppFonts::inter(10.5, QFont::DemiBold));
    m_photoName->setStyleSheet(
        u"color: white; background: rgba(0, 0, 0, 150); padding: 3px 6px;"_s);
    // Created as children of the preview so refreshPhoto finds them with findChildren and places
    // them over the image.
    auto *open = new ViewerIconButton(u"open_in_new"_s, u"Open photo"_s, 24, m_photoPreview);
    open->setObjectName(u"openPhotoButton"_s);
    auto *remove = new ViewerIconButton(u"close"_s, u"Remove photo"_s, 24, m_photoPreview);
    remove->setObjectName(u"removePhotoButton"_s);
    for (ViewerIconButton *button : {open, remove}) {
        button->setIconColor(Qt::white);
        button->setFill(QColor(0, 0, 0, 150));
        button->setRadius(12);
        button->setIconSize(15);
    }
    connect(open, &ViewerIconButton::clicked, this, &BalloonPropertiesPanel::openPhoto);
    connect(remove, &ViewerIconButton::clicked, this, &BalloonPropertiesPanel::removePhoto);
    m_photoPreview->installEventFilter(this);
    column->addWidget(m_photoPreview);
    m_photoButton = new QPushButton;
    m_photoButton->setObjectName(u"photoButton"_s);
    m_photoButton->setProperty("outlined", true);
    connect(m_photoButton, &QPushButton::clicked, this, &BalloonPropertiesPanel::attachPhoto);
    column->addWidget(m_photoButton);

    column->addSpacing(6);
    auto *saveButton = new QPushButton(u"Save Changes"_s);
    saveButton->setObjectName(u"saveChangesButton"_s);
    saveButton->setIcon(MaterialIcon::icon(u"save"_s, Qt::white, 18));
    connect(saveButton, &QPushButton::clicked, this, &BalloonPropertiesPanel::save);
    column->addWidget(saveButton);
    column->addStretch(1);
    return content;
}

// Connected to ActiveTheme::changed and called again after the editor is built, so both pages and
// the editor take the current theme. In the sheet, %6 and %8 each fill two rules.
void BalloonPropertiesPanel::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor muted = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);
    setStyleSheet(AppFonts::scaledStyleSheet(
        u"QLabel[sectionTitle=\"true\"] { color: %1; }"
        "QLabel[fieldLabel=\"true\"] { color: %2; }"
        "QLabel[paletteTitle=\"true\"] { color: %3; }"
        "QWidget[paletteBox=\"true\"] { background: %4; border: 1px solid %5; border-radius: 10px; "
        "}"
        "QLineEdit, QPlainTextEdit, QComboBox { padding: 4px 8px; font-size: 12px; border-radius: "
        "7px; }"
        "QPushButton#inspectionDateField, QPushButton#calibrationDueField { text-align: left;"
        " background: %6; color: %7; border: 1px solid %8; border-radius: 7px; padding: 6px 10px;"
        " font-size: 12px; font-weight: 500; }"
        "QWidget#gdtCard { background: %6; border: 1px solid %8; border-radius: 8px; }"
        "QWidget#propertiesContent { background: %9; }"_s.arg(cssColor(theme.primary),
            cssColor(muted), cssColor(QColor::fromRgba(0xFFD97706)),
            cssColor(theme.isDark ? QColor(255, 255, 255, 8) : QColor::fromRgba(0xFFF8FAFC)),
            cssColor(theme.border), cssColor(theme.inputFill), cssColor(theme.text),
            cssColor(theme.inputBorder), cssColor(theme.surface))));
    // Found by object name, so before the editor exists the bolt icon is simply absent and
    // skipped.
    if (auto *touch = findChild<QLabel *>(u"touchIcon"_s))
        touch->setPixmap(MaterialIcon::pixmap(u"touch_app"_s, 40, muted, devicePixelRatioF()));
    if (auto *text = findChild<QLabel *>(u"noBalloonText"_s))
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    if (auto *bolt = findChild<QLabel *>(u"boltIcon"_s))
        bolt->setPixmap(
            MaterialIcon::pixmap(u"bolt"_s, 16, QColor::fromRgba(0xFFF59E0B), devicePixelRatioF()));
    // Date and GD&T colours come from the theme too, so they are redrawn here.
    refreshDates();
    refreshGdt();
}

// ---- Filling ------------------------------------------------------------------------------

void BalloonPropertiesPanel::ensureEditor()
{
    // The editor's hundred widgets are built when the first balloon is shown, not with the
    // viewer: opening a drawing shows the empty page first.
    if (m_scroll->widget())
        return;
    // The new widgets have had no theme applied yet, so the sheet, pixmaps and colours are applied
    // again.
    m_scroll->setWidget(buildEditor());
    applyTheme();
}

void BalloonPropertiesPanel::setBalloon(const std::optional<Balloon> &balloon)
{
    // other is true when no balloon is or was shown or the id changes; the same id means the shown
    // balloon was updated.
    const bool other = !balloon || !m_balloon || balloon->id != m_balloon->id;
    // Set first: ensureEditor, fill and the refreshes all read m_balloon.
    m_balloon = balloon;
    if (balloon)
        ensureEditor();
    m_pages->setCurrentIndex(balloon ? 1 : 0);
    if (!balloon)
        return;
    if (other) {
        // A new balloon starts a new typing run, so its first keystrokes never share a history
        // step with the last balloon's.
        ++m_typingRun;
        // Without a previous record every field is written.
        fill();
    } else if (balloon->inspectionData != m_shownRecord) {
        // Changed elsewhere: an undo or redo, the table, a group edit.
        fill(m_shownRecord.value_or(inspection::defaultPanelRecord(balloon->id)));
    }
    // The number, criticality and GD&T follow the stored record on every call, even when no field
    // changed.
    refreshStoredLooks();
    refreshChecks();
}

void BalloonPropertiesPanel::fill(const std::optional<InspectionData> &was)
{
    const Balloon &b = *m_balloon;
    // An absent record shows the defaults, while m_shownRecord keeps the optional itself so that a
    // record appearing later is noticed as a change.
    const InspectionData r = b.inspectionData.value_or(inspection::defaultPanelRecord(b.id));
    m_shownRecord = b.inspectionData;
    // Filled again after a change made elsewhere (was given), only what that change touched
    // is written: a field typed into and not yet saved keeps its text.
    const auto touched = [&](auto member) { return !was || (*was).*member != r.*member; };
    const auto set = [&](Field f, auto member) {
        if (!touched(member))
            return;
        // A field that already shows the value keeps its cursor (it may be typed into).
        QLineEdit *edit = m_fields.value(f);
        const std::optional<QString> &value = r.*member;
        if (edit->text() == value.value_or(QString()))
            return;
        edit->setText(value.value_or(QString()));
        // The cursor goes to the start so a long value shows its beginning.
        edit->setCursorPosition(0);
    };
    set(Field::nominal, &InspectionData::nominalValue);
    set(Field::tolerancePlus, &InspectionData::tolerancePlus);
    set(Field::toleranceMinus, &InspectionData::toleranceMinus);
    set(Field::upperLimit, &InspectionData::upperLimit);
    set(Field::lowerLimit, &InspectionData::lowerLimit);
    set(Field::description, &InspectionData::featureDescription);
    set(Field::method, &InspectionData::measurementMethod);
    set(Field::instrument, &InspectionData::instrument);
    set(Field::specReference, &InspectionData::specificationReference);
    if (touched(&InspectionData::datumReference)) {
        // The record's datum wins; otherwise the balloon's own datum shows. This field is written
        // even when it already shows the text.
        const std::optional<QString> datum = r.datumReference ? r.datumReference : b.datumReference;
        m_fields.value(Field::datumReference)->setText(datum.value_or(QString()));
    }
    set(Field::inspector, &InspectionData::inspector);
    set(Field::serialNumber, &InspectionData::serialNumber);
    set(Field::lotNumber, &InspectionData::lotNumber);
    set(Field::ncrNumber, &InspectionData::ncrNumber);
    // The notes get the same rule as the line fields: only a touched member whose text differs is
    // written.
    if (touched(&InspectionData::notes) && m_notes->toPlainText() != r.notes.value_or(QString()))
        m_notes->setPlainText(r.notes.value_or(QString()));
    if (touched(&InspectionData::inspectedAt))
        m_inspectedAt = r.inspectedAt;
    if (touched(&InspectionData::calibrationDue))
        m_calibrationDue = r.calibrationDue;
    if (touched(&InspectionData::photoPath))
        m_photoPath = r.photoPath;
    if (touched(&InspectionData::signOffInspector))
        m_signOffs[0] = r.signOffInspector;
    if (touched(&InspectionData::signOffQE))
        m_signOffs[1] = r.signOffQE;
    if (touched(&InspectionData::signOffCustomer))
        m_signOffs[2] = r.signOffCustomer;
    // Recomputed on every fill: the switch is on if the record or the balloon names a symbol or
    // the description reads as a GD&T frame.
    m_gdtEnabled = r.gdtType.has_value() || b.gdtSymbol.has_value()
        || GdtDetector::instance().isGdtFrame(r.featureDescription.value_or(QString()));
    m_numberBadge->setPixmap(balloonNumberBadge(b, 28, devicePixelRatioF(), BadgeDigits::black));
    refreshDates();
    refreshSignOffs();
    refreshPhoto();
}

// What shows the stored record rather than the panel's own edits: number, GD&T and class.
void BalloonPropertiesPanel::refreshStoredLooks()
{
    if (!m_balloon)
        return;
    m_numberBadge->setPixmap(
        balloonNumberBadge(*m_balloon, 28, devicePixelRatioF(), BadgeDigits::black));
    // A balloon without a record shows minor.
    const Criticality current
        = m_balloon->inspectionData ? m_balloon->inspectionData->criticality : Criticality::minor;
    const QList<Criticality> order = [] {
        QList<Criticality> all;
        for (const Criticality c : enumValues<Criticality>())
            all.append(c);
        return all;
    }();
    // Chip i matches enum value i because buildEditor made the chips in the same enumValues order.
    for (int i = 0; i < m_criticality.size(); ++i)
        m_criticality.at(i)->setChecked(order.at(i) == current);
    refreshGdt();
}

// The record's chosen type wins over the balloon's own symbol.
std::optional<GdtSymbol> BalloonPropertiesPanel::knownSymbol() const
{
    if (!m_balloon)
        return std::nullopt;
    if (m_balloon->inspectionData && m_balloon->inspectionData->gdtType)
        return m_balloon->inspectionData->gdtType;
    return m_balloon->gdtSymbol;
}

void BalloonPropertiesPanel::refreshGdt()
{
    // Returns before the editor is built, when applyTheme calls it from the constructor.
    if (!m_gdtSwitch)
        return;
    m_gdtSwitch->setChecked(m_gdtEnabled);
    m_gdtBlock->setVisible(m_gdtEnabled);
    const std::optional<GdtSymbol> symbol = knownSymbol();
    m_gdtCard->setVisible(symbol.has_value());
    m_gdtTag->setVisible(symbol.has_value());
    if (!symbol) {
        // Index -1 clears the menu back to its placeholder.
        m_gdtType->setCurrentIndex(-1);
        return;
    }
    const QColor color = GdtCatalogue::categoryColor(*symbol);
    const QString category = GdtCatalogue::categoryName(GdtCatalogue::category(*symbol));
    m_gdtIcon->setSymbol(*symbol);
    m_gdtIcon->setColor(color);
    m_gdtName->setText(GdtCatalogue::displayName(*symbol));
    m_gdtCategory->setText(category);
    m_gdtCategory->setStyleSheet(u"color: %1;"_s.arg(cssColor(color)));
    m_gdtTag->setText(category + u" tolerance"_s);
    m_gdtTag->setStyleSheet(
        u"color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"_s.arg(
            cssColor(color), cssColor(tinted(color, 0.14))));
    // findData looks up the item by the symbol's integer stored in buildEditor.
    m_gdtType->setCurrentIndex(m_gdtType->findData(int(*symbol)));
}

void BalloonPropertiesPanel::refreshDates()
{
    // Returns before the editor is built; both date buttons are made together, so one check covers
    // both.
    if (!m_inspectionDate)
        return;
    const AppTheme &theme = ActiveTheme::instance().theme();
    m_inspectionDate->setText(dateText(m_inspectedAt));
    m_calibrationDate->setText(dateText(m_calibrationDue));
    // Compared with Clock::now on each refresh, so a due date can turn overdue between two
    // refreshes.
    const bool overdue = inspection::isCalibrationOverdue(m_calibrationDue, Clock::now());
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    m_calibrationDate->setProperty("overdue", overdue);
    // One sheet with three slots, filled separately for each button below.
    const QString base = AppFonts::scaledStyleSheet(
        u"QPushButton { text-align: left; background: %1; border-radius: 7px;"
        " padding: 6px 10px; font-size: 12px; color: %2; border: 1px solid %3; }"_s);
    const QColor light = theme.isDark ? QColor::fromRgba(0xFF334155) : QColor::fromRgba(0xFFE0E0E0);
    // An overdue date has red text and border; an unset date grey text; a set date the theme's
    // text colour.
    m_calibrationDate->setStyleSheet(base.arg(cssColor(theme.inputFill),
        cssColor(overdue ? QColor::fromRgba(0xFFDC2626) : (m_calibrationDue ? theme.text : grey)),
        cssColor(overdue ? QColor::fromRgba(0xFFDC2626) : light)));
    m_inspectionDate->setStyleSheet(base.arg(
        cssColor(theme.inputFill), cssColor(m_inspectedAt ? theme.text : grey), cssColor(light)));
}

void BalloonPropertiesPanel::refreshSignOffs()
{
    // setChecked emits no clicked signal, so this never calls toggleSignOff.
    for (int i = 0; i < 3; ++i)
        m_signOffButtons.at(i)->setChecked(m_signOffs[i]);
}

void BalloonPropertiesPanel::refreshPhoto()
{
    // An empty path counts as no photo.
    const bool held = m_photoPath && !m_photoPath->isEmpty();
    m_photoPreview->setVisible(held);
    m_photoButton->setText(held ? u"Replace Photo"_s : u"Attach Photo Evidence"_s);
    m_photoButton->setIcon(MaterialIcon::icon(
        held ? u"autorenew"_s : u"add_a_photo"_s, ActiveTheme::instance().theme().primary, 18));
    if (!held)
        return;
    // Before the first layout the preview may have zero width; at least 1 px keeps the box and the
    // crop valid.
    const int width = std::max(1, m_photoPreview->width());
    const QSize box(width, 120);
    m_photoImage->setGeometry(0, 0, width, 120);
    QImageReader reader(*m_photoPath);
    // Applies the orientation stored in the file, so a rotated photo shows upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A missing or unreadable file shows a grey tile with the broken-image icon centred: 36 px at
    // y 42 puts its middle at 60, half of 120.
    if (image.isNull()) {
        QPixmap broken(box);
        broken.fill(QColor::fromRgba(0xFFE0E0E0));
        {
            QPainter p(&broken);
            MaterialIcon::paint(p, u"broken_image"_s, QRectF(width / 2.0 - 18, 42, 36, 36),
                QColor::fromRgba(0xFF9E9E9E));
        }
        m_photoImage->setPixmap(broken);
    } else {
        // Expanding scale covers the box, then the centre is cropped: 800×600 into 300×120 scales
        // by 0.375 to 300×225 and crops from y = 52.
        const QImage scaled
            = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_photoImage->setPixmap(QPixmap::fromImage(scaled.copy((scaled.width() - box.width()) / 2,
            (scaled.height() - box.height()) / 2, box.width(), box.height())));
    }
    m_photoName->setText(photoFileName(*m_photoPath));
    // A 22 px bar along the bottom of the preview.
    m_photoName->setGeometry(0, 120 - 22, width, 22);
    const auto buttons = m_photoPreview->findChildren<ViewerIconButton *>();
    for (ViewerIconButton *button : buttons) {
        const bool isRemove = button->objectName() == u"removePhotoButton"_s;
        // Remove sits 28 px from the right edge and open 56 px; raise keeps both above the image
        // label.
        button->move(width - (isRemove ? 28 : 56), 4);
        button->raise();
    }
}

bool BalloonPropertiesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The preview fills the column's width, which is known only once it is laid out.
    if (watched == m_photoPreview && event->type() == QEvent::Resize)
        refreshPhoto();
    // In the fields Ctrl+Z and Ctrl+Y are the drawing's undo and redo: a field's own undo
    // would step back through text the history already holds.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Both event types arrive as QKeyEvent.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        // Ctrl+Y is matched explicitly as well, since the platform's Redo sequence may be another
        // key.
        const bool redo = key->matches(QKeySequence::Redo)
            || (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier);
        if ((undo || redo) && qobject_cast<QLineEdit *>(watched)) {
            // Accepting the override claims the key from the shortcut system, so it comes back as
            // a KeyPress; returning true keeps the line edit from seeing it.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Whatever is typed so far is stored and ends its step before the undo.
            ++m_typingRun;
            const std::function<void()> &step = undo ? m_callbacks.onUndo : m_callbacks.onRedo;
            if (step) {
                // A failure in the history callback is shown as a toast and goes no further than
                // this event handler.
                try {
                    step();
                } catch (const std::exception &e) {
                    AppToast::error(this, u"Operation Failed"_s, QString::fromUtf8(e.what()));
                }
            }
            // The key is consumed even without a callback, so the field's own undo never runs.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Saving -------------------------------------------------------------------------------

InspectionData BalloonPropertiesPanel::baseRecord() const
{
    // Callers check m_balloon first; a balloon without a record starts from the default record.
    return m_balloon->inspectionData.value_or(inspection::defaultPanelRecord(m_balloon->id));
}

// Takes the values typed into the dimension, feature, notes and datum fields onto record;
// inspector, serial, lot, NCR, dates, photo and sign-offs stay as record holds them.
InspectionData BalloonPropertiesPanel::withSilentValues(InspectionData record) const
{
    const auto text = [this](Field f) { return filled(m_fields.value(f)->text()); };
    return record.copyWith({
        .tolerancePlus = text(Field::tolerancePlus),
        .toleranceMinus = text(Field::toleranceMinus),
        .nominalValue = text(Field::nominal),
        .upperLimit = text(Field::upperLimit),
        .lowerLimit = text(Field::lowerLimit),
        .featureDescription = text(Field::description),
        .measurementMethod = text(Field::method),
        .instrument = text(Field::instrument),
        .specificationReference = text(Field::specReference),
        .notes = filled(m_notes->toPlainText()),
        .datumReference = text(Field::datumReference),
    });
}

bool BalloonPropertiesPanel::store(const InspectionData &record, const QString &runKey)
{
    if (!m_callbacks.onInspection)
        return false;
    // Set before the call: the list shows the stored record to the panel while it is stored,
    // in the form the store gives it back.
    const std::optional<InspectionData> previous = m_shownRecord;
    // The record passes through toMap and fromMap, so the next setBalloon compares the returned
    // record against the same form.
    m_shownRecord = InspectionData::fromMap(record.toMap());
    try {
        m_callbacks.onInspection(record, runKey);
        // Runs only after a store that did not throw, so the notices reflect what was stored.
        refreshChecks();
        return true;
    } catch (const std::exception &e) {
        // Back to the last record shown, so the next setBalloon does not take the failed record as
        // already shown.
        m_shownRecord = previous;
        AppToast::error(this, u"Operation Failed"_s, QString::fromUtf8(e.what()));
        return false;
    }
}

void BalloonPropertiesPanel::typed(Field field)
{
    if (!m_balloon)
        return;
    // Only these five fields follow one another; typing any other field stores without touching
    // the rest.
    static const QMap<Field, inspection::LimitField> limitFields {
        {Field::nominal, inspection::LimitField::nominal},
        {Field::tolerancePlus, inspection::LimitField::tolerancePlus},
        {Field::toleranceMinus, inspection::LimitField::toleranceMinus},
        {Field::upperLimit, inspection::LimitField::upperLimit},
        {Field::lowerLimit, inspection::LimitField::lowerLimit},
    };
    if (const auto it = limitFields.constFind(field); it != limitFields.cend()) {
        // followEdit gives the four dependent values worked out from the field just edited.
        const inspection::InspectionEditFields followed = inspection::followEdit(editFields(), *it);
        const auto put = [&](Field f, const QString &value) {
            QLineEdit *edit = m_fields.value(f);
            // The field being typed into is left alone so its cursor stays; setText emits no
            // textEdited, so the others do not call typed again.
            if (f != field && edit->text() != value)
                edit->setText(value);
        };
        put(Field::tolerancePlus, followed.tolerancePlus);
        put(Field::toleranceMinus, followed.toleranceMinus);
        put(Field::upperLimit, followed.upperLimit);
        put(Field::lowerLimit, followed.lowerLimit);
    }
    // The key is "panel:", the balloon id, the field's number and the typing run, e.g.
    // "panel:b7:<field>:3"; keystrokes in one field in one run share a key, and leaving the field
    // or an undo moves the run on.
    store(withSilentValues(baseRecord()),
        u"panel:"_s + m_balloon->id + u':' + QString::number(int(field)) + u':'
            + QString::number(m_typingRun));
}

void BalloonPropertiesPanel::refreshChecks()
{
    if (!m_balloon || !m_staleLimits)
        return;
    // Built from the fields' current text over the stored record, so the notices follow what the
    // panel shows.
    const InspectionData record = withSilentValues(baseRecord());
    m_staleLimits->setVisible(inspection::limitsDisagree(record));
    const std::optional<InspectionStatus> measured = inspection::measuredVerdict(record);
    const InspectionStatus chosen = record.status;
    // No verdict, or one equal to the chosen result, hides the row.
    if (!measured || *measured == chosen) {
        m_measuredRow->hide();
        return;
    }
    const QColor color = inspection::statusMenuColor(*measured);
    m_measuredLabel->setText(u"Measured: "_s + inspection::statusDisplayName(*measured));
    m_measuredLabel->setToolTip(u"The samples give "_s + inspection::statusDisplayName(*measured)
        + u"; the result is "_s + inspection::statusDisplayName(chosen));
    m_measuredLabel->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    m_acceptMeasured->setText(u"Mark "_s + inspection::statusDisplayName(*measured));
    m_acceptMeasured->setAccent(color);
    m_acceptMeasured->setToolTip(u"Use the result the measurements give"_s);
    m_measuredRow->show();
}

void BalloonPropertiesPanel::fixLimits()
{
    if (!m_balloon)
        return;
    const InspectionData fixed
        = inspection::withLimitsFromTolerances(withSilentValues(baseRecord()));
    // setText emits no textEdited, so typed does not run; the store below covers both limits.
    m_fields.value(Field::upperLimit)->setText(fixed.upperLimit.value_or(QString()));
    m_fields.value(Field::lowerLimit)->setText(fixed.lowerLimit.value_or(QString()));
    autoSaveSilently();
}

void BalloonPropertiesPanel::acceptMeasuredStatus()
{
    if (!m_balloon)
        return;
    const InspectionData record = withSilentValues(baseRecord());
    // The verdict is worked out again from the current fields rather than taken from the shown
    // row.
    if (const std::optional<InspectionStatus> measured = inspection::measuredVerdict(record))
        store(record.copyWith({.status = *measured}));
}

void BalloonPropertiesPanel::autoSaveSilently()
{
    if (!m_balloon)
        return;
    // Stores the silent values only; held dates, photo and sign-offs are not written by this path.
    store(withSilentValues(baseRecord()));
}

void BalloonPropertiesPanel::save()
{
    if (!m_balloon)
        return;
    // Copied first, because the store callback may show another balloon and replace m_balloon.
    const QString id = m_balloon->id;
    const int number = m_balloon->number;
    const auto text = [this](Field f) { return filled(m_fields.value(f)->text()); };
    InspectionData record = withSilentValues(baseRecord())
                                .copyWith({
                                    .inspector = text(Field::inspector),
                                    .serialNumber = text(Field::serialNumber),
                                    .lotNumber = text(Field::lotNumber),
                                    .ncrNumber = text(Field::ncrNumber),
                                });
    // Dates, photo and sign-offs are stored as the panel holds them; a removed photo goes.
    record.inspectedAt = m_inspectedAt;
    // Each held value replaces the stored one, so a cleared date or a removed photo is stored as
    // absent.
    record.calibrationDue = m_calibrationDue;
    record.photoPath = m_photoPath;
    record.signOffInspector = m_signOffs[0];
    record.signOffQE = m_signOffs[1];
    record.signOffCustomer = m_signOffs[2];
    if (!store(record))
        return;
    // The toast names the balloon saved and is shown only if that balloon is still the one
    // displayed.
    if (m_balloon && m_balloon->id == id) {
        AppToast::golden(this, u"Balloon Properties Saved"_s,
            u"Balloon #"_s + QString::number(number) + u" inspection data updated"_s);
    }
}

// ---- Quick fixes ---------------------------------------------------------------------------

inspection::InspectionEditFields BalloonPropertiesPanel::editFields() const
{
    // A snapshot of the seven text fields the quick-fix functions read and rewrite.
    return {
        .nominal = m_fields.value(Field::nominal)->text(),
        .tolerancePlus = m_fields.value(Field::tolerancePlus)->text(),
        .toleranceMinus = m_fields.value(Field::toleranceMinus)->text(),
        .upperLimit = m_fields.value(Field::upperLimit)->text(),
        .lowerLimit = m_fields.value(Field::lowerLimit)->text(),
        .method = m_fields.value(Field::method)->text(),
        .description = m_fields.value(Field::description)->text(),
    };
}

void BalloonPropertiesPanel::applyEditFields(const inspection::InspectionEditFields &fields)
{
    const auto put = [this](Field f, const QString &value) {
        QLineEdit *edit = m_fields.value(f);
        // Only fields whose text changes are set, so the others keep their cursor.
        if (edit->text() != value)
            edit->setText(value);
    };
    put(Field::nominal, fields.nominal);
    put(Field::tolerancePlus, fields.tolerancePlus);
    put(Field::toleranceMinus, fields.toleranceMinus);
    put(Field::upperLimit, fields.upperLimit);
    put(Field::lowerLimit, fields.lowerLimit);
    put(Field::method, fields.method);
    put(Field::description, fields.description);
    // One store covers every field a quick fix changed.
    autoSaveSilently();
}

void BalloonPropertiesPanel::applyToleranceChip(double plus, double minus)
{
    applyEditFields(inspection::applyTolerance(editFields(), plus, minus));
}

void BalloonPropertiesPanel::applyBasic()
{
    applyEditFields(inspection::applyBasic(editFields()));
}

void BalloonPropertiesPanel::applyRef()
{
    applyEditFields(inspection::applyRef(editFields()));
}

void BalloonPropertiesPanel::applyIsoFit()
{
    // No result means the fit does not apply to the fields; then nothing changes and nothing is
    // stored.
    if (const std::optional<inspection::InspectionEditFields> fixed
        = inspection::applyIsoFit(editFields()))
        applyEditFields(*fixed);
}

void BalloonPropertiesPanel::insertSymbol(const QString &prefix)
{
    applyEditFields(inspection::insertSymbol(editFields(), prefix));
}

void BalloonPropertiesPanel::autoRecalculate()
{
    applyEditFields(inspection::autoRecalculateFromNominal(editFields()));
}

// ---- GD&T, class, sign-offs, NCR, photo, dates ----------------------------------------------

void BalloonPropertiesPanel::chooseGdtSymbol(GdtSymbol symbol)
{
    if (!m_balloon)
        return;
    // setGdtSymbol decides both the switch state and whether there is a record to store.
    const inspection::GdtSymbolChoice choice
        = inspection::setGdtSymbol(m_balloon->inspectionData, symbol);
    m_gdtEnabled = choice.gdtEnabled;
    refreshGdt();
    if (choice.recordToStore)
        store(*choice.recordToStore);
}

void BalloonPropertiesPanel::setGdtEnabled(bool on)
{
    m_gdtEnabled = on;
    refreshGdt();
    // Turning the switch off clears a stored type; turning it on stores nothing until a symbol is
    // chosen.
    if (!on && m_balloon && m_balloon->inspectionData && m_balloon->inspectionData->gdtType) {
        InspectionData record = *m_balloon->inspectionData;
        record.gdtType.reset();
        store(record);
    }
}

void BalloonPropertiesPanel::chooseCriticality(Criticality criticality)
{
    if (m_balloon && m_balloon->inspectionData)
        store(m_balloon->inspectionData->copyWith({.criticality = criticality}));
    // Without a record nothing is stored and the selector keeps showing the stored class.
    refreshStoredLooks();
}

void BalloonPropertiesPanel::toggleSignOff(int which)
{
    // Only 0 to 2 name a sign-off; the flip is held until save.
    if (which < 0 || which > 2)
        return;
    m_signOffs[which] = !m_signOffs[which];
    refreshSignOffs();
}

bool BalloonPropertiesPanel::signOff(int which) const
{
    // Out of range reads as not signed.
    return which >= 0 && which <= 2 && m_signOffs[which];
}

void BalloonPropertiesPanel::generateNcrNumber()
{
    const std::optional<int> number
        = m_balloon ? std::optional<int>(m_balloon->number) : std::nullopt;
    // Without a balloon ncrNumber is given no number; the text is set without textEdited and
    // stored only by save.
    m_fields.value(Field::ncrNumber)->setText(inspection::ncrNumber(number, Clock::now().date()));
}

void BalloonPropertiesPanel::attachPhoto()
{
    if (!m_photoPicker)
        return;
    const QString path = m_photoPicker(this);
    // A cancelled dialog gives an empty path and leaves the photo as it was.
    if (path.isEmpty())
        return;
    m_photoPath = path;
    refreshPhoto();
}

void BalloonPropertiesPanel::removePhoto()
{
    // Held until save, which then stores the record with no photo.
    m_photoPath.reset();
    refreshPhoto();
}

void BalloonPropertiesPanel::openPhoto()
{
    // Does nothing without a photo or an opener.
    if (m_photoPath && m_photoOpener)
        m_photoOpener(*m_photoPath);
}

void BalloonPropertiesPanel::pickInto(std::optional<QDateTime> &held)
{
    if (!m_balloon || !m_datePicker)
        return;
    // The picker opens on the held date or on today; no date means it was cancelled.
    const std::optional<QDate> date = m_datePicker(this, held ? held->date() : Clock::now().date());
    if (!date)
        return;
    // Picked dates lie at midnight.
    held = QDateTime(*date, QTime(0, 0));
    // save stores the whole panel, so held photo and sign-offs are stored with the new date.
    refreshDates();
    save();
}

void BalloonPropertiesPanel::pickInspectionDate()
{
    pickInto(m_inspectedAt);
}

void BalloonPropertiesPanel::pickCalibrationDue()
{
    pickInto(m_calibrationDue);
}

} // namespace markora
