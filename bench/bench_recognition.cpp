// Benchmarks of reading drawing text. Run with -median 11 for medians.
//   parse of a mixed corpus of 10,000 callouts (budget: 40 ms for all of them)
//   parsePaddleOCR of an answer with 500 tokens (budget: 15 ms)
//   parse of the slowest of several 100 kB hostile callouts (budget: 50 ms)
#include "services/recognition/engineering_dimension_parser.h"
#include "services/recognition/ocr_answer_parser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Every rule family, with numbers varied so that no two neighbouring callouts are equal.
QStringList calloutCorpus(int count)
{
    // There are 44 shapes. Where a shape has %1, the number n replaces it. The shapes without %1
    // (the 45° chamfer, the UNC thread, the framed ⊕ with Ⓜ) go into the corpus as they are.
    const QStringList shapes {
        u"Ø%1 ± 0.1"_s,
        u"Ø%1 +/- 0.05"_s,
        u"R%1 ±0.2"_s,
        u"%1.00 0.05"_s,
        u"%1.000.05"_s,
        u"%1 +0.1/-0.2"_s,
        u"%1.5-%1.7"_s,
        u"Ø%1 H7"_s,
        u"Ø%1 g6"_s,
        u"%1 k6"_s,
        u"4X Ø%1.5"_s,
        u"%1"_s,
        u"%1.5"_s,
        u"%1.50"_s,
        u"%1.500"_s,
        u"%1°"_s,
        u"%1 DEG"_s,
        u"0.5 x 45°"_s,
        u"C0.%1"_s,
        u"2x M%1x1.25-6H"_s,
        u"1/4-20 UNC-2B"_s,
        u"(%1.5)"_s,
        u"Ra 1.%1"_s,
        u"⏥ 0.0%1"_s,
        u"0.0%1 A"_s,
        u"POSITION 0.%1 A B C"_s,
        u"⊕ Ø0.%1 A B"_s,
        u"[%1.4]"_s,
        u"RAD %1"_s,
        u"NOTE %1"_s,
        u"⊥|0.0%1|A|B"_s,
        u"%1-12"_s,
        u"⌀%1 H7"_s,
        u"%1 js6"_s,
        u"Ø%1 ± 0,1"_s,
        u"Ra %1,5"_s,
        u"%1° ±1°"_s,
        u"R %1"_s,
        u"⊕ Ø0.1 Ⓜ A B C"_s,
        u"3X ⊕ .0%1|A|B|C"_s,
        u"2X SØ %1.250 ±.008"_s,
        u"2X ⌴ ∅.%1 ±.020"_s,
        u"+0.05 %1.40-0.02"_s,
        u"+0.30 2x⌀%1.20-0.10"_s,
    };
    QStringList corpus;
    corpus.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString &shape = shapes[i % shapes.size()];
        // n runs from 1 to 97 and steps up once per full pass over the shapes. For example, i =
        // 100 gives shape 100 % 44 = 12 ("%1.5") and n = 1 + 2 = 3, so "3.5". After 44 × 97 =
        // 4,268 callouts the sequence repeats.
        const int n = 1 + int(i / shapes.size()) % 97;
        // The contains check keeps QString::arg away from strings without a placeholder, where it
        // would log a missing-argument warning on every call.
        corpus.append(shape.contains(u"%1"_s) ? shape.arg(n) : shape);
    }
    return corpus;
}

// One detection in the form parsePaddleOCR is given: the text with a fixed confidence of 0.93, and
// the box as its four corners, clockwise from top left.
QJsonObject token(const QString &text, double x1, double y1, double x2, double y2)
{
    const QJsonArray points {QJsonObject {{u"x"_s, x1}, {u"y"_s, y1}},
        QJsonObject {{u"x"_s, x2}, {u"y"_s, y1}}, QJsonObject {{u"x"_s, x2}, {u"y"_s, y2}},
        QJsonObject {{u"x"_s, x1}, {u"y"_s, y2}}};
    return QJsonObject {
        {u"text_prediction"_s, QJsonObject {{u"text"_s, text}, {u"confidence"_s, 0.93}}},
        {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}}};
}

// Callouts of one to three tokens, five to a row, 34 rows on a 2000 × 2000 pixel crop, the way
// the engine splits them; title-block words and balloon numbers among them.
QJsonObject ocrAnswer(int tokens)
{
    const QList<QStringList> callouts {
        {u"Ø"_s, u"10"_s, u"H7"_s},
        {u"25.00"_s, u"0.05"_s},
        {u"⊕"_s, u"0.1"_s, u"A"_s},
        {u"12.5"_s},
        {u"M8x1.25"_s},
        {u"Ra"_s, u"1.6"_s},
        {u"SCALE"_s, u"1:2"_s},
        {u"4X"_s, u"Ø6.5"_s},
        {u"00.5"_s},
        {u"12"_s},
        {u"Ø10"_s, u"±0.1"_s},
        {u"0.05"_s, u"B"_s},
    };
    QJsonArray detections;
    int callout = 0;
    // Each slot holds one callout: column slot % 5 at x = 40 + column × 400, row slot / 5 at y =
    // 30 + row × 56. For example, slot 7 lands at x = 840, y = 86. The inner check stops at
    // exactly `tokens` detections, even in the middle of a callout.
    for (int slot = 0; detections.size() < tokens; ++slot, ++callout) {
        const int row = slot / 5;
        const double x = 40 + (slot % 5) * 400.0;
        const double y = 30 + row * 56.0;
        const QStringList &pieces = callouts[callout % callouts.size()];
        for (qsizetype k = 0; k < pieces.size() && detections.size() < tokens; ++k) {
            const double x1 = x + k * 70.0;
            // Pieces are 60 px wide and 70 px apart, and every second piece sits 3 px lower, so
            // the tokens of one callout are neither touching nor perfectly aligned.
            detections.append(token(pieces[k], x1, y + (k % 2) * 3, x1 + 60, y + 30));
        }
    }
    return QJsonObject {{u"data"_s, QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}};
}

} // namespace

class BenchRecognition final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parseTenThousandCallouts();
    void parseOcrAnswerOf500Tokens();
    void parseHostileCallout_data();
    void parseHostileCallout();
};

void BenchRecognition::initTestCase()
{
    // The diagnostic lines of the detector would dominate the measurement.
    QLoggingCategory::setFilterRules(u"markora.recognition.debug=false"_s);
}

void BenchRecognition::parseTenThousandCallouts()
{
    const QStringList corpus = calloutCorpus(10'000);
    const EngineeringDimensionParser &parser = EngineeringDimensionParser::instance();
    int informational = 0;
    // The count is reset on each pass, so after the loop it holds the result of a single pass over
    // the corpus.
    QBENCHMARK
    {
        informational = 0;
        for (const QString &callout : corpus)
            informational += parser.parse(callout).criticality == u"informational";
    }
    // The check proves the loop really parsed: fewer than 2,500 of the 10,000 callouts may come
    // out informational.
    QVERIFY(informational < corpus.size() / 4);
}

void BenchRecognition::parseOcrAnswerOf500Tokens()
{
    const QJsonObject answer = ocrAnswer(500);
    qsizetype features = 0;
    QBENCHMARK
    {
        features
            = OcrAnswerParser::parsePaddleOCR(answer, QRectF(0.1, 0.1, 0.8, 0.4), 0, 2000, 2000)
                  .size();
    }
    // On failure, the message carries the number of features that were found.
    QVERIFY2(features > 100, qPrintable(QString::number(features)));
}

void BenchRecognition::parseHostileCallout_data()
{
    QTest::addColumn<QString>("callout");
    // Every input is about 100,000 characters long: a long run of one pattern, then a tail
    // (usually a lone x) that turns it into something no rule fully accepts.
    const qsizetype n = 100'000;
    QTest::newRow("digit run") << QString(n, u'1') + u" 0.x"_s;
    QTest::newRow("separator run") << u"1 +1 "_s + QString(n - 6, u'-') + u"x"_s;
    QTest::newRow("frame spaces") << u"⊕0.1"_s + QString(n - 5, u' ') + u"x"_s;
    QTest::newRow("piped tail") << u"⊥0.1"_s + u"|A"_s.repeated(n / 2 - 2) + u"|"_s;
    QTest::newRow("spaced datums") << u"1 A "_s.repeated(n / 4) + u"x"_s;
    QTest::newRow("chamfer digits") << u"C"_s + QString(n - 2, u'1') + u"x"_s;
}

void BenchRecognition::parseHostileCallout()
{
    QFETCH(QString, callout);
    const EngineeringDimensionParser &parser = EngineeringDimensionParser::instance();
    QBENCHMARK
    {
        QVERIFY(!parser.parse(callout).description.isEmpty());
    }
}

QTEST_MAIN(BenchRecognition)
#include "bench_recognition.moc"
