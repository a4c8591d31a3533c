/*
 * Builds seeded benchmark pages. For each of twenty cells in a 5-by-4 grid, corpus has makeCallout
 * choose a form and work out its truth, then drawCallout paints it under a placement transform and
 * returns a local box, which that transform maps to page pixels. The page index sets the unit by
 * parity and the look by index modulo three. On scanned pages, the turn applied to the image is
 * then applied to every stored box. One mt19937 is passed by reference through every helper, so
 * the order of calls fixes every page, and moving any pick changes the whole corpus.
 */
#pragma once

// A synthetic corpus for recognition: pages of callouts of every form (metric and inch sizes,
// ± / +a/−b / stacked / lone deviations, limit pairs, counts, Ø R M threads, GD&T frames)
// drawn in several fonts, sizes and angles among line art, with a title block that names the
// unit, then made to look scanned (turned a little, speckled, blurred, compressed as a photo).
// Every callout keeps its truth: the box it was drawn in, its nominal and its limits. The
// corpus is drawn from a seed, so no rule can be fitted to its pages by hand and every run
// sees the same pages.

#include "services/recognition/gdt_symbol_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>

namespace markora::synthetic {

// The truth kept for one callout on a finished page. corpus fills it from a Drawn plus the box
// mapped into page pixels.
struct Callout
{
    QString text; // as drawn, one line; stacked parts joined by " / "
    // For radius and frame forms this is the radius or the geometric tolerance. For threads it is
    // the major diameter read from the designation (8 for M8x1.25).
    double nominal = 0;
    QString nominalText; // a thread's designation, compared as text ("M8x1.25")
    // The size's limits where the callout writes a tolerance or limits; none otherwise (the
    // drawing's general tolerance applies, which the page does not state).
    std::optional<double> upper;
    std::optional<double> lower;
    QRectF box; // page pixels, after the page was turned
    QString form; // which kind of callout, for the report
};

// One generated sheet: the image after its look was applied, and callouts whose boxes are in that
// image's pixels.
struct Page
{
    QImage image;
    QList<Callout> callouts;
    QString look; // "clean", "scanned" or "blurred"
    // True on odd page indices. It picks the title block wording and how every number is written.
    bool inch = false;
};

namespace detail {

using Random = std::mt19937;

// A uniform real in [low, high). The distribution is built fresh on each call, so only the shared
// engine carries state.
inline double pick(Random &random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// A uniform integer with both ends reachable.
inline int pickInt(Random &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A number as a drawing writes it: metric with a leading zero ("0.05"), inch without (".005").
inline QString written(double value, int decimals, bool inch)
{
    // Fixed notation keeps trailing zeros, so 2.5 at 3 decimals gives "2.500".
    QString text = QString::number(value, 'f', decimals);
    // Only a leading "0." loses its zero: 0.125 becomes ".125", while 1.250 stays as written.
    if (inch && text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    return text;
}

// Handed from makeCallout to drawCallout: the text lines with their layout flags, plus the truth
// that corpus copies into Callout.
struct Drawn
{
    QStringList lines; // one line, or nominal line plus the stacked deviations
    double nominal = 0;
    QString nominalText;
    std::optional<double> upper;
    std::optional<double> lower;
    QString form;
    bool stacked = false; // the 2nd and 3rd lines go small, one over the other, at the right
    bool limitsStacked = false; // two lines of equal size, one over the other
    std::optional<GdtSymbol> frame; // a feature control frame: lines are its cells
};

// pickInt(0, 11) sends both 10 and 11 to the default branch, so frames come up two times in twelve
// and every other form once.
inline Drawn makeCallout(Random &random, bool inch)
{
    const int decimals = inch ? pickInt(random, 2, 3) : pickInt(random, 0, 2);
    // The raw size is first snapped to a 0.001 in or 0.1 mm grid, then rounded again to the drawn
    // precision.
    const double size = inch ? std::round(pick(random, 0.1, 6.0) * 1000) / 1000
                             : std::round(pick(random, 2.0, 180.0) * 10) / 10;
    // The truth is the nominal as printed. For example, metric 37.4 with 0 decimals becomes 37,
    // and written then prints "37".
    const double value = std::round(size * std::pow(10, decimals)) / std::pow(10, decimals);
    const QString nominal = written(value, decimals, inch);
    const int tolDecimals = inch ? 3 : pickInt(random, 1, 2);
    const double step = std::pow(10, -tolDecimals);
    // The tolerance is 1 to 9 steps of its last place: inch 0.001 to 0.009, metric 0.1 to 0.9 or
    // 0.01 to 0.09.
    const double tolerance = step * pickInt(random, 1, 9);
    const QString tol = written(tolerance, tolDecimals, inch);
    // Printed when case 2's minus deviation is zero, giving for example "+0.3/-0" or
    // "+.004/-.000".
    const QString zero = inch ? QStringLiteral(".000") : QStringLiteral("0");
    // Drawn on every call, even when the form does not use it, so the engine advances the same way
    // whichever form is picked.
    const int count = pickInt(random, 2, 8);
    Drawn d;
    d.nominal = value;
    switch (pickInt(random, 0, 11)) {
    case 0:
        d.form = QStringLiteral("plain");
        d.lines = {nominal};
        break;
    case 1:
        d.form = QStringLiteral("±");
        d.lines = {nominal + QStringLiteral(" ±") + tol};
        d.upper = value + tolerance;
        d.lower = value - tolerance;
        break;
    case 2: {
        d.form = QStringLiteral("+a/-b");
        // Here minus may be zero, in which case the lower limit equals the nominal.
        const double minus = step * pickInt(random, 0, 9);
        d.lines = {QStringLiteral("Ø") + nominal + QStringLiteral(" +") + tol + QStringLiteral("/-")
            + (minus == 0 ? zero : written(minus, tolDecimals, inch))};
        d.upper = value + tolerance;
        d.lower = value - minus;
        break;
    }
    case 3: {
        d.form = QStringLiteral("stacked");
        // This deviation is never zero, so the stacked lower line always carries a digit.
        const double minus = step * pickInt(random, 1, 9);
        d.lines = {nominal, QStringLiteral("+") + tol,
            QStringLiteral("-") + written(minus, tolDecimals, inch)};
        d.stacked = true;
        d.upper = value + tolerance;
        d.lower = value - minus;
        break;
    }
    case 4:
        d.form = QStringLiteral("lone -");
        d.lines = {nominal + QStringLiteral(" -") + tol};
        // With a lone minus, the nominal itself is the upper limit.
        d.upper = value;
        d.lower = value - tolerance;
        break;
    case 5:
        d.form = QStringLiteral("lone +");
        d.lines = {nominal + QStringLiteral(" +") + tol};
        d.upper = value + tolerance;
        d.lower = value;
        break;
    case 6: {
        d.form = QStringLiteral("limits");
        // Both limits use the larger precision, so 25 with 0.05 prints as "25.00-25.05" rather
        // than "25-25.05".
        const QString upper = written(value + tolerance, std::max(decimals, tolDecimals), inch);
        const QString lower = written(value, std::max(decimals, tolDecimals), inch);
        d.upper = value + tolerance;
        d.lower = value;
        // Half the time the limits go inline as lower-upper; otherwise upper is stacked over
        // lower.
        if (pickInt(random, 0, 1) == 0) {
            d.lines = {lower + QStringLiteral("-") + upper};
        } else {
            d.lines = {upper, lower};
            d.limitsStacked = true;
        }
        break;
    }
    case 7:
        d.form = QStringLiteral("count Ø");
        d.lines = {
            QString::number(count) + QStringLiteral("X Ø") + nominal + QStringLiteral(" ±") + tol};
        d.upper = value + tolerance;
        d.lower = value - tolerance;
        break;
    case 8: {
        d.form = QStringLiteral("R");
        // A radius has its own range and precision. The size, tolerance and decimals computed
        // above go unused, and no limits are set.
        const double radius = inch ? std::round(pick(random, 0.03, 1.0) * 1000) / 1000
                                   : std::round(pick(random, 0.5, 25.0) * 10) / 10;
        d.nominal = radius;
        d.lines = {QStringLiteral("R") + written(radius, inch ? 3 : 1, inch)};
        break;
    }
    case 9: {
        d.form = QStringLiteral("thread");
        static const QStringList threads {QStringLiteral("M4x0.7"), QStringLiteral("M5x0.8"),
            QStringLiteral("M6x1"), QStringLiteral("M8x1.25"), QStringLiteral("M10x1.5"),
            QStringLiteral("M12x1.75")};
        const QString thread = threads[pickInt(random, 0, int(threads.size()) - 1)];
        d.nominalText = thread;
        // The text between "M" and "x" becomes the nominal, so M10x1.5 gives 10.
        d.nominal = thread.mid(1, thread.indexOf(u'x') - 1).toDouble();
        d.lines
            = {(pickInt(random, 0, 1) ? QString::number(count) + QStringLiteral("X ") : QString())
                + thread};
        break;
    }
    default: {
        d.form = QStringLiteral("GD&T frame");
        static const QList<GdtSymbol> symbols {GdtSymbol::position, GdtSymbol::flatnessSurface,
            GdtSymbol::perpendicularityFeature, GdtSymbol::parallelism, GdtSymbol::profileOfSurface,
            GdtSymbol::circularity, GdtSymbol::runout};
        d.frame = symbols[pickInt(random, 0, int(symbols.size()) - 1)];
        // The geometric tolerance is 1 to 30 steps of 0.001 in or 0.01 mm. It is kept as the
        // nominal, with no limits.
        const double geometric
            = inch ? 0.001 * pickInt(random, 1, 30) : 0.01 * pickInt(random, 1, 30);
        d.nominal = geometric;
        const QString value = written(geometric, inch ? 3 : 2, inch);
        d.lines
            = {*d.frame == GdtSymbol::position ? QStringLiteral("Ø") + value + QStringLiteral(" Ⓜ")
                                               : value};
        const QStringList datums {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        // Flatness and circularity take no datums. The others take A; A and B; or A, B and C,
        // always in that order.
        const int datumCount
            = *d.frame == GdtSymbol::flatnessSurface || *d.frame == GdtSymbol::circularity
            ? 0
            : pickInt(random, 1, 3);
        for (int i = 0; i < datumCount; ++i)
            d.lines.append(datums[i]);
        break;
    }
    }
    return d;
}

// Draws one callout with its text's top-left at the origin of the painter's frame; returns the
// box it covers in that frame.
inline QRectF drawCallout(QPainter &p, const Drawn &d)
{
    // Metrics come from the painter's current font, so the caller must set the font first.
    const QFontMetricsF metrics(p.font());
    const double h = metrics.height();
    if (d.frame) {
        // Cells: symbol, tolerance, datums; lines above and below, dividers between.
        QList<double> widths {h * 1.2};
        // A text cell is its advance plus 0.6 line heights of padding; the symbol cell is a fixed
        // 1.2 heights wide.
        for (const QString &cell : d.lines)
            widths.append(metrics.horizontalAdvance(cell) + h * 0.6);
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        const QRectF frame(0, 0, total, h * 1.25);
        p.save();
        // The pen widens with the font but never drops under 1.5 px. save/restore hands the
        // caller's pen back unchanged.
        p.setPen(QPen(p.pen().color(), std::max(1.5, h / 14)));
        p.drawRect(frame);
        double x = 0;
        // widths has one entry more than lines, so text cell i draws lines[i - 1].
        for (qsizetype i = 0; i < widths.size(); ++i) {
            if (i > 0)
                p.drawLine(QPointF(x, 0), QPointF(x, frame.height()));
            const QRectF cell(x, 0, widths[i], frame.height());
            if (i == 0) {
                // The symbol is inset by a quarter of a height at the sides and a fifth at top and
                // bottom.
                GdtSymbolPainter::paint(p, *d.frame,
                    cell.adjusted(h * 0.25, h * 0.2, -h * 0.25, -h * 0.2), p.pen().color());
            } else {
                p.drawText(cell, Qt::AlignCenter, d.lines[i - 1]);
            }
            x += widths[i];
        }
        p.restore();
        return frame;
    }
    if (d.limitsStacked) {
        // Both limits are right-aligned in the wider of the two widths, so their last digits line
        // up.
        const double w = std::max(
            metrics.horizontalAdvance(d.lines[0]), metrics.horizontalAdvance(d.lines[1]));
        p.drawText(QRectF(0, 0, w, h), Qt::AlignRight, d.lines[0]);
        p.drawText(QRectF(0, h, w, h), Qt::AlignRight, d.lines[1]);
        return QRectF(0, 0, w, 2 * h);
    }
    const double w = metrics.horizontalAdvance(d.lines[0]);
    // The rect is 2 px wider than the advance, while the box returned uses the bare advance w.
    p.drawText(QRectF(0, 0, w + 2, h), Qt::AlignLeft, d.lines[0]);
    if (!d.stacked)
        return QRectF(0, 0, w, h);
    QFont small = p.font();
    // The deviation font is 70% of the main pixel size, but never under 12 px. corpus sets sizes
    // in pixels, so pixelSize is positive here.
    small.setPixelSize(std::max(12, int(p.font().pixelSize() * 0.7)));
    p.save();
    p.setFont(small);
    const QFontMetricsF smallMetrics(small);
    const double sw = std::max(
        smallMetrics.horizontalAdvance(d.lines[1]), smallMetrics.horizontalAdvance(d.lines[2]));
    // The deviations start 0.3 heights to the right of the nominal.
    const double x = w + h * 0.3;
    // The upper deviation ends at the nominal's mid-height and the lower one starts there, so the
    // pair is centred on h / 2.
    p.drawText(QRectF(x, h / 2 - smallMetrics.height(), sw + 2, smallMetrics.height()),
        Qt::AlignLeft, d.lines[1]);
    p.drawText(QRectF(x, h / 2, sw + 2, smallMetrics.height()), Qt::AlignLeft, d.lines[2]);
    p.restore();
    // The box joins the deviation column to the nominal line. With h = 40 and a small height of
    // 28, its top lies at 20 - 28 = -8, above the origin.
    return QRectF(0, h / 2 - smallMetrics.height(), x + sw, 2 * smallMetrics.height())
        .united(QRectF(0, 0, w, h));
}

inline QImage scannedLook(const QImage &page, Random &random, double turn)
{
    // A fresh canvas filled with paper grey that has slightly less blue.
    QImage turned(page.size(), QImage::Format_RGB32);
    const int paper = pickInt(random, 226, 244);
    turned.fill(QColor(paper, paper, paper - 4));
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Multiply lets the white page take the paper tone while the ink stays dark.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        // This rotates about the sheet centre. corpus builds the same transform to move the boxes,
        // so the two must stay matching.
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(turn);
        painter.translate(-page.width() / 2.0, -page.height() / 2.0);
        painter.drawImage(0, 0, page);
    }
    // One Gaussian sample per pixel is added to all three channels, so the speckle stays grey, and
    // each channel is clamped to 0..255.
    std::normal_distribution<double> noise(0, pick(random, 5, 12));
    for (int y = 0; y < turned.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(turned.scanLine(y));
        for (int x = 0; x < turned.width(); ++x) {
            const int d = int(std::lround(noise(random)));
            const auto channel = [d](int v) { return std::clamp(v + d, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    // A JPEG round trip at quality 55 to 80 adds compression artefacts; converting back restores
    // the RGB32 format.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    turned.save(&buffer, "JPG", pickInt(random, 55, 80));
    return QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB32);
}

inline QImage blurredLook(const QImage &page, Random &random)
{
    // Scaling down to 50 to 70% and back up softens detail without moving anything, so boxes need
    // no change.
    const double factor = pick(random, 0.5, 0.7);
    return page
        .scaled(int(page.width() * factor), int(page.height() * factor), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation)
        .scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace detail

// `pages` pages of an A4 sheet across at 200 dpi, about twenty callouts each.
inline QList<Page> corpus(int pages, quint32 seed)
{
    using namespace detail;
    // One engine serves the whole run, and every call below draws from it in a fixed order.
    Random random(seed);
    static const QStringList families {QStringLiteral("DejaVu Sans"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Roboto"),
        QStringLiteral("Roboto Condensed"), QStringLiteral("DejaVu Serif")};
    // A4 at 200 dpi, lying on its side: 297 mm is about 2339 px and 210 mm about 1654 px.
    const QSize sheet(2339, 1654);
    QList<Page> corpus;
    for (int n = 0; n < pages; ++n) {
        Page page;
        page.inch = n % 2 == 1;
        QImage image(sheet, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The ink is near black, chosen once per page.
        const QColor ink(pickInt(random, 0, 40), pickInt(random, 0, 40), pickInt(random, 0, 40));
        p.setPen(QPen(ink, 3));
        p.drawRect(40, 40, sheet.width() - 80, sheet.height() - 80);
        // The title block names the unit, as drawings do; its other lines are no callouts.
        QFont titleFont(families[n % families.size()]);
        titleFont.setPixelSize(26);
        p.setFont(titleFont);
        // The title block sits bottom right, 860 by 200 px, split by a rule 100 px down.
        const QRectF block(sheet.width() - 900, sheet.height() - 240, 860, 200);
        p.setPen(QPen(ink, 2));
        p.drawRect(block);
        p.drawLine(block.topLeft() + QPointF(0, 100), block.topRight() + QPointF(0, 100));
        // The lower half holds a drawing number with digits, but no Callout records it.
        p.drawText(block.adjusted(16, 10, -16, -110), Qt::AlignLeft | Qt::AlignVCenter,
            page.inch ? QStringLiteral("DIMENSIONS ARE IN INCHES")
                      : QStringLiteral("DIMENSIONS ARE IN MILLIMETERS"));
        p.drawText(block.adjusted(16, 110, -16, -10), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("DWG NO. SX-%1   SHEET 1 OF 1").arg(4100 + n));

        // One callout per cell gives twenty per page.
        const int columns = 5, rows = 4;
        // Cells leave 80 px on each side and 280 px more at the bottom for the title block: (2339
        // - 160) / 5 ≈ 435.8 px wide, and (1654 - 360) / 4 = 323.5 px tall.
        const double cellWidth = (sheet.width() - 160.0) / columns;
        const double cellHeight = (sheet.height() - 360.0) / rows;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(80 + c * cellWidth, 80 + r * cellHeight, cellWidth, cellHeight);
                // Line art in the cell: a part outline or a hole, and a leader to the callout.
                p.setPen(QPen(ink, pick(random, 1.5, 3)));
                // The line art's centre is jittered up to 40 px sideways and 30 px up or down.
                const QPointF centre
                    = cell.center() + QPointF(pick(random, -40, 40), pick(random, -30, 30));
                if (pickInt(random, 0, 1) == 0)
                    p.drawEllipse(centre, pick(random, 30, 80), pick(random, 30, 80));
                else
                    p.drawRect(QRectF(centre - QPointF(70, 45),
                        QSizeF(pick(random, 90, 160), pick(random, 60, 100))));

                QFont font(families[pickInt(random, 0, int(families.size()) - 1)]);
                // Sizes are set in pixels (24 to 36), which drawCallout's small font relies on.
                font.setPixelSize(pickInt(random, 24, 36));
                p.setFont(font);
                p.setPen(QPen(ink, 2));
                const Drawn drawn = makeCallout(random, page.inch);
                // Four in six callouts are upright, one in six turned 90 degrees and one in six
                // turned 270.
                const int angle = std::array {0, 0, 0, 0, 90, 270}[size_t(pickInt(random, 0, 5))];
                const QPointF at(
                    cell.left() + pick(random, 10, 40), cell.top() + pick(random, 10, 30));
                p.save();
                QTransform place;
                // Turned callouts are anchored at a cell corner rather than at `at`. At 90 degrees
                // the text runs down from the top right, and at 270 it runs up from the bottom
                // left.
                if (angle == 0) {
                    place.translate(at.x(), at.y());
                } else if (angle == 90) {
                    place.translate(cell.right() - 20, cell.top() + 20);
                    place.rotate(90);
                } else {
                    place.translate(cell.left() + 20, cell.bottom() - 20);
                    place.rotate(270);
                }
                // setTransform replaces the whole transform. The page has none of its own, so
                // place alone maps local to page.
                p.setTransform(place);
                const QRectF local = drawCallout(p, drawn);
                p.restore();
                // mapRect gives the upright bound of the turned local box in page pixels.
                const QRectF box = place.mapRect(local);
                // The leader from the callout to the line art.
                p.setPen(QPen(ink, 1.5));
                // The leader starts 4 px outside the side facing the text's bottom. rotate(90)
                // puts that side on the left and rotate(270) on the right.
                const QPointF from = angle == 0
                    ? QPointF(box.center().x(), box.bottom() + 4)
                    : QPointF(angle == 90 ? box.left() - 4 : box.right() + 4, box.center().y());
                p.drawLine(from, centre);

                Callout callout;
                callout.text = drawn.lines.join(QStringLiteral(" / "));
                callout.nominal = drawn.nominal;
                callout.nominalText = drawn.nominalText;
                callout.upper = drawn.upper;
                callout.lower = drawn.lower;
                callout.box = box;
                callout.form = drawn.form;
                page.callouts.append(callout);
            }
        }
        p.end();

        // The look cycles with the page index (0 clean, 1 scanned, 2 blurred). With the unit
        // alternating, every six pages cover each unit and look pair.
        const int look = n % 3;
        if (look == 1) {
            // The turn is at most 0.6 degrees either way.
            const double turn = pick(random, -0.6, 0.6);
            page.look = QStringLiteral("scanned");
            page.image = scannedLook(image, random, turn);
            // This repeats scannedLook's rotation so the boxes follow the image. mapRect enlarges
            // each box slightly to the bound of its turned rect.
            QTransform turned;
            turned.translate(sheet.width() / 2.0, sheet.height() / 2.0);
            turned.rotate(turn);
            turned.translate(-sheet.width() / 2.0, -sheet.height() / 2.0);
            for (Callout &callout : page.callouts)
                callout.box = turned.mapRect(callout.box);
        } else if (look == 2) {
            page.look = QStringLiteral("blurred");
            page.image = blurredLook(image, random);
        } else {
            page.look = QStringLiteral("clean");
            page.image = image;
        }
        corpus.append(page);
    }
    return corpus;
}

} // namespace markora::synthetic
