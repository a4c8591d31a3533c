/*
 * Paints a fixed sample engineering page in canvas units: a white sheet with a frame and title
 * block, a bracket outline with circles and centre marks, two dimensions, four callouts and a
 * surface-finish mark. paintEvent sets the painter to the layer's canvas-to-widget transform and
 * hands it to paintPage, which saves and restores the painter around all its drawing, so callers
 * can also use it with a transform of their own. label, callout and the dimension helpers set
 * their own pen or font, while circle draws with whatever pen is current.
 */
#include "widgets/canvas/demo_drawing_canvas.h"

#include "controllers/canvas_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace markora {

namespace {

constexpr QRgb ink = 0xFF000000;
constexpr QRgb textInk = 0xDD000000;
constexpr QRgb dimensionInk = 0xFF1A237E;
constexpr double outlineWidth = 1.5;
constexpr double thinWidth = 0.5;
constexpr double dimensionWidth = 0.7;
// Length of the tick across each end of a dimension line, centred on the line: 4 units to each
// side.
constexpr double tick = 8.0;

// The bracket: 400 x 250 units, centred at 40 % of the page width and 45 % of its height.
constexpr double bracketWidth = 400.0;
constexpr double bracketHeight = 250.0;
// For a 1200-wide canvas this gives 480 − 200 = 280.
constexpr double bracketLeft = CanvasGeometry::canvasWidth * 0.40 - bracketWidth / 2.0;
// For a 900-high canvas this gives 405 − 125 = 280.
constexpr double bracketTop = CanvasGeometry::canvasHeight * 0.45 - bracketHeight / 2.0;
constexpr double bracketRight = bracketLeft + bracketWidth;
constexpr double bracketBottom = bracketTop + bracketHeight;

QFont monospace(double size)
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::TypeWriter);
    // setPixelSize takes an int, so a fractional size is truncated: 9.5 becomes 9.
    f.setPixelSize(int(size));
    return f;
}

QPen pen(QRgb color, double width)
{
    // Flat caps end each stroke exactly at its endpoints, so ticks and extension lines do not
    // overshoot by half the pen width; miter joins keep rectangle corners square.
    QPen p {QColor::fromRgba(color), width};
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// Draws with the text baseline at at.y(). x is shifted by the measured advance so that
// AlignHCenter centres the text on at.x() and AlignRight ends it there; HCenter is checked first,
// and any other alignment draws from at.x().
void label(QPainter &painter, const QPointF &at, const QString &text, double size = 9.0,
    Qt::Alignment align = Qt::AlignLeft)
{
    const QFont font = monospace(size);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(textInk));
    const QFontMetricsF metrics(font);
    double x = at.x();
    if (align & Qt::AlignHCenter)
        x -= metrics.horizontalAdvance(text) / 2.0;
    else if (align & Qt::AlignRight)
        x -= metrics.horizontalAdvance(text);
    painter.drawText(QPointF(x, at.y()), text);
}

void circle(QPainter &painter, const QPointF &centre, double diameter)
{
    // Takes a diameter and draws with radius diameter / 2 using the current pen and brush.
    painter.drawEllipse(centre, diameter / 2.0, diameter / 2.0);
}

// Draws a leader from the feature point to the elbow, then a 24-unit shelf going left for
// AlignRight and right otherwise, with the label starting 3 units past the shelf end and its
// baseline 3 units below it.
void callout(QPainter &painter, const QPointF &from, const QPointF &elbow, const QString &text,
    Qt::Alignment align)
{
    painter.setPen(pen(ink, thinWidth));
    painter.drawLine(from, elbow);
    const double run = align & Qt::AlignRight ? -24.0 : 24.0;
    const QPointF end = elbow + QPointF(run, 0.0);
    painter.drawLine(elbow, end);
    label(painter, end + QPointF(align & Qt::AlignRight ? -3.0 : 3.0, 3.0), text, 10.0, align);
}

// Extension lines run from 4 units below extensionFrom (the feature edge) to 6 units past the
// dimension line at y, leaving a gap at the part and an overshoot beyond the line. The text is
// centred 4 units above the line.
void horizontalDimension(QPainter &painter, double left, double right, double y,
    double extensionFrom, const QString &text)
{
    painter.setPen(pen(ink, thinWidth));
    painter.drawLine(QPointF(left, extensionFrom + 4.0), QPointF(left, y + 6.0));
    painter.drawLine(QPointF(right, extensionFrom + 4.0), QPointF(right, y + 6.0));
    painter.setPen(pen(dimensionInk, dimensionWidth));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.drawLine(QPointF(left, y - tick / 2.0), QPointF(left, y + tick / 2.0));
    painter.drawLine(QPointF(right, y - tick / 2.0), QPointF(right, y + tick / 2.0));
    label(painter, QPointF((left + right) / 2.0, y - 4.0), text, 10.0, Qt::AlignHCenter);
}

// Same layout turned sideways: extension lines run from 6 units left of the dimension line at x to
// 4 units short of extensionFrom.
void verticalDimension(QPainter &painter, double top, double bottom, double x, double extensionFrom,
    const QString &text)
{
    painter.setPen(pen(ink, thinWidth));
    painter.drawLine(QPointF(x - 6.0, top), QPointF(extensionFrom - 4.0, top));
    painter.drawLine(QPointF(x - 6.0, bottom), QPointF(extensionFrom - 4.0, bottom));
    painter.setPen(pen(dimensionInk, dimensionWidth));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.drawLine(QPointF(x - tick / 2.0, top), QPointF(x + tick / 2.0, top));
    painter.drawLine(QPointF(x - tick / 2.0, bottom), QPointF(x + tick / 2.0, bottom));
    // The label is drawn in a frame moved to 4 units left of the line's middle and rotated −90°,
    // so it reads bottom to top. save and restore keep that rotation out of later drawing.
    painter.save();
    painter.translate(x - 4.0, (top + bottom) / 2.0);
    painter.rotate(-90.0);
    label(painter, QPointF(0.0, 0.0), text, 10.0, Qt::AlignHCenter);
    painter.restore();
}

} // namespace

DemoDrawingCanvas::DemoDrawingCanvas(QWidget *parent)
    : CanvasLayer(parent)
{
}

void DemoDrawingCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything after this draws in canvas units; the layer's current view transform is applied
    // once, here.
    painter.setTransform(canvasToWidget());
    paintPage(painter);
}

void DemoDrawingCanvas::paintPage(QPainter &painter)
{
    // paintPage is public and static, so it hands back the caller's painter with its pen, brush
    // and font unchanged; the caller's transform is used, not replaced.
    painter.save();
    painter.fillRect(CanvasGeometry::rect(), Qt::white);
    painter.setBrush(Qt::NoBrush);

    // Sheet frame, 10 units inside the edge.
    const QRectF frame = CanvasGeometry::rect().adjusted(10, 10, -10, -10);
    painter.setPen(pen(ink, outlineWidth));
    painter.drawRect(frame);

    // Title block: 290 x 90 in the lower right corner, 10 units inside the frame, three rows.
    const QRectF block(frame.right() - 10 - 290, frame.bottom() - 10 - 90, 290, 90);
    painter.drawRect(block);
    painter.setPen(pen(ink, thinWidth));
    // row is 90 / 3 = 30. Each text baseline sits 3.5 units below the middle of its row (18.5
    // units below the row top), so the 10-pixel text sits roughly centred.
    const double row = block.height() / 3.0;
    painter.drawLine(
        QPointF(block.left(), block.top() + row), QPointF(block.right(), block.top() + row));
    painter.drawLine(QPointF(block.left(), block.top() + 2 * row),
        QPointF(block.right(), block.top() + 2 * row));
    const QStringList rows
        = {QStringLiteral("PART: BRACKET ASSEMBLY"), QStringLiteral("DWG: QX-2024-001  REV: B"),
            QStringLiteral("Corvel Engineering  SCALE: 1:1")};
    for (int i = 0; i < rows.size(); ++i)
        label(painter, QPointF(block.left() + 10, block.top() + row * i + row / 2.0 + 3.5),
            rows.at(i), 10.0);

    // The bracket: outline, a boss with its bore, two through holes and a locating circle.
    const QRectF bracket(bracketLeft, bracketTop, bracketWidth, bracketHeight);
    const QPointF boss(bracketLeft + 120, bracketTop + bracketHeight / 2.0);
    // The two holes sit 55 units in from the top and bottom edges, so on the 250-unit bracket they
    // are 250 − 110 = 140 units apart.
    const QPointF holeTop(bracketRight - 60, bracketTop + 55);
    const QPointF holeBottom(bracketRight - 60, bracketBottom - 55);
    const QPointF locating(bracketLeft + 265, bracketTop + bracketHeight / 2.0);
    painter.setPen(pen(ink, outlineWidth));
    painter.drawRect(bracket);
    circle(painter, boss, 90);
    circle(painter, boss, 40);
    circle(painter, holeTop, 24);
    circle(painter, holeBottom, 24);
    circle(painter, locating, 60);

    // Centre lines.
    painter.setPen(pen(ink, thinWidth));
    // Each centre mark is a cross 16 units across, 8 units to each side of the centre.
    for (const QPointF &c : {boss, holeTop, holeBottom, locating}) {
        painter.drawLine(c - QPointF(8, 0), c + QPointF(8, 0));
        painter.drawLine(c - QPointF(0, 8), c + QPointF(0, 8));
    }

    // The width dimension sits 45 units below the bracket and the height dimension 45 units to its
    // left; both measure from the bracket edges.
    horizontalDimension(painter, bracketLeft, bracketRight, bracketBottom + 45, bracketBottom,
        QStringLiteral("400.00 ± 0.05"));
    verticalDimension(painter, bracketTop, bracketBottom, bracketLeft - 45, bracketLeft,
        QStringLiteral("250.00 ± 0.05"));

    // The diagonal offsets make each leader start on the circle it labels: (−32, −32) is 45.3
    // units from the boss centre against the Ø90's radius of 45; (14, −14) is 19.8 against the
    // bore's 20; (8, −8) is 11.3 against 12; (21, 21) is 29.7 against 30.
    callout(painter, boss + QPointF(-32, -32), QPointF(bracketLeft + 40, bracketTop - 40),
        QStringLiteral("Ø90.00"), Qt::AlignRight);
    callout(painter, boss + QPointF(14, -14), QPointF(bracketLeft + 200, bracketTop - 40),
        QStringLiteral("Ø40.00 BORE"), Qt::AlignLeft);
    callout(painter, holeTop + QPointF(8, -8), QPointF(bracketRight + 40, bracketTop - 20),
        QStringLiteral("2× Ø24.00 THRU"), Qt::AlignLeft);
    callout(painter, locating + QPointF(21, 21), QPointF(bracketLeft + 330, bracketBottom + 20),
        QStringLiteral("Ø60.00"), Qt::AlignLeft);

    // Surface finish on the bottom face.
    const QPointF finish(bracketLeft + 180, bracketBottom);
    painter.setPen(pen(ink, thinWidth));
    QPainterPath check;
    check.moveTo(finish + QPointF(-6, -10));
    check.lineTo(finish);
    check.lineTo(finish + QPointF(12, -20));
    check.lineTo(finish + QPointF(40, -20));
    painter.drawPath(check);
    // The text starts 2 units past the start of the bar, with its baseline 3 units above it.
    label(painter, finish + QPointF(14, -23), QStringLiteral("√ Ra 1.6"), 9.0);
    painter.restore();
}

} // namespace markora
