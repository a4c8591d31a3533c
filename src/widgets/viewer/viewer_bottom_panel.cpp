/*
 * Builds the viewer's bottom panel: a 40 px header with two tabs and a close button, above a
 * stacked widget whose pages match the tabs. Page 0 is a placeholder until setInspectionTable
 * swaps in the real table; page 1 is the balloon summary, fed by setBalloons. The tab bar's
 * currentChanged drives the stack, so tab index and page index must stay equal. Theme changes
 * restyle the tabs and repaint the background and the header divider.
 */
#include "widgets/viewer/viewer_bottom_panel.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/viewer_summary.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace markora {

ViewerBottomPanel::ViewerBottomPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("bottomPanelHeader"));
    // The 40 px height is matched by the divider line that paintEvent draws at y = 40.
    header->setFixedHeight(40);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 6, 0);
    row->setSpacing(4);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("bottomTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    m_tabs->addTab(QStringLiteral("Inspection Table"));
    m_tabs->addTab(QStringLiteral("Summary"));
    row->addWidget(m_tabs, 0, Qt::AlignBottom);
    row->addStretch(1);
    m_close = new IconButton(QStringLiteral("close"), QStringLiteral("Close panel"));
    m_close->setObjectName(QStringLiteral("closeBottomPanel"));
    m_close->setFixedSize(30, 30);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &IconButton::clicked, this, &ViewerBottomPanel::closeRequested);
    row->addWidget(m_close);
    column->addWidget(header);

    // Page order must match tab order (0 table, 1 summary), because the tab index is passed
    // straight to setCurrentIndex.
    m_stack = new QStackedWidget;
    // Holds the inspection table's place until the table exists.
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("inspectionTableSlot"));
    m_stack->addWidget(table);
    m_summary = new ViewerSummary;
    m_stack->addWidget(m_summary);
    column->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ViewerBottomPanel::applyTheme);
    applyTheme();
}

void ViewerBottomPanel::setBalloons(const QList<Balloon> &balloons)
{
    m_summary->setBalloons(balloons);
}

void ViewerBottomPanel::setInspectionTable(QWidget *table)
{
    QWidget *old = m_stack->widget(0);
    // A null table is ignored, and so is the table already in place.
    if (!table || old == table)
        return;
    const bool current = m_stack->currentIndex() == 0;
    // Inserting at 0 first shifts the old page to index 1, so removing it leaves the new table at
    // 0 and the summary at 1. The stack's current page is not the new table after the swap, so the
    // table view is restored only if it was showing.
    m_stack->insertWidget(0, table);
    m_stack->removeWidget(old);
    // The placeholder or previous table is deleted later, once the stack has let go of it.
    old->deleteLater();
    if (current)
        m_stack->setCurrentIndex(0);
}

ViewerBottomPanel::Tab ViewerBottomPanel::currentTab() const
{
    // Any index other than 1, including -1 with no tabs, maps to the inspection table.
    return m_tabs->currentIndex() == 1 ? Tab::summary : Tab::inspectionTable;
}

void ViewerBottomPanel::setCurrentTab(Tab tab)
{
    // The enum's value is used as the tab index, so Tab's values must follow the tab order.
    m_tabs->setCurrentIndex(int(tab));
}

void ViewerBottomPanel::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: transparent; }"
                       "QTabBar::tab { background: transparent; color: %1; padding: 9px 14px;"
                       " border: none; border-bottom: 2px solid transparent; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(cssColor(theme.unselectedTab), cssColor(theme.primary)));
    // Repaints, so paintEvent picks up the new surface and border colours.
    update();
}

void ViewerBottomPanel::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.fillRect(rect(), theme.surface);
    // A 1 px border line under the 40 px header.
    p.fillRect(QRect(0, 40, width(), 1), theme.border);
}

} // namespace markora
