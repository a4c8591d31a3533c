// The readers of a PDF page's text layer give the same words in the same place: text lettered
// in each quarter turn, on pages shown turned, words of two fonts that touch, words apart.
// Every reader the build has runs every test; the PDFs are written here, by hand, so that
// each word's text matrix and the page's own turn are exactly what the row says.
#include "services/recognition/text_layer_reader.h"

#include <QFile>
#include <QLineF>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <algorithm>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr double kPageWidth = 400;
constexpr double kPageHeight = 300;

struct Word
{
    QByteArray text;
    QPointF origin; // PDF space, y up
    double degrees = 0; // counterclockwise, as PDF turns
    QByteArray font = "F1";
    double size = 20;
};

QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 4);
}

// A one-page PDF of 400 × 300 points, shown turned clockwise by `rotate` degrees. F1 is
// Helvetica, F2 Times; neither is embedded, as CAD exports often leave them.
QByteArray pdfWithWords(const QList<Word> &words, int rotate)
{
    QByteArray content;
    for (const Word &w : words) {
        const double c = std::cos(qDegreesToRadians(w.degrees));
        const double s = std::sin(qDegreesToRadians(w.degrees));
        content += "BT /" + w.font + ' ' + number(w.size) + " Tf " + number(c) + ' ' + number(s)
            + ' ' + number(-s) + ' ' + number(c) + ' ' + number(w.origin.x()) + ' '
            + number(w.origin.y()) + " Tm (" + w.text + ") Tj ET\n";
    }
    const QList<QByteArray> objects {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Rotate " + QByteArray::number(rotate)
            + " /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "endstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A point of PDF space on the page as shown, y down, with the page turned clockwise.
QPointF shown(QPointF p, int rotate)
{
    switch (rotate) {
    case 90:
        return {p.y(), p.x()};
    case 180:
        return {kPageWidth - p.x(), p.y()};
    case 270:
        return {kPageHeight - p.y(), kPageWidth - p.x()};
    default:
        return {p.x(), kPageHeight - p.y()};
    }
}

} // namespace

class TestTextLayerReader final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    const TextLayerReader &reader() const
    {
        QFETCH_GLOBAL(int, reader);
        return *TextLayerReader::available().at(reader);
    }

    std::optional<TextLayerPage> read(const QList<Word> &words, int rotate)
    {
        const QString path = m_dir.filePath(u"page%1.pdf"_s.arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdfWithWords(words, rotate)) < 0
            || !file.flush())
            return std::nullopt;
        file.close();
        return reader().readPage(path, 0);
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<int>("reader");
        const QList<const TextLayerReader *> readers = TextLayerReader::available();
        for (qsizetype i = 0; i < readers.size(); ++i)
            QTest::newRow(qPrintable(readers[i]->name())) << int(i);
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void quarterTurns_data()
    {
        QTest::addColumn<double>("degrees"); // of the text, counterclockwise
        QTest::addColumn<int>("rotate"); // of the page when shown, clockwise
        for (const int rotate : {0, 90, 270}) {
            for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
                QTest::addRow("text %g on a page turned %d", degrees, rotate) << degrees << rotate;
            }
        }
    }

    // "12.50" at 20 pt reads whole, along its own direction, where it is drawn, about the
    // glyph reader's size: the extractor's grouping depends on all four.
    void quarterTurns()
    {
        QFETCH(double, degrees);
        QFETCH(int, rotate);
        const QPointF origin(200, 150);
        const std::optional<TextLayerPage> page = read({{"12.50", origin, degrees}}, rotate);
        QVERIFY(page);
        const bool across = rotate == 90 || rotate == 270;
        QCOMPARE(
            page->size, across ? QSizeF(kPageHeight, kPageWidth) : QSizeF(kPageWidth, kPageHeight));
        QCOMPARE(page->runs.size(), 1);
        const TextRun &run = page->runs.first();
        QCOMPARE(run.text, u"12.50"_s);

        // Helvetica's "12.50" is 2.502 em long; the middle of its glyphs is about a third of
        // an em over the baseline.
        const double a = qDegreesToRadians(degrees);
        const QPointF along(std::cos(a), std::sin(a));
        const QPointF up(-std::sin(a), std::cos(a));
        const QPointF start = shown(origin, rotate);
        const QPointF right = shown(origin + along, rotate) - start;
        const QPointF middle = shown(origin + along * (2.502 * 10) + up * (0.33 * 20), rotate);
        QVERIFY2(QLineF(run.right, right).length() < 1e-3,
            qPrintable(u"reads along %1,%2"_s.arg(run.right.x()).arg(run.right.y())));
        const QPointF centre = run.box().center();
        QVERIFY2(QLineF(centre, middle).length() < 4,
            qPrintable(u"centre %1,%2, expected %3,%4"_s.arg(centre.x())
                           .arg(centre.y())
                           .arg(middle.x())
                           .arg(middle.y())));
        QVERIFY2(run.size > 0.8 * 0.95 * 20 && run.size < 1.2 * 0.95 * 20,
            qPrintable(QString::number(run.size)));
    }

    // A sign in another font right before the figures is part of the word, as a diameter
    // sign or a radius letter is; a space parts words.
    void joinsTouchingFontsPartsSpaces()
    {
        const double radius = 20 * 0.667; // Times' "R"
        const std::optional<TextLayerPage> page = read(
            {{"R", {100, 100}, 0, "F2"}, {"12.50", {100 + radius, 100}}, {"A", {180, 100}}}, 0);
        QVERIFY(page);
        QStringList texts;
        for (const TextRun &run : page->runs)
            texts.append(run.text);
        texts.sort();
        QCOMPARE(texts, QStringList({u"A"_s, u"R12.50"_s}));
    }

    void unreadable()
    {
        QVERIFY(!reader().readPage(m_dir.filePath(u"none.pdf"_s), 0));
        const std::optional<TextLayerPage> page = read({{"1", {10, 10}}}, 0);
        QVERIFY(page);
        QVERIFY(!reader().readPage(m_dir.filePath(u"page%1.pdf"_s.arg(m_files)), 1));
        QVERIFY(!reader().readPage(m_dir.filePath(u"page%1.pdf"_s.arg(m_files)), -1));
    }
};

QTEST_GUILESS_MAIN(TestTextLayerReader)
#include "tst_text_layer_reader.moc"
