/*
 * Lays out the viewer's right column as one row: a resize handle, a side slot whose width
 * animates, a strip of two tiles, and a fixed-width column of tabs over a stacked page area.
 * Placeholder pages hold the places of the shape, position and properties panels until
 * setShapePanel, setPositionPanel and setPropertiesPanel swap the real widgets in. setSidePanel
 * records which panel is open and how wide it is, then either slides the slot, sets its width at
 * once, or retargets a running slide. refreshSlot picks the slot's page from the open panel and
 * whether a balloon is selected. The handle's drags and the tiles' clicks are only passed on as
 * signals.
 */
#include "widgets/viewer/viewer_right_panel.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace markora {

ViewerRightPanel::ViewerRightPanel(QWidget *layers, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rightPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_handle = new PanelResizeHandle(Qt::Horizontal);
    m_handle->setObjectName(QStringLiteral("sidePanelHandle"));
    // The handle is shown only while a side panel is open; setSidePanel toggles it.
    m_handle->setVisible(false);
    connect(m_handle, &PanelResizeHandle::dragged, this, &ViewerRightPanel::sideWidthDragged);
    connect(
        m_handle, &PanelResizeHandle::dragFinished, this, &ViewerRightPanel::sideWidthDragFinished);
    connect(m_handle, &PanelResizeHandle::doubleClicked, this,
        &ViewerRightPanel::sideHandleDoubleClicked);
    row->addWidget(m_handle);

    m_slot = new QWidget;
    m_slot->setObjectName(QStringLiteral("sidePanelSlot"));
    // The slot starts closed; from here on its width is set only by setSidePanel, slideTo and the
    // slide animation.
    m_slot->setFixedWidth(0);
    auto *slotLayout = new QVBoxLayout(m_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_slotStack = new QStackedWidget;
    // The shape and position panels take these places once they exist; the first page is
    // what shows without a selected balloon.
    for (const QString &name : {QStringLiteral("noBalloonSlot"), QStringLiteral("shapePanelSlot"),
             QStringLiteral("positionPanelSlot")}) {
        auto *page = new QWidget;
        page->setObjectName(name);
        m_slotStack->addWidget(page);
    }
    slotLayout->addWidget(m_slotStack);
    row->addWidget(m_slot);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("tileStrip"));
    m_strip->setFixedWidth(tileStripWidth);
    auto *tiles = new QVBoxLayout(m_strip);
    tiles->setContentsMargins(2, 10, 2, 10);
    tiles->setSpacing(6);
    m_shapeTile = new ViewerIconButton(QStringLiteral("category"), QStringLiteral("Shape"), 32);
    m_shapeTile->setObjectName(QStringLiteral("shapeTile"));
    m_positionTile
        = new ViewerIconButton(QStringLiteral("open_with"), QStringLiteral("Position"), 32);
    m_positionTile->setObjectName(QStringLiteral("positionTile"));
    for (ViewerIconButton *tile : {m_shapeTile, m_positionTile}) {
        tile->setAccent(QColor::fromRgba(openTileAccent));
        tile->setFocusPolicy(Qt::NoFocus);
        // The tiles start disabled; setBalloonSelected enables them together with the selection.
        tile->setEnabled(false);
        tiles->addWidget(tile, 0, Qt::AlignHCenter);
    }
    tiles->addStretch(1);
    connect(m_shapeTile, &ViewerIconButton::clicked, this,
        [this] { Q_EMIT tileTapped(SidePanel::shape); });
    connect(m_positionTile, &ViewerIconButton::clicked, this,
        [this] { Q_EMIT tileTapped(SidePanel::position); });
    row->addWidget(m_strip);

    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("propertiesColumn"));
    // Larger text needs a wider column, or the properties' rows of chips and paired fields
    // are cut at the right.
    m_column->setFixedWidth(qRound(tabsWidth * qMax(1.0, AppFonts::textScale())));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("rightTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    m_tabs->addTab(QStringLiteral("Properties"));
    m_tabs->addTab(QStringLiteral("Layers"));
    column->addWidget(m_tabs);
    m_tabStack = new QStackedWidget;
    // The balloon properties panel takes this place once it exists.
    auto *properties = new QWidget;
    properties->setObjectName(QStringLiteral("propertiesPanelSlot"));
    m_tabStack->addWidget(properties);
    m_tabStack->addWidget(layers);
    column->addWidget(m_tabStack, 1);
    // Tab index and page index line up: 0 is the properties page, 1 the layers panel.
    connect(m_tabs, &QTabBar::currentChanged, m_tabStack, &QStackedWidget::setCurrentIndex);
    row->addWidget(m_column);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_slot->setFixedWidth(value.toInt()); });
    connect(m_slide, &QVariantAnimation::finished, this, &ViewerRightPanel::sidePanelSettled);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ViewerRightPanel::applyTheme);
    // Called once here so the first look matches the current theme before any change arrives.
    applyTheme();
}

namespace {

// Puts the widget in place of the page at index, keeping the page shown if it was.
void replacePage(QStackedWidget *stack, int index, QWidget *widget)
{
    QWidget *old = stack->widget(index);
    // A null widget, or the widget already in the place, leaves the stack as it is.
    if (!widget || old == widget)
        return;
    const bool current = stack->currentIndex() == index;
    // Inserting at the index pushes the old page to index + 1, so removing it afterwards brings
    // the new widget back to the index.
    stack->insertWidget(index, widget);
    if (old) {
        stack->removeWidget(old);
        old->deleteLater();
    }
    // Removing the shown page moves the stack's current page, so the shown page is set back to the
    // index when it was the one on display.
    if (current)
        stack->setCurrentIndex(index);
}

} // namespace

void ViewerRightPanel::setPropertiesPanel(QWidget *panel)
{
    replacePage(m_tabStack, 0, panel);
}

void ViewerRightPanel::setShapePanel(QWidget *panel)
{
    replacePage(m_slotStack, 1, panel);
}

void ViewerRightPanel::setPositionPanel(QWidget *panel)
{
    replacePage(m_slotStack, 2, panel);
}

void ViewerRightPanel::setSidePanel(SidePanel panel, int width)
{
    const bool wasOpen = m_open != SidePanel::none;
    const bool open = panel != SidePanel::none;
    m_open = panel;
    m_width = width;
    m_handle->setVisible(open);
    m_shapeTile->setActive(panel == SidePanel::shape);
    m_positionTile->setActive(panel == SidePanel::position);
    // The page is chosen before the width changes, so a slot that opens already shows the right
    // panel.
    refreshSlot();
    const int target = open ? width : 0;
    if (wasOpen != open) {
        // Opening or closing slides, for example from 0 to 320 when the shape panel opens at 320.
        slideTo(target);
    } else if (!isSliding()) {
        // Switching panels, or resizing an open slot with no slide running, as during a handle
        // drag, sets the width at once.
        m_slot->setFixedWidth(target);
    } else {
        // While a slide is running, the new width only becomes its end, so the slide finishes at
        // the width asked for last.
        m_slide->setEndValue(target);
    }
}

void ViewerRightPanel::slideTo(int width)
{
    m_slide->stop();
    // Stopping first and starting from the present width lets a reversed slide, such as closing
    // mid-opening, go on from where the slot is instead of jumping.
    m_slide->setStartValue(m_slot->width());
    m_slide->setEndValue(width);
    if (!isVisible()) {
        m_slot->setFixedWidth(width);
        // A hidden panel skips the animation but still reports the settled width, so listeners get
        // the same signal either way.
        Q_EMIT sidePanelSettled();
        return;
    }
    m_slide->start();
}

bool ViewerRightPanel::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void ViewerRightPanel::setBalloonSelected(bool selected)
{
    // An unchanged selection state leaves the tiles and the page untouched.
    if (m_balloonSelected == selected)
        return;
    m_balloonSelected = selected;
    m_shapeTile->setEnabled(selected);
    m_positionTile->setEnabled(selected);
    refreshSlot();
}

void ViewerRightPanel::refreshSlot()
{
    int page = 0;
    if (m_balloonSelected && m_open == SidePanel::shape)
        page = 1;
    else if (m_balloonSelected && m_open == SidePanel::position)
        page = 2;
    // An open panel without a selected balloon shows page 0, the same as a closed slot.
    m_slotStack->setCurrentIndex(page);
}

void ViewerRightPanel::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor icon = theme.isDark ? QColor::fromRgba(0xFFB8C0D4) : QColor::fromRgba(0xFF5B6478);
    m_shapeTile->setIconColor(icon);
    m_positionTile->setIconColor(icon);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: transparent; }"
                       "QTabBar::tab { background: transparent; color: %1; padding: 10px 6px;"
                       " border: none; border-bottom: 2px solid %3; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(cssColor(theme.unselectedTab), cssColor(theme.primary), cssColor(theme.border)));
    update();
}

void ViewerRightPanel::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.fillRect(rect(), theme.surface);
    // Hairlines between the slot, the strip and the tabs keep the three apart.
    const int stripLeft = m_strip->geometry().left();
    p.fillRect(QRect(stripLeft, 0, 1, height()), theme.border);
    p.fillRect(QRect(m_column->geometry().left(), 0, 1, height()), theme.border);
}

} // namespace markora
