// Reading callouts from a PDF's text layer: a small PDF written here holds a rotated callout,
// a stacked tolerance, stacked limits, a slanted callout, a frame with its datum, a general
// note with a frame, a sheet number, and an area without text. Every text layer reader the
// build has runs every test.
#include "services/recognition/pdf_region_extractor.h"
#include "services/recognition/text_layer_reader.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The page is 200 × 150 mm, drawn in millimetres (the writer's resolution is set to 25.4 dpi
// × 10, so one unit is a tenth of a millimetre).
constexpr double kWidth = 2000;
constexpr double kHeight = 1500;

void text(QPainter &p, const QString &s, QPointF at, double degrees = 0, int size = 40)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(size);
    p.setFont(font);
    p.save();
    p.translate(at);
    p.rotate(degrees);
    p.drawText(QPointF(0, 0), s);
    p.restore();
}

QString writeDrawing(const QString &folder)
{
    const QString path = folder + u"/callouts.pdf"_s;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 150), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(254);
    QPainter p(&writer);
    // Top left: a vertical dimension read from bottom to top.
    text(p, u"60.00 ±0.10"_s, {200, 600}, -90);
    // Top right: a nominal with its tolerance stacked in smaller figures beside it.
    text(p, u"4.00"_s, {1200, 300});
    text(p, u"+0.10"_s, {1290, 270}, 0, 26);
    text(p, u"-0.20"_s, {1290, 305}, 0, 26);
    // Middle right: a slanted radius, as a leader at 30° carries it.
    text(p, u"R2.50"_s, {1200, 700}, -30);
    // Top middle: a radius given by its limits, the upper over the lower, its sign between.
    text(p, u"R"_s, {650, 340});
    text(p, u"11.30"_s, {690, 320});
    text(p, u"11.20"_s, {690, 362});
    // Middle left: a fit written as a stack, the hole's class over the shaft's.
    text(p, u"13.70"_s, {150, 850});
    text(p, u"k6"_s, {285, 850}, 0, 26);
    text(p, u"H7"_s, {285, 820}, 0, 26);
    // Bottom middle: the sheet number of a title block.
    text(p, u"SHEET 1 OF 1"_s, {700, 1400}, 0, 30);
    // Along the bottom edge: a general note that applies a frame to the part.
    text(p, u"4. 0.06 A B APPLIES TO ALL UNTOLERANCED SURFACES"_s, {150, 1480}, 0, 24);
    // Bottom right: a frame tolerance with its datum.
    text(p, u"0.05"_s, {1300, 1200});
    text(p, u"A"_s, {1420, 1200});
    // Bottom left: geometry only.
    p.setPen(QPen(Qt::black, 5));
    p.drawRect(QRectF(150, 1000, 400, 300));
    p.drawEllipse(QPointF(350, 1150), 80, 80);
    p.end();
    return path;
}

} // namespace

class TestPdfRegionExtractor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_pdf;

    static const TextLayerReader &reader()
    {
        QFETCH_GLOBAL(int, reader);
        return *TextLayerReader::available().at(reader);
    }

    std::optional<QList<DetectedFeature>> extract(const QRectF &region) const
    {
        return PdfRegionExtractor(reader()).extractFeatures(m_pdf, 0, region);
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<int>("reader");
        const QList<const TextLayerReader *> readers = TextLayerReader::available();
        for (qsizetype i = 0; i < readers.size(); ++i)
            QTest::newRow(qPrintable(readers[i]->name())) << int(i);
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pdf = writeDrawing(m_dir.path());
    }

    void readsWholeCallouts_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("plus");
        QTest::addColumn<QString>("minus");
        QTest::addColumn<QRectF>("where"); // the callout's box lies within this, in fractions
        QTest::newRow("rotated") << QRectF(0, 0, 0.3, 0.5) << u"60.00"_s << u"+0.10"_s << u"-0.10"_s
                                 << QRectF(0.05, 0.1, 0.1, 0.35);
        QTest::newRow("stacked tolerance") << QRectF(0.5, 0, 0.5, 0.35) << u"4.00"_s << u"+0.10"_s
                                           << u"-0.20"_s << QRectF(0.55, 0.1, 0.2, 0.15);
        QTest::newRow("limits") << QRectF(0.3, 0, 0.2, 0.35) << u"R 11.250"_s << u"+0.050"_s
                                << u"-0.050"_s << QRectF(0.3, 0.15, 0.2, 0.12);
        QTest::newRow("slanted") << QRectF(0.5, 0.35, 0.5, 0.3) << u"R 2.50"_s << u"+0.050"_s
                                 << u"-0.050"_s << QRectF(0.55, 0.3, 0.25, 0.2);
    }

    void readsWholeCallouts()
    {
        QFETCH(QRectF, region);
        QFETCH(QString, nominal);
        QFETCH(QString, plus);
        QFETCH(QString, minus);
        QFETCH(QRectF, where);
        const std::optional<QList<DetectedFeature>> features = extract(region);
        QVERIFY(features);
        const auto boxOf = [](const DetectedFeature &f) {
            return QRectF(QPointF(*f.normalizedX1, *f.normalizedY1),
                QPointF(*f.normalizedX2, *f.normalizedY2));
        };
        if (QByteArray(QTest::currentDataTag()) == "slanted" && !reader().readsAnyAngle()) {
            // Word boxes part slanted text into pieces: still read from the text layer, where
            // it is drawn, not sent to the image route.
            QVERIFY(std::all_of(features->begin(), features->end(),
                [&](const DetectedFeature &f) { return where.contains(boxOf(f)); }));
            return;
        }
        QCOMPARE(features->size(), 1);
        const DetectedFeature &f = features->first();
        QCOMPARE(f.nominalValue, nominal);
        QCOMPARE(f.tolerancePlus, plus);
        QCOMPARE(f.toleranceMinus, minus);
        const QRectF box = boxOf(f);
        QVERIFY2(where.contains(box),
            qPrintable(u"box at %1 %2 %3 %4"_s.arg(box.x())
                           .arg(box.y())
                           .arg(box.width())
                           .arg(box.height())));
    }

    // A fit stacked as the hole's class over the shaft's reads as the fit, with the hole's
    // limits.
    void readsFitStack()
    {
        const std::optional<QList<DetectedFeature>> features = extract({0, 0.5, 0.3, 0.15});
        QVERIFY(features);
        QCOMPARE(features->size(), 1);
        const DetectedFeature &f = features->first();
        QVERIFY2(f.featureDescription.value_or(QString()).contains(u"13.70 H7/k6"_s),
            qPrintable(f.featureDescription.value_or(QString())));
        QCOMPARE(f.lowerLimit, u"13.700"_s);
        QCOMPARE(f.upperLimit, u"13.718"_s);
    }

    void readsFrameWithDatum()
    {
        const std::optional<QList<DetectedFeature>> features = extract({0.5, 0.7, 0.5, 0.3});
        QVERIFY(features);
        QCOMPARE(features->size(), 1);
        QVERIFY(features->first().nominalValue.value_or(QString()).endsWith(u"0.05"_s));
        QCOMPARE(features->first().datumReference, u"A"_s);
    }

    void wholePageKeepsCalloutsApart()
    {
        const std::optional<QList<DetectedFeature>> features = extract({0, 0, 1, 1});
        QVERIFY(features);
        // Word boxes read the slanted callout in pieces, each a feature of its own.
        if (reader().readsAnyAngle())
            QCOMPARE(features->size(), 7);
        else
            QVERIFY(features->size() >= 7);
        // The general note's frame is among them.
        QVERIFY(std::any_of(features->begin(), features->end(), [](const DetectedFeature &f) {
            return f.nominalValue.value_or(QString()).endsWith(u"0.06"_s)
                && f.datumReference == u"A B"_s;
        }));
    }

    // A region with no text, one with only the notes (as on a sheet that draws its callouts
    // as strokes), and a file that is not a PDF, send the caller to the image route.
    void answersNoneWithoutText()
    {
        QVERIFY(!extract({0.05, 0.65, 0.3, 0.3}));
        QVERIFY(!extract({0, 0.95, 0.6, 0.05}));
        const PdfRegionExtractor extractor(reader());
        QVERIFY(!extractor.extractFeatures(m_dir.path() + u"/none.pdf"_s, 0, {0, 0, 1, 1}));
        QVERIFY(!extractor.extractFeatures(m_pdf, 3, {0, 0, 1, 1}));
    }
};

QTEST_MAIN(TestPdfRegionExtractor)
#include "tst_pdf_region_extractor.moc"
