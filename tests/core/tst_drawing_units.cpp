/*
 * Checks DrawingUnits::pageUnit, which decides a page's length unit from its text pieces, and
 * checks that OcrAnswerParser gives that unit to the features it reads from a PaddleOCR answer.
 * Unit is an optional string, empty when nothing on the page decides. The rows cover explicit
 * notes, unit boxes, notes split over two pieces, notes taking precedence over number style, and
 * numbers below one that point to inches only when several agree.
 */
#include "services/recognition/drawing_units.h"
#include "services/recognition/ocr_answer_parser.h"

#include <QJsonArray>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

using Unit = std::optional<QString>;

class TestDrawingUnits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The page's texts, as a text layer or an OCR answer lists them, and the unit they give.
    void pageUnit_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Unit>("unit");
        // "mm" and "in" are the only units a row expects.
        const Unit mm = u"mm"_s, in = u"in"_s;
        QTest::newRow("inch note") << QStringList {u"Ø12.5"_s, u"DIMENSIONS ARE IN INCHES"_s} << in;
        QTest::newRow("general note, metric")
            << QStringList {u"UNLESS OTHERWISE SPECIFIED ALL DIMENSIONS IN MM"_s} << mm;
        // The note is split over two pieces, so pieces must be read together for it to count.
        QTest::newRow("note cut in two")
            << QStringList {u"DIMENSIONS ARE"_s, u"IN INCHES"_s, u".250"_s} << in;
        QTest::newRow("unit box") << QStringList {u"SCALE 1:1"_s, u"mm"_s} << mm;
        QTest::newRow("unit box in brackets") << QStringList {u"[INCH]"_s} << in;
        QTest::newRow("units field") << QStringList {u"UNITS: MILLIMETERS"_s} << mm;
        // The first unit named wins; the bracketed conversion after it does not change the result.
        QTest::newRow("conversion in brackets after the unit")
            << QStringList {u"DIMENSIONS ARE IN MILLIMETERS [INCHES]"_s} << mm;
        // A note stating the unit beats the form of the numbers.
        QTest::newRow("note over numbers")
            << QStringList {u".250"_s, u".5"_s, u".75"_s, u"ALL DIMENSIONS IN MM"_s} << mm;
        // Without a note, the numbers below one tell, where several agree.
        QTest::newRow("inch numbers")
            << QStringList {u"4X Ø.173 +.005/-.001"_s, u"R.012"_s, u"12.500"_s} << in;
        QTest::newRow("metric numbers") << QStringList {u"Ø0.8"_s, u"0.25 A"_s, u"Ra 6,5"_s} << mm;
        // "MM" here belongs to an edge-break note, not to a dimensions note, so the page stays
        // undecided.
        QTest::newRow("a unit in a note on something else")
            << QStringList {u"BREAK ALL EDGES 0.5 MM"_s, u"12.5"_s} << Unit();
        QTest::newRow("nothing tells") << QStringList {u"12.5"_s, u"40"_s, u"Ø6 H7"_s} << Unit();
        // A single inch-style number is not enough.
        QTest::newRow("one number below one is not enough") << QStringList {u".250"_s} << Unit();
    }

    void pageUnit()
    {
        QFETCH(QStringList, texts);
        QFETCH(Unit, unit);
        QCOMPARE(DrawingUnits::pageUnit(texts), unit);
    }

    // The OCR answer's notes give its features their unit; angles keep none.
    void ocrFeaturesCarryThePagesUnit()
    {
        // Builds one detection in the answer's layout: its text with a confidence of 0.9, and four
        // corner points of a box 290 wide and 30 high whose top is at y.
        const auto token = [](const QString &text, double y) {
            QJsonArray points;
            for (const auto &[x, dy] :
                {std::pair {10.0, 0.0}, {300.0, 0.0}, {300.0, 30.0}, {10.0, 30.0}})
                points.append(QJsonObject {{u"x"_s, x}, {u"y"_s, y + dy}});
            return QJsonObject {
                {u"text_prediction"_s, QJsonObject {{u"text"_s, text}, {u"confidence"_s, 0.9}}},
                {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}}};
        };
        // One page under "data", holding three detections: a toleranced length, an angle and the
        // units note.
        const QJsonObject answer {{u"data"_s,
            QJsonArray {QJsonObject {{u"text_detections"_s,
                QJsonArray {token(u"12.50 ±0.05"_s, 20), token(u"45°"_s, 120),
                    token(u"ALL DIMENSIONS IN MM"_s, 400)}}}}}};
        // The page gets its unit from the note among these same detections.
        const QList<DetectedFeature> features
            = OcrAnswerParser::parsePaddleOCR(answer, QRectF(0, 0, 1, 1), 0, 500, 800);
        // Three detections give two features; the note does not become a feature.
        QCOMPARE(features.size(), 2);
        QCOMPARE(features[0].unit, Unit(u"mm"_s));
        // The angle "45°" keeps no unit, even though the page is in mm.
        QCOMPARE(features[1].unit, Unit());
    }
};

QTEST_GUILESS_MAIN(TestDrawingUnits)
#include "tst_drawing_units.moc"
