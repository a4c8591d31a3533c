/*
 * Draws a scanned page image inside a rounded frame, zoomed on one proposal's box. setPage and
 * setProposals store their inputs and schedule a repaint. paintEvent asks viewRect which region of
 * the page to show, then maps every fractional box into widget coordinates with that same scale.
 * It draws the other proposals as thin outlines, then the current one filled, with a numbered
 * chip. With no current proposal, the whole page is fitted and centred.
 */
#include "widgets/recognition/proposal_preview.h"

#include "widgets/app_fonts.h"
#include "widgets/recognition/recognition_dialog_style.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace markora {

namespace {

// A callout is read comfortably at its printed size or a little above (the page is a 200-dpi
// image); the view never zooms in further, and never out past the whole page.
constexpr double kLargestScale = 1.5;
// Room around the box: five of its widths across, seven of its heights down, so the leader
// and the feature it points at are in view too.
constexpr double kWidthsAcross = 5.0;
constexpr double kHeightsDown = 7.0;

} // namespace

ProposalPreview::ProposalPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("proposalPreview"));
    setMinimumHeight(160);
    setAccessibleName(QStringLiteral("Where the feature sits on the drawing"));
}

void ProposalPreview::setPage(const QImage &page)
{
    m_page = page;
    update();
}

void ProposalPreview::setProposals(const QList<Proposal> &proposals, int current)
{
    m_proposals = proposals;
    // An out-of-range index, including any index into an empty list, is stored as -1. viewRect and
    // paintEvent read -1 as no proposal to zoom on or highlight.
    m_current = current >= 0 && current < proposals.size() ? current : -1;
    update();
}

QRectF ProposalPreview::viewRect() const
{
    // An empty rect here makes paintEvent stop after the background fill, so nothing is drawn
    // without a page or before the widget has a size.
    if (m_page.isNull() || width() <= 0 || height() <= 0)
        return {};
    const double pageWidth = m_page.width();
    const double pageHeight = m_page.height();
    // The scale that fits the whole page: a 400×300 widget over a 1600×2000 page gives min(0.25,
    // 0.15) = 0.15.
    const double fit = std::min(width() / pageWidth, height() / pageHeight);
    double scale = fit;
    QPointF centre(pageWidth / 2, pageHeight / 2);
    if (m_current >= 0) {
        // Boxes are fractions of the page, so they are turned into image pixels before the zoom is
        // worked out.
        const QRectF unit = m_proposals[m_current].box;
        const QRectF box(unit.x() * pageWidth, unit.y() * pageHeight, unit.width() * pageWidth,
            unit.height() * pageHeight);
        // The scale at which the box fills a fifth of the width or a seventh of the height,
        // whichever is tighter. The max(1.0, …) keeps a zero-sized box from dividing by zero. For
        // a 100×40 px box in a 400×300 widget: min(400/500, 300/280) = 0.8.
        const double wanted = std::min(width() / std::max(1.0, box.width() * kWidthsAcross),
            height() / std::max(1.0, box.height() * kHeightsDown));
        // Clamped between the fit scale and 1.5, so the view never shows more than the whole page
        // and never zooms past 1.5. The inner max keeps the range valid when fitting already needs
        // more than 1.5; in that case the fit scale wins.
        scale = std::clamp(wanted, fit, std::max(fit, kLargestScale));
        centre = box.center();
    }
    const double viewWidth = width() / scale;
    const double viewHeight = height() / scale;
    // The page's edge stops the view, unless the page is smaller than the view.
    const auto start = [](double middle, double view, double page) {
        // When the view is larger than the page along an axis, the negative start centres the page
        // in it. Otherwise the start is clamped to 0..page-view, so nothing past the page edge
        // shows: page 1000, view 400, middle 900 gives clamp(700, 0, 600) = 600.
        return view >= page ? (page - view) / 2 : std::clamp(middle - view / 2, 0.0, page - view);
    };
    return QRectF(start(centre.x(), viewWidth, pageWidth),
        start(centre.y(), viewHeight, pageHeight), viewWidth, viewHeight);
}

void ProposalPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres; the same rounded shape clips
    // everything painted before the border.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, 10, 10);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(0xE2, 0xE8, 0xF0));
    const QRectF view = viewRect();
    if (view.isEmpty())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Widget pixels per page pixel. Height would give the same value, because viewRect divides
    // both widget sides by one scale.
    const double scale = width() / view.width();
    const auto toWidget = [&](const QRectF &unit) {
        return QRectF((unit.x() * m_page.width() - view.x()) * scale,
            (unit.y() * m_page.height() - view.y()) * scale, unit.width() * m_page.width() * scale,
            unit.height() * m_page.height() * scale);
    };
    // The unit rect (0,0,1,1) maps to the whole page, so the image is offset and scaled exactly as
    // the boxes are.
    p.drawImage(toWidget(QRectF(0, 0, 1, 1)), m_page);

    const QColor purple = QColor::fromRgba(RecognitionDialogStyle::purple);
    // The others are drawn first so the current box paints over them: kept ones solid translucent
    // purple, dropped ones dashed grey.
    for (qsizetype i = 0; i < m_proposals.size(); ++i) {
        if (i == m_current)
            continue;
        QPen pen(m_proposals[i].kept ? QColor(purple.red(), purple.green(), purple.blue(), 130)
                                     : QColor(0x94, 0xA3, 0xB8),
            1.2, m_proposals[i].kept ? Qt::SolidLine : Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(toWidget(m_proposals[i].box).adjusted(-3, -3, 3, 3), 3, 3);
    }
    if (m_current >= 0) {
        // Padded wider than the others, so the highlight sits outside the box's own outline.
        const QRectF box = toWidget(m_proposals[m_current].box).adjusted(-5, -4, 5, 4);
        p.setPen(QPen(purple, 2.2));
        p.setBrush(QColor(purple.red(), purple.green(), purple.blue(), 36));
        p.drawRoundedRect(box, 4, 4);
        // The item's number, as its card shows it.
        const QString number = QString::number(m_current + 1);
        p.setFont(AppFonts::inter(10.5, QFont::Bold));
        // At least 20 px wide, so a single digit still makes a round pill.
        const double chipWidth = std::max(20.0, p.fontMetrics().horizontalAdvance(number) + 10.0);
        const QRectF chip(box.left(), box.top() - 20, chipWidth, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(purple);
        // A chip that would start within 2 px of the top edge moves below the box instead.
        // Shifting by box height plus 22 puts its top 2 px under the box's bottom.
        p.drawRoundedRect(chip.translated(0, chip.top() < 2 ? box.height() + 22 : 0), 9, 9);
        p.setPen(Qt::white);
        p.drawText(
            chip.translated(0, chip.top() < 2 ? box.height() + 22 : 0), Qt::AlignCenter, number);
    }
    // Clipping is turned off so the border stroke is drawn whole rather than half cut away by the
    // clip path.
    p.setClipping(false);
    p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 10, 10);
}

} // namespace markora
