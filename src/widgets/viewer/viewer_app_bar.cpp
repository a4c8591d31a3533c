/*
 * Builds the viewer's app bar on a TitleBar: the balloon-count chip, the continuous-scan chip, the
 * view buttons and the overflow menu. Every view button is bound to a command of the shared
 * ViewerActions registry, so its tooltip and enabled state follow that command's action. The menu
 * is filled once, from registry actions in a fixed order. The screen pushes its state in through
 * the setters, which only change tooltips, icons, colours and chip text or visibility. Theme
 * changes restyle the count chip.
 */
#include "widgets/viewer/viewer_app_bar.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/viewer_actions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

namespace {

IconButton *appBarButton(const QString &icon, const QString &name)
{
    // Reached by Tab (after the canvas), never by a click, so a click leaves the viewer's keys
    // with the canvas.
    auto *button = new IconButton(icon, QString());
    button->setObjectName(name);
    return button;
}

// Icon colour of the minimap and recognition buttons while their feature is off.
const QColor kIconOff = QColor::fromRgba(0xFF9E9E9E);

} // namespace

ViewerAppBar::ViewerAppBar(const QString &drawingName, ViewerActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(QStringLiteral("engineering"), drawingName);
    m_titleBar->setObjectName(QStringLiteral("viewerAppBar"));
    m_titleBar->setBackVisible(true);
    connect(m_titleBar, &TitleBar::backRequested, this, &ViewerAppBar::backRequested);
    layout->addWidget(m_titleBar);

    m_countChip = new QLabel;
    m_countChip->setObjectName(QStringLiteral("balloonCountChip"));
    m_countChip->setTextFormat(Qt::PlainText);
    m_countChip->setFont(AppFonts::inter(11.5, QFont::DemiBold));
    m_countChip->setFixedHeight(24);
    m_countChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_titleBar->addTitleWidget(m_countChip);

    buildScanChip();
    buildButtons();
    buildMenu();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ViewerAppBar::applyTheme);
    applyTheme();
}

void ViewerAppBar::buildScanChip()
{
    m_scanChip = new QPushButton;
    m_scanChip->setObjectName(QStringLiteral("continuousScanChip"));
    m_scanChip->setToolTip(QStringLiteral("Continuous Scan active — tap to exit (or press ESC)"));
    m_scanChip->setFocusPolicy(Qt::NoFocus);
    m_scanChip->setCursor(Qt::PointingHandCursor);
    m_scanChip->setFixedHeight(26);
    auto *chipRow = new QHBoxLayout(m_scanChip);
    chipRow->setContentsMargins(10, 0, 8, 0);
    chipRow->setSpacing(5);
    const auto chipIcon = [chipRow](const QString &icon) {
        auto *label = new QLabel;
        label->setPixmap(MaterialIcon::pixmap(icon, 14, Qt::white, 2.0));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("background: transparent;"));
        chipRow->addWidget(label);
    };
    chipIcon(QStringLiteral("lock"));
    auto *chipText = new QLabel(QStringLiteral("CONTINUOUS SCAN"));
    chipText->setFont(AppFonts::inter(11, QFont::Bold, 0.4));
    chipText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    chipText->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipRow->addWidget(chipText);
    chipIcon(QStringLiteral("close"));
    // The width is taken from the row's size hint after all three children are in it, so a child
    // added later would not widen the chip.
    m_scanChip->setFixedWidth(chipRow->sizeHint().width());
    // The hover background is the same colour made 15% lighter (lighter(115)).
    m_scanChip->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none;"
                       " border-radius: 13px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(cssColor(QColor::fromRgba(continuousScanColor)),
                cssColor(QColor::fromRgba(continuousScanColor).lighter(115))));
    // Stays hidden until setContinuousScan(true).
    m_scanChip->setVisible(false);
    connect(m_scanChip, &QPushButton::clicked, this, &ViewerAppBar::continuousScanExitRequested);
    m_titleBar->addTitleWidget(m_scanChip);
}

void ViewerAppBar::buildButtons()
{
    // Binds each button to its command, so clicks run the command through the registry and the
    // button's tooltip and enabled state come from that command's action.
    const auto button = [this](const QString &command, const QString &icon, const QString &name) {
        IconButton *b = appBarButton(icon, name);
        m_actions.bindButton(b, command);
        m_titleBar->addAction(b);
        return b;
    };
    button(ViewerCommand::turnCcw, QStringLiteral("rotate_90_degrees_ccw"),
        QStringLiteral("rotateCcwButton"));
    button(ViewerCommand::turnCw, QStringLiteral("rotate_90_degrees_cw"),
        QStringLiteral("rotateCwButton"));
    m_minimapButton = button(
        ViewerCommand::toggleMinimap, QStringLiteral("map"), QStringLiteral("minimapButton"));
    button(ViewerCommand::zoomOut, QStringLiteral("zoom_out"), QStringLiteral("zoomOutButton"));
    button(ViewerCommand::zoomIn, QStringLiteral("zoom_in"), QStringLiteral("zoomInButton"));
    button(ViewerCommand::fit, QStringLiteral("fit_screen"), QStringLiteral("fitButton"));
    button(ViewerCommand::revisionHistory, QStringLiteral("history"),
        QStringLiteral("revisionHistoryButton"));
    m_panelButton = button(ViewerCommand::togglePanel, QStringLiteral("chevron_right"),
        QStringLiteral("togglePanelButton"));
    m_recognitionButton = button(ViewerCommand::toggleRecognition, QStringLiteral("auto_awesome"),
        QStringLiteral("recognitionButton"));
    // The menu button is bound to no command; it only opens the menu.
    m_menuButton = appBarButton(QStringLiteral("more_vert"), QStringLiteral("menuButton"));
    m_menuButton->setToolTip(QStringLiteral("More actions"));
    // Named for assistive technology, which reads neither a tool tip nor an icon, and announced
    // as a button that opens a menu.
    m_menuButton->setAccessibleName(QStringLiteral("More actions"));
    m_menuButton->setAccessibleDescription(
        QStringLiteral("Exports, printing, recognition and drawing tools"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("viewerMenu"));
    m_menu->setTitle(QStringLiteral("More actions"));
    m_menu->setAccessibleName(QStringLiteral("More actions"));
    connect(m_menuButton, &IconButton::clicked, this, [this] {
        // Right-aligns the menu under the button: x is the button's width minus the menu's width,
        // y is the button's height. For a 32 px button and a 200 px menu, the popup starts 168 px
        // left of the button's left edge, directly below it.
        m_menu->popup(m_menuButton->mapToGlobal(
            QPoint(m_menuButton->width() - m_menu->sizeHint().width(), m_menuButton->height())));
    });
    m_titleBar->addAction(m_menuButton);
}

void ViewerAppBar::buildMenu()
{
    // Built once from the registry; the recognition entries and their dividers only hide
    // while recognition is off, and the theme only recolours the icons.
    const QStringList entries {
        ViewerCommand::exportPdf,
        ViewerCommand::exportExcel,
        ViewerCommand::exportAs9102,
        ViewerCommand::exportCsv,
        ViewerCommand::exportNcr,
        ViewerCommand::exportProjectWide,
        QString(),
        ViewerCommand::print,
        QString(),
        ViewerCommand::autoBalloon,
        QString(),
        ViewerCommand::renumber,
        QString(),
        ViewerCommand::apiKeys,
        QString(),
        ViewerCommand::revisionHistory,
        QString(),
        ViewerCommand::shortcuts,
        QString(),
        ViewerCommand::themeStudio,
    };
    // Holds the separator that sits directly before the current entry. It is reset after every
    // entry, so only a separator right above autoBalloon or apiKeys gets linked.
    QAction *divider = nullptr;
    for (const QString &id : entries) {
        if (id.isEmpty()) {
            divider = m_menu->addSeparator();
            continue;
        }
        // Each id must already be registered when the bar is built, since action returns nullptr
        // for an unknown id.
        QAction *action = m_actions.action(id);
        m_menu->addAction(action);
        // The divider above autoBalloon or apiKeys shows and hides with that action. With
        // autoBalloon hidden, "print, divider, autoBalloon, divider, renumber" shows as "print,
        // divider, renumber", one divider instead of two.
        if (divider && (id == ViewerCommand::autoBalloon || id == ViewerCommand::apiKeys)) {
            connect(action, &QAction::visibleChanged, divider,
                [divider, action] { divider->setVisible(action->isVisible()); });
            // Sets the starting state, because visibleChanged only reports later changes.
            divider->setVisible(action->isVisible());
        }
        divider = nullptr;
    }
}

void ViewerAppBar::setBalloonCount(qsizetype count)
{
    // The count is shown as a plain number before a fixed word: 12 gives "12 balloons".
    m_countChip->setText(QString::number(count) + QStringLiteral(" balloons"));
}

void ViewerAppBar::setContinuousScan(bool on)
{
    m_scanChip->setVisible(on);
}

void ViewerAppBar::setRecognitionOn(bool on)
{
    // The tooltip goes on the action, not the button, so the button binding carries it to the
    // button.
    m_actions.action(ViewerCommand::toggleRecognition)
        ->setToolTip(on ? QStringLiteral("AI ON — tap to disable")
                        : QStringLiteral("AI OFF — tap to enable"));
    m_recognitionButton->setIconColor(on ? QColor::fromRgba(recognitionOnColor) : kIconOff);
}

void ViewerAppBar::setMinimapShown(bool shown)
{
    m_actions.action(ViewerCommand::toggleMinimap)
        ->setToolTip(shown ? QStringLiteral("Hide Navigator Minimap")
                           : QStringLiteral("Show Navigator Minimap (Top-Right)"));
    m_minimapButton->setIconColor(shown ? QColor::fromRgba(minimapOnColor) : kIconOff);
}

void ViewerAppBar::setRightPanelShown(bool shown)
{
    // Shows chevron_right while the panel is shown and chevron_left while it is hidden.
    m_panelButton->setIcon(
        shown ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"));
}

void ViewerAppBar::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor tint = theme.titleBarText;
    // The chip's background is the title-bar text colour at 14% opacity, so it follows the theme;
    // applyTheme rebuilds it on every theme change.
    tint.setAlphaF(0.14f);
    m_countChip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                              " border-radius: 11px; padding: 3px 10px; }")
                                   .arg(cssColor(tint), cssColor(theme.titleBarText)));
}

} // namespace markora
