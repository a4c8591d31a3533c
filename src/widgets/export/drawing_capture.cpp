#include "widgets/export/drawing_capture.h"

#include "controllers/canvas_geometry.h"
#include "services/export/report_sheet.h"
#include "widgets/canvas/balloon_painter.h"
#include "widgets/canvas/demo_drawing_canvas.h"

#include <QBuffer>
#include <QPainter>

namespace markora {

namespace {

// The PDF report draws the balloons on its pictured pages with the canvas's own painter.
[[maybe_unused]] const bool reportBalloonsRegistered = [] {
    ReportSheetRenderer::setBalloonPainter(DrawingCapture::paintBalloons);
    return true;
}();

} // namespace

void DrawingCapture::paintBalloons(QPainter &painter, const QList<Balloon> &balloons)
{
    BalloonPainter::Inputs inputs;
    inputs.balloons = balloons;
    BalloonPainter::paint(painter, inputs);
}

QSize DrawingCapture::pictureSize(int quarterTurns)
{
    return (CanvasGeometry::turnedSize(quarterTurns) * pixelRatio).toSize();
}

QImage DrawingCapture::render(const Inputs &inputs)
{
    QImage image(pictureSize(inputs.quarterTurns), QImage::Format_ARGB32_Premultiplied);
    // A report is printed on white paper, whatever the theme around the page on screen.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(pixelRatio, pixelRatio);
    painter.setTransform(CanvasGeometry::turnTransform(inputs.quarterTurns), true);

    if (inputs.demoPage) {
        painter.save();
        DemoDrawingCanvas::paintPage(painter);
        painter.restore();
    } else if (!inputs.page.isNull()) {
        painter.drawImage(CanvasGeometry::fitRect(QSizeF(inputs.page.size())), inputs.page);
    }
    if (inputs.showBalloons) {
        BalloonPainter::Inputs balloons;
        balloons.balloons = inputs.balloons;
        balloons.showLeaderLines = inputs.showLeaderLines;
        painter.save();
        BalloonPainter::paint(painter, balloons);
        painter.restore();
    }
    if (inputs.annotations) {
        painter.save();
        inputs.annotations(painter);
        painter.restore();
    }
    painter.end();
    return image;
}

QByteArray DrawingCapture::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A light compression level: the picture is read back once, into the report, and the
    // default level triples the time for a few per cent of size.
    constexpr int pngQuality = 70;
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG", pngQuality))
        return {};
    return bytes;
}

} // namespace markora
