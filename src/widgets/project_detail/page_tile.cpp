/*
 * A clickable page tile made of two children over its own painting: a PdfThumbnail for the page
 * image and a painted check badge, both letting mouse events through to the button. resizeEvent
 * places the image above the caption strip and the badge at the top-right corner. paintEvent draws
 * the grey card, the caption strip and the border, and setMarked toggles the badge and the marked
 * colours.
 */
#include "widgets/project_detail/page_tile.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/painted_widget.h"
#include "widgets/project_detail/pdf_thumbnail.h"

#include <QPainter>
#include <QPainterPath>

namespace markora {

namespace {

const QColor kMarked = QColor::fromRgba(0xFF0284C7);
constexpr qreal kRadius = 8;
constexpr qreal kCaptionHeight = 24;

} // namespace

PageTile::PageTile(const QString &filePath, int pageIndex, int height, QWidget *parent)
    : QAbstractButton(parent)
    , m_pageIndex(pageIndex)
    , m_height(height)
    , m_thumbnail(new PdfThumbnail(filePath, pageIndex, this))
    , m_badge(new PaintedWidget(
          [](QPainter &p, const QSize &size) {
              // The circle is inset by half its 1.5 pen width so the white outline stays inside
              // the badge; the check is inset 3 pixels.
              p.setRenderHint(QPainter::Antialiasing);
              const QRectF badge(0, 0, size.width(), size.height());
              p.setPen(QPen(Qt::white, 1.5));
              p.setBrush(kMarked);
              p.drawEllipse(badge.adjusted(0.75, 0.75, -0.75, -0.75));
              MaterialIcon::paint(
                  p, QStringLiteral("check"), badge.adjusted(3, 3, -3, -3), Qt::white);
          },
          this))
{
    setObjectName(QStringLiteral("pageTile_%1").arg(pageIndex));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Page %1").arg(pageIndex + 1));
    // The width is always kWidth; only the height comes from the caller, and sizeHint reports the
    // same pair.
    setFixedSize(kWidth, height);
    // Clicks on the page image belong to the tile.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setVisible(false);
}

void PageTile::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    // The badge is a child widget, so it is shown or hidden rather than painted.
    m_badge->setVisible(marked);
    update();
}

QSize PageTile::sizeHint() const
{
    return {kWidth, m_height};
}

QRectF PageTile::captionRect() const
{
    return {0, height() - kCaptionHeight, qreal(width()), kCaptionHeight};
}

void PageTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const int inset = 3;
    // The image is inset 3 pixels at the top and sides and ends exactly at the caption strip: in a
    // 90 × 120 tile it is 84 × 93 from (3, 3).
    m_thumbnail->setGeometry(
        inset, inset, width() - 2 * inset, height() - int(kCaptionHeight) - inset);
    // A 19-pixel badge 6 pixels from the top and right edges; raise keeps it above the thumbnail.
    m_badge->setGeometry(width() - 25, 6, 19, 19);
    m_badge->raise();
}

void PageTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PageTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PageTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    // Inset by half kMarkedBorder so even the thickest border stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);

    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    // The card gets the same light grey on every theme, behind the page image.
    p.fillPath(shape, QColor::fromRgba(0xFFF5F5F5));

    // Caption strip, clipped to the tile's rounded bottom.
    p.save();
    p.setClipPath(shape);
    const QRectF caption = captionRect();
    p.fillRect(caption,
        m_marked ? kMarked
                 : (theme.isDark ? theme.surface.lighter(130) : QColor::fromRgba(0xFFE2E8F0)));
    p.restore();
    p.setFont(AppFonts::inter(11, m_marked ? QFont::Bold : QFont::DemiBold));
    p.setPen(m_marked ? QColor(Qt::white) : theme.text);
    p.drawText(caption, Qt::AlignCenter, QStringLiteral("Page %1").arg(m_pageIndex + 1));

    QColor border = m_marked ? kMarked : theme.border;
    // Hover tints only an unmarked tile's border.
    if (!m_marked && m_hovered)
        border = kMarked.lighter(130);
    p.setPen(QPen(border, m_marked ? kMarkedBorder : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, kRadius, kRadius);
}

} // namespace markora
