/*
 * Paints a project's drawing cards and manages their thumbnails. setDrawings, resizes, showing and
 * thumbnail-choice changes all call scheduleRequestAll, which coalesces them into one queued
 * requestAllThumbs that calls ensureThumb for cards in view first. ensureThumb compares a card's
 * source key with its cached Thumb and starts a load, through PageThumbnailCache for PDFs or a
 * QtConcurrent decode for images; thumbArrived keeps a result only if its generation still
 * matches, then repaints that card. A shimmer timer repaints loading cards until none remain, and
 * allThumbnailsSettled fires once every card has its picture. Painting, tooltips and clicks share
 * the same hot-spot rectangles.
 */
#include "widgets/project_detail/drawing_grid_view.h"

#include "services/thumbnails/page_thumbnail_cache.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/material_icon.h"
#include "widgets/project_detail/icon_thumbnail.h"
#include "widgets/project_detail/pdf_thumbnail.h"

#include <QFontMetricsF>
#include <QFuture>
#include <QHelpEvent>
#include <QImageReader>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace markora {

namespace {

const QColor kThumbBackground = QColor::fromRgba(0xFFF5F5F5);
const QColor kPdfBadge = QColor::fromRgba(0xD9F44336); // red at 85 %
const QColor kImageBadge = QColor::fromRgba(0xD92196F3); // blue at 85 %
const QColor kDelete = QColor::fromRgba(0xFFEF4444);
// Corner radius of each card, also used for its hover border and the keyboard focus ring.
constexpr qreal kRadius = 12;
// 50 ms per shimmer frame gives 20 repaints a second while any card is loading.
constexpr int kShimmerFrameMs = 50;

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

// page is zero-based while the chip shows it one-based: page 0 of a 5-page PDF reads "p.1 / 5".
QString pageChipText(int page, int pageCount)
{
    return QStringLiteral("p.") + QString::number(page + 1) + QStringLiteral(" / ")
        + QString::number(pageCount);
}

// The same font measures the chip in pageChipRect and draws its text in paintCard, so the chip's
// width fits its text.
QFont chipFont()
{
    return AppFonts::inter(11, QFont::DemiBold);
}

// Decodes a raster drawing no larger than it will be shown; a null image when it cannot be
// read (missing, damaged, not an image).
QImage readImageFile(const QString &path, const QSize &bound)
{
    QImageReader reader(path);
    // Applies the file's orientation metadata, so rotated photos come out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only shrinks: an image larger than the bound is decoded straight to the scaled size, for
    // example 4000x3000 into 616x616 gives 616x462, while a smaller one keeps its own size.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Every decoded thumbnail ends in the same premultiplied format, which QPainter draws without
    // converting.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

DrawingGridView::DrawingGridView(ThumbnailChoices *choices, QWidget *parent)
    : CardGridView(parent)
    , m_choices(choices)
{
    setObjectName(QStringLiteral("drawingGrid"));
    setAccessibleName(QStringLiteral("Drawings"));
    m_shimmer.setInterval(kShimmerFrameMs);
    connect(&m_shimmer, &QTimer::timeout, this, &DrawingGridView::animateShimmer);
    connect(
        &ActiveTheme::instance(), &ActiveTheme::changed, this, [this] { viewport()->update(); });
    // m_choices may be null; then no choices exist, every PDF shows page 0 and no card shows an
    // icon.
    if (m_choices) {
        connect(m_choices, &ThumbnailChoices::changed, this, [this] {
            scheduleRequestAll();
            viewport()->update();
        });
    }
}

void DrawingGridView::setDrawings(const QList<Drawing> &drawings)
{
    m_drawings = drawings;
    clearHover();
    cardsChanged();
    // Cached thumbnails survive only for drawings still in the list; kept entries keep their
    // generation, so loads already under way for them still land.
    QHash<QString, Thumb> kept;
    for (const Drawing &drawing : m_drawings) {
        if (auto it = m_thumbs.constFind(drawing.id); it != m_thumbs.constEnd())
            kept.insert(drawing.id, *it);
    }
    m_thumbs = kept;
    updateScrollRange();
    scheduleRequestAll();
    viewport()->update();
}

bool DrawingGridView::isGrid() const
{
    const QWidget *top = window();
    // Mode follows the window's width, not this view's, so the same window width always gives the
    // same layout.
    return (top ? top->width() : width()) > kBreakpoint;
}

int DrawingGridView::columnCount() const
{
    return isGrid() ? columnsFor(usableWidth(), kMaxCellWidth, kGridSpacing) : 1;
}

QSizeF DrawingGridView::cellSize() const
{
    if (!isGrid())
        return {usableWidth(), qreal(kListCardHeight)};
    const qreal w = cellWidthFor(usableWidth(), columnCount(), kGridSpacing);
    // A grid cell is 1.1 times wider than tall: a 275-wide cell is 250 high.
    return {w, w / kAspect};
}

QRectF DrawingGridView::thumbnailRect(const QRectF &card)
{
    // The picture area is the card minus its 60-pixel footer, clamped at zero for cards shorter
    // than the footer.
    return {card.left(), card.top(), card.width(), qMax<qreal>(0, card.height() - kFooterHeight)};
}

QRectF DrawingGridView::deleteRect(const QRectF &card)
{
    // A 36x36 square ending 8 pixels from the card's right edge and centred on the footer: its
    // centre is 30 above the card's bottom.
    return {card.right() - 44, card.bottom() - kFooterHeight / 2.0 - 18, 36, 36};
}

std::optional<QRectF> DrawingGridView::pageChipRect(
    const QRectF &card, const Drawing &drawing) const
{
    if (drawing.type != DrawingType::pdf || drawing.pageCount <= 1)
        return std::nullopt;
    const QRectF thumb = thumbnailRect(card);
    // 16 pixels of padding plus 18 for the layers icon and its gap, plus the width of the text
    // drawn in that chip.
    const qreal width = 16 + 18
        + QFontMetricsF(chipFont())
              .horizontalAdvance(pageChipText(shownPage(drawing), drawing.pageCount));
    // Sits 8 pixels in from the bottom-left corner of the picture area, 24 high, so its 12-radius
    // corners make a pill.
    return QRectF(thumb.left() + 8, thumb.bottom() - 8 - 24, width, 24);
}

int DrawingGridView::shownPage(const Drawing &drawing) const
{
    const int chosen = m_choices ? m_choices->page(drawing.id) : 0;
    // The choice is clamped into the document: a stored page 7 of a 3-page PDF shows page 2, and a
    // page count of 0 gives page 0.
    return qBound(0, chosen, qMax(0, drawing.pageCount - 1));
}

void DrawingGridView::resizeEvent(QResizeEvent *event)
{
    // A new width can change the columns and cell size, hence the scroll range and the picture
    // size thumbnails need.
    CardGridView::resizeEvent(event);
    updateScrollRange();
    scheduleRequestAll();
}

void DrawingGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // requestAllThumbs does nothing while the viewport is hidden, so showing must ask again.
    scheduleRequestAll();
}

// Thumbnails

QString DrawingGridView::sourceOf(const Drawing &drawing) const
{
    // The source key names everything the picture depends on: an icon choice wins over the file,
    // and for a PDF the shown page is part of the key, so choosing another page changes the key
    // and reloads. Fields are separated by newlines.
    if (const std::optional<int> icon = m_choices ? m_choices->icon(drawing.id) : std::nullopt)
        return QStringLiteral("icon\n") + QString::number(*icon);
    if (drawing.filePath.isEmpty())
        return QStringLiteral("demo");
    if (drawing.type == DrawingType::pdf)
        return QStringLiteral("pdf\n") + drawing.filePath + u'\n'
            + QString::number(shownPage(drawing));
    return QStringLiteral("image\n") + drawing.filePath;
}

QSize DrawingGridView::pictureBound() const
{
    // The largest thumbnail area a card can have in the current mode, known from the window
    // alone: asked before the first layout, the answer is already right. Switching to the
    // wider single column asks again.
    const QSize area = isGrid() ? QSize(kMaxCellWidth + 8, kMaxCellWidth + 8)
                                : QSize(kBreakpoint, kListCardHeight);
    // In device pixels: a grid card on a 2x screen gets 616x616, a single-column card 1400x500.
    return area * devicePixelRatioF();
}

void DrawingGridView::ensureThumb(const Drawing &drawing)
{
    const QString source = sourceOf(drawing);
    // operator[] inserts a default Thumb with an empty source for a new drawing; sourceOf never
    // returns an empty string, so such an entry always takes the reload path below.
    Thumb &thumb = m_thumbs[drawing.id];
    if (thumb.source == source) {
        const QSize bound = pictureBound();
        // Only pictures already in are re-requested when they have grown; loading, failed, icon
        // and demo cards are left alone.
        const bool loaded = thumb.state == Thumbnail::page || thumb.state == Thumbnail::image;
        const bool outgrown
            = bound.width() > thumb.bound.width() || bound.height() > thumb.bound.height();
        if (loaded && outgrown) {
            // Bigger cards or a denser screen: ask again, and show the smaller picture until then.
            thumb.generation = m_nextGeneration++;
            startLoad(drawing, thumb);
        }
        return;
    }
    // A new source throws away the old picture and takes a fresh generation, so results still
    // coming for the previous source are dropped.
    thumb = Thumb {source, Thumbnail::loading, {}, {}, {}, m_nextGeneration++};
    if (source.startsWith(u"icon\n")) {
        thumb.state = Thumbnail::icon;
        return;
    }
    if (source == u"demo") {
        thumb.state = Thumbnail::demo;
        return;
    }
    startLoad(drawing, thumb);
    // Shimmer starts only for pictures loaded from scratch; re-requests at a larger size keep
    // showing the smaller image meanwhile.
    if (!m_shimmer.isActive())
        m_shimmer.start();
}

void DrawingGridView::startLoad(const Drawing &drawing, Thumb &thumb)
{
    // The callback captures the id and generation by value rather than the Thumb, which
    // setDrawings may remove or the hash may move before the result arrives.
    const QString id = drawing.id;
    const quint64 generation = thumb.generation;
    // Recording the requested size here is what lets ensureThumb later tell whether the picture
    // has been outgrown.
    thumb.bound = pictureBound();
    if (drawing.type == DrawingType::pdf) {
        PageThumbnailCache::instance().request(drawing.filePath, shownPage(drawing), thumb.bound,
            this,
            [this, id, generation](const QImage &image) { thumbArrived(id, generation, image); });
    } else {
        // The file is decoded on Qt's thread pool; the continuation, given this as context, runs
        // on this object's thread, where m_thumbs can be touched.
        QtConcurrent::run(readImageFile, drawing.filePath, thumb.bound)
            .then(this, [this, id, generation](const QImage &image) {
                thumbArrived(id, generation, image);
            });
    }
}

void DrawingGridView::thumbArrived(
    const QString &drawingId, quint64 generation, const QImage &image)
{
    auto it = m_thumbs.find(drawingId);
    // Drops results for drawings no longer listed and for superseded requests, whose generation is
    // older than the current one.
    if (it == m_thumbs.end() || it->generation != generation)
        return;
    const bool pdf = it->source.startsWith(u"pdf\n");
    it->image = image;
    // The scaled pixmap belongs to the previous image, so it is cleared rather than reused for the
    // new one.
    it->scaled = QPixmap();
    // A null image, as readImageFile returns for a file it cannot read, marks the card as failed.
    it->state = image.isNull() ? Thumbnail::failed : (pdf ? Thumbnail::page : Thumbnail::image);
    for (int i = 0; i < m_drawings.size(); ++i) {
        if (m_drawings.at(i).id == drawingId) {
            // Only the card that received the picture is repainted, not the whole viewport.
            viewport()->update(cardRect(i).toAlignedRect());
            break;
        }
    }
    // Stops the shimmer as soon as nothing is pending, instead of waiting for its next tick to
    // find that out.
    if (thumbnailsSettled()) {
        m_shimmer.stop();
        Q_EMIT allThumbnailsSettled();
    }
}

bool DrawingGridView::thumbnailsSettled() const
{
    for (const Drawing &drawing : m_drawings) {
        const auto it = m_thumbs.constFind(drawing.id);
        // A key that no longer matches counts as waiting: for example after a page choice changes
        // but before requestAllThumbs has run.
        if (it == m_thumbs.constEnd() || it->state == Thumbnail::loading
            || it->source != sourceOf(drawing))
            return false;
    }
    return true;
}

DrawingGridView::Thumbnail DrawingGridView::thumbnailState(const QString &drawingId) const
{
    const auto it = m_thumbs.constFind(drawingId);
    // A drawing with no entry yet reports loading, just as paintThumbnail would show it.
    return it == m_thumbs.constEnd() ? Thumbnail::loading : it->state;
}

void DrawingGridView::scheduleRequestAll()
{
    // Many triggers in one event-loop turn, such as a burst of resize events, produce a single
    // pass.
    if (m_requestScheduled)
        return;
    m_requestScheduled = true;
    QMetaObject::invokeMethod(this, &DrawingGridView::requestAllThumbs, Qt::QueuedConnection);
}

void DrawingGridView::requestAllThumbs()
{
    // Cleared first, so a trigger arriving during or after this pass schedules another.
    m_requestScheduled = false;
    // Until the view is shown and laid out, neither the cards in view nor the size their
    // pictures need are known; showing and resizing ask again.
    if (!viewport()->isVisible())
        return;
    // Cards in view first: the workers take requests in order.
    QList<int> order;
    // Cards visible now are requested before the rest, so the worker queues serve them first.
    const QRectF view = viewport()->rect();
    for (int i = 0; i < m_drawings.size(); ++i) {
        if (cardRect(i).intersects(view))
            order.append(i);
    }
    for (int i = 0; i < m_drawings.size(); ++i) {
        if (!order.contains(i))
            order.append(i);
    }
    for (int i : std::as_const(order))
        ensureThumb(m_drawings.at(i));
    // Emitted here too because a pass may leave everything settled without any load completing,
    // for instance when every card shows an icon or the demo, and then thumbArrived never runs.
    if (thumbnailsSettled())
        Q_EMIT allThumbnailsSettled();
}

void DrawingGridView::animateShimmer()
{
    // Repaints only loading areas inside the viewport, yet stops the timer only when no card at
    // all is loading, including cards scrolled out of view.
    bool any = false;
    const QRect view = viewport()->rect();
    for (int i = 0; i < m_drawings.size(); ++i) {
        const auto it = m_thumbs.constFind(m_drawings.at(i).id);
        if (it == m_thumbs.constEnd() || it->state != Thumbnail::loading)
            continue;
        any = true;
        const QRect area = thumbnailRect(cardRect(i)).toAlignedRect();
        if (area.intersects(view))
            viewport()->update(area);
    }
    if (!any)
        m_shimmer.stop();
}

const QPixmap &DrawingGridView::demoPixmap(const QSizeF &size)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (size * dpr).toSize();
    // One cached pixmap serves every demo card of the same size; it is rebuilt only when the
    // device-pixel size changes, and an empty size keeps the old one.
    if (m_demo.size() != pixels && !pixels.isEmpty()) {
        m_demo = QPixmap(pixels);
        m_demo.setDevicePixelRatio(dpr);
        m_demo.fill(Qt::white);
        QPainter p(&m_demo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The demo page is painted in 1200x900 page units, scaled to the pixmap's logical size.
        p.scale(size.width() / 1200.0, size.height() / 900.0);
        DemoDrawingCanvas::paintPage(p);
    }
    return m_demo;
}

// Painting

void DrawingGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    if (m_drawings.isEmpty())
        return;
    // Cards are ordered top to bottom, so the scan starts at the first visible one and stops at
    // the first card below the damaged area.
    for (int index = firstVisibleIndex(); index < m_drawings.size(); ++index) {
        const QRectF r = cardRect(index);
        if (r.top() > dirty.bottom())
            break;
        if (!r.intersects(dirty))
            continue;
        // Painting a card also makes sure its thumbnail is requested, covering cards painted
        // before the queued request pass runs.
        ensureThumb(m_drawings.at(index));
        paintCard(p, r, m_drawings.at(index), index == hoveredIndex());
    }
    paintFocusRing(p, kRadius);
}

QString DrawingGridView::cardAccessibleName(int index) const
{
    return m_drawings.value(index).name;
}

QString DrawingGridView::cardAccessibleDescription(int index) const
{
    const Drawing drawing = m_drawings.value(index);
    if (drawing.filePath.isEmpty())
        return QStringLiteral("Demo drawing");
    if (drawing.type != DrawingType::pdf)
        return QStringLiteral("Image");
    return drawing.pageCount == 1 ? QStringLiteral("PDF, 1 page")
                                  : QStringLiteral("PDF, %1 pages").arg(drawing.pageCount);
}

void DrawingGridView::activateCard(int index)
{
    Q_EMIT openRequested(m_drawings.at(index));
}

void DrawingGridView::showCardMenu(int index, const QPoint &globalPos)
{
    // The keyboard's way to the card's hot spots: open, choose the thumbnail page, delete.
    const Drawing drawing = m_drawings.at(index);
    // drawing is a copy, so the actions emit it even if the list changes while the menu is open.
    const AppTheme &theme = ActiveTheme::instance().theme();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("drawingCardMenu"));
    connect(menu.addAction(MaterialIcon::icon(QStringLiteral("open_in_new"), theme.text, 18),
                QStringLiteral("Open")),
        &QAction::triggered, this, [this, drawing] { Q_EMIT openRequested(drawing); });
    // The page option appears only for cards that show a page chip, that is PDFs with more than
    // one page.
    if (pageChipRect(cardRect(index), drawing)) {
        connect(menu.addAction(MaterialIcon::icon(QStringLiteral("layers"), theme.text, 18),
                    QStringLiteral("Choose Thumbnail Page")),
            &QAction::triggered, this, [this, drawing] { Q_EMIT pageChipRequested(drawing); });
    }
    menu.addSeparator();
    QAction *remove = menu.addAction(
        MaterialIcon::icon(QStringLiteral("delete_outline"), QColor::fromRgba(0xFFEF4444), 18),
        QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(
        remove, &QAction::triggered, this, [this, drawing] { Q_EMIT deleteRequested(drawing); });
    menu.exec(globalPos);
}

void DrawingGridView::requestCardDelete(int index)
{
    Q_EMIT deleteRequested(m_drawings.at(index));
}

void DrawingGridView::paintThumbnail(QPainter &p, const QRectF &area, const Drawing &drawing)
{
    p.fillRect(area, kThumbBackground);
    Thumb &thumb = m_thumbs[drawing.id];
    switch (thumb.state) {
    case Thumbnail::icon:
        // With no choice the index passed is -1.
        IconThumbnail::paint(p, area, m_choices ? m_choices->icon(drawing.id).value_or(-1) : -1);
        break;
    case Thumbnail::demo: {
        // Fits the 4:3 demo page into the area less 8 pixels on each side and centres it: a
        // 300x212 area leaves 284x196, which gives 261.3x196.
        const QSizeF fit
            = QSizeF(1200, 900).scaled(area.size() - QSizeF(16, 16), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fit.width() / 2,
            area.center().y() - fit.height() / 2, fit.width(), fit.height());
        p.drawPixmap(target.topLeft(), demoPixmap(fit));
        break;
    }
    case Thumbnail::loading:
        // Only PDFs get the shimmer placeholder; a loading image card shows just the plain
        // background.
        if (drawing.type == DrawingType::pdf)
            PdfThumbnail::paintLoading(p, area, PdfThumbnail::shimmerPhase());
        break;
    case Thumbnail::failed:
        PdfThumbnail::paintFailure(p, area);
        break;
    case Thumbnail::page:
    case Thumbnail::image:
        // Loaded pictures are inset 6 pixels; the scaled pixmap is passed in so it can be kept
        // between paints.
        PdfThumbnail::paintFitted(p, area.adjusted(6, 6, -6, -6), thumb.image, thumb.scaled);
        break;
    }
}

void DrawingGridView::paintCard(QPainter &p, const QRectF &r, const Drawing &drawing, bool hovered)
{
    const AppTheme &theme = ActiveTheme::instance().theme();

    // Shadow is drawn only when the theme gives cards elevation: a faint copy of the card 1.5
    // pixels lower.
    if (theme.cardElevation > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 23, 42, 18));
        p.drawRoundedRect(r.translated(0, 1.5), kRadius, kRadius);
    }
    QPainterPath shape;
    shape.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(shape, theme.surface);

    // Thumbnail, clipped to the card's rounded top.
    const QRectF thumb = thumbnailRect(r);
    p.save();
    // Intersecting the rounded card with the picture rectangle makes the picture follow the card's
    // rounded top corners.
    p.setClipPath(shape);
    p.setClipRect(thumb, Qt::IntersectClip);
    paintThumbnail(p, thumb, drawing);
    p.restore();

    // Type badge, top right.
    const bool pdf = drawing.type == DrawingType::pdf;
    // Non-PDF cards label themselves with their type's enum name in capitals.
    const QString typeText = pdf ? QStringLiteral("PDF") : enumName(drawing.type).toUpper();
    const QFont badgeFont = AppFonts::inter(10.5, QFont::Bold, 0.6);
    const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(typeText) + 16;
    const QRectF badge(thumb.right() - 8 - badgeWidth, thumb.top() + 8, badgeWidth, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(pdf ? kPdfBadge : kImageBadge);
    p.drawRoundedRect(badge, 6, 6);
    p.setFont(badgeFont);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, typeText);

    // Page chip, bottom left.
    if (const std::optional<QRectF> chip = pageChipRect(r, drawing)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 165));
        p.drawRoundedRect(*chip, 12, 12);
        MaterialIcon::paint(p, QStringLiteral("layers"),
            QRectF(chip->left() + 8, chip->center().y() - 7, 14, 14), Qt::white);
        p.setFont(chipFont());
        p.setPen(Qt::white);
        // Text begins 26 pixels into the chip, after the 14-pixel icon drawn 8 pixels in.
        p.drawText(chip->adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
            pageChipText(shownPage(drawing), drawing.pageCount));
    }

    // Divider and footer: name, import date, delete.
    p.setPen(QPen(withAlpha(theme.border, 0.9), 1));
    p.drawLine(QPointF(r.left(), thumb.bottom()), QPointF(r.right(), thumb.bottom()));
    const QRectF remove = deleteRect(r);
    const qreal left = r.left() + 14;
    // Name and date stop 4 pixels before the delete button, so a long name is elided instead of
    // running under it.
    const qreal textWidth = remove.left() - 4 - left;
    const QFont nameFont = AppFonts::inter(13.5, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(theme.text);
    const QRectF nameRect(left, thumb.bottom() + 10, textWidth, 20);
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(nameFont).elidedText(drawing.name, Qt::ElideRight, textWidth));
    const QColor muted = withAlpha(theme.text, 0.6);
    MaterialIcon::paint(
        p, QStringLiteral("schedule"), QRectF(left, nameRect.bottom() + 4, 13, 13), muted);
    p.setFont(AppFonts::inter(11.5));
    p.setPen(muted);
    p.drawText(QRectF(left + 18, nameRect.bottom() + 1, textWidth - 18, 18),
        Qt::AlignVCenter | Qt::AlignLeft,
        QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(drawing.importedAt, QStringLiteral("MMM d, yyyy")));
    MaterialIcon::paint(
        p, QStringLiteral("delete_outline"), remove.adjusted(8, 8, -8, -8), kDelete);

    // Border last, over the thumbnail's edge.
    p.setPen(QPen(hovered ? withAlpha(theme.primary, 0.85) : theme.border,
        hovered ? qMax<qreal>(1.5, theme.cardBorderWidth) : theme.cardBorderWidth));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps a 1-pixel stroke sharp and inside the card.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// Pointer

bool DrawingGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        QString tip;
        if (index >= 0) {
            const QRectF card = cardRect(index);
            const Drawing &drawing = m_drawings.at(index);
            // Hot spots are checked in a fixed order, delete, then page chip, then the rest of the
            // card, the same order mouseReleaseEvent uses.
            if (deleteRect(card).contains(help->pos()))
                tip = QStringLiteral("Delete drawing");
            else if (const auto chip = pageChipRect(card, drawing);
                     chip && chip->contains(help->pos()))
                tip = QStringLiteral("Choose the thumbnail page");
            else
                tip = drawing.name;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The tooltip event is consumed here, so the base class never shows a tooltip of its own
        // over the cards.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DrawingGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cards act on release of the left button only; other buttons are ignored.
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position());
    if (index < 0)
        return;
    // The drawing is copied before emitting, so receivers that replace the list still get a valid
    // value.
    const Drawing drawing = m_drawings.at(index);
    const QRectF card = cardRect(index);
    if (deleteRect(card).contains(event->position()))
        Q_EMIT deleteRequested(drawing);
    else if (const auto chip = pageChipRect(card, drawing);
             chip && chip->contains(event->position()))
        Q_EMIT pageChipRequested(drawing);
    else
        Q_EMIT openRequested(drawing);
}

} // namespace markora
