/*
 * Draws the project list as a grid of cards and turns clicks on them into requests. Each card is
 * painted once into a pixmap kept in m_cardCache, keyed on every project field the card shows.
 * paintEvent draws the visible pixmaps and adds the hover outline, arrow and focus ring live, so
 * hovering never redraws a card. The cache is dropped when the theme changes, when the cell size
 * changes or when it passes 600 entries. moreButtonRect and statusPillRect give the same
 * rectangles to paintCard, the click handler and the tooltip, and clicks lead to the card menu,
 * the status menu or openRequested.
 */
#include "widgets/projects/project_grid_view.h"

#include "models/project_status_style.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace markora {

namespace {

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

// A chip: rounded, tinted fill, thin border, optional leading icon and trailing arrow.
struct ChipSpec
{
    QString icon;
    QString text;
    QColor color;
    bool arrow = false;
};

// 8 px padding on each side, 18 for a 14 px icon plus gap, the text advance, and 16 for the arrow.
// For example, 40 px of text with icon and arrow gives 16 + 18 + 40 + 16 = 90.
qreal chipWidth(const ChipSpec &chip)
{
    const QFontMetricsF fm(AppFonts::inter(11, QFont::DemiBold));
    return 16 + (chip.icon.isEmpty() ? 0 : 18) + fm.horizontalAdvance(chip.text)
        + (chip.arrow ? 16 : 0);
}

void paintChip(QPainter &p, const QRectF &r, const ChipSpec &chip)
{
    p.setPen(QPen(withAlpha(chip.color, 0.35), 1));
    p.setBrush(withAlpha(chip.color, 0.15));
    // A corner radius of half the height makes both ends fully round.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    qreal x = r.left() + 8;
    if (!chip.icon.isEmpty()) {
        MaterialIcon::paint(p, chip.icon, QRectF(x, r.center().y() - 7, 14, 14), chip.color);
        x += 18;
    }
    p.setPen(chip.color);
    const QFont font = AppFonts::inter(11, QFont::DemiBold);
    p.setFont(font);
    // When an arrow is drawn the text box stops 16 px short of the right edge, so long text is
    // elided before the arrow.
    const QRectF text(x, r.top(), r.right() - x - (chip.arrow ? 16 : 0), r.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(font).elidedText(chip.text, Qt::ElideRight, text.width() + 0.5));
    if (chip.arrow)
        MaterialIcon::paint(p, QStringLiteral("arrow_drop_down"),
            QRectF(r.right() - 20, r.center().y() - 8, 16, 16), chip.color);
}

} // namespace

ProjectGridView::ProjectGridView(QWidget *parent)
    : CardGridView(parent)
{
    setObjectName(QStringLiteral("projectGrid"));
    setAccessibleName(QStringLiteral("Projects"));
    // Cached pixmaps carry the old theme's colours, so a theme change throws them all away.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        m_cardCache.clear();
        viewport()->update();
    });
}

void ProjectGridView::setProjects(const QList<Project> &projects)
{
    m_projects = projects;
    // The hovered index pointed into the old list; clearing it keeps the outline from landing on
    // whichever project now has that index.
    clearHover();
    cardsChanged();
    updateScrollRange();
    viewport()->update();
}

int ProjectGridView::maxCellWidth(int windowWidth)
{
    // Compared with the window width, not the view's, so wide windows allow 360 px cells and
    // narrower ones 300.
    return windowWidth > kBreakpoint ? 360 : 300;
}

int ProjectGridView::columnCount() const
{
    const int windowWidth = window() ? window()->width() : width();
    return columnsFor(usableWidth(), maxCellWidth(windowWidth), kSpacing);
}

QSizeF ProjectGridView::cellSize() const
{
    const qreal w = cellWidthFor(usableWidth(), columnCount(), kSpacing);
    // Height follows width through kAspect, so every cell keeps the same proportions.
    return {w, w / kAspect};
}

bool ProjectGridView::viewportEvent(QEvent *event)
{
    // Shows the tooltip only over a status pill and hides any tooltip elsewhere; the event is
    // consumed in both cases.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        if (index >= 0
            && statusPillRect(cardRect(index), m_projects.at(index)).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Change status"), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QRectF ProjectGridView::moreButtonRect(const QRectF &card)
{
    // A 32 px square 44 px in from the card's right edge and 14 px down; paintCard draws the icon
    // inside it and mouseReleaseEvent tests clicks against it.
    return {card.right() - 44, card.top() + 14, 32, 32};
}

QRectF ProjectGridView::statusPillRect(const QRectF &card, const Project &project) const
{
    const ProjectStatusStyle style = ProjectStatusStyle::of(project.status);
    // Built from the same chip spec paintCard draws, with icon and arrow, so the clickable area
    // matches the painted pill.
    const ChipSpec chip {style.icon, style.label, style.color, true};
    return {card.left() + 14, card.top() + 60, chipWidth(chip), 24};
}

void ProjectGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    // With no projects nothing is drawn, focus ring included.
    if (m_projects.isEmpty())
        return;
    for (int index = firstVisibleIndex(); index < m_projects.size(); ++index) {
        const QRectF r = cardRect(index);
        // Cards run in index order from top to bottom, so the first card starting below the dirty
        // area ends the loop.
        if (r.top() > dirty.bottom())
            break;
        if (!r.intersects(dirty))
            continue;
        const QPixmap &picture = cardPicture(m_projects.at(index), r.size());
        p.drawPixmap(r.topLeft(), picture);
        // Drawn over the cached picture, so a hover change never invalidates the cache.
        if (index == hoveredIndex()) {
            const AppTheme &theme = ActiveTheme::instance().theme();
            p.setPen(QPen(withAlpha(theme.primary, 0.8), theme.cardBorderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            MaterialIcon::paint(p, QStringLiteral("arrow_forward"),
                QRectF(r.right() - 30, r.bottom() - 30, 16, 16), theme.primary);
        }
    }
    paintFocusRing(p, 10);
}

QString ProjectGridView::cardAccessibleName(int index) const
{
    // value() gives a default Project for an index out of range, so the name is then empty.
    return m_projects.value(index).name;
}

QString ProjectGridView::cardAccessibleDescription(int index) const
{
    // Lists only the filled-in fields, with status always last; a project with revision A and no
    // part number or customer reads "Revision A, Status " followed by the status label.
    const Project project = m_projects.value(index);
    QStringList parts;
    if (!project.partNumber.isEmpty())
        parts << QStringLiteral("Part number ") + project.partNumber;
    if (!project.revision.isEmpty())
        parts << QStringLiteral("Revision ") + project.revision;
    if (!project.customer.isEmpty())
        parts << QStringLiteral("Customer ") + project.customer;
    parts << QStringLiteral("Status ") + ProjectStatusStyle::of(project.status).label;
    return parts.join(QStringLiteral(", "));
}

void ProjectGridView::activateCard(int index)
{
    Q_EMIT openRequested(m_projects.at(index));
}

void ProjectGridView::showCardMenu(int index, const QPoint &globalPos)
{
    openCardMenu(m_projects.at(index), globalPos);
}

void ProjectGridView::requestCardDelete(int index)
{
    Q_EMIT deleteRequested(m_projects.at(index));
}

const QPixmap &ProjectGridView::cardPicture(const Project &project, const QSizeF &size)
{
    // All cards share one cell size, so after a resize every cached picture has the wrong size and
    // all are cleared.
    if (size != m_cacheCellSize) {
        m_cardCache.clear();
        m_cacheCellSize = size;
    }
    // Everything a card shows is in the key, so a changed project draws afresh.
    const QString key = project.id + u'|' + project.name + u'|' + project.partNumber + u'|'
        + project.revision + u'|' + project.customer + u'|' + QString::number(int(project.status))
        + u'|' + QString::number(project.updatedAt.toMSecsSinceEpoch());
    auto it = m_cardCache.find(key);
    if (it != m_cardCache.end())
        return *it;
    // Past 600 pictures the cache is emptied as a whole rather than evicting single entries.
    if (m_cardCache.size() > 600)
        m_cardCache.clear();
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels plus one to cover rounding: a 300×200 cell at ratio 1.5 gives a
    // 451×301 pixmap.
    QPixmap picture((size * dpr).toSize() + QSize(1, 1));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter cp(&picture);
        cp.setRenderHint(QPainter::Antialiasing);
        paintCard(cp, QRectF(QPointF(0, 0), size), project);
    }
    // Returns a reference into the cache that stays valid only until the cache next changes;
    // paintEvent draws it before asking for the next card.
    return *m_cardCache.insert(key, picture);
}

void ProjectGridView::paintCard(QPainter &p, const QRectF &r, const Project &project) const
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const ProjectStatusStyle style = ProjectStatusStyle::of(project.status);
    const qreal radius = 10;

    // The shadow is one translucent rounded rect 1.5 px lower, drawn only when the theme has
    // elevation.
    if (theme.cardElevation > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 23, 42, 18));
        p.drawRoundedRect(r.translated(0, 1.5), radius, radius);
    }
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, theme.surface);
    p.save();
    // Clipping to the card shape makes the 4 px top strip follow the rounded corners.
    p.setClipPath(shape);
    QLinearGradient strip(r.topLeft(), r.topRight());
    strip.setColorAt(0, style.color);
    strip.setColorAt(1, QColor::fromRgba(0xFF1565C0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 4), strip);
    p.restore();
    p.setPen(QPen(theme.border, theme.cardBorderWidth));
    p.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the line falls on whole pixels inside the card.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // Folder tile, name and the "more" button.
    const QRectF tile(r.left() + 14, r.top() + 16, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(style.color, 0.12));
    p.drawRoundedRect(tile, 8, 8);
    MaterialIcon::paint(p, QStringLiteral("folder"), tile.adjusted(7, 7, -7, -7), style.color);
    const QRectF more = moreButtonRect(r);
    const QFont nameFont = AppFonts::inter(15, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(theme.text);
    const qreal nameLeft = tile.right() + 10;
    // The name runs from 10 px after the tile to 6 px before the more button and is elided to fit.
    const QRectF nameRect(nameLeft, tile.top(), more.left() - 6 - nameLeft, tile.height());
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(nameFont).elidedText(project.name, Qt::ElideRight, nameRect.width()));
    MaterialIcon::paint(
        p, QStringLiteral("more_vert"), more.adjusted(6, 6, -6, -6), withAlpha(theme.text, 0.7));

    // Chips: status pill, part number, revision.
    QRectF chipRect = statusPillRect(r, project);
    paintChip(p, chipRect, {style.icon, style.label, style.color, true});
    const QColor neutral
        = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF475569);
    // A chip that does not fit beside the last one starts a second row (larger text, long
    // part numbers), and one wider than the card is shortened, so none is ever left out.
    const qreal rowLeft = r.left() + 14;
    const qreal rowRight = r.right() - 12;
    const auto addChip = [&](const QString &text) {
        const ChipSpec chip {{}, text, neutral, false};
        const qreal w = qMin(chipWidth(chip), rowRight - rowLeft);
        // On a card at x 0 that is 300 wide, the row spans 14 to 288. After a status pill ending
        // at 104, a 200 px chip would end at 310, so it moves to x 14 on a second row at y 90 (60
        // + 24 + 6).
        QRectF next(chipRect.right() + 6, chipRect.top(), w, chipRect.height());
        if (next.right() > rowRight)
            next.moveTopLeft(QPointF(rowLeft, chipRect.bottom() + 6));
        paintChip(p, next, chip);
        chipRect = next;
    };
    if (!project.partNumber.isEmpty())
        addChip(QStringLiteral("P/N: ") + project.partNumber);
    if (!project.revision.isEmpty())
        addChip(QStringLiteral("REV ") + project.revision);

    const QColor muted = withAlpha(theme.text, 0.65);
    if (!project.customer.isEmpty()) {
        // Placed 10 px below the last chip, so it moves down when the chips wrap.
        const QRectF line(r.left() + 14, chipRect.bottom() + 10, r.width() - 28, 18);
        MaterialIcon::paint(
            p, QStringLiteral("business"), QRectF(line.left(), line.top() + 1, 16, 16), muted);
        p.setPen(muted);
        const QFont font = AppFonts::inter(12);
        p.setFont(font);
        p.drawText(line.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font).elidedText(project.customer, Qt::ElideRight, line.width() - 22));
    }

    // Footer: last change and a forward arrow.
    const QRectF footer(r.left() + 14, r.bottom() - 32, r.width() - 28, 20);
    p.setPen(QPen(withAlpha(theme.border, 0.8), 1));
    p.drawLine(QPointF(r.left() + 14, footer.top() - 6), QPointF(r.right() - 14, footer.top() - 6));
    MaterialIcon::paint(
        p, QStringLiteral("schedule"), QRectF(footer.left(), footer.top() + 2, 15, 15), muted);
    p.setPen(muted);
    p.setFont(AppFonts::inter(11.5));
    p.drawText(footer.adjusted(21, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
        QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(project.updatedAt, QStringLiteral("MMM dd, yyyy")));
    MaterialIcon::paint(p, QStringLiteral("arrow_forward"),
        QRectF(footer.right() - 16, footer.top() + 2, 16, 16), muted);
}

void ProjectGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts only on release of the left button.
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position());
    if (index < 0)
        return;
    // Copied because the menus below run their own event loop and their actions capture the
    // project by value.
    const Project project = m_projects.at(index);
    const QRectF card = cardRect(index);
    const QPoint global = viewport()->mapToGlobal(event->position().toPoint());
    // The more button is tested before the pill and the pill before the rest of the card, so each
    // click has exactly one outcome.
    if (moreButtonRect(card).contains(event->position()))
        openCardMenu(project, global);
    else if (statusPillRect(card, project).contains(event->position()))
        showStatusMenu(project, global);
    else
        Q_EMIT openRequested(project);
}

namespace {

void addStatusActions(QMenu &menu, const Project &project, ProjectGridView *view)
{
    // Adds one checkable action per status. The current status is checked, bold and keeps its own
    // colour, while the others use the text colour. Each action emits statusRequested with the
    // project as it was when the menu opened.
    for (const ProjectStatus status : enumValues<ProjectStatus>()) {
        const ProjectStatusStyle style = ProjectStatusStyle::of(status);
        const bool current = status == project.status;
        QAction *action
            = menu.addAction(MaterialIcon::icon(style.icon,
                                 current ? style.color : ActiveTheme::instance().theme().text, 18),
                style.label);
        // Names are "status_" plus the enum name, so each action can be looked up by a stable
        // name.
        action->setObjectName(QStringLiteral("status_") + enumName(status));
        action->setCheckable(true);
        action->setChecked(current);
        if (current) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        QObject::connect(action, &QAction::triggered, view,
            [view, project, status] { Q_EMIT view->statusRequested(project, status); });
    }
}

} // namespace

void ProjectGridView::openCardMenu(const Project &project, const QPoint &globalPos)
{
    // exec blocks in a nested event loop until an action is chosen or the menu is dismissed; the
    // stack menu and its actions are destroyed on return.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("projectCardMenu"));
    const AppTheme &theme = ActiveTheme::instance().theme();
    QAction *open = menu.addAction(
        MaterialIcon::icon(QStringLiteral("open_in_new"), theme.text, 18), QStringLiteral("Open"));
    connect(open, &QAction::triggered, this, [this, project] { Q_EMIT openRequested(project); });
    menu.addSeparator();
    addStatusActions(menu, project, this);
    menu.addSeparator();
    QAction *remove = menu.addAction(
        MaterialIcon::icon(QStringLiteral("delete_outline"), QColor::fromRgba(0xFFEF4444), 18),
        QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(
        remove, &QAction::triggered, this, [this, project] { Q_EMIT deleteRequested(project); });
    menu.exec(globalPos);
}

void ProjectGridView::showStatusMenu(const Project &project, const QPoint &globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("statusMenu"));
    // The same status actions as the card menu, without Open and Delete.
    addStatusActions(menu, project, this);
    menu.exec(globalPos);
}

} // namespace markora
