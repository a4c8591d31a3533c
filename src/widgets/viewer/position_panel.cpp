/*
 * Builds a scrolling side panel that edits the selected balloon's size, position, leader offset
 * and rotation. No control changes the balloon directly: each builds a modified copy of m_balloon
 * through change, which emits balloonChanged. The fields only follow once setBalloon is called
 * with a new value, which runs refresh. Sizes and positions are stored normalised to the canvas
 * and shown in canvas pixels, so the rules convert both ways with canvasW and canvasH and clamp
 * sizes to their limits. The aspect lock and the nudge step are panel state that shape later
 * edits, and the theme is reapplied on ActiveTheme::changed.
 */
#include "widgets/viewer/position_panel.h"

#include "controllers/canvas_geometry.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/viewer/collapsible_section.h"
#include "widgets/viewer/number_box.h"
#include "widgets/viewer/side_panel_style.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

constexpr double canvasW = CanvasGeometry::canvasWidth;
constexpr double canvasH = CanvasGeometry::canvasHeight;
constexpr int badgeSize = 28;

struct LeaderPreset
{
    const char *text;
    const char *name;
    double dx;
    double dy;
};

// dx and dy are unit signs scaled by leaderPresetOffset. refresh also compares the balloon's
// leader signs with them to mark the current quadrant.
constexpr std::array<LeaderPreset, 4> leaderPresets {{
    {"↖ Top-L", "leaderTopLeft", -1.0, -1.0},
    {"↗ Top-R", "leaderTopRight", 1.0, -1.0},
    {"↙ Bot-L", "leaderBottomLeft", -1.0, 1.0},
    {"↘ Bot-R", "leaderBottomRight", 1.0, 1.0},
}};

constexpr std::array<int, 4> anglePresets {0, 90, 180, 270};

// Any step other than 1, 2 or 5 gets the coarse label.
QString stepLabel(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("1 px (Fine)");
    case 2:
        return QStringLiteral("2 px (Standard)");
    case 5:
        return QStringLiteral("5 px (Medium)");
    default:
        return QStringLiteral("10 px (Coarse)");
    }
}

int sign(double value)
{
    // This gives −1, 0 or 1, and 0 for a NaN since both comparisons fail.
    return (value > 0.0) - (value < 0.0);
}

// Two boxes side by side, or one over the other where the panel is too narrow for both.
QWidget *pair(QWidget *left, QWidget *middle, QWidget *right)
{
    auto *row = new QWidget;
    // The property marks the rows that resizeEvent switches between side by side and stacked.
    row->setProperty("boxPair", true);
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(left, 1);
    // The middle widget keeps its size while the outer two share the rest equally.
    if (middle)
        layout->addWidget(middle, 0, Qt::AlignCenter);
    layout->addWidget(right, 1);
    return row;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QToolButton *iconTool(const QString &objectName, const QString &tooltip, int size)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size, size);
    return button;
}

QPixmap badgePixmap(const Balloon &balloon, qreal dpr)
{
    // The backing store is in device pixels so the badge stays sharp, e.g. 56 × 56 at a ratio of
    // 2.
    QPixmap pixmap(QSize(badgeSize, badgeSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(balloon.color);
    // Alpha is forced opaque, so a translucent balloon colour still gives a solid badge.
    fill.setAlpha(255);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, badgeSize, badgeSize));
    // Light balloon colours (gold, white, cyan) carry a dark number.
    p.setPen(fill.lightnessF() > 0.62 ? QColor(0x1A, 0x1A, 0x2E) : QColor(Qt::white));
    const QString number = QString::number(balloon.number);
    // Numbers of three or more digits use the smaller font to fit the 28 px disc.
    p.setFont(AppFonts::inter(number.size() > 2 ? 10 : 12, QFont::Bold));
    p.drawText(QRectF(0, 0, badgeSize, badgeSize), Qt::AlignCenter, number);
    return pixmap;
}

} // namespace

PositionPanel::PositionPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("positionPanel"));
    m_content = SidePanelStyle::scrollingColumn(this);
    // This cast relies on scrollingColumn giving the content a vertical box layout.
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    column->addWidget(buildHeader());
    column->addSpacing(6);
    column->addWidget(buildDimensions());
    column->addWidget(buildPosition());
    column->addWidget(buildLeader());
    column->addWidget(buildRotation());
    column->addStretch(1);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &PositionPanel::applyTheme);
    applyTheme();
    refresh();
}

// ---- Layout ------------------------------------------------------------------------------

QWidget *PositionPanel::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("positionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(10);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("balloonBadge"));
    m_badge->setFixedSize(badgeSize, badgeSize);
    row->addWidget(m_badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("positionTitle"));
    m_title->setProperty("panelValue", true);
    m_title->setFont(AppFonts::inter(14, QFont::Bold));
    texts->addWidget(m_title);
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("positionSizeCaption"));
    m_caption->setProperty("panelCaption", true);
    m_caption->setFont(AppFonts::inter(11.5, QFont::Medium));
    texts->addWidget(m_caption);
    row->addLayout(texts, 1);
    return header;
}

QWidget *PositionPanel::buildDimensions()
{
    auto *section = new CollapsibleSection(
        QStringLiteral("aspect_ratio"), QStringLiteral("Dimensions (W × H)"));
    section->setObjectName(QStringLiteral("dimensionsSection"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_width = new NumberBox(QStringLiteral("W"));
    m_width->setObjectName(QStringLiteral("widthBox"));
    connect(m_width, &NumberBox::valueEntered, this,
        [this](int value) { change([&](const Balloon &b) { return withWidth(b, value); }); });
    m_height = new NumberBox(QStringLiteral("H"));
    m_height->setObjectName(QStringLiteral("heightBox"));
    connect(m_height, &NumberBox::valueEntered, this,
        [this](int value) { change([&](const Balloon &b) { return withHeight(b, value); }); });
    m_lock = iconTool(QStringLiteral("aspectLockButton"), QString(), 24);
    // Toggling only changes how later width and height entries behave; the current size is left
    // alone.
    connect(m_lock, &QToolButton::clicked, this, [this] { setAspectLocked(!m_locked); });
    layout->addWidget(pair(m_width, m_lock, m_height));

    auto *smaller = SidePanelStyle::button(QStringLiteral("−10%"), QStringLiteral("shrinkButton"));
    connect(smaller, &QPushButton::clicked, this,
        [this] { change([](const Balloon &b) { return scaledBy(b, 0.9); }); });
    auto *larger = SidePanelStyle::button(QStringLiteral("+10%"), QStringLiteral("growButton"));
    connect(larger, &QPushButton::clicked, this,
        [this] { change([](const Balloon &b) { return scaledBy(b, 1.1); }); });
    auto *square = SidePanelStyle::button(QStringLiteral("Square"), QStringLiteral("squareButton"));
    connect(square, &QPushButton::clicked, this,
        [this] { change([](const Balloon &b) { return squared(b); }); });
    layout->addLayout(buttonRow({smaller, larger, square}));
    section->setBody(body);
    return section;
}

QWidget *PositionPanel::buildPosition()
{
    auto *section
        = new CollapsibleSection(QStringLiteral("open_with"), QStringLiteral("Position & Nudge"));
    section->setObjectName(QStringLiteral("positionSection"));
    m_stepChip = new QToolButton;
    m_stepChip->setObjectName(QStringLiteral("nudgeStepChip"));
    m_stepChip->setToolTip(QStringLiteral("Nudge Step Speed"));
    m_stepChip->setAccessibleName(QStringLiteral("Nudge Step Speed"));
    m_stepChip->setPopupMode(QToolButton::InstantPopup);
    m_stepChip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_stepChip->setFocusPolicy(Qt::NoFocus);
    m_stepChip->setCursor(Qt::PointingHandCursor);
    m_stepChip->setFont(AppFonts::inter(11, QFont::Bold));
    auto *menu = new QMenu(m_stepChip);
    menu->setObjectName(QStringLiteral("nudgeStepMenu"));
    auto *group = new QActionGroup(menu);
    // Each step gets one checkable action in an exclusive group. Its data holds the step, so
    // refreshStepChip can tick the match.
    for (const int step : nudgeSteps) {
        QAction *action = menu->addAction(stepLabel(step));
        action->setCheckable(true);
        action->setData(step);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, step] { setNudgeStep(step); });
    }
    m_stepChip->setMenu(menu);
    section->setHeaderControl(m_stepChip);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_x = new NumberBox(QStringLiteral("X"));
    m_x->setObjectName(QStringLiteral("xBox"));
    connect(m_x, &NumberBox::valueEntered, this, [this](int value) {
        change([&](const Balloon &b) {
            // The box is in canvas pixels, converted to normalised and clamped. A value past the
            // canvas width pins the balloon to 1.
            return b.copyWith({.normalizedX = std::clamp(value / canvasW, 0.0, 1.0)});
        });
    });
    m_y = new NumberBox(QStringLiteral("Y"));
    m_y->setObjectName(QStringLiteral("yBox"));
    connect(m_y, &NumberBox::valueEntered, this, [this](int value) {
        change([&](const Balloon &b) {
            return b.copyWith({.normalizedY = std::clamp(value / canvasH, 0.0, 1.0)});
        });
    });
    layout->addWidget(pair(m_x, nullptr, m_y));

    auto *pad = new QWidget;
    pad->setObjectName(QStringLiteral("nudgePad"));
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setSpacing(4);
    struct Arrow
    {
        const char *icon;
        const char *name;
        const char *tooltip;
        int dx;
        int dy;
        int row;
        int column;
    };
    // Row and column place the arrows as a cross in a 3 × 3 grid, with the target icon in the
    // centre cell.
    const std::array<Arrow, 4> arrows {{
        {"keyboard_arrow_up", "nudgeUp", "Nudge up", 0, -1, 0, 1},
        {"keyboard_arrow_left", "nudgeLeft", "Nudge left", -1, 0, 1, 0},
        {"keyboard_arrow_right", "nudgeRight", "Nudge right", 1, 0, 1, 2},
        {"keyboard_arrow_down", "nudgeDown", "Nudge down", 0, 1, 2, 1},
    }};
    for (size_t i = 0; i < arrows.size(); ++i) {
        const Arrow &arrow = arrows[i];
        QToolButton *button
            = iconTool(QString::fromLatin1(arrow.name), QString::fromLatin1(arrow.tooltip), 34);
        button->setProperty("iconName", QString::fromLatin1(arrow.icon));
        // The unit direction is copied into the lambda because arrow refers into a local array.
        connect(button, &QToolButton::clicked, this, [this, dx = arrow.dx, dy = arrow.dy] {
            change([&](const Balloon &b) { return nudged(b, dx, dy); });
        });
        grid->addWidget(button, arrow.row, arrow.column);
        // The buttons are kept so applyTheme can recolour their icons.
        m_pad[i] = button;
    }
    m_target = new QLabel;
    m_target->setObjectName(QStringLiteral("nudgeTarget"));
    m_target->setFixedSize(34, 34);
    m_target->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_target, 1, 1);
    auto *padRow = new QHBoxLayout;
    padRow->addStretch(1);
    padRow->addWidget(pad);
    padRow->addStretch(1);
    layout->addLayout(padRow);
    section->setBody(body);
    return section;
}

QWidget *PositionPanel::buildLeader()
{
    auto *section
        = new CollapsibleSection(QStringLiteral("call_made"), QStringLiteral("Leader line offset"));
    section->setObjectName(QStringLiteral("leaderSection"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    for (size_t i = 0; i < leaderPresets.size(); ++i) {
        const LeaderPreset &preset = leaderPresets[i];
        QPushButton *button = SidePanelStyle::button(
            QString::fromUtf8(preset.text), QString::fromLatin1(preset.name));
        const double dx = preset.dx * leaderPresetOffset;
        const double dy = preset.dy * leaderPresetOffset;
        connect(button, &QPushButton::clicked, this, [this, dx, dy] {
            change([&](const Balloon &b) {
                // A preset sets both leader components at once, replacing any earlier offset.
                return b.copyWith({.leaderEndDx = dx, .leaderEndDy = dy});
            });
        });
        // i / 2 and i % 2 lay the four presets out as top-left, top-right over bottom-left,
        // bottom-right.
        grid->addWidget(button, int(i / 2), int(i % 2));
        m_leaderPresets[i] = button;
    }
    layout->addLayout(grid);
    m_dx = new NumberBox(QStringLiteral("dX"));
    m_dx->setObjectName(QStringLiteral("leaderDxBox"));
    connect(m_dx, &NumberBox::valueEntered, this, [this](int value) {
        // The leader offset takes the entered value as is, without clamping.
        change([&](const Balloon &b) { return b.copyWith({.leaderEndDx = double(value)}); });
    });
    m_dy = new NumberBox(QStringLiteral("dY"));
    m_dy->setObjectName(QStringLiteral("leaderDyBox"));
    connect(m_dy, &NumberBox::valueEntered, this, [this](int value) {
        change([&](const Balloon &b) { return b.copyWith({.leaderEndDy = double(value)}); });
    });
    layout->addWidget(pair(m_dx, nullptr, m_dy));
    section->setBody(body);
    return section;
}

QWidget *PositionPanel::buildRotation()
{
    auto *section
        = new CollapsibleSection(QStringLiteral("rotate_right"), QStringLiteral("Rotation"));
    section->setObjectName(QStringLiteral("rotationSection"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_rotation = new NumberBox(QStringLiteral("°"));
    m_rotation->setObjectName(QStringLiteral("rotationBox"));
    connect(m_rotation, &NumberBox::valueEntered, this, [this](int value) {
        // An entered angle is wrapped, e.g. 370 becomes 10 and −15 becomes 345.
        change([&](const Balloon &b) { return b.copyWith({.rotation = wrapDegrees(value)}); });
    });
    layout->addWidget(m_rotation);

    auto *left
        = SidePanelStyle::button(QStringLiteral("↺ 15°"), QStringLiteral("rotateLeftButton"));
    connect(left, &QPushButton::clicked, this, [this] {
        change([](const Balloon &b) {
            // A balloon with no rotation counts as 0, so one step left gives 345.
            return b.copyWith({.rotation = wrapDegrees(b.rotation.value_or(0.0) - rotationStep)});
        });
    });
    auto *right
        = SidePanelStyle::button(QStringLiteral("↻ 15°"), QStringLiteral("rotateRightButton"));
    connect(right, &QPushButton::clicked, this, [this] {
        change([](const Balloon &b) {
            return b.copyWith({.rotation = wrapDegrees(b.rotation.value_or(0.0) + rotationStep)});
        });
    });
    layout->addLayout(buttonRow({left, right}));

    auto *presets = new QHBoxLayout;
    presets->setSpacing(6);
    for (size_t i = 0; i < anglePresets.size(); ++i) {
        const int angle = anglePresets[i];
        QPushButton *button = SidePanelStyle::button(
            QString::number(angle) + QStringLiteral("°"), QStringLiteral("angle%1").arg(angle));
        connect(button, &QPushButton::clicked, this, [this, angle] {
            change([&](const Balloon &b) { return b.copyWith({.rotation = double(angle)}); });
        });
        presets->addWidget(button);
        m_anglePresets[i] = button;
    }
    layout->addLayout(presets);
    section->setBody(body);
    return section;
}

// ---- Rules -------------------------------------------------------------------------------

int PositionPanel::shownWidth(const Balloon &balloon)
{
    // A missing width falls back to the default, and the result is rounded to the nearest pixel.
    return int(std::lround(balloon.rectWidth.value_or(defaultRectWidth) * canvasW));
}

int PositionPanel::shownHeight(const Balloon &balloon)
{
    return int(std::lround(balloon.rectHeight.value_or(defaultRectHeight) * canvasH));
}

QString PositionPanel::sizeCaption(const Balloon &balloon)
{
    // The caption says "Freeform anchor" when either dimension is unset, while the boxes still
    // show default-based sizes.
    if (!balloon.rectWidth || !balloon.rectHeight)
        return QStringLiteral("Freeform anchor");
    return QString::number(shownWidth(balloon)) + QStringLiteral("×")
        + QString::number(shownHeight(balloon)) + QStringLiteral(" px");
}

double PositionPanel::wrapDegrees(double degrees)
{
    // fmod keeps the sign of its argument, so −30 stays −30 and becomes 330 below.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // fmod of a tiny negative angle plus 360 can round up to 360 itself.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

Balloon PositionPanel::withWidth(const Balloon &balloon, int width) const
{
    const int w = std::clamp(width, minWidth, maxWidth);
    const int shownW = shownWidth(balloon);
    // With the lock on, height follows the shown ratio, e.g. shown 40 × 20 with width 60 gives 30,
    // clamped to its own limits. shownW > 0 avoids dividing by zero.
    if (m_locked && shownW > 0) {
        const int h = std::clamp(
            int(std::lround(double(shownHeight(balloon)) / shownW * w)), minHeight, maxHeight);
        // When locked, both dimensions are written, even if the height was unset. When unlocked,
        // only the width changes.
        return balloon.copyWith({.rectWidth = w / canvasW, .rectHeight = h / canvasH});
    }
    return balloon.copyWith({.rectWidth = w / canvasW});
}

Balloon PositionPanel::withHeight(const Balloon &balloon, int height) const
{
    const int h = std::clamp(height, minHeight, maxHeight);
    const int shownH = shownHeight(balloon);
    if (m_locked && shownH > 0) {
        const int w = std::clamp(
            int(std::lround(double(shownWidth(balloon)) / shownH * h)), minWidth, maxWidth);
        return balloon.copyWith({.rectWidth = w / canvasW, .rectHeight = h / canvasH});
    }
    return balloon.copyWith({.rectHeight = h / canvasH});
}

Balloon PositionPanel::scaledBy(const Balloon &balloon, double factor)
{
    // Each side is scaled from its rounded shown value and clamped on its own, so the aspect ratio
    // can shift at the limits. For example, 40 × 20 at 1.1 gives 44 × 22.
    const double w = std::clamp(shownWidth(balloon) * factor, double(minWidth), double(maxWidth));
    const double h
        = std::clamp(shownHeight(balloon) * factor, double(minHeight), double(maxHeight));
    return balloon.copyWith({.rectWidth = w / canvasW, .rectHeight = h / canvasH});
}

Balloon PositionPanel::squared(const Balloon &balloon)
{
    // The larger shown side is used for both. It is divided by each canvas dimension, so the
    // normalised values differ unless the canvas is square.
    const double side = std::max(shownWidth(balloon), shownHeight(balloon));
    return balloon.copyWith({.rectWidth = side / canvasW, .rectHeight = side / canvasH});
}

Balloon PositionPanel::nudged(const Balloon &balloon, int dx, int dy) const
{
    // One press moves the step in canvas pixels, e.g. step 5 right adds 5/canvasW. Clamping keeps
    // the balloon on the canvas.
    return balloon.copyWith({
        .normalizedX = std::clamp(balloon.normalizedX + dx * m_step / canvasW, 0.0, 1.0),
        .normalizedY = std::clamp(balloon.normalizedY + dy * m_step / canvasH, 0.0, 1.0),
    });
}

// ---- State -------------------------------------------------------------------------------

void PositionPanel::setBalloon(const std::optional<Balloon> &balloon)
{
    m_balloon = balloon;
    refresh();
}

void PositionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Available width leaves room for a scrollbar whether or not one is showing.
    const QMargins margins = m_content->layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right()
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (QWidget *row : m_content->findChildren<QWidget *>()) {
        if (!row->property("boxPair").toBool())
            continue;
        auto *layout = static_cast<QBoxLayout *>(row->layout());
        // Needed width is the gaps between items plus each item's minimum width. Rows from pair
        // hold only widgets, so widget() is never null for them.
        int needed = layout->spacing() * (layout->count() - 1);
        for (int i = 0; i < layout->count(); ++i)
            needed += layout->itemAt(i)->widget()->minimumSizeHint().width();
        // For example, two boxes needing 90 each plus a 4 px gap need 184, so a panel offering 180
        // stacks them.
        layout->setDirection(
            needed <= available ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

void PositionPanel::setNudgeStep(int step)
{
    // Steps outside nudgeSteps are ignored and leave the chip as it was.
    if (std::find(nudgeSteps.begin(), nudgeSteps.end(), step) == nudgeSteps.end())
        return;
    m_step = step;
    refreshStepChip();
}

void PositionPanel::setAspectLocked(bool locked)
{
    m_locked = locked;
    refreshLock();
}

void PositionPanel::change(const std::function<Balloon(const Balloon &)> &build)
{
    // With no balloon selected, nothing is emitted.
    if (m_balloon)
        Q_EMIT balloonChanged(build(*m_balloon));
}

void PositionPanel::refresh()
{
    m_content->setEnabled(m_balloon.has_value());
    // While disabled, the fields show a default balloon's values rather than those of the last
    // selection.
    const Balloon b = m_balloon.value_or(Balloon {});
    m_badge->setPixmap(badgePixmap(b, devicePixelRatioF()));
    m_badge->setVisible(m_balloon.has_value());
    m_title->setText(m_balloon ? QStringLiteral("Balloon #") + QString::number(b.number)
                               : QStringLiteral("No balloon selected"));
    m_caption->setText(m_balloon ? sizeCaption(b) : QString());

    m_width->setValue(shownWidth(b));
    m_height->setValue(shownHeight(b));
    m_x->setValue(int(std::lround(b.normalizedX * canvasW)));
    m_y->setValue(int(std::lround(b.normalizedY * canvasH)));
    m_dx->setValue(int(std::lround(b.leaderEndDx)));
    m_dy->setValue(int(std::lround(b.leaderEndDy)));
    const int angle = int(std::lround(b.rotation.value_or(0.0)));
    m_rotation->setValue(angle);

    for (size_t i = 0; i < leaderPresets.size(); ++i) {
        // A quadrant is marked only when both components are non-zero, so a leader lying on an
        // axis marks no preset.
        const bool inQuadrant = m_balloon && sign(b.leaderEndDx) != 0 && sign(b.leaderEndDy) != 0
            && sign(b.leaderEndDx) == int(leaderPresets[i].dx)
            && sign(b.leaderEndDy) == int(leaderPresets[i].dy);
        SidePanelStyle::setCurrent(m_leaderPresets[i], inQuadrant);
    }
    // C++ % keeps the sign of its operand, hence the added 360. For example, −90 becomes 270 and
    // marks the 270° preset.
    const int wrapped = ((angle % 360) + 360) % 360;
    for (size_t i = 0; i < anglePresets.size(); ++i)
        SidePanelStyle::setCurrent(m_anglePresets[i], m_balloon && wrapped == anglePresets[i]);
    refreshLock();
    refreshStepChip();
}

void PositionPanel::refreshLock()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor accent = QColor::fromRgba(SidePanelStyle::accent);
    QColor muted = theme.text;
    muted.setAlphaF(0.55f);
    m_lock->setIcon(
        MaterialIcon::icon(m_locked ? QStringLiteral("lock") : QStringLiteral("lock_open"),
            m_locked ? accent : muted, 18));
    m_lock->setToolTip(m_locked ? QStringLiteral("Aspect Ratio Locked (Proportional scaling)")
                                : QStringLiteral("Aspect Ratio Unlocked"));
    m_lock->setAccessibleName(m_lock->toolTip());
    QColor fill = accent;
    fill.setAlphaF(m_locked ? 0.18f : 0.0f);
    // The border appears only when the lock is on, and the fill is fully transparent when it is
    // off.
    m_lock->setStyleSheet(QStringLiteral("QToolButton { border: %1; border-radius: 7px;"
                                         " background: %2; }")
                              .arg(m_locked ? QStringLiteral("1.5px solid ") + cssColor(accent)
                                            : QStringLiteral("none"),
                                  cssColor(fill)));
}

void PositionPanel::refreshStepChip()
{
    m_stepChip->setText(QStringLiteral("±") + QString::number(m_step) + QStringLiteral("px"));
    for (QAction *action : m_stepChip->menu()->actions())
        action->setChecked(action->data().toInt() == m_step);
}

void PositionPanel::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    m_content->setStyleSheet(SidePanelStyle::styleSheet(theme));
    const QColor accent = QColor::fromRgba(SidePanelStyle::accent);
    QColor chipFill = accent;
    // This fill is reused below as the nudge pad's pressed colour.
    chipFill.setAlphaF(theme.isDark ? 0.2f : 0.1f);
    const QColor chipText = theme.isDark ? QColor::fromRgba(0xFF7DD3FC) : accent;
    m_stepChip->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 9px; padding: 1px 8px; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }")
            .arg(cssColor(chipText), cssColor(chipFill), cssColor(accent)));
    const QColor ink = QColor::fromRgba(theme.isDark ? 0xFFB8C0D4 : 0xFF5B6478);
    QColor padFill = theme.text;
    padFill.setAlphaF(theme.isDark ? 0.06f : 0.04f);
    QColor padHover = theme.text;
    padHover.setAlphaF(theme.isDark ? 0.13f : 0.09f);
    for (QToolButton *button : m_pad) {
        // Icons carry their colour, so they are rebuilt with the theme's ink.
        button->setIcon(MaterialIcon::icon(button->property("iconName").toString(), ink, 22));
        button->setIconSize(QSize(22, 22));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2;"
                                             " border-radius: 8px; }"
                                             "QToolButton:hover { background: %3; }"
                                             "QToolButton:pressed { background: %4; }")
                                  .arg(cssColor(padFill), cssColor(theme.border),
                                      cssColor(padHover), cssColor(chipFill)));
    }
    m_target->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("gps_fixed"), 20, accent, devicePixelRatioF()));
    // Both are rerun because the muted lock colour and the badge depend on the theme and the
    // screen.
    refreshLock();
    refresh();
}

} // namespace markora
