/*
 * Shows one project's status, customer, creation date and notes as a single fixed-height row
 * inside a horizontally scrolling area. setProject fills the labels and keeps a copy of the
 * project so showStatusMenu can tell which status is current. Picking a menu entry only emits
 * statusRequested: the pill changes only when setProject is called again. applyTheme runs at
 * construction and on every ActiveTheme change, and paintEvent lays a tint behind the transparent
 * row.
 */
#include "widgets/project_detail/project_banner.h"

#include "models/project_status_style.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/project_detail/status_pill_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>

namespace markora {

namespace {

const QColor kStrip = QColor::fromRgba(0x140284C7); // 0xFF0284C7 at 8 %

// Fixed at 18 pixels to match the 18-pixel icon pixmaps that applyTheme sets on these labels.
QLabel *iconLabel()
{
    auto *label = new QLabel;
    label->setFixedSize(18, 18);
    return label;
}

// Plain text, so a customer name or note that holds markup is shown literally rather than as rich
// text.
QLabel *textLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(AppFonts::inter(12.5, QFont::Medium));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ProjectBanner::ProjectBanner(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("projectBanner"));
    setFrameShape(QFrame::NoFrame);
    // Resizable content lets the row fill the viewport when there is room; when the viewport is
    // narrower than the row's minimum width, the horizontal bar appears instead.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(52);
    // A thin bar: it only shows when the window is too narrow for the whole row.
    setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:horizontal { height: 4px; }"));

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);
    m_pill = new StatusPillButton;
    connect(m_pill, &QAbstractButton::clicked, this, &ProjectBanner::showStatusMenu);
    layout->addWidget(m_pill);
    layout->addSpacing(12);
    m_customerIcon = iconLabel();
    m_customer = textLabel(QStringLiteral("bannerCustomer"));
    layout->addWidget(m_customerIcon);
    layout->addWidget(m_customer);
    layout->addSpacing(16);
    m_dateIcon = iconLabel();
    m_date = textLabel(QStringLiteral("bannerDate"));
    layout->addWidget(m_dateIcon);
    layout->addWidget(m_date);
    layout->addSpacing(16);
    m_notesIcon = iconLabel();
    m_notes = textLabel(QStringLiteral("bannerNotes"));
    layout->addWidget(m_notesIcon);
    layout->addWidget(m_notes);
    // The trailing stretch keeps every item packed to the left when the row is wider than its
    // content.
    layout->addStretch(1);
    setWidget(row);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ProjectBanner::applyTheme);
    applyTheme();
}

void ProjectBanner::setProject(const Project &project)
{
    m_project = project;
    m_pill->setStatus(project.status);
    m_customer->setText(project.customer);
    // A fixed US English locale keeps the abbreviated month name the same whatever the system
    // language is.
    m_date->setText(QLocale(QLocale::English, QLocale::UnitedStates)
                        .toString(project.createdAt, QStringLiteral("MMM d, yyyy")));
    const QString notes = project.notes.value_or(QString()).trimmed();
    // One line: a note typed with line breaks still reads as one.
    m_notes->setText(
        notes.isEmpty() ? QStringLiteral("No notes") : QString(notes).replace(u'\n', u' '));
    // The tooltip keeps the trimmed note with its line breaks. For an empty note it is empty too,
    // so no tooltip appears over "No notes".
    m_notes->setToolTip(notes);
}

void ProjectBanner::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor muted = theme.text;
    muted.setAlphaF(0.75f);
    // Pixmaps are rendered at the widget's device pixel ratio so they stay sharp on high-density
    // screens.
    const qreal dpr = devicePixelRatioF();
    m_customerIcon->setPixmap(MaterialIcon::pixmap(QStringLiteral("business"), 18, muted, dpr));
    m_dateIcon->setPixmap(MaterialIcon::pixmap(QStringLiteral("calendar_today"), 18, muted, dpr));
    m_notesIcon->setPixmap(MaterialIcon::pixmap(QStringLiteral("info_outline"), 18, muted, dpr));
    for (QLabel *label : {m_customer, m_date, m_notes})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    update();
}

void ProjectBanner::showStatusMenu()
{
    // Built on the stack and run with exec, so the menu and its actions are destroyed as soon as a
    // choice is made or the menu is dismissed.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("statusMenu"));
    // Every status is listed, including the current one, which is shown checked and bold.
    for (const ProjectStatus status : enumValues<ProjectStatus>()) {
        const ProjectStatusStyle style = ProjectStatusStyle::of(status);
        const bool current = status == m_project.status;
        QAction *action
            = menu.addAction(MaterialIcon::icon(style.icon, style.color, 18), style.label);
        action->setObjectName(QStringLiteral("status_") + enumName(status));
        action->setCheckable(true);
        action->setChecked(current);
        if (current) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        // The lambda captures the status by value. The banner only emits the request; m_project
        // and the pill stay as they are.
        connect(
            action, &QAction::triggered, this, [this, status] { Q_EMIT statusRequested(status); });
    }
    // Anchored at the pill's left edge, 4 pixels below its bottom.
    menu.exec(m_pill->mapToGlobal(QPoint(0, m_pill->height() + 4)));
}

void ProjectBanner::paintEvent(QPaintEvent *event)
{
    {
        // A scroll area's paint events are for its viewport, so the tint is painted there. The
        // inner block ends this painter before the base class handles the event.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), kStrip);
    }
    QScrollArea::paintEvent(event);
}

} // namespace markora
