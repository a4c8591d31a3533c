/*
 * Builds the narrow vertical drawing bar: a scroll area holding a column of tool buttons, the
 * recognition button, annotation tools, undo and redo, and the colour swatch. Clicks are only
 * reported as signals; the owner applies them and reports state back through setActiveTool,
 * setUndoAvailable, setPlacementColor and the like. m_tools pairs each ToolMode with its button,
 * so refreshTools can highlight the active one. The recognition menu and the colour panel are
 * built anew on each open and shown in a single popover held in m_popover. When the column is
 * taller than the bar, refreshScrollArrows overlays arrow buttons at both ends.
 */
#include "widgets/viewer/drawing_toolbar.h"

#include "models/placement_palette.h"
#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/painted_widget.h"
#include "widgets/viewer/palette_swatch.h"
#include "widgets/viewer/viewer_icon_button.h"
#include "widgets/viewer/viewer_popover.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Text colours for the popover cards, shared by the menu and the colour panel.
const QColor kTitleText = QColor::fromRgba(0xFFF1F5F9);
const QColor kMutedText = QColor::fromRgba(0xFF94A3B8);

// The background is transparent so the popover card's own background shows through.
QLabel *popoverLabel(const QString &text, qreal size, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(size, weight));
    label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(cssColor(color)));
    return label;
}

QLabel *iconLabel(const QString &icon, int size, const QColor &color, qreal dpr)
{
    auto *label = new QLabel;
    label->setPixmap(MaterialIcon::pixmap(icon, size, color, dpr));
    label->setStyleSheet(u"background: transparent;"_s);
    return label;
}

// One entry of the recognition menu: an icon, a title and a line of explanation. The labels
// let clicks through to the button underneath.
QPushButton *menuEntry(const QString &objectName, const QString &icon, const QString &title,
    const QString &subtitle, qreal dpr)
{
    auto *entry = new QPushButton;
    entry->setObjectName(objectName);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFocusPolicy(Qt::NoFocus);
    entry->setStyleSheet(u"QPushButton { background: transparent; border: none;"
                         " border-radius: 8px; padding: 0; text-align: left; }"
                         "QPushButton:hover { background: rgba(168, 85, 247, 40); }"
                         "QPushButton:pressed { background: rgba(168, 85, 247, 70); }"_s);
    // The layout is set on the button itself, so the icon and texts sit inside the clickable area.
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(10, 8, 12, 8);
    row->setSpacing(10);
    // Top alignment keeps the icon level with the title line rather than centred on both lines.
    row->addWidget(iconLabel(icon, 20, QColor::fromRgba(DrawingToolbar::recognitionAccent), dpr), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(popoverLabel(title, 13, QFont::DemiBold, kTitleText));
    texts->addWidget(popoverLabel(subtitle, 11, QFont::Normal, kMutedText));
    row->addLayout(texts, 1);
    // A push button sizes itself by its own text, which it has none of.
    entry->setMinimumHeight(row->sizeHint().height());
    return entry;
}

} // namespace

DrawingToolbar::DrawingToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"drawingToolbar"_s);
    setFixedWidth(barWidth);
    // paintEvent fills the whole rect, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A window too short for the whole bar shows arrows at its ends, so the controls below
    // (undo, redo, the colour) are found and reached without a wheel.
    const auto arrow
        = [this](const QString &icon, const QString &tooltip, const QString &name, int direction) {
              // The arrows are children of the bar but not in its layout; refreshScrollArrows
              // places them over the bar's ends.
              auto *button = new ViewerIconButton(icon, tooltip, scrollArrowHeight, this);
              button->setObjectName(name);
              button->setFixedSize(barWidth, scrollArrowHeight);
              button->setIconSize(18);
              button->setFocusPolicy(Qt::NoFocus);
              // Holding an arrow repeats the click, and each click moves the scroll bar by
              // direction times scrollStep; setValue clamps the result to the bar's range.
              button->setAutoRepeat(true);
              button->setVisible(false);
              connect(button, &QAbstractButton::clicked, this, [this, direction] {
                  QScrollBar *bar = m_scroll->verticalScrollBar();
                  bar->setValue(bar->value() + direction * scrollStep);
              });
              return button;
          };
    m_scrollUp = arrow(u"keyboard_arrow_up"_s, u"More tools above"_s, u"toolbarScrollUp"_s, -1);
    m_scrollDown
        = arrow(u"keyboard_arrow_down"_s, u"More tools below"_s, u"toolbarScrollDown"_s, 1);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(u"toolbarScroll"_s);
    // The controls inside take the keyboard, not the area that holds them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No room for a scroll bar in 52 units; the wheel still scrolls a short window.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    QScrollBar *bar = scroll->verticalScrollBar();
    // A range change re-checks for overflow, and a value change re-enables each arrow as the
    // column leaves or reaches an end.
    connect(bar, &QScrollBar::rangeChanged, this, &DrawingToolbar::refreshScrollArrows);
    connect(bar, &QScrollBar::valueChanged, this, &DrawingToolbar::refreshScrollArrows);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    // The bottom margin is kept as its own constant so refreshScrollArrows can ignore it when
    // deciding on overflow.
    column->setContentsMargins(4, 10, 4, columnBottomMargin);
    column->setSpacing(4);
    // Top alignment keeps the buttons packed at the top when the bar is taller than the column.
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    addTool(column, ToolMode::select, u"near_me"_s, u"Select"_s, u"selectTool"_s);
    addTool(column, ToolMode::pan, u"pan_tool"_s, u"Pan"_s, u"panTool"_s);
    addDivider(column);
    addTool(column, ToolMode::addBalloon, u"add_circle_outline"_s, u"Add Balloon"_s,
        u"addBalloonTool"_s);

    // The recognition button is not in m_tools: its click opens a menu instead of choosing a tool,
    // and refreshTools lights it for scanRegion.
    m_recognition = new ViewerIconButton(u"auto_awesome"_s, u"AI Auto Balloon"_s, buttonSize);
    m_recognition->setObjectName(u"recognitionButton"_s);
    m_recognition->setAccent(QColor::fromRgba(recognitionAccent));
    m_recognition->setIconSize(22);
    connect(m_recognition, &QAbstractButton::clicked, this, &DrawingToolbar::showRecognitionMenu);
    column->addWidget(m_recognition, 0, Qt::AlignHCenter);

    addDivider(column);
    addTool(column, ToolMode::annotateText, u"text_fields"_s, u"Text"_s, u"textTool"_s);
    addTool(column, ToolMode::annotateArrow, u"call_made"_s, u"Arrow"_s, u"arrowTool"_s);
    addTool(
        column, ToolMode::annotateHighlight, u"border_color"_s, u"Highlight"_s, u"highlightTool"_s);
    addTool(column, ToolMode::annotateRect, u"crop_square"_s, u"Rectangle"_s, u"rectangleTool"_s);
    addDivider(column);

    m_undo = new ViewerIconButton(u"undo"_s, u"Undo"_s, buttonSize);
    m_undo->setObjectName(u"undoButton"_s);
    m_undo->setIconSize(22);
    connect(m_undo, &QAbstractButton::clicked, this, &DrawingToolbar::undoRequested);
    column->addWidget(m_undo, 0, Qt::AlignHCenter);
    m_redo = new ViewerIconButton(u"redo"_s, u"Redo"_s, buttonSize);
    m_redo->setObjectName(u"redoButton"_s);
    m_redo->setIconSize(22);
    connect(m_redo, &QAbstractButton::clicked, this, &DrawingToolbar::redoRequested);
    column->addWidget(m_redo, 0, Qt::AlignHCenter);

    column->addSpacing(8);
    // The swatch starts from m_color; setPlacementColor updates both later.
    m_colorButton = new PaletteSwatch(m_color, 30, u"Balloon color"_s);
    m_colorButton->setObjectName(u"colorButton"_s);
    connect(m_colorButton, &QAbstractButton::clicked, this, &DrawingToolbar::showColorPanel);
    column->addWidget(m_colorButton, 0, Qt::AlignHCenter);

    scroll->setWidget(content);
    // setWidget turns the background filling on; the bar paints its own.
    content->setAutoFillBackground(false);
    // Every control is reached by Tab (and the viewer's F6 lands on the first).
    for (ViewerIconButton *button : content->findChildren<ViewerIconButton *>())
        button->setFocusPolicy(Qt::TabFocus);
    m_colorButton->setFocusPolicy(Qt::TabFocus);
    // Undo and redo start disabled until the owner reports history.
    setUndoAvailable(false);
    setRedoAvailable(false);
    // Applies the initial highlight and the recognition button's visibility.
    refreshTools();
}

ViewerIconButton *DrawingToolbar::addTool(QVBoxLayout *column, ToolMode tool, const QString &icon,
    const QString &name, const QString &objectName)
{
    auto *button = new ViewerIconButton(icon, name, buttonSize);
    button->setObjectName(objectName);
    button->setIconSize(22);
    // The balloon tool gets its own accent colour; every other tool shares toolAccent.
    button->setAccent(QColor::fromRgba(tool == ToolMode::addBalloon ? balloonAccent : toolAccent));
    connect(button, &QAbstractButton::clicked, this, [this, tool] { Q_EMIT toolChosen(tool); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    // m_tools keeps column order, which setToolShortcut and refreshTools walk.
    m_tools.emplace_back(tool, button);
    return button;
}

namespace {

// Builds the tooltip from the button's accessible name: "Undo" with key "Ctrl+Z" gives "Undo
// (Ctrl+Z)"; an empty key leaves just the name.
void nameKey(QAbstractButton *button, const QString &key)
{
    const QString name = button->accessibleName();
    button->setToolTip(key.isEmpty() ? name : name + u" ("_s + key + u')');
}

} // namespace

void DrawingToolbar::setToolShortcut(ToolMode tool, const QString &key)
{
    // Every button registered for the tool gets the key.
    for (const auto &[mode, button] : m_tools) {
        if (mode == tool)
            nameKey(button, key);
    }
}

void DrawingToolbar::setHistoryShortcuts(const QString &undo, const QString &redo)
{
    nameKey(m_undo, undo);
    nameKey(m_redo, redo);
}

void DrawingToolbar::addDivider(QVBoxLayout *column)
{
    auto *divider = new QFrame;
    // Together with the 3 px spacing above and below and the column's 4 px spacing, each divider
    // opens a visible gap between groups.
    divider->setFixedSize(28, 1);
    divider->setStyleSheet(u"background: rgba(255, 255, 255, 30); border: none;"_s);
    column->addSpacing(3);
    column->addWidget(divider, 0, Qt::AlignHCenter);
    column->addSpacing(3);
}

void DrawingToolbar::refreshScrollArrows()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Measured against the whole bar, not the viewport the arrows leave, which would keep
    // them once shown. What hides in the last few units is the column's bottom margin, not a
    // control: no arrows for that.
    const int content = m_scroll->widget() ? m_scroll->widget()->sizeHint().height() : 0;
    // Overflow counts only when more than the bottom margin is cut off: with a 600 px column in a
    // 580 px bar, arrows show only if columnBottomMargin is below 20.
    const bool overflowing = content - height() > columnBottomMargin;
    // Resetting the value emits valueChanged, which calls this function again to finish the work;
    // returning avoids doing it twice.
    if (!overflowing && bar->value() != 0) {
        bar->setValue(0);
        return;
    }
    // The arrows lie over the bar's ends, which the column leaves free while they show.
    const int margin = overflowing ? scrollArrowHeight : 0;
    // Margins as tall as the arrows keep the first and last controls from lying under them.
    layout()->setContentsMargins(0, margin, 0, margin);
    m_scrollUp->setGeometry(0, 0, barWidth, scrollArrowHeight);
    m_scrollDown->setGeometry(0, height() - scrollArrowHeight, barWidth, scrollArrowHeight);
    m_scrollUp->setVisible(overflowing);
    m_scrollDown->setVisible(overflowing);
    // The scroll area was created after the arrows and stacks above them, so they must be raised
    // to be seen.
    m_scrollUp->raise();
    m_scrollDown->raise();
    // Each arrow is enabled only while the column can scroll that way, so at the top only the down
    // arrow works.
    m_scrollUp->setEnabled(bar->value() > bar->minimum());
    m_scrollDown->setEnabled(bar->value() < bar->maximum());
}

void DrawingToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can start or end the overflow.
    refreshScrollArrows();
}

void DrawingToolbar::setActiveTool(ToolMode tool)
{
    m_activeTool = tool;
    refreshTools();
}

void DrawingToolbar::setUndoAvailable(bool available)
{
    m_undo->setEnabled(available);
}

void DrawingToolbar::setRedoAvailable(bool available)
{
    m_redo->setEnabled(available);
}

void DrawingToolbar::setPlacementColor(QRgb color)
{
    m_color = color;
    m_colorButton->setColor(color);
}

void DrawingToolbar::setRecognitionEnabled(bool enabled)
{
    m_recognitionEnabled = enabled;
    // Only the recognition menu is closed, recognised by its content's object name; an open colour
    // panel stays.
    if (!enabled && m_popover && m_popover->content()->objectName() == u"recognitionMenu"_s)
        closePopover();
    refreshTools();
}

void DrawingToolbar::refreshTools()
{
    for (const auto &[tool, button] : m_tools)
        button->setActive(tool == m_activeTool);
    // The recognition button hides while recognition is off and lights up while the scanRegion
    // tool is active.
    m_recognition->setVisible(m_recognitionEnabled);
    m_recognition->setActive(m_activeTool == ToolMode::scanRegion);
}

void DrawingToolbar::showRecognitionMenu()
{
    // Checked again, as a click may still arrive once recognition has been turned off.
    if (!m_recognitionEnabled)
        return;
    const qreal dpr = devicePixelRatioF();
    auto *menu = new QWidget;
    menu->setObjectName(u"recognitionMenu"_s);
    menu->setFixedWidth(280);
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 6);
    header->setSpacing(8);
    header->addWidget(iconLabel(u"auto_awesome"_s, 18, QColor::fromRgba(recognitionAccent), dpr));
    header->addWidget(popoverLabel(u"AI Auto Balloon"_s, 14, QFont::Bold, kTitleText), 1);
    column->addLayout(header);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(u"background: rgba(255, 255, 255, 24); border: none;"_s);
    column->addWidget(rule);
    column->addSpacing(4);

    // One lambda serves both entries, so each closes the menu before emitting its choice.
    const auto choose = [this](RecognitionChoice choice) {
        // The menu goes first, so whatever the choice starts sees the canvas uncovered.
        closePopover();
        Q_EMIT recognitionChosen(choice);
    };
    QPushButton *region = menuEntry(u"scanRegionEntry"_s, u"crop_free"_s, u"Scan Region"_s,
        u"Drag a rectangle over the area to scan"_s, dpr);
    connect(
        region, &QPushButton::clicked, this, [choose] { choose(RecognitionChoice::scanRegion); });
    column->addWidget(region);
    QPushButton *fullPage = menuEntry(u"fullPageEntry"_s, u"document_scanner"_s,
        u"Full Page Scan"_s, u"AI scans the entire drawing page"_s, dpr);
    connect(
        fullPage, &QPushButton::clicked, this, [choose] { choose(RecognitionChoice::fullPage); });
    column->addWidget(fullPage);
    showPopover(m_recognition, menu);
}

void DrawingToolbar::showColorPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(u"colorPanel"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    column->addWidget(popoverLabel(u"Balloon Color"_s, 13, QFont::Bold, kTitleText));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int index = 0;
    // The swatches fill a grid four to a row: index 5 goes to row 1, column 1.
    for (const QRgb color : placementPalette) {
        auto *swatch = new PaletteSwatch(color, 30, {});
        swatch->setObjectName(u"swatch_%1"_s.arg(index));
        swatch->setCurrent(color == m_color);
        // The colour is only emitted, not stored; m_color and the bar's swatch change when
        // setPlacementColor is called.
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            closePopover();
            Q_EMIT colorChosen(color);
        });
        grid->addWidget(swatch, index / 4, index % 4);
        ++index;
    }
    column->addLayout(grid);

    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(u"background: rgba(255, 255, 255, 24); border: none;"_s);
    column->addWidget(rule);
    auto *active = new QHBoxLayout;
    active->setSpacing(8);
    active->addWidget(popoverLabel(u"Active color"_s, 12, QFont::Normal, kMutedText), 1);
    // The colour is captured by value, so the dot shows the colour from when the panel opened.
    const QRgb current = m_color;
    auto *dot = new PaintedWidget([current](QPainter &p, const QSize &size) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromRgba(current));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
        // The ellipse is inset by one pixel so the 1 px outline stays inside the 16 by 16 widget.
        p.drawEllipse(QRectF(QPointF(), QSizeF(size)).adjusted(1, 1, -1, -1));
    });
    dot->setObjectName(u"activeColorDot"_s);
    dot->setFixedSize(16, 16);
    active->addWidget(dot);
    column->addLayout(active);
    showPopover(m_colorButton, panel);
}

void DrawingToolbar::showPopover(QWidget *anchor, QWidget *content)
{
    // Only one popover is open at a time; any earlier one is dismissed first.
    closePopover();
    // Beside the bar rather than beside the button, so the card never covers the bar.
    m_popover = ViewerPopover::open(anchor, content, this);
}

ViewerPopover *DrawingToolbar::openPopover() const
{
    return m_popover.data();
}

void DrawingToolbar::closePopover()
{
    // Dismissed only while it still exists; the pointer is cleared either way, so openPopover then
    // returns null.
    if (m_popover)
        m_popover->dismiss();
    m_popover = nullptr;
}

void DrawingToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // After the background, a faint one-pixel line at the right edge separates the bar from the
    // canvas.
    p.fillRect(rect(), QColor::fromRgba(background));
    p.fillRect(QRect(width() - 1, 0, 1, height()), QColor(255, 255, 255, 18));
}

} // namespace markora
