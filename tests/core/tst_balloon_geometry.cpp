/*
 * Checks BalloonGeometry's pure functions: which balloon a point hits, the nearest corner of a
 * turned region, dashed lines and rectangles, and choosing the balloons shown on one page.
 * Balloons are built from canvas points on a 1200 by 900 canvas, so positions become normalized
 * fractions, and hitId turns the optional index from hitTest into an id, empty for no hit.
 */
#include "controllers/balloon_geometry.h"

#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

Balloon balloonAt(const QString &id, QPointF canvas, double scale = 1.0)
{
    // Divides by the canvas size; (600, 450) becomes (0.5, 0.5).
    return Balloon {.id = id,
        .normalizedX = canvas.x() / 1200.0,
        .normalizedY = canvas.y() / 900.0,
        .scale = scale};
}

Balloon regionAt(const QString &id, QRectF box, QPointF leader = QPointF(-40, -50))
{
    // The region's anchor is its top-left corner, and the leader offset places the bubble at (-40,
    // -50) from it.
    Balloon b = balloonAt(id, box.topLeft());
    b.rectWidth = box.width() / 1200.0;
    b.rectHeight = box.height() / 900.0;
    b.leaderEndDx = leader.x();
    b.leaderEndDy = leader.y();
    return b;
}

QString hitId(
    const QList<Balloon> &visible, QPointF p, const QString &selected, bool leaderLines = true)
{
    const auto index = BalloonGeometry::hitTest(visible, p, selected, leaderLines);
    // Empty where hitTest finds no balloon.
    return index ? visible.at(*index).id : QString();
}

} // namespace

class TestBalloonGeometry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitRadius_data();
    void hitRadius();
    void overlappingBalloons();
    void regionHits_data();
    void regionHits();
    void nearestCorner_data();
    void nearestCorner();
    void dashes_data();
    void dashes();
    void dashedRectGoesRoundClockwise();
    void visibleBalloonsOfThePage();
};

void TestBalloonGeometry::hitRadius_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("hit");
    // The radius is not simply 28 times the scale: at 0.5 it stays 26, not 14. Selection widens
    // it, to 34 at scale 0.5 and 38 at scale 1.
    QTest::newRow("scale 0.5 is hit up to 26, not 14") << 0.5 << false << 26.0 << true;
    QTest::newRow("scale 0.5 beyond 26") << 0.5 << false << 26.5 << false;
    QTest::newRow("scale 0.5 selected up to 34") << 0.5 << true << 34.0 << true;
    QTest::newRow("scale 0.5 selected beyond 34") << 0.5 << true << 34.5 << false;
    QTest::newRow("scale 1 up to 28") << 1.0 << false << 28.0 << true;
    QTest::newRow("scale 1 selected up to 38") << 1.0 << true << 38.0 << true;
    QTest::newRow("scale 2 up to 56") << 2.0 << false << 56.0 << true;
    QTest::newRow("scale 2 beyond 56") << 2.0 << false << 56.5 << false;
}

void TestBalloonGeometry::hitRadius()
{
    QFETCH(double, scale);
    QFETCH(bool, selected);
    QFETCH(double, distance);
    QFETCH(bool, hit);
    const QList<Balloon> visible {balloonAt(u"b"_s, QPointF(600, 450), scale)};
    // Moves only in x, so distance is the exact gap from the centre.
    const QString found
        = hitId(visible, QPointF(600 + distance, 450), selected ? u"b"_s : QString());
    QCOMPARE(found == u"b"_s, hit);
}

void TestBalloonGeometry::overlappingBalloons()
{
    const QList<Balloon> visible {balloonAt(u"first"_s, QPointF(100, 100)),
        balloonAt(u"second"_s, QPointF(110, 100)), balloonAt(u"third"_s, QPointF(120, 100))};
    // At (110, 100) all three lie within 28; with nothing selected the last in the list, the
    // topmost, wins.
    QCOMPARE(hitId(visible, QPointF(110, 100), {}), u"third"_s);
    QCOMPARE(hitId(visible, QPointF(110, 100), u"first"_s), u"first"_s);
    // A selected balloon that is not hit gives way to the topmost one.
    QCOMPARE(hitId(visible, QPointF(147, 100), u"first"_s), u"third"_s);
    QCOMPARE(hitId(visible, QPointF(300, 300), {}), QString());
}

void TestBalloonGeometry::regionHits_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("leaderLines");
    QTest::addColumn<bool>("hit");
    // Box 300..400 x 300..400, bubble at (260, 250).
    QTest::newRow("inside the box") << QPointF(350, 350) << false << true << true;
    QTest::newRow("4 left of the box") << QPointF(296, 350) << false << true << true;
    // The margin reaches 4 on the left side, but at the right edge a point 4 out is just outside,
    // while 3.9 out is inside.
    QTest::newRow("4 right of the box is outside") << QPointF(404, 350) << false << true << false;
    QTest::newRow("just inside the right margin") << QPointF(403.9, 350) << false << true << true;
    QTest::newRow("selected grows by 8") << QPointF(407, 350) << true << true << true;
    QTest::newRow("leader lines off: no box") << QPointF(350, 350) << false << false << false;
    QTest::newRow("on the bubble") << QPointF(262, 252) << false << true << true;
    // With leader lines off the box is no target, and the bubble is hit at its anchor.
    QTest::newRow("leader lines off: hit at the anchor")
        << QPointF(300, 300) << false << false << true;
}

void TestBalloonGeometry::regionHits()
{
    QFETCH(QPointF, point);
    QFETCH(bool, selected);
    QFETCH(bool, leaderLines);
    QFETCH(bool, hit);
    const QList<Balloon> visible {regionAt(u"r"_s, QRectF(300, 300, 100, 100))};
    QCOMPARE(hitId(visible, point, selected ? u"r"_s : QString(), leaderLines) == u"r"_s, hit);
}

void TestBalloonGeometry::nearestCorner_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPointF>("bubble");
    QTest::addColumn<QPointF>("expected");
    const QRectF square(0, 0, 100, 100);
    // Equal distance from two corners: the earlier of top-left, top-right, bottom-left,
    // bottom-right wins.
    QTest::newRow("above: top-left over top-right")
        << square << 0.0 << QPointF(50, -60) << QPointF(0, 0);
    QTest::newRow("left: top-left over bottom-left")
        << square << 0.0 << QPointF(-60, 50) << QPointF(0, 0);
    QTest::newRow("below: bottom-left over bottom-right")
        << square << 0.0 << QPointF(50, 160) << QPointF(0, 100);
    QTest::newRow("right: top-right over bottom-right")
        << square << 0.0 << QPointF(160, 50) << QPointF(100, 0);
    QTest::newRow("plain nearest") << square << 0.0 << QPointF(130, 120) << QPointF(100, 100);
    // 200 x 100 turned 90° about (100, 50): its top-left corner goes to (150, -50).
    QTest::newRow("turned 90°") << QRectF(0, 0, 200, 100) << 90.0 << QPointF(170, -60)
                                << QPointF(150, -50);
}

void TestBalloonGeometry::nearestCorner()
{
    QFETCH(QRectF, rect);
    QFETCH(double, degrees);
    QFETCH(QPointF, bubble);
    QFETCH(QPointF, expected);
    const QPointF corner
        = BalloonGeometry::nearestCorner(BalloonGeometry::rotatedCorners(rect, degrees), bubble);
    // Compared within 1e-9, with the corner found printed should it miss.
    QVERIFY2(QLineF(corner, expected).length() < 1e-9,
        qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
}

void TestBalloonGeometry::dashes_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QList<double>>("pieces"); // start, end along the line
    // Dashes of 8 with gaps of 4: a 20-unit line gives 0 to 8 and 12 to 20.
    QTest::newRow("20 units") << QPointF(20, 0) << QList<double> {0, 8, 12, 20};
    QTest::newRow("zero length") << QPointF(0, 0) << QList<double> {};
    QTest::newRow("one dash") << QPointF(8, 0) << QList<double> {0, 8};
    // The line ends inside the gap after the first dash, so no second piece starts.
    QTest::newRow("ends in a gap") << QPointF(10, 0) << QList<double> {0, 8};
    QTest::newRow("last dash cut") << QPointF(13, 0) << QList<double> {0, 8, 12, 13};
    // (15, 20) is 25 long: dashes 0 to 8, 12 to 20, and a last one cut at 25.
    QTest::newRow("diagonal 25") << QPointF(15, 20) << QList<double> {0, 8, 12, 20, 24, 25};
}

void TestBalloonGeometry::dashes()
{
    QFETCH(QPointF, to);
    QFETCH(QList<double>, pieces);
    const QList<QLineF> lines = BalloonGeometry::dashes(QPointF(0, 0), to);
    // Each dash gives two distances from the start, its beginning and its end.
    QCOMPARE(lines.size() * 2, pieces.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY(qAbs(QLineF(QPointF(), lines[i].p1()).length() - pieces[2 * i]) < 1e-9);
        QVERIFY(qAbs(QLineF(QPointF(), lines[i].p2()).length() - pieces[2 * i + 1]) < 1e-9);
    }
}

void TestBalloonGeometry::dashedRectGoesRoundClockwise()
{
    const QList<QLineF> pieces = BalloonGeometry::dashedRect(QRectF(0, 0, 20, 10));
    // Each side is dashed on its own from its first corner going clockwise, so the 10-unit sides
    // get one dash each, ending 8 along.
    const QList<QLineF> expected {
        {0, 0, 8, 0}, {12, 0, 20, 0}, // top, left to right
        {20, 0, 20, 8}, // right, downwards
        {20, 10, 12, 10}, {8, 10, 0, 10}, // bottom, right to left
        {0, 10, 0, 2}, // left, upwards
    };
    QCOMPARE(pieces, expected);
}

void TestBalloonGeometry::visibleBalloonsOfThePage()
{
    Balloon hidden = balloonAt(u"hidden"_s, QPointF(1, 1));
    hidden.isVisible = false;
    Balloon other = balloonAt(u"other"_s, QPointF(1, 1));
    other.pageIndex = 1;
    const QList<Balloon> all {
        balloonAt(u"a"_s, QPointF(1, 1)), hidden, other, balloonAt(u"b"_s, QPointF(1, 1))};
    const QList<Balloon> visible = BalloonGeometry::visibleBalloons(all, 0);
    // Only a and b remain, in their original order.
    QCOMPARE(visible.size(), 2);
    QCOMPARE(visible[0].id, u"a"_s);
    QCOMPARE(visible[1].id, u"b"_s);
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestBalloonGeometry)
#include "tst_balloon_geometry.moc"
