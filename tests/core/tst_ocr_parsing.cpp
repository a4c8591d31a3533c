/*
 * Tests OcrAnswerParser against hand-built OCR answers, where each token becomes one text
 * detection with a confidence and a four-point box inside a data/text_detections envelope.
 * parsePaddleOCR turns an answer into DetectedFeature items. The tests check how nearby tokens are
 * grouped or skipped, which fields are filled, how boxes are normalised to the page, how turned
 * crops map back, and that malformed JSON is passed over. Table-driven cases also call the
 * parser's helper functions directly.
 */
#include "services/recognition/ocr_answer_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// One OCR token as the engine reports it: text, confidence and an axis-aligned box (pixels of
// a 1000 × 1000 crop unless a row says otherwise).
struct Tok
{
    QString text;
    double x1;
    double y1;
    double x2;
    double y2;
    // An undefined QJsonValue leaves the confidence key out of the detection.
    QJsonValue confidence = 0.9;
};

// Writes the box as four corners in the order top-left, top-right, bottom-right, bottom-left,
// built from the token's two opposite corners.
QJsonObject detection(const Tok &t)
{
    QJsonObject prediction {{u"text"_s, t.text}};
    if (!t.confidence.isUndefined())
        prediction.insert(u"confidence"_s, t.confidence);
    const QJsonArray points {QJsonObject {{u"x"_s, t.x1}, {u"y"_s, t.y1}},
        QJsonObject {{u"x"_s, t.x2}, {u"y"_s, t.y1}}, QJsonObject {{u"x"_s, t.x2}, {u"y"_s, t.y2}},
        QJsonObject {{u"x"_s, t.x1}, {u"y"_s, t.y2}}};
    return QJsonObject {{u"text_prediction"_s, prediction},
        {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}}};
}

// Wraps detections in the envelope the parser reads: a data list holding one object with
// text_detections. Cases that need a detection without a box, or with too few points, build the
// array themselves and pass it here.
QJsonObject answerOf(const QJsonArray &detections)
{
    return QJsonObject {{u"data"_s, QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}};
}

QJsonObject answer(const QList<Tok> &tokens)
{
    QJsonArray detections;
    for (const Tok &t : tokens)
        detections.append(detection(t));
    return answerOf(detections);
}

// Uses the whole page (0,0,1,1) as the crop, with no rotation and a 1000 × 1000 pixel size, so
// pixel coordinates divided by 1000 give page fractions. The parser takes the crop height before
// the width, as boxes() shows.
QList<DetectedFeature> parseWholeCrop(const QJsonObject &answer)
{
    return OcrAnswerParser::parsePaddleOCR(answer, QRectF(0, 0, 1, 1), 0, 1000, 1000);
}

QStringList descriptions(const QList<DetectedFeature> &features)
{
    QStringList texts;
    for (const DetectedFeature &f : features)
        texts.append(f.featureDescription.value_or(u"<none>"_s));
    return texts;
}

} // namespace

// Registers QList<Tok> so that QTest can carry it in a data column.
Q_DECLARE_METATYPE(QList<Tok>)

class TestOcrParsing final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grouping_data();
    void grouping();
    void featureFields();
    void datumMergeUsesWiderTolerances();
    void decimalCommasAreRead();
    void boxes_data();
    void boxes();
    void rotationsMapBack_data();
    void rotationsMapBack();
    void malformedAnswers_data();
    void malformedAnswers();
    void normalizeOcrToken_data();
    void normalizeOcrToken();
    void shouldSkip_data();
    void shouldSkip();
    void unrotateCropBox_data();
    void unrotateCropBox();
    void extractNumber_data();
    void extractNumber();
};

// Each row lists tokens with pixel boxes in the 1000 × 1000 crop, and the descriptions expected in
// reading order.
void TestOcrParsing::grouping_data()
{
    QTest::addColumn<QList<Tok>>("tokens");
    QTest::addColumn<QStringList>("expected");

    // A prefix sign, a number and a fit grade on one line join with single spaces into one
    // feature.
    QTest::newRow("prefix, number and fit join") << QList<Tok> {{u"Ø"_s, 100, 100, 120, 130},
        {u"10"_s, 125, 100, 160, 130}, {u"H7"_s, 170, 102, 200, 130}}
                                                 << QStringList {u"Ø 10 H7"_s};
    QTest::newRow("nominal and tolerance join") << QList<Tok> {{u"25.00"_s, 100, 100, 180, 130},
        {u"0.05"_s, 200, 100, 260, 130}} << QStringList {u"25.00 0.05"_s};
    // Two nominals stay apart at a 20-pixel gap, while a nominal followed by an unsigned tolerance
    // at the same gap joins.
    QTest::newRow("two nominals stay apart") << QList<Tok> {{u"25.00"_s, 100, 100, 180, 130},
        {u"30.00"_s, 200, 100, 280, 130}} << QStringList {u"25.00"_s, u"30.00"_s};
    // A ± tolerance stays separate from the token before it, while the same text inside one token
    // is kept whole.
    QTest::newRow("signed tolerance stays apart") << QList<Tok> {{u"Ø10"_s, 100, 100, 160, 130},
        {u"±0.1"_s, 170, 100, 230, 130}} << QStringList {u"Ø10"_s, u"±0.1"_s};
    QTest::newRow("one token with its tolerance")
        << QList<Tok> {{u"Ø10±0.1"_s, 100, 100, 230, 130}} << QStringList {u"Ø10±0.1"_s};
    // Words stacked with a 20-pixel vertical gap join, and the joined text is then dropped by the
    // skip rules, so nothing is left.
    QTest::newRow("stacked words join and are skipped")
        << QList<Tok> {{u"SEE"_s, 100, 100, 160, 130}, {u"NOTE"_s, 95, 150, 165, 180}}
        << QStringList {};
    // These boxes are 18 pixels tall with a 3-pixel gap, closer than the stacked words above, yet
    // they stay two features.
    QTest::newRow("stacked frame rows stay apart, closer than a row")
        << QList<Tok> {{u".05|D"_s, 100, 100, 140, 118}, {u".01|D"_s, 100, 121, 140, 139}}
        << QStringList {u".05|D"_s, u".01|D"_s};
    QTest::newRow("stacked numbers stay apart") << QList<Tok> {{u"12.5"_s, 100, 100, 160, 130},
        {u"14.5"_s, 100, 150, 160, 180}} << QStringList {u"12.5"_s, u"14.5"_s};
    // 20.5 sits 10 pixels lower than 30.5 but counts as the same row, so x decides between them.
    // 10.5, on the upper row, comes first.
    QTest::newRow("reading order: rows, then left to right") << QList<Tok> {
        {u"30.5"_s, 600, 500, 660, 530}, {u"20.5"_s, 100, 510, 160, 540},
        {u"10.5"_s, 800, 100, 860, 130}} << QStringList {u"10.5"_s, u"20.5"_s, u"30.5"_s};
    // 0.49 is dropped and 0.5 is kept, so the limit is inclusive. A missing confidence also drops
    // the token.
    QTest::newRow("confidence threshold") << QList<Tok> {{u"11.5"_s, 100, 100, 160, 130, 0.49},
        {u"12.5"_s, 100, 300, 160, 330, QJsonValue(QJsonValue::Undefined)},
        {u"13.5"_s, 100, 500, 160, 530, 0.5}}
                                          << QStringList {u"13.5"_s};
    // A bare whole number and a title word are skipped, while a decimal and a frame text are kept.
    QTest::newRow("title block and balloon numbers are skipped")
        << QList<Tok> {{u"12"_s, 100, 100, 130, 130}, {u"SCALE 1:1"_s, 100, 300, 260, 330},
               {u"90.0"_s, 100, 500, 160, 530}, {u"⊥ 0.02 A"_s, 100, 700, 260, 730}}
        << QStringList {u"90.0"_s, u"⊥ 0.02 A"_s};
    // The leading O is repaired before grouping, so the description shows the repaired text.
    QTest::newRow("misread diameter repaired")
        << QList<Tok> {{u"O0.25"_s, 100, 100, 160, 130}} << QStringList {u"Ø0.25"_s};
    // Commas join like points and the description keeps them. decimalCommasAreRead checks that the
    // parsed fields use points.
    QTest::newRow("decimal commas join like points")
        << QList<Tok> {{u"25,00"_s, 100, 100, 180, 130}, {u"0,05"_s, 200, 100, 260, 130}}
        << QStringList {u"25,00 0,05"_s};
    QTest::newRow("proper diameter sign is a prefix") << QList<Tok> {{u"⌀"_s, 100, 100, 120, 130},
        {u"10"_s, 125, 100, 160, 130}} << QStringList {u"⌀ 10"_s};
    QTest::newRow("counterbore callout joins") << QList<Tok> {{u"2X"_s, 100, 100, 130, 130},
        {u"⌴"_s, 140, 100, 160, 130}, {u"∅.812"_s, 170, 100, 230, 130},
        {u"±.020"_s, 240, 100, 300, 130}} << QStringList {u"2X ⌴ ∅.812 ±.020"_s};
    // A 90-pixel gap between 25-pixel-tall boxes, 3.6 heights, keeps two callouts on one row
    // apart.
    QTest::newRow("callouts of one row, many heights apart, stay apart")
        << QList<Tok> {{u"Ø99.40 +0.4/-0"_s, 100, 100, 330, 125},
               {u"8X Ø125.3 ±0.5"_s, 420, 100, 650, 125}}
        << QStringList {u"Ø99.40 +0.4/-0"_s, u"8X Ø125.3 ±0.5"_s};
    QTest::newRow("two frames side by side stay two")
        << QList<Tok> {{u"↗ .025 A B C"_s, 100, 100, 250, 125},
               {u"↗ .004 A B C"_s, 300, 100, 450, 125}}
        << QStringList {u"↗ .025 A B C"_s, u"↗ .004 A B C"_s};
    // TYP passes shouldSkip, but a feature needs a nominal or a frame, so nothing is produced.
    QTest::newRow("no nominal and no frame is dropped")
        << QList<Tok> {{u"TYP"_s, 100, 100, 160, 130}} << QStringList {};
}

void TestOcrParsing::grouping()
{
    QFETCH(QList<Tok>, tokens);
    QFETCH(QStringList, expected);
    QCOMPARE(descriptions(parseWholeCrop(answer(tokens))), expected);
}

// Balloon numbers count from 1 in output order. The fit's box covers all three joined tokens: x
// from 100 to 200 and y from 100 to 130, divided by 1000, give (0.1,0.1)–(0.2,0.13), centre
// (0.15,0.115), width 0.1 and height 0.03. Limits use three decimals, so 10 + 0.015 gives 10.015.
void TestOcrParsing::featureFields()
{
    const QList<DetectedFeature> features
        = parseWholeCrop(answer({{u"Ø"_s, 100, 100, 120, 130}, {u"10"_s, 125, 100, 160, 130},
            {u"H7"_s, 170, 102, 200, 130}, {u"Ra 1.6"_s, 500, 600, 600, 640}}));
    QCOMPARE(features.size(), 2);
    const DetectedFeature &fit = features[0];
    QCOMPARE(fit.balloonNumber, 1);
    QCOMPARE(fit.nominalValue, u"Ø 10 H7"_s);
    QCOMPARE(fit.tolerancePlus, u"+0.015"_s);
    QCOMPARE(fit.toleranceMinus, u"-0.000"_s);
    QCOMPARE(fit.upperLimit, u"10.015"_s);
    QCOMPARE(fit.lowerLimit, u"10.000"_s);
    QCOMPARE(fit.measurementMethod, u"CMM / Height Gauge"_s);
    QCOMPARE(fit.criticality, u"critical"_s);
    QCOMPARE(fit.gdtSymbol, std::nullopt);
    QCOMPARE(*fit.normalizedX1, 0.1);
    QCOMPARE(*fit.normalizedY1, 0.1);
    QCOMPARE(*fit.normalizedX2, 0.2);
    QCOMPARE(*fit.normalizedY2, 0.13);
    QCOMPARE(fit.normalizedX, 0.15);
    QCOMPARE(fit.normalizedY, 0.115);
    QVERIFY(qFuzzyCompare(*fit.rectWidth, 0.1));
    QVERIFY(qFuzzyCompare(*fit.rectHeight, 0.03));

    // Roughness has no tolerances: the texts are empty rather than absent.
    const DetectedFeature &rough = features[1];
    QCOMPARE(rough.balloonNumber, 2);
    QCOMPARE(rough.nominalValue, u"Ra 1.6"_s);
    QCOMPARE(rough.tolerancePlus, u""_s);
    QCOMPARE(rough.upperLimit, u"1.600"_s);
    QCOMPARE(rough.lowerLimit, u"0.000"_s);
}

// A lone capital joins a tolerance up to 0.15 of the crop width away and 0.08 off its row.
void TestOcrParsing::datumMergeUsesWiderTolerances()
{
    // The A sits 140 pixels right of 0.05 (0.14 of the width) and 60 pixels lower (0.06), inside
    // the wider limits. The join makes a perpendicularity frame with datum A, and the nominal
    // gains the ⊥ prefix.
    const QList<DetectedFeature> joined
        = parseWholeCrop(answer({{u"0.05"_s, 100, 100, 160, 130}, {u"A"_s, 300, 160, 320, 190}}));
    QCOMPARE(descriptions(joined), QStringList {u"0.05 A"_s});
    QCOMPARE(joined[0].gdtSymbol, GdtSymbol::perpendicularityFeature);
    QCOMPARE(joined[0].datumReference, u"A"_s);
    QCOMPARE(joined[0].nominalValue, u"⊥ 0.05"_s);

    // Any other token needs the ordinary 0.1 gap.
    const QList<DetectedFeature> apart
        = parseWholeCrop(answer({{u"0.05"_s, 100, 100, 160, 130}, {u"A1"_s, 300, 100, 330, 130}}));
    QCOMPARE(descriptions(apart), (QStringList {u"0.05"_s, u"A1"_s}));

    // At a 160-pixel gap (0.16) the lone A does not join, and shouldSkip then drops it as a single
    // letter.
    const QList<DetectedFeature> tooFar
        = parseWholeCrop(answer({{u"0.05"_s, 100, 100, 160, 130}, {u"A"_s, 320, 100, 340, 130}}));
    QCOMPARE(descriptions(tooFar), QStringList {u"0.05"_s});
}

// Descriptions keep the OCR commas, but values and limits use points: 25,00 with 0,05 gives
// nominal 25.00, +0.05 and upper limit 25.050.
void TestOcrParsing::decimalCommasAreRead()
{
    const QList<DetectedFeature> features = parseWholeCrop(answer({{u"25,00"_s, 100, 100, 180, 130},
        {u"0,05"_s, 200, 100, 260, 130}, {u"Ra 6,5"_s, 100, 400, 200, 430}}));
    QCOMPARE(features.size(), 2);
    QCOMPARE(features[0].nominalValue, u"25.00"_s);
    QCOMPARE(features[0].tolerancePlus, u"+0.05"_s);
    QCOMPARE(features[0].upperLimit, u"25.050"_s);
    QCOMPARE(features[1].nominalValue, u"Ra 6.5"_s);
    QCOMPARE(features[1].upperLimit, u"6.500"_s);
}

// Crop sizes differ between width and height so that the scaling of each axis can be told apart.
// In the one-pixel row, 2000/1000 is clamped to 1.0, 0.5/1000 gives 0.0005 and 1.0/500 gives
// 0.002. In the pixels row, y values 200 and 250 over a height of 500 give 0.4 and 0.5.
void TestOcrParsing::boxes_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<int>("cropWidth");
    QTest::addColumn<int>("cropHeight");
    QTest::addColumn<QRectF>("box");

    QTest::newRow("pixels") << answer({{u"12.5"_s, 100, 200, 300, 250}}) << 1000 << 500
                            << QRectF(QPointF(0.1, 0.4), QPointF(0.3, 0.5));
    QTest::newRow("fractions stay") << answer({{u"12.5"_s, 0.1, 0.2, 0.3, 1.0}}) << 1000 << 500
                                    << QRectF(QPointF(0.1, 0.2), QPointF(0.3, 1.0));
    // One coordinate above 1 makes the whole box pixels (and clamped).
    QTest::newRow("one pixel coordinate")
        << answer({{u"12.5"_s, 0.5, 0.5, 2000, 1.0}}) << 1000 << 500
        << QRectF(QPointF(0.0005, 0.001), QPointF(1.0, 0.002));
    // With a crop size of 0, the coordinates are kept unscaled.
    QTest::newRow("no crop size keeps values") << answer({{u"12.5"_s, 0.1, 0.2, 0.3, 0.4}}) << 0
                                               << 0 << QRectF(QPointF(0.1, 0.2), QPointF(0.3, 0.4));

    // A detection without a box, or with only three points, still gives a feature, with the box
    // (0,0)–(0.1,0.05) at these crop sizes.
    QJsonObject noBox = detection({u"12.5"_s, 0, 0, 0, 0});
    noBox.remove(u"bounding_box"_s);
    QTest::newRow("missing box") << answerOf({noBox}) << 1000 << 500
                                 << QRectF(QPointF(0, 0), QPointF(0.1, 0.05));
    // The nested objects are copies, so each level is edited and written back in turn.
    QJsonObject threePoints = detection({u"12.5"_s, 100, 100, 200, 200});
    QJsonObject box = threePoints.value(u"bounding_box"_s).toObject();
    QJsonArray points = box.value(u"points"_s).toArray();
    points.removeLast();
    box.insert(u"points"_s, points);
    threePoints.insert(u"bounding_box"_s, box);
    QTest::newRow("three points") << answerOf({threePoints}) << 1000 << 500
                                  << QRectF(QPointF(0, 0), QPointF(0.1, 0.05));
}

// Each row must yield exactly one feature, and its four corner fields form the compared rectangle.
void TestOcrParsing::boxes()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, cropWidth);
    QFETCH(int, cropHeight);
    QFETCH(QRectF, box);
    const QList<DetectedFeature> features
        = OcrAnswerParser::parsePaddleOCR(answer, QRectF(0, 0, 1, 1), 0, cropHeight, cropWidth);
    QCOMPARE(features.size(), 1);
    const DetectedFeature &f = features.front();
    QCOMPARE(QRectF(QPointF(*f.normalizedX1, *f.normalizedY1),
                 QPointF(*f.normalizedX2, *f.normalizedY2)),
        box);
}

// A token read near the top-left corner of a turned crop lands where that corner was before
// turning; the crop sits at (0.2, 0.1) with size 0.5 × 0.4 on the page.
void TestOcrParsing::rotationsMapBack_data()
{
    // Rotation counts quarter turns, and page() places each expected crop box onto the page. One
    // turn maps the crop box (0.1,0.2)–(0.3,0.25) to (0.2,0.7)–(0.25,0.9) in unturned crop
    // fractions, and 5 behaves like 1.
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("pageBox");
    // x is scaled by the crop width 0.5 and shifted by 0.2, and y is scaled by 0.4 and shifted by
    // 0.1. For example, (0.2,0.7) becomes (0.3,0.38).
    const auto page = [](double a1, double b1, double a2, double b2) {
        return QRectF(
            QPointF(0.2 + a1 * 0.5, 0.1 + b1 * 0.4), QPointF(0.2 + a2 * 0.5, 0.1 + b2 * 0.4));
    };
    // Crop box (0.1, 0.2)–(0.3, 0.25) after turning.
    QTest::newRow("0") << 0 << page(0.1, 0.2, 0.3, 0.25);
    QTest::newRow("1") << 1 << page(0.2, 0.7, 0.25, 0.9);
    QTest::newRow("2") << 2 << page(0.7, 0.75, 0.9, 0.8);
    QTest::newRow("3") << 3 << page(0.75, 0.1, 0.8, 0.3);
    QTest::newRow("5 is 1") << 5 << page(0.2, 0.7, 0.25, 0.9);
}

// The token box is given in fractions, so the crop size does not scale it. The centre fields must
// equal the centre of the mapped box, and no expected value is zero, so qFuzzyCompare applies.
void TestOcrParsing::rotationsMapBack()
{
    QFETCH(int, rotation);
    QFETCH(QRectF, pageBox);
    const QList<DetectedFeature> features = OcrAnswerParser::parsePaddleOCR(
        answer({{u"12.5"_s, 0.1, 0.2, 0.3, 0.25}}), QRectF(0.2, 0.1, 0.5, 0.4), rotation, 800, 600);
    QCOMPARE(features.size(), 1);
    const DetectedFeature &f = features.front();
    QVERIFY(qFuzzyCompare(*f.normalizedX1, pageBox.left()));
    QVERIFY(qFuzzyCompare(*f.normalizedY1, pageBox.top()));
    QVERIFY(qFuzzyCompare(*f.normalizedX2, pageBox.right()));
    QVERIFY(qFuzzyCompare(*f.normalizedY2, pageBox.bottom()));
    QVERIFY(qFuzzyCompare(f.normalizedX, pageBox.center().x()));
    QVERIFY(qFuzzyCompare(f.normalizedY, pageBox.center().y()));
}

// Raw JSON lets wrong types appear. A broken envelope gives no features. Inside the list, an entry
// with a wrong or missing text, confidence, prediction or point is passed over, while the valid
// detection still gives 12.5. Non-object points drop the token, unlike a missing box, which falls
// back to a default box.
void TestOcrParsing::malformedAnswers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    const QByteArray good
        = R"({"text_prediction":{"text":"12.5","confidence":0.9},"bounding_box":{"points":[)"
          R"({"x":1,"y":1},{"x":50,"y":1},{"x":50,"y":20},{"x":1,"y":20}]}})";
    const auto wrap = [](const QByteArray &detections) -> QByteArray {
        return QByteArray(R"({"data":[{"text_detections":[)") + detections + "]}]}";
    };
    QTest::newRow("empty object") << QByteArray("{}") << QStringList {};
    QTest::newRow("data not a list") << QByteArray(R"({"data":5})") << QStringList {};
    QTest::newRow("empty data") << QByteArray(R"({"data":[]})") << QStringList {};
    QTest::newRow("no detections") << QByteArray(R"({"data":[{}]})") << QStringList {};
    QTest::newRow("entry not an object") << QByteArray(R"({"data":["x"]})") << QStringList {};
    QTest::newRow("detection not an object") << wrap("7," + good) << QStringList {u"12.5"_s};
    QTest::newRow("text not a string")
        << wrap(R"({"text_prediction":{"text":12,"confidence":0.9}},)" + good)
        << QStringList {u"12.5"_s};
    QTest::newRow("confidence not a number")
        << wrap(R"({"text_prediction":{"text":"14.5","confidence":"high"}},)" + good)
        << QStringList {u"12.5"_s};
    QTest::newRow("point not an object") << wrap(
        R"({"text_prediction":{"text":"14.5","confidence":0.9},)"
        R"("bounding_box":{"points":[1,2,3,4]}},)"
        + good) << QStringList {u"12.5"_s};
    QTest::newRow("prediction missing") << wrap(R"({},)" + good) << QStringList {u"12.5"_s};
}

// A typo in a row's JSON would otherwise show up as an empty result, so the parsed document must
// be an object.
void TestOcrParsing::malformedAnswers()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    QVERIFY(doc.isObject());
    QCOMPARE(descriptions(parseWholeCrop(doc.object())), expected);
}

// A leading 00, O or o followed by a point and a digit becomes Ø, and surrounding spaces are
// trimmed. With no digit after the point, or nothing at all, the text is unchanged. A single
// leading zero is left alone.
void TestOcrParsing::normalizeOcrToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("double zero") << u"00.5"_s << u"Ø0.5"_s;
    QTest::newRow("letter O") << u"O0.25"_s << u"Ø0.25"_s;
    QTest::newRow("letter o, padded") << u"  o0.3 "_s << u"Ø0.3"_s;
    QTest::newRow("ordinary fraction") << u"0.5"_s << u"0.5"_s;
    QTest::newRow("no digit after the point") << u"00.x"_s << u"00.x"_s;
    QTest::newRow("too short") << u"O0."_s << u"O0."_s;
}

void TestOcrParsing::normalizeOcrToken()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(OcrAnswerParser::normalizeOcrToken(text), normalised);
}

// 90 and -5 are skipped but 400 is kept, while decimals with a point or a comma are kept. Title
// words match inside longer tokens, as BS inside BSC shows. A 41-character run of digits is
// skipped, and so is a plain word, but TYP is kept.
void TestOcrParsing::shouldSkip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skip");
    QTest::newRow("balloon number") << u"12"_s << true;
    QTest::newRow("single letter") << u"A"_s << true;
    QTest::newRow("two letters") << u"AB"_s << true;
    QTest::newRow("scale") << u"1:2"_s << true;
    QTest::newRow("spaced scale") << u"1 : 20"_s << true;
    QTest::newRow("whole angle") << u"90"_s << true;
    QTest::newRow("negative whole") << u"-5"_s << true;
    QTest::newRow("above 360") << u"400"_s << false;
    QTest::newRow("title word") << u"SCALE 1:1"_s << true;
    QTest::newRow("title block") << u"TITLE BLOCK"_s << true;
    QTest::newRow("BS inside BSC") << u"25 BSC"_s << true;
    QTest::newRow("REF note") << u"REF 10"_s << true;
    QTest::newRow("sentence") << QString(41, u'1') << true;
    QTest::newRow("plain word") << u"HELLO"_s << true;
    QTest::newRow("decimal") << u"90.0"_s << false;
    QTest::newRow("decimal comma") << u"90,0"_s << false;
    QTest::newRow("thread") << u"M8"_s << false;
    QTest::newRow("roughness") << u"Ra 1.6"_s << false;
    QTest::newRow("frame") << u"⊥ 0.02 A"_s << false;
    QTest::newRow("frame made of letters") << u"0.05 A"_s << false;
    QTest::newRow("keyword") << u"TYP"_s << false;
    QTest::newRow("basic brackets") << u"[X]"_s << false;
    QTest::newRow("empty") << u""_s << true;
}

void TestOcrParsing::shouldSkip()
{
    QFETCH(QString, text);
    QFETCH(bool, skip);
    QCOMPARE(OcrAnswerParser::shouldSkip(text), skip);
}

// Turning (0.1,0.2)–(0.3,0.6) back by one turn gives (y1, 1−x2, y2, 1−x1) = (0.2,0.7,0.6,0.9).
// Turn counts reduce modulo 4, so -1 acts as 3 and 6 acts as 2.
void TestOcrParsing::unrotateCropBox_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QList<double>>("expected");
    // Box (0.1, 0.2)–(0.3, 0.6).
    QTest::newRow("0") << 0 << QList<double> {0.1, 0.2, 0.3, 0.6};
    QTest::newRow("1") << 1 << QList<double> {0.2, 0.7, 0.6, 0.9};
    QTest::newRow("2") << 2 << QList<double> {0.7, 0.4, 0.9, 0.8};
    QTest::newRow("3") << 3 << QList<double> {0.4, 0.1, 0.8, 0.3};
    QTest::newRow("-1 is 3") << -1 << QList<double> {0.4, 0.1, 0.8, 0.3};
    QTest::newRow("6 is 2") << 6 << QList<double> {0.7, 0.4, 0.9, 0.8};
}

// The result is indexed 0 to 3 as x1, y1, x2, y2, and the failure message names the index that
// differed.
void TestOcrParsing::unrotateCropBox()
{
    QFETCH(int, turns);
    QFETCH(QList<double>, expected);
    const auto box = OcrAnswerParser::unrotateCropBox(turns, 0.1, 0.2, 0.3, 0.6);
    for (int k = 0; k < 4; ++k)
        QVERIFY2(qFuzzyCompare(box[k], expected[k]), qPrintable(QString::number(k)));
}

// Expects the first run of digits, with an optional leading point, as text. A comma between digits
// becomes a point, a comma followed by a space ends the number, and text without digits gives an
// empty string.
void TestOcrParsing::extractNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("after a sign") << u"Ø10.5 H7"_s << u"10.5"_s;
    QTest::newRow("leading point") << u"R.5"_s << u".5"_s;
    QTest::newRow("first run only") << u"M8x1.25"_s << u"8"_s;
    QTest::newRow("none") << u"abc"_s << u""_s;
    QTest::newRow("decimal comma") << u"Ra 6,5"_s << u"6.5"_s;
    QTest::newRow("list comma") << u"3, 40"_s << u"3"_s;
}

void TestOcrParsing::extractNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(OcrAnswerParser::extractNumber(text), number);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestOcrParsing)
#include "tst_ocr_parsing.moc"
