#include "widgets/canvas/balloon_painter.h"
#include "widgets/canvas/rect_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr QRgb red = 0xFFF44336;

QImage paintOne(const Balloon &balloon, const QString &selectedId = {})
{
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BalloonPainter::paint(painter, {.balloons = {balloon}, .selectedId = selectedId});
    return image;
}

// A circle balloon centred on (100, 100) with its leader running down to (100, 140).
Balloon circleAt100(double opacity = 1.0)
{
    return Balloon{.id = u"b"_s,
                   .normalizedX = 100 / 1200.0,
                   .normalizedY = 100 / 900.0,
                   .leaderEndDx = 0,
                   .leaderEndDy = 40,
                   .color = red,
                   .opacity = opacity};
}

bool close(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString hex(QRgb c)
{
    return QString::number(c, 16);
}

} // namespace

class TestBalloonPainter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outlineColour_data();
    void outlineColour();
    void fadedBalloonFadesAsOnePiece_data();
    void fadedBalloonFadesAsOnePiece();
    void scaleTwoDoublesTheShape();
};

void TestBalloonPainter::outlineColour_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("in its colour") << false << red;
    QTest::newRow("selected") << true << BalloonPainter::selectionColor;
}

void TestBalloonPainter::outlineColour()
{
    QFETCH(bool, selected);
    QFETCH(QRgb, expected);
    const QImage image = paintOne(circleAt100(), selected ? u"b"_s : QString());
    // Pixel 80 spans 19…20 units from the centre: inside the outline, outside the glow.
    const QRgb got = image.pixel(80, 100);
    QVERIFY2(close(got, expected), qPrintable(hex(got)));
    // Nothing beyond the marks.
    QCOMPARE(image.pixel(60, 100), qRgba(0, 0, 0, 0));
}

void TestBalloonPainter::fadedBalloonFadesAsOnePiece_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::newRow("0.9985 is drawn directly") << 0.9985 << 255;
    QTest::newRow("0.5 composites with alpha 128") << 0.5 << 128;
}

void TestBalloonPainter::fadedBalloonFadesAsOnePiece()
{
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    const QImage image = paintOne(circleAt100(opacity));
    QVERIFY2(qAbs(qAlpha(image.pixel(80, 100)) - alpha) <= 1, qPrintable(hex(image.pixel(80, 100))));
    // Inside the bubble the fill covers the leader: one layer, one alpha. Drawn part by part
    // the faded leader would show through the faded fill.
    QVERIFY2(qAbs(qAlpha(image.pixel(100, 112)) - alpha) <= 1,
             qPrintable(hex(image.pixel(100, 112))));
}

void TestBalloonPainter::scaleTwoDoublesTheShape()
{
    Balloon b = circleAt100();
    b.normalizedX = 300 / 1200.0;
    b.normalizedY = 300 / 900.0;
    b.scale = 2.0;
    const QImage image = paintOne(b);
    // Radius 40, outline 4 wide: 38…42 from the centre.
    QVERIFY(close(image.pixel(300 - 40, 300), red));
    QCOMPARE(image.pixel(300 - 44, 300), qRgba(0, 0, 0, 0));
    QVERIFY(qAlpha(image.pixel(300 - 42 + 1, 300)) > 200);
}

QTEST_MAIN(TestBalloonPainter)
#include "tst_balloon_painter.moc"
