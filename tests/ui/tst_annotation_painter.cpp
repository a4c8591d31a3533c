/*
 * Checks the annotation painter by drawing annotations onto a transparent 1200×900 picture and
 * reading single pixels back. The annotation helper turns canvas pixel positions into the 0–1
 * fractions an annotation stores, and painted draws a list of them, plus an optional preview, at
 * 1:1. Each test then compares alpha and colour at chosen points against the expected dash
 * pattern, opacities, arrowhead, text box and glow, or the mapping of a page onto a target
 * rectangle. initTestCase registers the embedded fonts before any test measures or draws text.
 */
#include "widgets/app_fonts.h"
#include "widgets/canvas/annotation_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Builds an annotation with fixed ids from canvas pixels by dividing x by 1200 and y by 900, so
// (300, 200) becomes x 0.25 and y about 0.222; an empty text gives no text at all rather than an
// empty one.
DrawingAnnotation annotation(
    AnnotationType type, QPointF p1, QPointF p2, int page = 0, const QString &text = {})
{
    return DrawingAnnotation {
        .id = u"a"_s,
        .drawingId = u"drw"_s,
        .pageIndex = page,
        .type = type,
        .x1 = p1.x() / 1200.0,
        .y1 = p1.y() / 900.0,
        .x2 = p2.x() / 1200.0,
        .y2 = p2.y() / 900.0,
        .text = text.isEmpty() ? std::nullopt : std::optional<QString>(text),
    };
}

// The canvas painted 1:1 on a transparent picture.
QImage painted(const QList<DrawingAnnotation> &annotations,
    const std::optional<AnnotationPainter::Preview> &preview = std::nullopt)
{
    // Premultiplied ARGB scales each colour channel by alpha, which is why later checks compare
    // red or green against alpha to tell full red or white from a faded colour.
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    AnnotationPainter::paint(painter, annotations, preview);
    return image;
}

} // namespace

class TestAnnotationPainter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dashesStartAtEveryCorner_data();
    void dashesStartAtEveryCorner();
    void highlightArrowAndPreview();
    void textSitsOnItsAnchorWithGlow();
    void pagePictureMapsTheCanvasOntoTheTarget();
};

void TestAnnotationPainter::initTestCase()
{
    AppFonts::registerEmbedded();
}

void TestAnnotationPainter::dashesStartAtEveryCorner_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("drawn");
    // The rectangle (100, 100)–(300, 200): top left to right, right downwards, bottom right to
    // left, left upwards, each side 8 on and 4 off from its own corner.
    QTest::newRow("top: first dash") << QPoint(104, 100) << true;
    // Each side runs 8 on and 4 off from its corner: x 104 is 4 into the first dash, while x 110
    // is 10 in and so inside the 8–12 gap.
    QTest::newRow("top: first gap") << QPoint(110, 100) << false;
    QTest::newRow("right: first dash") << QPoint(300, 104) << true;
    QTest::newRow("right: first gap") << QPoint(300, 110) << false;
    // The bottom side runs leftwards from (300, 200): x 295 is 5 into its dash and x 289 is 11 in,
    // in the gap; the left side does the same upwards from y 200.
    QTest::newRow("bottom: dash from the right corner") << QPoint(295, 200) << true;
    QTest::newRow("bottom: its gap") << QPoint(289, 200) << false;
    QTest::newRow("left: dash from the bottom corner") << QPoint(100, 195) << true;
    QTest::newRow("left: its gap") << QPoint(100, 189) << false;
    QTest::newRow("inside stays empty") << QPoint(200, 150) << false;
}

void TestAnnotationPainter::dashesStartAtEveryCorner()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, drawn);
    // Dragged from the bottom right: the rectangle is the same.
    const QImage image = painted({annotation(AnnotationType::rectangle, {300, 200}, {100, 100})});
    const QRgb p = image.pixel(pixel);
    // More than half opacity counts as drawn, and a drawn pixel must carry full red.
    QCOMPARE(qAlpha(p) > 128, drawn);
    if (drawn)
        QCOMPARE(qRed(p), 255);
}

void TestAnnotationPainter::highlightArrowAndPreview()
{
    const QImage image = painted({annotation(AnnotationType::highlight, {100, 300}, {300, 400}),
                                     annotation(AnnotationType::arrow, {500, 450}, {800, 450})},
        AnnotationPainter::Preview {
            .type = AnnotationType::arrow, .start = {500, 700}, .end = {800, 700}});
    // The area at 30 %, the outline at 60 %.
    QVERIFY(std::abs(qAlpha(image.pixel(200, 350)) - 77) <= 1);
    QVERIFY(std::abs(qAlpha(image.pixel(100, 350)) - 153) <= 40);
    // An open head of two strokes 14 long, 0.45 rad either side of the shaft.
    QVERIFY(qAlpha(image.pixel(793, 447)) > 100);
    QVERIFY(qAlpha(image.pixel(793, 453)) > 100);
    QCOMPARE(qAlpha(image.pixel(793, 441)), 0);
    // The middle of the shaft is fully opaque, unlike the faded preview below.
    QCOMPARE(qAlpha(image.pixel(650, 450)), 255);
    // The preview arrow in red at 70 %.
    const QRgb preview = image.pixel(650, 700);
    // 0.7 × 255 = 178.5, so alpha 178 within one; red equal to alpha with no green means pure red
    // once premultiplied.
    QVERIFY(std::abs(qAlpha(preview) - 178) <= 1);
    QCOMPARE(qRed(preview), qAlpha(preview));
    QCOMPARE(qGreen(preview), 0);
}

void TestAnnotationPainter::textSitsOnItsAnchorWithGlow()
{
    const QPointF anchor(200, 300);
    const QString text = u"Deburr"_s;
    const QImage image = painted({annotation(AnnotationType::text, anchor, anchor, 0, text)});
    const QSizeF size = AnnotationPainter::textSize(text, 14);
    const QRectF box = AnnotationPainter::textBox(anchor, size);
    // The box starts 4 left of the anchor and its top sits 2 above the text height, so with the
    // extra 6 in height its bottom lands at 304, 4 below the anchor.
    QCOMPARE(box, QRectF(196, 300 - size.height() - 2, size.width() + 8, size.height() + 6));
    QVERIFY(size.width() > 30 && size.height() > 14 && size.height() < 20);

    // Red glyphs above the anchor, white box around them.
    int red = 0;
    // Counts strongly red pixels along a row halfway up the text; more than 4 shows that glyphs
    // were drawn above the anchor.
    for (int x = 200; x < 200 + int(size.width()); ++x) {
        const QRgb p = image.pixel(x, int(300 - size.height() / 2));
        red += qRed(p) > 200 && qGreen(p) < 80 ? 1 : 0;
    }
    QVERIFY(red > 4);
    const QRgb inBox = image.pixel(210, 302); // below the baseline, no descenders
    QVERIFY(qAlpha(inBox) > 200);
    // Green equal to alpha in premultiplied form means the box is white, not a tint.
    QCOMPARE(qGreen(inBox), qAlpha(inBox)); // white
    // The glow reaches beyond the box, white.
    const QRgb glow = image.pixel(int(box.left()) - 2, int(300 - size.height() / 2));
    QVERIFY(qAlpha(glow) > 2);
    QCOMPARE(qRed(glow), qBlue(glow));
    // Nothing far from it.
    QCOMPARE(qAlpha(image.pixel(int(box.left()) - 40, 300)), 0);
}

void TestAnnotationPainter::pagePictureMapsTheCanvasOntoTheTarget()
{
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::green);
    // Kept so the checks below can show that paintPage leaves the painter's transform and pen as
    // it found them.
    const QTransform before = painter.transform();
    // Half size, 100 in from the left and 50 down; only page 1 is drawn.
    AnnotationPainter::paintPage(painter,
        {annotation(AnnotationType::highlight, {600, 450}, {720, 540}, 1),
            annotation(AnnotationType::highlight, {0, 0}, {1200, 900}, 0)},
        1, QRectF(100, 50, 600, 450));
    QCOMPARE(painter.transform(), before);
    QCOMPARE(painter.pen().color(), QColor(Qt::green));
    painter.end();
    // The target is the canvas at half size moved by (100, 50), so canvas (660, 500) maps to (430,
    // 300) inside the page-1 highlight, which starts at canvas (600, 450).
    QVERIFY(qAlpha(image.pixel(430, 300)) > 60); // canvas (660, 500)
    // Canvas (560, 400) lies outside the page-1 highlight, and staying empty shows the page-0
    // highlight that covers the whole canvas was skipped.
    QCOMPARE(qAlpha(image.pixel(380, 250)), 0); // canvas (560, 400)
    // Outside the target rectangle nothing is drawn.
    QCOMPARE(qAlpha(image.pixel(50, 20)), 0);
}

QTEST_MAIN(TestAnnotationPainter)
#include "tst_annotation_painter.moc"
