// Accuracy of a full-page scan on the shared drawings: for each drawing, the callouts an
// inspector would balloon (bench/recognition_accuracy/<drawing>.txt) against the features a
// full-page scan finds, read from the text layer where the page has one and by OCR
// otherwise (route "text"; route "boxes" reads it through the public word-box reader where
// the build also has the glyph reader), by OCR of the page rendered at 200 dpi (route "ocr", as an
// imported raster would be read), or by OCR of that rendering made to look scanned (route
// "scan": turned 0.4°, grey speckled paper, saved as a photo). Prints recall and precision
// of the nominal value read right, per drawing and overall, and the time per page; then the
// same where a callout with a written size tolerance (±, deviations, limits, a fit) counts
// right only when its limits are read right too.
//
//   nice -n 10 build/bench/bench_recognition_accuracy                      all rows
//   nice -n 10 build/bench/bench_recognition_accuracy scan:aufspannung/text one row
//   MARKORA_BENCH_VERBOSE=1 …   also lists what was missed and what was found wrongly
#include "models/parsed_dimension.h"
#include "services/recognition/engineering_dimension_parser.h"
#include "services/recognition/ocr_answer_parser.h"
#include "services/recognition/pdf_region_extractor.h"
#include "services/recognition/tesseract_engine.h"
#include "services/recognition/text_layer_reader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>
#include <random>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

const QString kDrawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");
const QString kCallouts = QStringLiteral(MARKORA_BENCH_DATA_DIR);

struct Expected
{
    QStringList accepted; // nominal readings that count as right
    QString callout;
    bool ignore = false;
};

QList<Expected> readExpected(const QString &drawing)
{
    QFile file(kCallouts + u'/' + drawing + u".txt"_s);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<Expected> list;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList cells = line.split(u'\t');
        Expected e;
        if (cells.first() == u"ignore"_s) {
            e.ignore = true;
            cells.removeFirst();
        }
        e.accepted = cells.value(0).split(u'|');
        e.callout = cells.value(1);
        list.append(e);
    }
    return list;
}

std::optional<double> numberIn(const QString &text)
{
    static const QRegularExpression number(u"\\d*\\.?\\d+"_s);
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured(0).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool sameNominal(const QString &expected, const QString &found)
{
    if (expected.startsWith(u'M')) {
        const auto squash = [](QString s) { return s.remove(u' ').toLower(); };
        return squash(found).contains(squash(expected));
    }
    const std::optional<double> a = numberIn(expected);
    const std::optional<double> b = numberIn(found);
    return a && b && std::abs(*a - *b) < 1e-6;
}

// The limits a callout as drawn sets, where it writes a size tolerance: the index's label
// ("D9-1", "T3") and a closing remark in brackets are not part of the callout. Frames are
// scored by their tolerance, which is their nominal; sizes without a written tolerance by
// their nominal alone.
struct Limits
{
    double upper = 0;
    double lower = 0;
};

std::optional<Limits> writtenLimits(const QString &callout)
{
    static const QRegularExpression label(u"^(?:[DT]\\d+(?:-\\d+)?|LDN\\d+)\\s+"_s);
    static const QRegularExpression remark(u"\\s*\\([a-z][^)]*\\)$"_s);
    static const QRegularExpression tolerance(
        u"±|\\d\\s+[+\\-]\\s?\\.?\\d|\\d\\s*[A-Za-z]{1,2}\\d{1,2}\\b"
        u"|\\d\\s*/\\s*R?\\.?\\d|\\d\\s+-\\s+\\.?\\d"_s);
    QString text = callout;
    text.remove(label);
    const bool limits = text.contains(u"(limits)"_s);
    text.remove(remark);
    if (!limits && !tolerance.match(text).hasMatch())
        return std::nullopt;
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(text);
    if (d.gdtSymbol || !d.upperLimit || !d.lowerLimit)
        return std::nullopt;
    return Limits {*d.upperLimit, *d.lowerLimit};
}

bool sameLimits(const Limits &expected, const DetectedFeature &found)
{
    bool upperOk = false, lowerOk = false;
    const double upper = found.upperLimit.value_or(QString()).toDouble(&upperOk);
    const double lower = found.lowerLimit.value_or(QString()).toDouble(&lowerOk);
    return upperOk && lowerOk && std::abs(upper - expected.upper) < 6e-4
        && std::abs(lower - expected.lower) < 6e-4;
}

struct Tally
{
    int expected = 0;
    int found = 0;
    int right = 0;
    int rightWithLimits = 0; // nominal right, and limits right where the callout writes them
    int withLimits = 0; // callouts claimed with the nominal right that write limits
    int limitsRight = 0;
    int pages = 0;
    double ms = 0;
};

QMap<QString, Tally> &tallies()
{
    static QMap<QString, Tally> map;
    return map;
}

// The page as a scanner would deliver it: a little turned, grey paper with speckle, and
// compressed as a photo. The same for every run (the speckle's generator is seeded).
QImage scanned(const QImage &page)
{
    QImage turned(page.size(), QImage::Format_RGB32);
    turned.fill(QColor(236, 236, 232));
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(0.4);
        painter.translate(-page.width() / 2.0, -page.height() / 2.0);
        painter.drawImage(0, 0, page);
    }
    std::mt19937 speckle(20261214);
    std::normal_distribution<double> noise(0, 9);
    for (int y = 0; y < turned.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(turned.scanLine(y));
        for (int x = 0; x < turned.width(); ++x) {
            const int d = int(std::lround(noise(speckle)));
            const auto channel = [d](int v) { return std::clamp(v + d, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    turned.save(&buffer, "JPG", 70);
    return QImage::fromData(jpeg, "JPG");
}

QList<DetectedFeature> ocrPage(Poppler::Page &page, bool asScanned)
{
    QImage image = page.renderToImage(200, 200);
    if (image.isNull())
        return {};
    if (asScanned)
        image = scanned(image);
    const QJsonObject answer = TesseractEngine::toAnswer(TesseractEngine::recognize(image));
    return OcrAnswerParser::parsePaddleOCR(
        answer, QRectF(0, 0, 1, 1), 0, image.height(), image.width());
}

} // namespace

class BenchRecognitionAccuracy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scan_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("route");
        const QStringList files {u"edocr2/aufspannung.pdf"_s, u"edocr2/elevator_bottom.pdf"_s,
            u"nist/nist_ftc_06_asme1_rd.pdf"_s, u"nist/nist_ftc_07_asme1_rd.pdf"_s,
            u"nist/nist_ftc_10_asme1_rb.pdf"_s};
        QStringList routes {u"text"_s, u"ocr"_s, u"scan"_s};
        if (TextLayerReader::available().size() > 1)
            routes.insert(1, u"boxes"_s);
        for (const QString &route : std::as_const(routes)) {
            for (const QString &file : files) {
                const QString tag = QFileInfo(file).completeBaseName() + u'/' + route;
                QTest::newRow(qPrintable(tag)) << file << route;
            }
        }
    }

    void scan()
    {
        QFETCH(QString, file);
        QFETCH(QString, route);
        const QString path = kDrawings + u'/' + file;
        if (!QFileInfo::exists(path))
            QSKIP("the shared drawings are not beside the checkout");
        const QString drawing = QFileInfo(file).completeBaseName();
        // The test library runs a function that reports a benchmark result more than once; the
        // scan is measured once and its time reported again.
        static QHash<QString, double> measured;
        const QString tag = drawing + u'/' + route;
        if (measured.contains(tag)) {
            QTest::setBenchmarkResult(measured.value(tag), QTest::WalltimeMilliseconds);
            return;
        }
        QList<Expected> expected = readExpected(drawing);
        QVERIFY2(!expected.isEmpty(), qPrintable(u"no callout list for "_s + drawing));

        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        QVERIFY(document);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);

        const QList<const TextLayerReader *> readers = TextLayerReader::available();
        const TextLayerReader &reader
            = route == u"boxes"_s ? *readers.constLast() : *readers.constFirst();
        const PdfRegionExtractor extractor(reader);
        const bool textRoute = route == u"text"_s || route == u"boxes"_s;

        QList<DetectedFeature> found;
        QStringList routes;
        QElapsedTimer clock;
        clock.start();
        {
            for (int p = 0; p < document->numPages(); ++p) {
                std::optional<QList<DetectedFeature>> features;
                if (textRoute)
                    features = extractor.extractFeatures(path, p, QRectF(0, 0, 1, 1));
                routes.append(features ? u"text"_s : u"ocr"_s);
                if (!features) {
                    std::unique_ptr<Poppler::Page> page = document->page(p);
                    features = ocrPage(*page, route == u"scan"_s);
                }
                found += *features;
            }
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        measured.insert(tag, ms / document->numPages());
        QTest::setBenchmarkResult(measured.value(tag), QTest::WalltimeMilliseconds);

        // Each expected callout is claimed by at most one feature; features that read an
        // ignored text count neither way.
        QList<bool> claimed(expected.size(), false);
        int right = 0, wrong = 0, rightWithLimits = 0, withLimits = 0, limitsRight = 0;
        QStringList wrongLimits;
        QStringList wrongOnes;
        for (const DetectedFeature &f : std::as_const(found)) {
            const QString nominal = f.nominalValue.value_or(QString());
            // A callout to inspect takes the feature before an ignored text of the same value.
            // The lists give no positions: of callouts with the same nominal ("Ø.250" twice,
            // with different tolerances), the feature takes the one whose limits it reads.
            qsizetype hit = -1;
            for (const bool ignored : {false, true}) {
                qsizetype first = -1;
                for (qsizetype i = 0; i < expected.size() && hit < 0; ++i) {
                    if (claimed[i] || expected[i].ignore != ignored)
                        continue;
                    for (const QString &accepted : std::as_const(expected[i].accepted)) {
                        if (sameNominal(accepted, nominal)) {
                            first = first < 0 ? i : first;
                            const std::optional<Limits> limits = writtenLimits(expected[i].callout);
                            if (limits && sameLimits(*limits, f))
                                hit = i;
                            break;
                        }
                    }
                }
                if (hit < 0)
                    hit = first;
                if (hit >= 0)
                    break;
            }
            if (hit >= 0) {
                claimed[hit] = true;
                if (!expected[hit].ignore) {
                    ++right;
                    const std::optional<Limits> limits = writtenLimits(expected[hit].callout);
                    const bool limitsOk = !limits || sameLimits(*limits, f);
                    rightWithLimits += limitsOk ? 1 : 0;
                    if (limits) {
                        ++withLimits;
                        limitsRight += limitsOk ? 1 : 0;
                        if (!limitsOk)
                            wrongLimits.append(expected[hit].callout + u" ← "_s
                                + f.featureDescription.value_or(QString()) + u" ["_s
                                + f.lowerLimit.value_or(QString()) + u" … "_s
                                + f.upperLimit.value_or(QString()) + u']');
                    }
                }
            } else {
                ++wrong;
                wrongOnes.append(f.featureDescription.value_or(QString()) + u" → "_s + nominal);
            }
        }
        int total = 0;
        QStringList missed;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].ignore)
                continue;
            ++total;
            if (!claimed[i])
                missed.append(expected[i].callout);
        }
        const int counted = right + wrong;
        QStringList units;
        for (const DetectedFeature &f : std::as_const(found)) {
            if (f.unit && !units.contains(*f.unit))
                units.append(*f.unit);
        }
        const int pages = document->numPages();
        qInfo("%-24s %-5s pages %d (%s)  callouts %3d  found %3d  right %3d  recall %5.1f %%  "
              "precision %5.1f %%  %7.1f ms/page  %s",
            qPrintable(drawing), qPrintable(route), pages, qPrintable(routes.join(u',')), total,
            counted, right, 100.0 * right / std::max(1, total),
            100.0 * right / std::max(1, counted), ms / pages,
            textRoute ? qPrintable(u"read as "_s + reader.name()) : "");
        qInfo("%-24s %-5s with limits: right %3d  recall %5.1f %%  precision %5.1f %%  "
              "limits right %d of %d  unit %s",
            qPrintable(drawing), qPrintable(route), rightWithLimits,
            100.0 * rightWithLimits / std::max(1, total),
            100.0 * rightWithLimits / std::max(1, counted), limitsRight, withLimits,
            qPrintable(units.isEmpty() ? u"none"_s : units.join(u',')));
        if (qEnvironmentVariableIsSet("MARKORA_BENCH_VERBOSE")) {
            for (const QString &m : std::as_const(missed))
                qInfo("    missed: %s", qPrintable(m));
            for (const QString &w : std::as_const(wrongOnes))
                qInfo("    wrong:  %s", qPrintable(w));
            for (const QString &w : std::as_const(wrongLimits))
                qInfo("    limits: %s", qPrintable(w));
        }
        // Totals per route: the text layer, the OCR of sheets without one, the OCR of pages
        // rendered as rasters.
        const QString kind = route == u"scan"_s ? u"OCR scanned"_s
            : route == u"ocr"_s                 ? u"OCR raster"_s
            : routes.contains(u"ocr"_s)         ? u"OCR stroked"_s
            : route == u"boxes"_s               ? u"word boxes"_s
                                                : u"text layer"_s;
        Tally &t = tallies()[kind];
        t.expected += total;
        t.found += counted;
        t.right += right;
        t.rightWithLimits += rightWithLimits;
        t.withLimits += withLimits;
        t.limitsRight += limitsRight;
        t.pages += pages;
        t.ms += ms;
    }

    void cleanupTestCase()
    {
        for (auto it = tallies().cbegin(); it != tallies().cend(); ++it) {
            const Tally &t = it.value();
            qInfo("overall %-10s pages %2d  callouts %3d  found %3d  right %3d  recall %5.1f %%  "
                  "precision %5.1f %%  %7.1f ms/page",
                qPrintable(it.key()), t.pages, t.expected, t.found, t.right,
                100.0 * t.right / std::max(1, t.expected), 100.0 * t.right / std::max(1, t.found),
                t.ms / std::max(1, t.pages));
            qInfo("overall %-10s with limits: recall %5.1f %%  precision %5.1f %%  "
                  "limits right %d of %d",
                qPrintable(it.key()), 100.0 * t.rightWithLimits / std::max(1, t.expected),
                100.0 * t.rightWithLimits / std::max(1, t.found), t.limitsRight, t.withLimits);
        }
    }
};

QTEST_GUILESS_MAIN(BenchRecognitionAccuracy)
#include "bench_recognition_accuracy.moc"
