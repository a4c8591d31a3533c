/*
 * Draws free annotations in canvas units through whatever transform the painter already has.
 * paintAnnotation maps an annotation's stored endpoints through CanvasGeometry::toCanvas and then
 * draws it by type. paint draws a list and then the faint preview of a drag. paintPage maps the
 * canvas size onto a target rectangle first. A text's glow is built by filling the text outline
 * into an alpha mask, blurring it twice with three running box blurs and combining the two
 * results. The glow then becomes a white premultiplied image, keyed by text, font size and
 * resolution. A GlowCache, when one is passed, is the only state kept between paints.
 */
#include "widgets/canvas/annotation_painter.h"

#include "controllers/balloon_geometry.h"
#include "controllers/canvas_geometry.h"
#include "widgets/app_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace markora {

namespace {

// The glow behind a text: two white shadows, blurred by 3 and 6 units. A blur radius b is a
// Gaussian of sigma 0.57735 · b + 0.5.
constexpr std::array<double, 2> glowBlurRadii {3.0, 6.0};
constexpr double textBoxRadius = 3.0;
// The glow is rasterised at about the painter's resolution, but never finer than this many
// pixels per canvas unit: a blur shows no detail, and deep zoom would only cost time.
constexpr double maxGlowResolution = 2.0;
// The lowest resolution glowResolution returns, so a far zoom-out still keeps a few pixels per
// blur.
constexpr double minGlowResolution = 0.25;
// Caps the mask's pixel count: makeGlow lowers its resolution until area · k² fits, however long
// the text or large the font.
constexpr qsizetype maxGlowPixels = 4'000'000;

// Worked values: radius 3 gives sigma 2.23205 and radius 6 gives 3.9641, both in canvas units
// before makeGlow scales them to pixels.
double blurSigma(double blurRadius)
{
    return blurRadius * 0.57735 + 0.5;
}

// Multiplies the colour's own alpha instead of replacing it, so an already translucent colour
// stays proportionally fainter: alpha 0.5 at 0.6 gives 0.3.
QColor withAlpha(QRgb rgb, double alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Round caps soften the shaft's ends; the miter join keeps the arrow head's tip pointed.
QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Inter at the annotation's size and weight 600. The font is made at a whole pixel size and
// scaled, so that fractional sizes keep their proportions.
struct TextFont
{
    QFont font;
    double scale = 1.0;

    // Example: 13.5 rounds to whole 14 with scale 13.5/14 ≈ 0.964. A size of 0 or below uses a
    // 1-pixel font at scale 1.0, and 0.3 uses 1 pixel at scale 0.3.
    explicit TextFont(double fontSize)
    {
        const double whole = std::max(1.0, std::round(fontSize));
        font = AppFonts::canvasInter(whole, QFont::DemiBold);
        scale = fontSize > 0.0 ? fontSize / whole : 1.0;
    }
};

// Texts are laid out on one line.
QString oneLine(const QString &text)
{
    // Each newline and each carriage return becomes one space, so "\r\n" leaves two spaces.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Three running box blurs in a row approximate a Gaussian; their widths for a sigma.
std::array<int, 3> boxesForGauss(double sigma)
{
    // A box of odd width w has variance (w² − 1)/12. The code picks the odd widths lower and lower
    // + 2 around the ideal, and uses m to count how many boxes take the lower one so that the
    // three variances add up to about sigma².
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    // Width 2r + 1 must be odd for a box centred on its pixel.
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n)
        / (-4.0 * lower - 4.0);
    // Example at sigma 2.23205: ideal 4.57 floors to 4 and drops to odd 3, m ≈ 0.76 rounds to 1,
    // giving {3, 5, 5}. A count below 0 makes every box upper; a count above 3 makes every box
    // lower.
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> sizes {};
    for (int i = 0; i < n; ++i)
        sizes[size_t(i)] = i < lowerCount ? lower : upper;
    return sizes;
}

// One box blur along rows (step 1, count per line = length) or columns; outside is empty.
void boxBlurLines(const std::vector<float> &src, std::vector<float> &dst, int lines, int length,
    qsizetype lineStride, qsizetype step, int radius)
{
    // Divides by the full window even at the edges, where the window reaches outside and counts as
    // zero. This fades the glow toward the image border: with r = 1 over [1, 1, 1] the result is
    // [2/3, 1, 2/3].
    const float inverse = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const qsizetype base = line * lineStride;
        const auto at = [&](int i) { return src[size_t(base + i * step)]; };
        float sum = 0.0f;
        // Starts the window at index 0 with entries 0..r, clamped to the line's length.
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            dst[size_t(base + i * step)] = sum * inverse;
            // Each output is written before the window slides: the entry r + 1 ahead comes in and
            // the entry r behind goes out.
            if (i + radius + 1 < length)
                sum += at(i + radius + 1);
            if (i - radius >= 0)
                sum -= at(i - radius);
        }
    }
}

// Each box runs first along rows into scratch and then along columns back into values, so every
// pass ends in values. Width-1 boxes (radius 0) are skipped because they would change nothing.
std::vector<float> gaussianBlur(std::vector<float> values, int width, int height, double sigma)
{
    std::vector<float> scratch(values.size());
    for (const int box : boxesForGauss(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        boxBlurLines(values, scratch, height, width, width, 1, radius);
        boxBlurLines(scratch, values, width, height, 1, width, radius);
    }
    return values;
}

// The glow's resolution for a painter: its pixels per canvas unit in half-octave steps, so
// that a pan or a small zoom finds the glow it drew before.
double glowResolution(const QPainter &painter)
{
    // The square root of |det| is the geometric mean of the x and y scales in device pixels per
    // canvas unit, device pixel ratio included.
    const double raw = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    // A zero, degenerate or NaN transform falls back to 1 pixel per unit.
    if (!(raw > 0.0))
        return 1.0;
    // Rounds log2 to halves: a raw 1.3 has log2 0.379, doubled 0.757 rounds to 1, and 2^0.5 gives
    // 1.414, which is then clamped into [0.25, 2].
    const double stepped = std::exp2(std::round(std::log2(raw) * 2.0) / 2.0);
    return std::clamp(stepped, minGlowResolution, maxGlowResolution);
}

// The white glow around a text outline given relative to the text's anchor, at k pixels per
// canvas unit.
AnnotationPainter::Glow makeGlow(const QPainterPath &outline, double k)
{
    // A margin of three sigmas of the wider blur (about 11.9 units each side) lets the glow fade
    // out before the image's edge.
    const double maxSigma = blurSigma(glowBlurRadii.back());
    const QRectF bounds = outline.boundingRect().adjusted(
        -3.0 * maxSigma, -3.0 * maxSigma, 3.0 * maxSigma, 3.0 * maxSigma);
    // Returns a Glow with a null image, which paintText does not draw.
    if (bounds.isEmpty())
        return {};
    const double area = bounds.width() * bounds.height();
    // Example: 4000 × 600 units at k = 2 would need 9.6 M pixels, so k drops to √(4 M / 2.4 M) ≈
    // 1.29.
    if (area * k * k > double(maxGlowPixels))
        k = std::sqrt(double(maxGlowPixels) / area);
    const int width = std::max(1, int(std::ceil(bounds.width() * k)));
    const int height = std::max(1, int(std::ceil(bounds.height() * k)));

    // The painter lives in its own block so that it ends, and its drawing is finished, before the
    // scanlines are read below.
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        p.translate(-bounds.topLeft());
        p.fillPath(outline, Qt::white);
    }
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(line[x]) / 255.0f;
    }
    std::vector<float> combined(alpha.size(), 0.0f);
    // The sigma is multiplied by k because the blur runs in pixels, not canvas units.
    for (const double radius : glowBlurRadii) {
        const std::vector<float> blurred
            = gaussianBlur(alpha, width, height, blurSigma(radius) * k);
        // Each shadow is drawn over the ones before it.
        for (size_t i = 0; i < combined.size(); ++i)
            combined[i] = blurred[i] + combined[i] * (1.0f - blurred[i]);
    }
    // Every channel equals the alpha, which is premultiplied white at that opacity.
    QImage glow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = std::clamp(combined[size_t(y) * size_t(width) + size_t(x)], 0.0f, 1.0f);
            const int v = int(std::lround(a * 255.0f));
            line[x] = qRgba(v, v, v, v);
        }
    }
    // The size is width / k rather than the outline's size, because the pixel count was rounded up
    // and the image must map back to canvas units without stretching.
    return {.image = glow, .bounds = QRectF(bounds.topLeft(), QSizeF(width / k, height / k))};
}

// Draws the box first, then the glow, then the text on top. The glow's key leaves out the anchor
// because the glow is relative to it, so a moved text reuses its glow.
void paintText(QPainter &painter, const DrawingAnnotation &annotation, const QPointF &anchor,
    AnnotationPainter::GlowCache *cache)
{
    const QString text = oneLine(annotation.text.value_or(QString()));
    const TextFont font(annotation.fontSize);
    const QFontMetricsF metrics(font.font);
    const QSizeF size = AnnotationPainter::textSize(text, annotation.fontSize);

    painter.setPen(QPen(withAlpha(annotation.colorValue, 0.6), 1.0));
    painter.setBrush(withAlpha(0xFFFFFFFF, 0.85));
    painter.drawRoundedRect(AnnotationPainter::textBox(anchor, size), textBoxRadius, textBoxRadius);
    // An empty text still gets its box, sized by textSize's line height.
    if (text.isEmpty())
        return;

    // The text's top-left corner is at (anchor.x, anchor.y − h): the anchor is its lower left.
    const QTransform fromAnchor = QTransform::fromScale(font.scale, font.scale)
        * QTransform::fromTranslate(0.0, -size.height());
    const QTransform toCanvas = fromAnchor * QTransform::fromTranslate(anchor.x(), anchor.y());
    const double k = glowResolution(painter);
    const QString key = text + QLatin1Char('\x1f') + QString::number(annotation.fontSize)
        + QLatin1Char('\x1f') + QString::number(k);
    AnnotationPainter::Glow glow = cache ? cache->find(key) : AnnotationPainter::Glow {};
    if (glow.image.isNull()) {
        QPainterPath outline;
        // The baseline at the ascent puts the top of the line at y = 0 in font units.
        outline.addText(QPointF(0.0, metrics.ascent()), font.font, text);
        glow = makeGlow(fromAnchor.map(outline), k);
        if (cache)
            cache->insert(key, glow);
    }
    if (!glow.image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(glow.bounds.translated(anchor), glow.image);
        painter.restore();
    }

    // Maps text coordinates through toCanvas and then the painter's own transform, and sets the
    // earlier transform back afterwards instead of saving the whole state.
    const QTransform before = painter.worldTransform();
    painter.setWorldTransform(toCanvas * before);
    painter.setFont(font.font);
    painter.setPen(QColor::fromRgba(annotation.colorValue));
    painter.drawText(QPointF(0.0, metrics.ascent()), text);
    painter.setWorldTransform(before);
}

// The head is two strokes drawn back from the tip at the shaft's angle ± arrowHeadSpread. For a
// rightward arrow each stroke ends about 12.6 units behind the tip and 6.1 units to either side.
// With no brush the head stays open.
void paintArrow(
    QPainter &painter, const QPointF &p1, const QPointF &p2, const QColor &color, double width)
{
    painter.setPen(roundPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(p1, p2);
    const double a = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
    const double l = AnnotationPainter::arrowHeadLength;
    const double s = AnnotationPainter::arrowHeadSpread;
    QPainterPath head;
    head.moveTo(p2 - l * QPointF(std::cos(a - s), std::sin(a - s)));
    head.lineTo(p2);
    head.lineTo(p2 - l * QPointF(std::cos(a + s), std::sin(a + s)));
    painter.drawPath(head);
}

// Normalizing the rectangle lets a drag in any direction work. The fill is the colour at 30 %
// alpha and the 1.5-unit border is at 60 %.
void paintHighlight(QPainter &painter, const QPointF &p1, const QPointF &p2, QRgb color)
{
    const QRectF rect = QRectF(p1, p2).normalized();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color, 0.3));
    painter.drawRect(rect);
    painter.setPen(QPen(withAlpha(color, 0.6), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}

void paintDashedRect(
    QPainter &painter, const QPointF &p1, const QPointF &p2, const QColor &color, double width)
{
    // Every side is dashed on its own, so each corner starts with a dash.
    const QRectF rect = QRectF(p1, p2).normalized();
    // The dashes are filled as an outline path rather than stroked with a pen.
    painter.fillPath(BalloonGeometry::dashOutline(BalloonGeometry::dashedRect(rect), width), color);
}

} // namespace

// The height is the font's line height whatever the text, so an empty text still has a box tall
// enough to see.
QSizeF AnnotationPainter::textSize(const QString &text, double fontSize)
{
    const TextFont font(fontSize);
    const QFontMetricsF metrics(font.font);
    return QSizeF(
        metrics.horizontalAdvance(oneLine(text)) * font.scale, metrics.height() * font.scale);
}

QRectF AnnotationPainter::textBox(const QPointF &anchor, const QSizeF &size)
{
    // Example: a size of 100 × 16 at anchor (50, 200) gives the box (46, 182, 108, 22), with 4
    // units of margin left and right, 2 above and 4 below the anchor.
    return QRectF(anchor.x() - 4.0, anchor.y() - size.height() - 2.0, size.width() + 8.0,
        size.height() + 6.0);
}

AnnotationPainter::Glow AnnotationPainter::GlowCache::find(const QString &key) const
{
    // A missing key yields a default Glow with a null image, which paintText treats as a miss.
    return m_glows.value(key);
}

void AnnotationPainter::GlowCache::insert(const QString &key, const Glow &glow)
{
    // Old zoom steps and deleted texts go all at once; the texts in view come back at once.
    if (m_glows.size() >= maxEntries)
        m_glows.clear();
    m_glows.insert(key, glow);
}

void AnnotationPainter::paintAnnotation(
    QPainter &painter, const DrawingAnnotation &annotation, GlowCache *cache)
{
    const QPointF p1 = CanvasGeometry::toCanvas(QPointF(annotation.x1, annotation.y1));
    const QPointF p2 = CanvasGeometry::toCanvas(QPointF(annotation.x2, annotation.y2));
    const QColor color = QColor::fromRgba(annotation.colorValue);
    // Saving and restoring keeps each type's pen, brush and hints from reaching the next
    // annotation or the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (annotation.type) {
    case AnnotationType::text:
        // A text uses only its first endpoint, as the anchor.
        paintText(painter, annotation, p1, cache);
        break;
    case AnnotationType::arrow:
        paintArrow(painter, p1, p2, color, annotation.strokeWidth);
        break;
    case AnnotationType::highlight:
        paintHighlight(painter, p1, p2, annotation.colorValue);
        break;
    case AnnotationType::rectangle:
        paintDashedRect(painter, p1, p2, color, annotation.strokeWidth);
        break;
    }
    painter.restore();
}

void AnnotationPainter::paint(QPainter &painter, const QList<DrawingAnnotation> &annotations,
    const std::optional<Preview> &preview, GlowCache *cache)
{
    for (const DrawingAnnotation &annotation : annotations)
        paintAnnotation(painter, annotation, cache);
    // The preview is already in canvas units and is drawn over every annotation.
    if (!preview)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor faint = withAlpha(previewColor, 0.7);
    switch (preview->type) {
    case AnnotationType::arrow:
        // Previews draw in the preview red at 70 % with a fixed 2-unit stroke, whatever the style
        // chosen.
        paintArrow(painter, preview->start, preview->end, faint, 2.0);
        break;
    case AnnotationType::highlight:
        // The highlight takes the full colour because paintHighlight applies its own 30 % and 60 %
        // alphas.
        paintHighlight(painter, preview->start, preview->end, previewColor);
        break;
    case AnnotationType::rectangle:
        paintDashedRect(painter, preview->start, preview->end, faint, 2.0);
        break;
    case AnnotationType::text:
        // A text is placed by a tap; there is nothing to preview.
        break;
    }
    painter.restore();
}

void AnnotationPainter::paintPage(
    QPainter &painter, const QList<DrawingAnnotation> &annotations, int page, const QRectF &target)
{
    // An empty target would make a zero or undefined scale, so nothing is drawn.
    if (target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / CanvasGeometry::canvasWidth,
        target.height() / CanvasGeometry::canvasHeight);
    // No glow cache is passed, so every text's glow is built again on each call.
    paint(painter, DrawingAnnotation::visibleOnPage(annotations, page));
    painter.restore();
}

} // namespace markora
