/*
 * Builds a fixed-width dialog with a header, a two-column grid of ThemePresetTile buttons (one for
 * each AppThemePreset value) inside a ScreenFit scrolling area, and a Done button. Clicking a tile
 * only asks the notifier for that preset. Which tile looks current follows from the notifier's
 * changed signal: refresh marks the tile whose preset equals the notifier's state. Each tile
 * paints itself from its preset's preview colours, with a check badge when current.
 */
#include "widgets/theme_picker_dialog.h"

#include "providers/app_theme_preset_notifier.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace markora {

ThemePresetTile::ThemePresetTile(AppThemePreset preset, QWidget *parent)
    : QAbstractButton(parent)
    , m_preset(preset)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(presetLabel(preset));
    setAccessibleName(presetLabel(preset));
    // Expanding width with height-for-width lets the grid column decide the width while
    // heightForWidth keeps the tile's proportions.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ThemePresetTile::setCurrent(bool current)
{
    // Repaints even when the value is unchanged.
    m_current = current;
    update();
}

int ThemePresetTile::heightForWidth(int width) const
{
    // Height follows width through kAspect: a width of 231 gives qRound(231 / 2.3) =
    // qRound(100.43) = 100.
    return qRound(width / kAspect);
}

QSize ThemePresetTile::sizeHint() const
{
    // 231 is the grid column width in the dialog: (520 - 48 margins - 10 spacing) / 2.
    return {231, heightForWidth(231)};
}

void ThemePresetTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor background = presetPreviewBackground(m_preset);
    const QColor accent = presetPreviewAccent(m_preset);
    const bool light = isLightPreset(m_preset);
    // Inset by one pixel so the border pen, drawn centred on r, stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);

    // The current tile is outlined in its accent at 2 px; every other tile gets a fixed grey,
    // lighter on light presets.
    QColor edge = m_current ? accent : QColor(light ? 0xCBD5E1 : 0x334155);
    p.setPen(QPen(edge, m_current ? 2.0 : 1.0));
    p.setBrush(background);
    p.drawRoundedRect(r, 10, 10);

    // Swatch: the preset's accent as a band and a dot on its own background.
    const QRectF swatch(r.left() + 12, r.top() + 12, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(swatch, 8, 8);
    QColor band = accent;
    band.setAlphaF(0.25f);
    p.setBrush(band);
    // Two translucent bars beside the swatch, sized as 35 % and 22 % of the tile width so they
    // scale with the column.
    p.drawRoundedRect(QRectF(swatch.right() + 8, swatch.top() + 6, r.width() * 0.35, 6), 3, 3);
    p.drawRoundedRect(QRectF(swatch.right() + 8, swatch.top() + 20, r.width() * 0.22, 6), 3, 3);

    p.setPen(light ? QColor::fromRgba(0xFF0F172A) : QColor(Qt::white));
    p.setFont(AppFonts::inter(13, QFont::Bold));
    // Label and mode tag are anchored to the bottom edge: the label sits 46 px above it, the tag
    // 24 px above it.
    p.drawText(QRectF(r.left() + 12, r.bottom() - 46, r.width() - 24, 20),
        Qt::AlignLeft | Qt::AlignVCenter, presetLabel(m_preset));
    QColor tag = accent;
    p.setPen(tag);
    p.setFont(AppFonts::inter(9, QFont::Bold, 1.2));
    p.drawText(QRectF(r.left() + 12, r.bottom() - 24, r.width() - 24, 14),
        Qt::AlignLeft | Qt::AlignVCenter,
        light ? QStringLiteral("LIGHT MODE") : QStringLiteral("DARK MODE"));

    if (m_current) {
        const QRectF badge(r.right() - 30, r.top() + 10, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(badge);
        MaterialIcon::paint(p, QStringLiteral("check"), badge.adjusted(3, 3, -3, -3), background);
    }
    // The hover outline is only drawn on tiles that are not current, which already carry an accent
    // edge.
    if (underMouse() && !m_current) {
        QColor hover = accent;
        hover.setAlphaF(0.5f);
        p.setPen(QPen(hover, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 10, 10);
    }
}

ThemePickerDialog::ThemePickerDialog(AppThemePresetNotifier &presets, QWidget *parent)
    : QDialog(parent)
    , m_presets(presets)
{
    // Installed first, so the filter is in place before the dialog is first shown.
    ScreenFit::install(this);
    setObjectName(QStringLiteral("themePickerDialog"));
    setWindowTitle(QStringLiteral("Theme Studio"));
    // The tile minimum heights below are computed from this same fixed width.
    setFixedWidth(kWidth);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("palette"), 28, theme.primary, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Theme Studio"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    auto *subtitle = new QLabel(QStringLiteral("Select your CAD & Metrology workspace styling"));
    subtitle->setFont(AppFonts::inter(12));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.unselectedTab)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    // The tiles scroll where the screen is too short for all of them.
    auto *tiles = new QWidget;
    auto *grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const auto presetsInOrder = enumValues<AppThemePreset>();
    for (std::size_t i = 0; i < presetsInOrder.size(); ++i) {
        auto *tile = new ThemePresetTile(presetsInOrder[i]);
        // (520 - 48 - 10) / 2 = 231, so each tile's minimum height is 100; the scroll area can
        // then not squeeze tiles below their proportions and scrolls instead.
        const int tileWidth = (kWidth - 48 - 10) / 2;
        tile->setMinimumHeight(tile->heightForWidth(tileWidth));
        tile->setObjectName(QStringLiteral("tile_") + enumName(presetsInOrder[i]));
        connect(tile, &QAbstractButton::clicked, this,
            [this, preset = presetsInOrder[i]] { m_presets.setPreset(preset); });
        // Row-major in two columns: i = 0 and 1 fill row 0, i = 2 starts row 1 at column 0.
        grid->addWidget(tile, int(i / 2), int(i % 2));
        m_tiles.append(tile);
    }
    // Stretch 1 gives the scroll area any height ScreenFit takes away or adds.
    layout->addWidget(ScreenFit::scrolling(tiles), 1);

    auto *done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("doneButton"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);

    connect(&m_presets, &AppThemePresetNotifier::changed, this, &ThemePickerDialog::refresh);
    // Marks the preset that is current when the dialog opens, before any changed signal.
    refresh();
}

void ThemePickerDialog::refresh()
{
    // Exactly the tiles whose preset equals the notifier's state are marked; every other tile is
    // cleared.
    for (ThemePresetTile *tile : std::as_const(m_tiles))
        tile->setCurrent(tile->preset() == m_presets.state());
}

void ThemePickerDialog::show(AppThemePresetNotifier &presets, QWidget *parent)
{
    // Lives on the stack; exec blocks until Done accepts or the dialog is closed, and the result
    // is not used.
    ThemePickerDialog dialog(presets, parent);
    dialog.exec();
}

} // namespace markora
