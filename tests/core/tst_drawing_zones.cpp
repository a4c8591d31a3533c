/*
 * Checks DrawingZoneService::getZone, which maps a position given as a fraction of the sheet to a
 * "row-column" label. From the rows: columns run 8 at the left to 1 at the right, each 1/8 wide;
 * rows run A at the top to D, each 1/4 high. A value exactly on a boundary belongs to the next
 * zone, values outside 0..1 are clamped, and 1.0 falls in the last zone.
 */
#include "services/drawing_zone_service.h"

#include <QTest>

#include <limits>

using namespace markora;
using namespace Qt::StringLiterals;

class TestDrawingZones final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getZone_data();
    void getZone();
};

void TestDrawingZones::getZone_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("zone");
    QTest::newRow("top left") << 0.0 << 0.0 << u"A-8"_s;
    QTest::newRow("bottom right edge") << 1.0 << 1.0 << u"D-1"_s;
    // x = 0.125 starts column 7 and y = 0.25 starts row B.
    QTest::newRow("column and row boundaries") << 0.125 << 0.25 << u"B-7"_s;
    QTest::newRow("inside B-6") << 0.30 << 0.30 << u"B-6"_s;
    QTest::newRow("just left of a boundary") << 0.1249 << 0.2499 << u"A-8"_s;
    QTest::newRow("top right") << 0.999 << 0.0 << u"A-1"_s;
    // x = -0.5 clamps to column 8 and y = 2.0 to row D.
    QTest::newRow("outside the sheet clamps") << -0.5 << 2.0 << u"D-8"_s;
    // A NaN x gives column 8, the same as the left edge; y = 0.6 lies in row C.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.6 << u"C-8"_s;
}

void TestDrawingZones::getZone()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, zone);
    // getZone is called on the shared instance of the service.
    QCOMPARE(DrawingZoneService::instance().getZone(x, y), zone);
}

QTEST_GUILESS_MAIN(TestDrawingZones)
#include "tst_drawing_zones.moc"
