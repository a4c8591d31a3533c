#include "widgets/canvas/balloon_painter.h"
#include "widgets/canvas/balloon_sprite_cache.h"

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
    return Balloon {.id = u"b"_s,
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
    void spritesMatchDirectPainting_data();
    void spritesMatchDirectPainting();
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
    QVERIFY2(
        qAbs(qAlpha(image.pixel(80, 100)) - alpha) <= 1, qPrintable(hex(image.pixel(80, 100))));
    // Inside the bubble the fill covers the leader: one layer, one alpha. Drawn part by part
    // the faded leader would show through the faded fill.
    QVERIFY2(
        qAbs(qAlpha(image.pixel(100, 112)) - alpha) <= 1, qPrintable(hex(image.pixel(100, 112))));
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

void TestBalloonPainter::spritesMatchDirectPainting_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("leaderLines");
    QTest::newRow("1:1") << 1.0 << true;
    QTest::newRow("zoomed 2.5x") << 2.5 << true;
    QTest::newRow("leader lines off") << 1.0 << false;
}

void TestBalloonPainter::spritesMatchDirectPainting()
{
    // Every kind of mark at once: the copies must hold all of it, with nothing cut off.
    QFETCH(double, zoom);
    QFETCH(bool, leaderLines);
    QList<Balloon> balloons;
    const QList<BalloonShape> shapes {
        BalloonShape::circle, BalloonShape::square, BalloonShape::triangle, BalloonShape::hexagon};
    for (int i = 0; i < 12; ++i) {
        Balloon b {.id = u"b%1"_s.arg(i),
            .normalizedX = (60.0 + (i % 4) * 90.0) / 1200.0,
            .normalizedY = (60.0 + (i / 4) * 100.0) / 900.0,
            .leaderEndDx = -25.0 + 10 * (i % 5),
            .leaderEndDy = 30,
            .number = 7 + i * 13,
            .shape = shapes[i % 4],
            .color = 0xFF3F51B5,
            .scale = i >= 8 ? 1.6 : 1.0};
        if (i == 3)
            b.opacity = 0.5;
        balloons.append(b);
    }
    // Reference points fall on whole pixels at both zooms, so copies land exactly where the
    // direct drawing does.
    Balloon region {.id = u"r"_s,
        .normalizedX = 80 / 1200.0,
        .normalizedY = 360 / 900.0,
        .leaderEndDx = -40,
        .leaderEndDy = -50,
        .number = 99,
        .color = 0xFFE91E63,
        .rectWidth = 120 / 1200.0,
        .rectHeight = 40 / 900.0,
        .rotation = 30.0};
    balloons.append(region);
    region.id = u"r2"_s;
    region.normalizedX = 260 / 1200.0;
    region.rotation.reset();
    region.opacity = 0.6;
    balloons.append(region);
    const BalloonPainter::Inputs inputs {.balloons = balloons,
        .selectedId = u"b1"_s,
        .selectedIds = {u"b2"_s, u"b5"_s, u"r"_s},
        .showLeaderLines = leaderLines};

    const auto paint = [&](BalloonSpriteCache *cache) {
        QImage image(int(420 * zoom), int(450 * zoom), QImage::Format_ARGB32_Premultiplied);
        // Transparent, as a sprite is: text is blended differently onto opaque pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        if (cache)
            cache->beginPaint(QTransform::fromScale(zoom, zoom), true);
        BalloonPainter::paint(painter, inputs, cache);
        return image;
    };
    const QImage direct = paint(nullptr);
    BalloonSpriteCache cache;
    paint(&cache);
    const QImage copied = paint(&cache); // the second paint copies every balloon

    int worst = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            const QRgb b = copied.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
        }
    }
    // Text over a leader blends a little differently in a copy (up to about 30 levels); a
    // cut-off or misplaced mark differs by well over 100.
    QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TestBalloonPainter)
#include "tst_balloon_painter.moc"
