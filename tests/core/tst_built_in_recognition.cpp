// The offline engine, the in-process transport that answers the client's requests with it,
// and the GD&T symbol matcher.
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/built_in_recognizer.h"
#include "services/recognition/gdt_symbol_matcher.h"
#include "services/recognition/gdt_symbol_painter.h"
#include "services/recognition/ocr_answer_parser.h"
#include "services/recognition/recognition_cancel.h"
#include "services/recognition/tesseract_engine.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Encodes an image as PNG bytes in memory, the form in which the engine's recognize, its read
// through the parser and every request body in this file receive a page. The buffer writes
// straight into `bytes` and lives only for this call.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Draws `text` turned `degrees` clockwise with its centre at `centre`; returns where it went.
QRectF drawText(QPainter &painter, const QString &text, QPointF centre, double degrees)
{
    // The box is centred on the origin, as wide as the text's advance and as tall as the font's
    // line height. After the translate and rotate, the text's centre therefore lands on `centre`
    // whatever the angle. For example, an advance of 80 and a height of 35 give a local box of
    // (-40, -17.5, 80 × 35). Turned 90° about the centre, its placed box becomes 35 wide and 80
    // high around the same point.
    const QFontMetricsF metrics(painter.font());
    const QRectF local(QPointF(-metrics.horizontalAdvance(text) / 2, -metrics.height() / 2),
        QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    // Saving and restoring keeps the translate and rotate from leaking into later drawing. Any
    // shear the caller set before the call still applies, both to the text and to the box
    // returned.
    painter.save();
    painter.translate(centre);
    painter.rotate(degrees);
    painter.drawText(local, Qt::AlignCenter, text);
    // The full painter transform, including a caller's shear, maps the local box to the
    // axis-aligned bounds of the text in page pixels. The tests compare the engine's boxes against
    // these bounds.
    const QRectF placed = painter.transform().mapRect(local);
    painter.restore();
    return placed;
}

// A white RGB32 page; the tests draw black on it.
QImage blankPage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A fixed pixel size, not a point size, keeps glyph heights the same on any screen. The offsets
// the tests use, such as rows 38 or 56 pixels apart, are chosen against this 30-pixel font.
QFont drawingFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(30);
    return font;
}

// Copies `extra` and adds the image as a Latin-1 base64 string under `imageBase64`. An
// `imageBase64` key already in `extra` is replaced by this one.
QJsonObject bodyOf(const QByteArray &image, const QJsonObject &extra)
{
    QJsonObject body = extra;
    body.insert(u"imageBase64"_s, QString::fromLatin1(image.toBase64()));
    return body;
}

// Compact JSON bytes, as posted to the transport.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What a whole-page scan of `page` reports: the engine's reading through the answer parser.
QList<DetectedFeature> featuresOnPage(const QImage &page)
{
    // The unit rectangle is passed as the region and the page's height and width as the sizes, in
    // the same order that transportAnswersOcrRequest uses for its crop.
    return OcrAnswerParser::parsePaddleOCR(
        TesseractEngine::toAnswer(TesseractEngine::recognize(png(page))), QRectF(0, 0, 1, 1), 0,
        page.height(), page.width());
}

// A page of a few callouts, enough words for the engine to consult its monitor several times.
QImage calloutPage()
{
    // A flat drawing's page: its text alone, on a small page, would read as the slanted
    // edges of a 3D view and double the passes.
    QImage page = blankPage({1800, 1000});
    // The outer border and two inner rectangles are 6-pixel line art, so the page reads as a flat
    // drawing rather than bare text.
    QPainter painter(&page);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawRect(10, 10, 1780, 980);
    painter.drawRect(60, 450, 600, 300);
    painter.drawRect(900, 500, 700, 200);
    painter.setFont(drawingFont());
    // Three callout lines hold the `12.50` and `25.40` that readingStopsAtItsLimits looks for once
    // at least one pass has been read.
    drawText(painter, u"12.50 ±0.05"_s, {250, 100}, 0);
    drawText(painter, u"4X Ø8.5 THRU"_s, {600, 220}, 0);
    drawText(painter, u"R3.2 25.40 60.75"_s, {400, 380}, 0);
    painter.end();
    return page;
}

// A request carrying this prompt, with `isArray` false, is answered by the transport with a symbol
// name in the chat-completion shape, as symbolMatcherNamesOurSymbols checks.
const QString kSymbolPrompt = u"You are examining a TINY crop from an engineering drawing to "
                              "identify a GD&T symbol.\n"_s;

} // namespace

// QTEST_MAIN runs each private slot as a test. A slot ending in `_data` fills the rows for the
// slot of the same name without the suffix, which fetches one row per run.
class TestBuiltInRecognition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip inside initTestCase skips every test in the class, since nearly all of them call the
    // engine.
    void initTestCase()
    {
        if (!TesseractEngine::available())
            QSKIP("the OCR engine's English data is not installed");
    }

    // Text upright and turned both ways is read, and each box lands where the text is.
    void engineReadsTurnedText()
    {
        // Three numbers are drawn upright, turned 90° and turned 270°. Each placed box is kept so
        // the engine's box can be checked against where the text really is.
        QImage page = blankPage({1000, 800});
        QPainter painter(&page);
        painter.setFont(drawingFont());
        painter.setPen(Qt::black);
        struct Placed
        {
            QString text;
            QRectF box;
        };
        // Each entry pairs a text with the bounds drawText reports for it.
        const QList<Placed> placed {
            {u"12.50"_s, drawText(painter, u"12.50"_s, {300, 150}, 0)},
            {u"60.75"_s, drawText(painter, u"60.75"_s, {850, 450}, 90)},
            {u"38.25"_s, drawText(painter, u"38.25"_s, {150, 500}, 270)},
        };
        painter.end();

        const QList<OcrToken> tokens = TesseractEngine::recognize(png(page));
        for (const Placed &p : placed) {
            // A token may hold more than the number, so the first token containing it is taken.
            const auto it = std::find_if(tokens.begin(), tokens.end(),
                [&p](const OcrToken &t) { return t.text.contains(p.text); });
            QVERIFY2(it != tokens.end(), qPrintable(p.text + u" not read"_s));
            // The first and third points are taken as opposite corners of the token's
            // quadrilateral. Normalising gives a valid rectangle whichever corner comes first,
            // which can change with the turn of the text.
            const QRectF box = QRectF(it->points[0], it->points[2]).normalized();
            QVERIFY2(box.intersects(p.box), qPrintable(p.text + u" boxed elsewhere"_s));
            // Beyond overlapping, the two centres must agree within 25 pixels on each axis, about
            // one line height of the 30-pixel font.
            QVERIFY(std::abs(box.center().x() - p.box.center().x()) < 25);
            QVERIFY(std::abs(box.center().y() - p.box.center().y()) < 25);
            // Confidence must lie in (0.5, 1].
            QCOMPARE_GT(it->confidence, 0.5);
            QCOMPARE_LE(it->confidence, 1.0);
        }
        // Each place is read once, not once per pass.
        QCOMPARE(std::count_if(tokens.begin(), tokens.end(),
                     [](const OcrToken &t) { return t.text.contains(u"60.75"_s); }),
            1);
    }

    // Feature control frames are read cell by cell: the symbol by the matcher, the strokes
    // between cells not as characters; a composite frame row by row with the symbol both rows
    // share; a frame and a callout lettered on a plane of a 3D view (sheared a third of a
    // quarter among line art that runs so) as if drawn flat.
    void engineReadsFrames_data()
    {
        // `layout` chooses the drawing and `expected` lists texts, each of which must appear as a
        // token's whole text.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        // One frame of four cells holds the position symbol, the tolerance and two datums. The
        // expected text starts with the character that the reader composes for that symbol.
        QTest::newRow("plain") << u"plain"_s << QStringList {u"\u2295 0.25 A B"_s};
        // Two rows share one profile-of-surface symbol cell. Each row is expected with that shared
        // symbol first.
        QTest::newRow("composite")
            << u"composite"_s << QStringList {u"\u2313 0.4 A B C"_s, u"\u2313 0.1 A"_s};
        // The same frame sheared onto a plane, with a `12.50` below it that must also come out
        // whole.
        QTest::newRow("on a 3D plane")
            << u"plane"_s << QStringList {u"\u2295 0.25 A B"_s, u"12.50"_s};
        // The inspector draws a region round one callout of a 3D view.
        QTest::newRow("region of a 3D view") << u"region"_s << QStringList {u"\u2295 0.25 A B"_s};
        // A leader leaves the frame's bottom line inside the first cell.
        QTest::newRow("leader from the bottom line")
            << u"leader"_s << QStringList {u"\u2295 0.25 A B"_s};
    }

    void engineReadsFrames()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, expected);
        // The region layout uses a 560 × 330 page, just large enough for the shifted frame. The
        // others use 1000 × 900.
        QImage page = blankPage(layout == u"region"_s ? QSize(560, 330) : QSize(1000, 900));
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(drawingFont());
        const QPen stroke(Qt::black, 2);
        // The stroke pen is set on every call because `text` leaves the painter with a plain
        // default-width black pen.
        const auto line = [&painter, &stroke](double x0, double y0, double x1, double y1) {
            painter.setPen(stroke);
            painter.drawLine(QPointF(x0, y0), QPointF(x1, y1));
        };
        // Text is drawn centred through drawText with the pen reset to plain black.
        const auto text = [&painter](const QString &t, double x, double y) {
            painter.setPen(Qt::black);
            drawText(painter, t, {x, y}, 0);
        };
        // Each of the 16 pairs of edges, 22 pixels apart, rises and falls 231 over 400 pixels, a
        // slope of about 0.577, the tangent of 30°. These are the slanted edges of an isometric
        // view.
        if (layout == u"plane"_s) {
            // The edges of a part drawn in an isometric view, and the plane the callouts
            // are lettered on: it falls to the right at 30°, its uprights stay upright.
            for (int k = 0; k < 16; ++k) {
                line(560, 420 + 22 * k, 960, 420 + 22 * k - 231);
                line(560, 420 + 22 * k, 960, 420 + 22 * k + 231);
            }
            // With m12 = tan 30° and dy = -60, a point's x stays the same while its y grows by
            // 0.577·x − 60, so verticals stay vertical and horizontals fall to the right. For
            // example, the frame's top line at y = 170 runs from (200, 225.5) to (480, 387.1).
            painter.setTransform(QTransform(1, std::tan(M_PI / 6), 0, 1, 0, -60));
        } else if (layout == u"region"_s) {
            // A few edges of the part and the frame's leader cross the region.
            for (int k = 0; k < 3; ++k)
                line(20, 290 + 12 * k, 200, 290 + 12 * k - 104);
            // The same shear shifted 140 left and 220 up. The frame's top-left corner lands at
            // about (60, 65.5) and its bottom-right at about (340, 283.1), inside the 560 × 330
            // page.
            painter.setTransform(QTransform(1, std::tan(M_PI / 6), 0, 1, -140, -220));
        }
        // `top` is the frame's upper border and `row` the height of one frame row. Texts sit at
        // top + 28, the middle of the first row.
        const double top = 170, row = 56;
        // Two rows: the symbol cell from 200 to 256 spans both. The first row runs to 530 with
        // three datum cells, and the second ends at 430 with one. The middle line starts at 256 so
        // it does not cut the symbol cell.
        if (layout == u"composite"_s) {
            line(200, top, 530, top);
            line(256, top + row, 530, top + row);
            line(200, top + 2 * row, 430, top + 2 * row);
            for (const double x : {200, 256, 380, 430})
                line(x, top, x, top + 2 * row);
            for (const double x : {480, 530})
                line(x, top, x, top + row);
            // The symbol is centred on the line between the two rows, at top + row, so it belongs
            // to both rows.
            GdtSymbolPainter::paint(painter, GdtSymbol::profileOfSurface,
                QRectF(210, top + row - 18, 36, 36), Qt::black);
            // Each text is centred in its cell. For example, 318 is the middle of 256–380 and 405
            // the middle of 380–430.
            text(u"0.4"_s, 318, top + 28);
            text(u"A"_s, 405, top + 28);
            text(u"B"_s, 455, top + 28);
            text(u"C"_s, 505, top + 28);
            text(u"0.1"_s, 318, top + row + 28);
            text(u"A"_s, 405, top + row + 28);
        } else {
            // A single-row frame of four cells, 200–256, 256–380, 380–430 and 430–480.
            const QList<double> edges {200, 256, 380, 430, 480};
            line(edges.first(), top, edges.last(), top);
            line(edges.first(), top + row, edges.last(), top + row);
            for (const double x : edges)
                line(x, top, x, top + row);
            // The 36-pixel position symbol sits 10 pixels inside the first cell, whose top is 170.
            GdtSymbolPainter::paint(
                painter, GdtSymbol::position, QRectF(210, 180, 36, 36), Qt::black);
            text(u"0.25"_s, 318, 198);
            text(u"A"_s, 405, 198);
            text(u"B"_s, 455, 198);
            // On the plane, a callout below the frame, sheared the same way.
            if (layout == u"plane"_s)
                text(u"12.50"_s, 320, 330);
            // The leader starts at (250, 226), on the bottom line inside the first cell's span,
            // and runs down and right past the frame.
            if (layout == u"leader"_s)
                line(250, top + row, 330, top + row + 90);
        }
        painter.end();

        // Only whole token texts count: a frame split into pieces or with extra characters fails.
        const QList<OcrToken> tokens = TesseractEngine::recognize(png(page));
        QStringList texts;
        for (const OcrToken &t : tokens)
            texts.append(t.text);
        for (const QString &e : std::as_const(expected))
            QVERIFY2(texts.contains(e), qPrintable(e + u" not in: "_s + texts.join(u" | "_s)));
    }

    // Each row gives what the engine might read, what repairReading must return, and the page's
    // decimal style.
    void repairReading_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("repaired");
        // How the page writes sizes below one: unknown, "0.25" or ".250".
        QTest::addColumn<TesseractEngine::DecimalStyle>("style");
        using enum TesseractEngine::DecimalStyle;
        // The at sign before a size becomes a diameter sign, while the mail address row below
        // keeps its at sign.
        QTest::newRow("at sign") << u"@12.5"_s << u"Ø12.5"_s << unknown;
        QTest::newRow("copyright, spaced") << u"© 6.5 ±0.1"_s << u"Ø6.5 ±0.1"_s << unknown;
        QTest::newRow("after a count") << u"2X@4"_s << u"2XØ4"_s << unknown;
        QTest::newRow("inch without zero") << u"@.250"_s << u"Ø.250"_s << unknown;
        QTest::newRow("mail address kept") << u"qa@site"_s << u"qa@site"_s << unknown;
        QTest::newRow("plain number") << u"12.5"_s << u"12.5"_s << unknown;
        // A lone upper deviation is read as written: nothing says its lower half was lost.
        QTest::newRow("lone upper deviation kept")
            << u"25.40 +0.05"_s << u"25.40 +0.05"_s << unknown;
        // A zero before a size stays when nothing else shows it is a misread diameter sign. The
        // evidence test turns the same reading into a diameter only when that zero is doubted.
        QTest::newRow("zero before a size kept") << u"8X 02.5"_s << u"8X 02.5"_s << unknown;
        QTest::newRow("letter O for diameter") << u"2X SO1.250"_s << u"2X SØ1.250"_s << unknown;
        QTest::newRow("zero before a point kept") << u"0.25 A"_s << u"0.25 A"_s << unknown;
        QTest::newRow("a 4 the engine did not doubt kept")
            << u"2X Ø.562 4.008"_s << u"2X Ø.562 4.008"_s << unknown;
        // A pound sign before a tolerance becomes plus-minus, but a pound sign standing apart from
        // figures is kept.
        QTest::newRow("plus-minus read as pound") << u"CR.50 £4.02"_s << u"CR.50 ±.02"_s << unknown;
        QTest::newRow("plus-minus read again as a pound after it")
            << u"↧2 ±£0.15"_s << u"↧2 ±0.15"_s << unknown;
        QTest::newRow("yen after a plus") << u"Ø6 +¥0.1 -0.2"_s << u"Ø6 +0.1 -0.2"_s << unknown;
        QTest::newRow("pound apart from a sign kept") << u"£ 12.50"_s << u"£ 12.50"_s << unknown;
        QTest::newRow("second size kept") << u"12.5 4.25"_s << u"12.5 4.25"_s << unknown;
        QTest::newRow("brace around a tolerance") << u"/+0.10\\"_s << u"+0.10"_s << unknown;
        QTest::newRow("cell stroke before a tolerance")
            << u"4.00 |-0.20)"_s << u"4.00 -0.20"_s << unknown;
        QTest::newRow("stacked halves kept")
            << u"4.00 +0.10/-0.20"_s << u"4.00 +0.10/-0.20"_s << unknown;
        QTest::newRow("unit length kept") << u"0.2/15"_s << u"0.2/15"_s << unknown;
        // The same frame reading is repaired only when the page is known to write sizes below one
        // with a leading zero. The row "point lost, page not yet known" leaves it as read under
        // the unknown style.
        QTest::newRow("decimal comma lost in a frame")
            << u"// 06 A"_s << u"// 0.6 A"_s << leadingZero;
        // On a leading-zero page, "005" becomes "0.05", while "042" is kept on the same kind of
        // page.
        QTest::newRow("decimal point lost") << u"005"_s << u"0.05"_s << leadingZero;
        QTest::newRow("figures inside a word kept")
            << u"2026-05 ID07"_s << u"2026-05 ID07"_s << unknown;
        QTest::newRow("unilateral pair kept")
            << u"25.40 +0.05 -0"_s << u"25.40 +0.05 -0"_s << unknown;
        QTest::newRow("counterbore read as L and a stroke")
            << u"L1@.438 ±.010"_s << u"⌴ Ø.438 ±.010"_s << unknown;
        QTest::newRow("spherical S read as a dollar")
            << u"2X $@1.250 ±.008"_s << u"2X SØ1.250 ±.008"_s << unknown;
        QTest::newRow("strokes read as signs before a callout")
            << u"= = 4X Ø.250"_s << u"4X Ø.250"_s << unknown;
        QTest::newRow("leader read as a letter and a point")
            << u"I. Ø5.5 ±0.08"_s << u"Ø5.5 ±0.08"_s << unknown;
        QTest::newRow("speck after the last datum")
            << u"0.050 A B C."_s << u"0.050 A B C"_s << unknown;
        QTest::newRow("point read as a dash") << u"-500 ±.008"_s << u".500 ±.008"_s << unknown;
        QTest::newRow("signs before a depth on the same line")
            << u"2X LI Ø.812 ±.020 V.56 ±.02"_s << u"2X ⌴ Ø.812 ±.020 ↧.56 ±.02"_s << unknown;
        QTest::newRow("point lost, page not yet known") << u"// 06 A"_s << u"// 06 A"_s << unknown;
        // On a page that writes sizes below one with a leading point, the lost point comes back as
        // ".02", not "0.2".
        QTest::newRow("point lost on an inch page")
            << u"⌓ 02 A B C"_s << u"⌓ .02 A B C"_s << leadingPoint;
        QTest::newRow("flatness read as a figure on an inch page")
            << u"|7 01"_s << u".01"_s << leadingPoint;
        QTest::newRow("flatness per unit length on an inch page")
            << u"L7 01/1.00"_s << u".01/1.00"_s << leadingPoint;
        QTest::newRow("flatness read with strokes before it")
            << u"Z7|.01"_s << u".01"_s << leadingPoint;
        QTest::newRow("three figures before an inch tolerance")
            << u"500 ±.008"_s << u".500 ±.008"_s << leadingPoint;
        QTest::newRow("G for diameter on an inch page")
            << u"2X G.562 +.008"_s << u"2X Ø.562 +.008"_s << leadingPoint;
        // Inside a position frame, a figure or a nine standing before the tolerance becomes the
        // diameter sign.
        QTest::newRow("figure for diameter in a position frame")
            << u"⊕ 2.040 A B C"_s << u"⊕ Ø.040 A B C"_s << unknown;
        QTest::newRow("nine for diameter in a position frame")
            << u"⊕ 90.8 A B C"_s << u"⊕ Ø0.8 A B C"_s << unknown;
        QTest::newRow("a nine the engine did not doubt kept on an inch page")
            << u"2x 9.594 +.012 -.002"_s << u"2x 9.594 +.012 -.002"_s << leadingPoint;
        QTest::newRow("star for plus before a lower deviation")
            << u"Ø.250 *.005 -.001"_s << u"Ø.250 +.005 -.001"_s << leadingPoint;
        QTest::newRow("star for plus-minus") << u"Ø.250 *.005"_s << u"Ø.250 ±.005"_s << unknown;
        QTest::newRow("leader stroke before a count")
            << u"|4x .768|"_s << u"4x .768|"_s << leadingPoint;
        QTest::newRow("copyright before a year kept")
            << u"© 2024 ACME GMBH"_s << u"© 2024 ACME GMBH"_s << unknown;
        QTest::newRow("zero of a size on a metric page kept")
            << u"042"_s << u"042"_s << leadingZero;
        QTest::newRow("nine kept on a metric page") << u"9.060"_s << u"9.060"_s << leadingZero;
        QTest::newRow("eight inches kept on an inch page")
            << u"8.250 ±.010"_s << u"8.250 ±.010"_s << leadingPoint;
        // A frame read as one run of strokes and letters is rebuilt, with strokes dropped and the
        // symbol composed. Without a tolerance, as in the last row, the strokes are left alone.
        QTest::newRow("frame read whole") << u"|@|0.8) |B c|"_s << u"⊕ 0.8 B C"_s << leadingZero;
        QTest::newRow("frame read whole, diameter as a figure")
            << u"| @]90.8@©3.2/D/E/B]"_s << u"⊕ Ø0.8 3.2 D E B"_s << leadingZero;
        QTest::newRow("strokes without a tolerance left")
            << u"|@| |B c|"_s << u"|@| |B c|"_s << leadingZero;
    }

    // Checks the repair that works from text alone, with no per-character evidence.
    void repairReading()
    {
        QFETCH(QString, read);
        QFETCH(QString, repaired);
        QFETCH(TesseractEngine::DecimalStyle, style);
        QCOMPARE(TesseractEngine::repairReading(read, style), repaired);
    }

    // Repairs that rest on what the engine saw of a character. The marks line up with the
    // reading: '?' a character the engine doubted, '=' a plus sign with a bar under it, 'o' a
    // glyph shaped as the diameter sign, '.' a character it was sure of.
    void repairOnEvidence_data()
    {
        // The marks string has one mark per character of `read`. Marks 'p' and 'b' set the fourth
        // and fifth flags of that character's evidence; the row names call them a speck at the
        // foot and a point left unread.
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("repaired");
        QTest::addColumn<TesseractEngine::DecimalStyle>("style");
        using enum TesseractEngine::DecimalStyle;
        // The plus-with-a-bar mark is the only difference between this row and the next. It
        // decides whether "+0.05" becomes "±0.05".
        QTest::newRow("plus with a bar")
            << u"25.40 +0.05"_s << u"......=...."_s << u"25.40 ±0.05"_s << unknown;
        QTest::newRow("plus without a bar")
            << u"25.40 +0.05"_s << u"..........."_s << u"25.40 +0.05"_s << unknown;
        // Only the doubt on the zero at index 3 separates this row from the next, where a sure
        // zero stays a zero.
        QTest::newRow("doubted zero before a size")
            << u"8X 02.5"_s << u"...?..."_s << u"8X Ø2.5"_s << unknown;
        QTest::newRow("sure zero before a size")
            << u"8X 02.5"_s << u"......."_s << u"8X 02.5"_s << unknown;
        // A doubted leading zero of a date is kept even on a leading-zero page.
        QTest::newRow("doubted zero of a date")
            << u"05.03.2024"_s << u"?........."_s << u"05.03.2024"_s << leadingZero;
        // A doubted 4 before ".008" becomes plus-minus. A sure 4 before a second size stays.
        QTest::newRow("doubted 4 for plus-minus")
            << u"2X Ø.562 4.008"_s << u".........?...."_s << u"2X Ø.562 ±.008"_s << unknown;
        QTest::newRow("sure 4 of a second size")
            << u"12.50 4.25"_s << u".........."_s << u"12.50 4.25"_s << unknown;
        // A doubted nine after a count becomes the diameter sign on an inch page but stays a nine
        // on a metric page, the next row.
        QTest::newRow("doubted nine after a count on an inch page")
            << u"2x 9.594 +.012 -.002"_s << u"...?................"_s << u"2x Ø.594 +.012 -.002"_s
            << leadingPoint;
        QTest::newRow("doubted nine on a metric page")
            << u"2x 9.594"_s << u"...?...."_s << u"2x 9.594"_s << leadingZero;
        // A glyph shaped as the sign turns an 8, 0 or 9 into the diameter sign on either kind of
        // page, even with full confidence.
        QTest::newRow("eight shaped as the sign after a count")
            << u"4X 8.173"_s << u"...o...."_s << u"4X Ø.173"_s << leadingPoint;
        QTest::newRow("zero shaped as the sign")
            << u"8X 02.5"_s << u"...o..."_s << u"8X Ø2.5"_s << leadingZero;
        QTest::newRow("nine shaped as the sign before a size")
            << u"5X 9116.20 ±0.08"_s << u"...o............"_s << u"5X Ø116.20 ±0.08"_s
            << leadingZero;
        QTest::newRow("nine shaped as the sign before an inch size")
            << u"9.310 +.009/-.003"_s << u"o................"_s << u"Ø.310 +.009/-.003"_s
            << leadingPoint;
        // With the speck flag on its first character, the guillemet becomes a point on an inch
        // page. Without it, the next row keeps the reading.
        QTest::newRow("speck at the foot before figures")
            << u"«195 +.001 -.007"_s << u"p..............."_s << u".195 +.001 -.007"_s
            << leadingPoint;
        QTest::newRow("sign of a size's height before figures")
            << u"«195 +.001 -.007"_s << u"................"_s << u"«195 +.001 -.007"_s
            << leadingPoint;
        // The 'b' flag supplies the lost point on an inch page and the bar under the 4 makes it
        // plus-minus. On a metric page, the next row, the same 'b' changes nothing.
        QTest::newRow("point left unread, and a 4 with the bar at its foot")
            << u"477 4.006"_s << u"b...=...."_s << u".477 ±.006"_s << leadingPoint;
        QTest::newRow("speck before a figure on a metric page")
            << u"477 4.006"_s << u"b........"_s << u"477 4.006"_s << leadingZero;
        // A V carrying the bar flag becomes the depth sign. A plain V before a whole number stays
        // a V.
        QTest::newRow("V ending in a bar before a whole depth")
            << u"V10 ±0.2"_s << u"=......."_s << u"↧10 ±0.2"_s << leadingZero;
        QTest::newRow("V before a whole number")
            << u"V10 ±0.2"_s << u"........"_s << u"V10 ±0.2"_s << leadingZero;
        // Two doubted characters before a callout are dropped. The same word read with certainty
        // stays.
        QTest::newRow("doubted scraps before a callout")
            << u"Lo Ø.40 ±.01"_s << u"??.........."_s << u"Ø.40 ±.01"_s << leadingPoint;
        QTest::newRow("sure word before a callout")
            << u"Lo Ø.40 ±.01"_s << u"............"_s << u"Lo Ø.40 ±.01"_s << leadingPoint;
        QTest::newRow("doubted copyright sign before a whole number")
            << u"©12 ±0.1"_s << u"?......."_s << u"Ø12 ±0.1"_s << unknown;
    }

    // Builds the evidence from the marks and checks the repair that uses it.
    void repairOnEvidence()
    {
        QFETCH(QString, read);
        QFETCH(QString, marks);
        QFETCH(QString, repaired);
        QFETCH(TesseractEngine::DecimalStyle, style);
        // One mark per character, or the evidence would not line up with the text.
        QCOMPARE(marks.size(), read.size());
        // The evidence list starts empty and gets one entry per mark, in order.
        TesseractEngine::EvidencedText text {read, {}};
        for (const QChar m : marks)
            text.evidence.append(
                {m == u'?' ? 0.4 : 0.97, m == u'=', m == u'o', m == u'p', m == u'b'});
        QCOMPARE(TesseractEngine::repair(text, style).text, repaired);
    }

    // Do no harm: correct callouts and the other texts of a drawing, read as written and with
    // the engine sure of every character, pass every repair unchanged on a page of either
    // kind. Built from lists of sizes, signs, counts and tolerances so that no rule can be
    // fitted to a few examples.
    void repairLeavesCorrectTextsAlone_data()
    {
        // Builds every combination of prefix, size and tolerance, kept in a set so that repeats
        // collapse.
        QTest::addColumn<QString>("text");
        QSet<QString> texts;
        const QStringList metric {u"6"_s, u"12"_s, u"42"_s, u"38"_s, u"125"_s, u"0.8"_s, u"2.5"_s,
            u"12.5"_s, u"12.50"_s, u"60.00"_s, u"7.50"_s, u"4.80"_s, u"10.05"_s, u"150.5"_s};
        const QStringList inch {u".250"_s, u".5"_s, u".768"_s, u"1.500"_s, u"8.750"_s, u"9.50"_s,
            u"4.250"_s, u"2.040"_s, u".062"_s, u"12.000"_s};
        const QStringList metricTolerances {QString(), u" ±0.1"_s, u" ±0.05"_s, u" +0.1"_s,
            u" -0.1"_s, u" +0.1/-0.2"_s, u" +0.1 -0.2"_s, u" +0.2 0"_s, u" 0/-0.1"_s, u" H7"_s,
            u" g6"_s, u" +0.05/0"_s, u" 4.25"_s};
        const QStringList inchTolerances {QString(), u" ±.005"_s, u" ±.010"_s, u" +.003/-.000"_s,
            u" +.005 -.001"_s, u" +.008"_s, u" -.002"_s, u" 4.250"_s, u" 1.500"_s};
        // Fourteen prefixes times (14 metric sizes × 13 tolerances + 10 inch sizes × 9 tolerances)
        // gives at most 3,808 generated texts before duplicates merge.
        const QStringList prefixes {QString(), u"Ø"_s, u"R"_s, u"SØ"_s, u"SR"_s, u"CR"_s, u"2X "_s,
            u"4X Ø"_s, u"4x "_s, u"8X Ø"_s, u"⌴ Ø"_s, u"↧"_s, u"2X ⌴ Ø"_s, u"3X "_s};
        // Metric sizes are paired only with metric tolerances and inch sizes only with inch ones,
        // so each text is written the way one kind of page writes it.
        for (const QString &prefix : prefixes) {
            for (const QString &size : metric) {
                for (const QString &tolerance : metricTolerances)
                    texts.insert(prefix + size + tolerance);
            }
            for (const QString &size : inch) {
                for (const QString &tolerance : inchTolerances)
                    texts.insert(prefix + size + tolerance);
            }
        }
        // Hand-written texts that the combinations do not produce: limits, threads, fits, composed
        // frames, other callouts and title-block lines. Some, such as "12.50 4.25", also come out
        // of the combinations and merge in the set.
        const QStringList others {// Limits, threads, fits.
            u"10.5-10.7"_s, u"6.15/6.00"_s, u"R11.30 / R11.20"_s, u"R.012 - .022"_s,
            u"M8x1.25-6H"_s, u"2x M8x1.25-6H"_s, u"M6"_s, u"M10x1"_s, u"2X M3x0.5-6g"_s,
            u"1/4-20 UNC-2B"_s, u"Ø6.00 H7/k6"_s, u"2x Ø6.00 H7/k6"_s,
            // Frames, as the frame reader composes them.
            u"⊕ Ø0.1 Ⓜ A B C"_s, u"⌓ 0.05 A B C"_s, u"// 0.6 A"_s, u"⊥ 0.02 A"_s, u"⏥ .01"_s,
            u"⊕ Ø.020 A B C"_s, u"⌓ .02/1.00"_s, u"⏥ .01/1.00"_s, u"⊕ Ø.040 Ⓜ .045 MAX A B C"_s,
            u"⊕ 0.8 D E B"_s, u"⊕ Ø0.8 Ⓟ 3.2 D E B"_s, u"◎ Ø0.05 A"_s, u"⌭ 0.1"_s, u"0.05 A"_s,
            u"0.050 A B C"_s, u"3X ⊕ .020 A B C"_s, u"⊥ Ø.015 Ⓟ .425 A"_s,
            // Other callouts.
            u"Ra 1.6"_s, u"Ra 6,5"_s, u"√Ra 3.2"_s, u"0.5 x 45°"_s, u"C0.5"_s, u"45°"_s, u"135°"_s,
            u"30° ±1°"_s, u"(12.5)"_s, u"(1.000)"_s, u"[25.4]"_s, u"[R8.05]"_s, u"[6.95]"_s,
            u"0.70 max."_s, u"Ø6.00 min."_s, u"4X R0.2 MAX"_s, u"1.00 : 2.00"_s,
            u"2X 1.00 : 3.00"_s, u"0.2/15"_s, u"4X ⌴ Ø10 ±0.25"_s, u"↧ 10 ±0.2"_s,
            u"2X SØ1.250 ±.008"_s, u"24X R.125 ±.020"_s, u"Ø.250 +.003/-.000"_s,
            u"4X Ø.173 +.005/-.001"_s, u"1.500 4.250"_s, u"12.50 4.25"_s, u"10 +0.1"_s,
            u"2X 8.750"_s, u"4X 9.50"_s, u"25.40 +0.05"_s, u"7.50 +0.20"_s, u"8 +0.3"_s,
            u"10 -0.1"_s, u"12 -0.05"_s, u"40 -0.2"_s,
            // Notes, dates and title-block lines.
            u"05.03.2024"_s, u"14.12.2026"_s, u"2024-03-05"_s, u"03/05/2024"_s,
            u"© 2024 ACME GMBH"_s, u"©2024 ACME"_s, u"DWG NO 12345-01"_s, u"SCALE 1:2"_s,
            u"SHEET 1 OF 2"_s, u"REV B"_s, u"REV 03"_s, u"ITEM 042"_s,
            u"BREAK ALL SHARP EDGES 0.2 MAX"_s, u"ALL DIMENSIONS IN MM"_s,
            u"DIMENSIONS ARE IN INCHES"_s, u"UNLESS OTHERWISE SPECIFIED"_s, u"SEE NOTE 3"_s,
            u"TOLERANCES ±0.1"_s, u"X.XX ±.01"_s, u"X.XXX ±.005"_s, u"ANGLES ±0.5°"_s,
            u"MATERIAL AL 6061-T6"_s, u"FINISH: ANODIZE"_s, u"WEIGHT 0.25 KG"_s, u"qa@site.com"_s,
            u"PART NO. 4711-02"_s, u"DETAIL B"_s, u"SECTION A-A"_s};
        for (const QString &text : others)
            texts.insert(text);
        // Sorting fixes the row order, which a set's iteration order does not.
        QStringList sorted(texts.begin(), texts.end());
        sorted.sort();
        for (const QString &text : std::as_const(sorted))
            QTest::newRow(qUtf8Printable(text)) << text;
    }

    // Each text goes through both repairs under all three decimal styles and must come back
    // unchanged.
    void repairLeavesCorrectTextsAlone()
    {
        QFETCH(QString, text);
        using enum TesseractEngine::DecimalStyle;
        for (const TesseractEngine::DecimalStyle style : {unknown, leadingZero, leadingPoint}) {
            TesseractEngine::EvidencedText sure {text, {}};
            // Every character gets the 0.97 confidence that repairOnEvidence gives a sure mark,
            // with the bar and shape flags off.
            sure.evidence.fill({0.97, false, false}, text.size());
            QCOMPARE(TesseractEngine::repair(sure, style).text, text);
            QCOMPARE(TesseractEngine::repairReading(text, style), text);
        }
    }

    // The same on the page: correct callouts the engine reads right come out as drawn (a
    // second size was once taken for a tolerance, a size after a count for a diameter, a
    // copyright sign before a year for a diameter sign).
    void engineLeavesCorrectCalloutsAlone()
    {
        // Each text here was once misread in one of the ways the comment above names. "05.03.2024"
        // adds a date.
        const QStringList callouts {u"12.50 4.25"_s, u"1.500 4.250"_s, u"2X 8.750"_s, u"4X 9.50"_s,
            u"10 +0.1"_s, u"05.03.2024"_s};
        QImage page = blankPage({1000, 900});
        QPainter painter(&page);
        painter.setFont(drawingFont());
        painter.setPen(Qt::black);
        // Two columns at x = 300 and 700, rows at y = 100, 230 and 360. For example, i = 3 is
        // drawn at (700, 230).
        for (qsizetype i = 0; i < callouts.size(); ++i)
            drawText(painter, callouts[i],
                {300.0 + 400.0 * double(i % 2), 100.0 + 130.0 * double(i / 2)}, 0);
        drawText(painter, u"© 2024 ACME GMBH"_s, {500, 800}, 0);
        painter.end();

        const QList<OcrToken> tokens = TesseractEngine::recognize(png(page));
        QStringList texts;
        for (const OcrToken &t : tokens)
            texts.append(t.text);
        for (const QString &callout : callouts)
            QVERIFY2(texts.contains(callout),
                qPrintable(callout + u" not in: "_s + texts.join(u" | "_s)));
        // Nothing drawn has a diameter or plus-minus sign, so no token may gain one.
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(u'Ø') && !text.contains(u'±'), qPrintable(text));
    }

    // A limit dimension, its upper limit over its lower one, is one characteristic with both
    // limits and no tolerance of its own making; a sign standing before both rows does not
    // part them.
    void engineReadsLimitDimensions()
    {
        // Each limit pair is stacked 38 pixels apart, only a little more than the 30-pixel font,
        // so the two rows read as one upper and one lower value.
        QImage page = blankPage({1000, 500});
        QPainter painter(&page);
        painter.setFont(drawingFont());
        painter.setPen(Qt::black);
        drawText(painter, u"6.15"_s, {250, 200}, 0);
        drawText(painter, u"6.00"_s, {250, 238}, 0);
        drawText(painter, u"R11.30"_s, {700, 200}, 0);
        drawText(painter, u"R11.20"_s, {700, 238}, 0);
        // One sign for both limits, standing between the rows before them.
        const QRectF upper = drawText(painter, u"8.15"_s, {700, 380}, 0);
        drawText(painter, u"8.05"_s, {700, 418}, 0);
        // Centred one letter width left of "8.15", the R's right edge falls about half a letter
        // before the figures. Its y of 404 puts it between the rows centred at 380 and 418.
        const double r = QFontMetricsF(drawingFont()).horizontalAdvance(u"R"_s);
        drawText(painter, u"R"_s, {upper.left() - r, 404}, 0);
        painter.end();

        const QList<DetectedFeature> features = featuresOnPage(page);
        QStringList texts;
        for (const DetectedFeature &f : features)
            texts.append(f.featureDescription.value_or(QString()));
        // Three pairs must give exactly three features, not one per row.
        QVERIFY2(features.size() == 3, qPrintable(texts.join(u" | "_s)));
        const auto withLimits = [&features](const QString &upper, const QString &lower) {
            return std::any_of(features.begin(), features.end(), [&](const DetectedFeature &f) {
                return f.upperLimit == upper && f.lowerLimit == lower;
            });
        };
        // Limits come back with three decimals, so 6.15 is expected as "6.150".
        QVERIFY2(withLimits(u"6.150"_s, u"6.000"_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY2(withLimits(u"11.300"_s, u"11.200"_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY2(withLimits(u"8.150"_s, u"8.050"_s), qPrintable(texts.join(u" | "_s)));
    }

    // The depth sign, an arrow hanging from a bar by a stem, is read as a V: its glyph tells
    // it from the letter, so the whole depth after it keeps its tolerance; a V as drawn stays.
    void engineReadsDepthSignHangingFromBar()
    {
        // The left callout gets a drawn depth sign and the right one a font-drawn V, so the glyph,
        // not the letter, has to decide.
        QImage page = blankPage({1200, 400});
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(drawingFont());
        // The 3-pixel pen draws the sign's strokes; the text also uses this pen.
        painter.setPen(QPen(Qt::black, 3));
        const QRectF depth = drawText(painter, u"10 ±0.2"_s, {330, 200}, 0);
        // The sign as a drafting system draws it, a figure's height and a little narrower.
        const QFontMetricsF metrics(drawingFont());
        // The sign spans the cap height, centred on the text's vertical middle, with its right
        // edge 6 pixels before the text. Its width is 0.7 of the cap height.
        const double top = depth.center().y() - metrics.capHeight() / 2;
        const double foot = top + metrics.capHeight();
        const double right = depth.left() - 6, left = right - 0.7 * metrics.capHeight();
        const double middle = (left + right) / 2;
        // The strokes are a bar along the top, a stem down the middle to the foot, and two
        // diagonals from 45 % of the height above the foot on each side to the stem's foot,
        // forming the arrowhead.
        painter.drawLine(QPointF(left, top), QPointF(right, top));
        painter.drawLine(QPointF(middle, top), QPointF(middle, foot));
        painter.drawLine(QPointF(left, foot - 0.45 * (foot - top)), QPointF(middle, foot));
        painter.drawLine(QPointF(right, foot - 0.45 * (foot - top)), QPointF(middle, foot));
        drawText(painter, u"V10 ±0.2"_s, {850, 200}, 0);
        painter.end();

        const QList<OcrToken> tokens = TesseractEngine::recognize(png(page));
        QStringList texts;
        for (const OcrToken &t : tokens)
            texts.append(t.text);
        const QString all = texts.join(u" | "_s);
        // The drawn sign must come out as the depth sign and the lettered V must stay a V.
        QVERIFY2(texts.contains(u"↧10 ±0.2"_s), qPrintable(all));
        QVERIFY2(texts.contains(u"V10 ±0.2"_s), qPrintable(all));
    }

    // Deviations stacked right of a size, in smaller figures, follow the size; a diameter
    // sign the engine reads as a figure is told by its glyph; two callouts on one row, far
    // apart, stay two characteristics.
    void engineReadsStackedDeviationsAndRowsApart()
    {
        // One size with stacked deviations, and two callouts on one row 450 pixels apart.
        QImage page = blankPage({1400, 500});
        QPainter painter(&page);
        painter.setFont(drawingFont());
        painter.setPen(Qt::black);
        const QRectF size = drawText(painter, u"Ø12.50"_s, {250, 200}, 0);
        // The deviations use a 20-pixel font, smaller than the size.
        QFont small = drawingFont();
        small.setPixelSize(20);
        painter.setFont(small);
        const double x = size.right() + 10;
        // drawText with a point places the text's baseline there. The upper deviation's baseline
        // sits 2 pixels above the size's middle, the lower one's 20 below it.
        painter.drawText(QPointF(x, size.center().y() - 2), u"+0.10"_s);
        painter.drawText(QPointF(x, size.center().y() + 20), u"-0.05"_s);
        painter.setFont(drawingFont());
        drawText(painter, u"2X Ø8.5 ±0.1"_s, {650, 400}, 0);
        drawText(painter, u"R4.5"_s, {1100, 400}, 0);
        painter.end();

        const QList<DetectedFeature> features = featuresOnPage(page);
        QStringList texts;
        for (const DetectedFeature &f : features)
            texts.append(f.featureDescription.value_or(QString()) + u" ["_s
                + f.lowerLimit.value_or(QString()) + u"…"_s + f.upperLimit.value_or(QString())
                + u"]"_s);
        const QString all = texts.join(u" | "_s);
        // The stacked pair must join its size, and the two callouts on the lower row must stay
        // apart, giving three features.
        QCOMPARE(features.size(), 3);
        const auto has = [&features](
                             const QString &nominal, const QString &lower, const QString &upper) {
            return std::any_of(features.begin(), features.end(), [&](const DetectedFeature &f) {
                // The nominal is matched by its ending, since it may carry a sign before the
                // figures, such as the diameter sign.
                return f.nominalValue.value_or(QString()).endsWith(nominal) && f.lowerLimit == lower
                    && f.upperLimit == upper;
            });
        };
        // 12.50 − 0.05 = 12.450 and 12.50 + 0.10 = 12.600, so the deviations were taken with their
        // own signs. The next check works the same way: 8.5 ± 0.1 gives 8.400 to 8.600.
        QVERIFY2(has(u"12.50"_s, u"12.450"_s, u"12.600"_s), qPrintable(all));
        QVERIFY2(has(u"8.5"_s, u"8.400"_s, u"8.600"_s), qPrintable(all));
        // The radius comes out with a space between the R and its size.
        QVERIFY2(std::any_of(features.begin(), features.end(),
                     [](const DetectedFeature &f) { return f.nominalValue == u"R 4.5"_s; }),
            qPrintable(all));
    }

    // Counts with their notes and labels carry no size: they are not reported; the sizes
    // beside them are, above the doubtful half of the confidence scale.
    void engineKeepsSizesOnly()
    {
        // Two count-and-note texts with no size, and one toleranced size.
        QImage page = blankPage({1000, 600});
        QPainter painter(&page);
        painter.setFont(drawingFont());
        painter.setPen(Qt::black);
        drawText(painter, u"2 SURFACES"_s, {250, 120}, 0);
        drawText(painter, u"4X INDIVIDUALLY"_s, {650, 300}, 0);
        drawText(painter, u"25.40 ±0.05"_s, {300, 480}, 0);
        painter.end();

        const QList<OcrToken> tokens = TesseractEngine::recognize(png(page));
        QStringList texts;
        // Every token kept must have confidence of at least 0.5.
        for (const OcrToken &t : tokens) {
            texts.append(t.text);
            QCOMPARE_GE(t.confidence, 0.5);
        }
        QVERIFY2(texts.contains(u"25.40 ±0.05"_s), qPrintable(texts.join(u" | "_s)));
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(!text.contains(u"SURFACES"_s) && !text.contains(u"INDIVIDUALLY"_s),
                qPrintable(text));
        }
    }

    // A page's reading stops at its limits and says how far it got: before its first pass
    // (no budget, a run already cancelled), inside the engine's word recognition, or between
    // passes once the processor time is spent. Processor time comes from a fake clock.
    void readingStopsAtItsLimits_data()
    {
        // `budgetSeconds` is the processor time allowed and `cancelled` whether the cancel flag is
        // set before the read. The remaining columns are commented below.
        QTest::addColumn<int>("budgetSeconds");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("secondsPerPass"); // the clock's step as each pass begins
        QTest::addColumn<int>("tripAtCall"); // the clock passes the budget at this reading of
                                             // it after the first pass began (0: never)
        QTest::addColumn<int>("passesRead");
        QTest::addColumn<OcrPage::Stop>("stop");
        // A zero budget stops before any pass, and no pass is reported.
        QTest::newRow("no budget") << 0 << false << 0 << 0 << 0 << OcrPage::Stop::budget;
        QTest::newRow("cancelled before it began")
            << 20 << true << 0 << 0 << 0 << OcrPage::Stop::cancelled;
        // The first reading is the check before the engine starts, the next ones are the
        // engine's own: a stop there ends the first pass half way.
        QTest::newRow("inside the engine") << 20 << false << 0 << 3 << 0 << OcrPage::Stop::budget;
        // The clock reads 6, 12, 18 and 24 s as passes 1 to 4 begin. 24 passes the 20-second
        // budget, so only three passes are read.
        QTest::newRow("between passes") << 20 << false << 6 << 0 << 3 << OcrPage::Stop::budget;
        // At 4 s a pass the clock reaches only 16 s, under the 20-second budget, so all four
        // passes complete.
        QTest::newRow("within the budget") << 20 << false << 4 << 0 << 4 << OcrPage::Stop::none;
    }

    void readingStopsAtItsLimits()
    {
        QFETCH(int, budgetSeconds);
        QFETCH(bool, cancelled);
        QFETCH(int, secondsPerPass);
        QFETCH(int, tripAtCall);
        QFETCH(int, passesRead);
        QFETCH(OcrPage::Stop, stop);

        // The fake clock and counter are shared by both callbacks. The counter stays at -1 until
        // pass 1 begins, so readings before then never trip.
        std::chrono::nanoseconds clock {0};
        int readsSincePassOne = -1;
        std::atomic<bool> cancel {cancelled};
        QStringList steps;
        OcrLimits limits;
        limits.budget = std::chrono::seconds(budgetSeconds);
        limits.cancelled = &cancel;
        // On the `tripAtCall`-th reading after pass 1 began, the clock jumps by the budget plus
        // one second. For a 20-second budget that is 21 s, always past it. A `tripAtCall` of 0
        // never matches, because the counter is incremented before the comparison and is at least
        // 1.
        limits.processorTime = [&] {
            if (readsSincePassOne >= 0 && ++readsSincePassOne == tripAtCall)
                clock += std::chrono::seconds(budgetSeconds + 1);
            return clock;
        };
        // Each pass begins with the same count of four. The step text is recorded, the clock
        // advances by the row's step, and pass 1 starts the counter.
        limits.onPass = [&](int pass, int passCount, const QString &step) {
            QCOMPARE(passCount, 4);
            steps.append(QString::number(pass) + u' ' + step);
            clock += std::chrono::seconds(secondsPerPass);
            if (pass == 1)
                readsSincePassOne = 0;
        };
        // Reads the callout page under these limits.
        const OcrPage page = TesseractEngine::read(calloutPage(), limits);
        QCOMPARE(page.stopped, stop);
        QCOMPARE(page.passesRead, passesRead);
        QCOMPARE(page.passCount, 4);
        // Read once more for the processor time it reports.
        if (tripAtCall > 0)
            QCOMPARE(readsSincePassOne, tripAtCall + 1);
        // With no budget or an early cancel, no pass begins, so the pass callback is never called.
        if (budgetSeconds == 0 || cancelled)
            QVERIFY(steps.isEmpty());
        else
            QCOMPARE(steps.first(), u"1 reading upright text"_s);
        // With no pass completed, no tokens come back, not even words from a pass stopped half
        // way.
        if (passesRead == 0) {
            QVERIFY(page.tokens.isEmpty());
        } else {
            const auto read = [&page](const QString &text) {
                return std::any_of(page.tokens.begin(), page.tokens.end(),
                    [&text](const OcrToken &t) { return t.text.contains(text); });
            };
            QVERIFY(read(u"12.50"_s));
            QVERIFY(read(u"25.40"_s));
        }
        // A full read ends on the fourth pass, which reads turned text.
        if (passesRead == 4)
            QCOMPARE(steps.last(), u"4 reading turned text"_s);
    }

    // The budget travels with the request and the cancel with the run's token: the answer
    // says where the reading stopped, and the token heard of the passes it began.
    void transportStopsTheEngine_data()
    {
        // `budget` is the JSON value sent as `pageBudgetSeconds`; an undefined value leaves the
        // key out. `stopped` is the answer's reason, empty when the read was not stopped. `note`
        // is what readingNote makes of the answer.
        QTest::addColumn<QJsonValue>("budget");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("note");
        // A zero budget gives a note naming the time, the passes read and the pass count.
        QTest::newRow("no budget") << QJsonValue(0) << false << u"budget"_s
                                   << u"Reading stopped after 0 s: 0 passes of 4"_s;
        // A cancelled run gives no note.
        QTest::newRow("cancelled") << QJsonValue(20) << true << u"cancelled"_s << QString();
        QTest::newRow("default budget")
            << QJsonValue(QJsonValue::Undefined) << false << QString() << QString();
    }

    void transportStopsTheEngine()
    {
        QFETCH(QJsonValue, budget);
        QFETCH(bool, cancelled);
        QFETCH(QString, stopped);
        QFETCH(QString, note);
        // The OCR request type.
        QJsonObject extra {{u"type"_s, u"paddleocr"_s}};
        if (!budget.isUndefined())
            extra.insert(u"pageBudgetSeconds"_s, budget);
        // The cancel is set before the request is made, so the read stops before its first pass.
        RecognitionCancel token;
        if (cancelled)
            token.cancel();
        // The spy records every progress report the token receives.
        QSignalSpy progressed(&token, &RecognitionCancel::progressed);
        BuiltInRecognitionTransport transport;
        // The scope lasts only while postJson is called and the task is created. The test expects
        // the token to be taken up at that moment, since the task is awaited after the scope has
        // ended.
        QCoro::Task<TransportReply> pending = [&] {
            const RecognitionCancel::Scope scope(&token);
            return transport.postJson(
                u"/api/ai-scan"_s, json(bodyOf(png(calloutPage()), extra)), 25s);
        }();
        // Waiting runs the event loop until the task finishes.
        const TransportReply reply = QCoro::waitFor(std::move(pending));
        QCOMPARE(reply.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        const QJsonObject reading = answer[u"reading"_s].toObject();
        QCOMPARE(reading[u"stopped"_s].toString(), stopped);
        // The answer reports the page's four passes whatever the outcome.
        QCOMPARE(reading[u"passes"_s].toInt(), 4);
        QCOMPARE(AiBalloonService::readingNote(answer), note);
        // A full read reports four passes read. The last progress report names pass 4 of 4 and the
        // turned-text step.
        if (stopped.isEmpty()) {
            QCOMPARE(reading[u"passesRead"_s].toInt(), 4);
            QVERIFY(!progressed.isEmpty());
            // The progress value is the first argument of the last emission.
            const auto last = progressed.last().first().value<RecognitionProgress>();
            QCOMPARE(last.pass, 4);
            QCOMPARE(last.passCount, 4);
            QCOMPARE(last.step, u"reading turned text"_s);
        } else {
            // A stopped read here began no pass and sent no progress.
            QCOMPARE(reading[u"passesRead"_s].toInt(), 0);
            QVERIFY(progressed.isEmpty());
        }
    }

    // The client's OCR request answered in process: the answer parses into the callout.
    void transportAnswersOcrRequest()
    {
        // A 600 × 200 crop with one toleranced size at its centre.
        QImage crop = blankPage({600, 200});
        QPainter painter(&crop);
        painter.setFont(drawingFont());
        drawText(painter, u"25.40 ±0.05"_s, {300, 100}, 0);
        painter.end();

        BuiltInRecognitionTransport transport;
        const QByteArray body = json(bodyOf(png(crop), {{u"type"_s, u"paddleocr"_s}}));
        const TransportReply reply
            = QCoro::waitFor(transport.postJson(u"/api/ai-scan"_s, body, 25s));
        QCOMPARE(reply.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        // The parser gets the crop's height and width, in the same order as featuresOnPage.
        const QList<DetectedFeature> features
            = OcrAnswerParser::parsePaddleOCR(answer, QRectF(0, 0, 1, 1), 0, 200, 600);
        QCOMPARE(features.size(), 1);
        QCOMPARE(features.first().nominalValue, u"25.40"_s);
        // The plus-minus tolerance gives "+0.05" as its plus part.
        QCOMPARE(features.first().tolerancePlus, u"+0.05"_s);
        // The normalised box must straddle the crop's middle, where the text is centred at x =
        // 300.
        QVERIFY(*features.first().normalizedX1 < 0.5 && *features.first().normalizedX2 > 0.5);
    }

    void transportRefuses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // One small blank image serves the rows that need a valid image.
        const QByteArray image = png(blankPage({64, 64}));
        // A prompt with `isArray` true, a vision list request, is answered 501 so the client can
        // move on.
        QTest::newRow("vision list: the client moves on")
            << u"/api/ai-scan"_s
            << json(bodyOf(image, {{u"prompt"_s, u"Find dimensions"_s}, {u"isArray"_s, true}}))
            << 501;
        // Malformed JSON, a missing image and an image field that is not an image each give 400.
        QTest::newRow("not JSON") << u"/api/ai-scan"_s << QByteArray("{oops") << 400;
        QTest::newRow("no image") << u"/api/ai-scan"_s << json({{u"type"_s, u"paddleocr"_s}})
                                  << 400;
        QTest::newRow("image is not an image")
            << u"/api/ai-scan"_s
            << json({{u"type"_s, u"paddleocr"_s}, {u"imageBase64"_s, u"aGVsbG8="_s}}) << 400;
        // Any path other than the scan endpoint gives 404.
        QTest::newRow("other path")
            << u"/api/other"_s << json(bodyOf(image, {{u"type"_s, u"paddleocr"_s}})) << 404;
    }

    void transportRefuses()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        BuiltInRecognitionTransport transport;
        const TransportReply reply = QCoro::waitFor(transport.postJson(path, body, 25s));
        QCOMPARE(reply.status, status);
        // Every refusal status counts as not ok.
        QVERIFY(!reply.ok());
    }

    // Our own symbols, drawn small inside a frame cell as on a drawing, are named; the symbol
    // request answers in the chat-completion shape.
    void symbolMatcherNamesOurSymbols_data()
    {
        // Each symbol paired with the name the matcher must answer.
        QTest::addColumn<GdtSymbol>("symbol");
        QTest::addColumn<QString>("name");
        QTest::newRow("straightness") << GdtSymbol::straightnessSurface << u"straightness"_s;
        QTest::newRow("flatness") << GdtSymbol::flatnessSurface << u"flatness"_s;
        QTest::newRow("circularity") << GdtSymbol::circularity << u"circularity"_s;
        QTest::newRow("cylindricity") << GdtSymbol::cylindricity << u"cylindricity"_s;
        QTest::newRow("parallelism") << GdtSymbol::parallelism << u"parallelism"_s;
        QTest::newRow("perpendicularity")
            << GdtSymbol::perpendicularityFeature << u"perpendicularity"_s;
        QTest::newRow("angularity") << GdtSymbol::angularity << u"angularity"_s;
        QTest::newRow("profile of line") << GdtSymbol::profileOfLine << u"profile of line"_s;
        QTest::newRow("profile of surface")
            << GdtSymbol::profileOfSurface << u"profile of surface"_s;
        QTest::newRow("position") << GdtSymbol::position << u"position"_s;
        QTest::newRow("concentricity") << GdtSymbol::concentricity << u"concentricity"_s;
        QTest::newRow("symmetry") << GdtSymbol::symmetry << u"symmetry"_s;
        QTest::newRow("runout") << GdtSymbol::runout << u"runout"_s;
        QTest::newRow("total runout") << GdtSymbol::totalRunout << u"total runout"_s;
    }

    void symbolMatcherNamesOurSymbols()
    {
        QFETCH(GdtSymbol, symbol);
        QFETCH(QString, name);
        // A 150 × 110 cell with the frame's left and top borders and a 40-pixel symbol.
        QImage cell = blankPage({150, 110});
        QPainter painter(&cell);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(1, 0, 1, 109);
        painter.drawLine(0, 1, 149, 1);
        GdtSymbolPainter::paint(painter, symbol, QRectF(60, 35, 40, 40), Qt::black);
        painter.end();
        // The matcher is called directly first.
        QCOMPARE(GdtSymbolMatcher::identify(cell), name);

        BuiltInRecognitionTransport transport;
        // The same cell is then sent with the symbol prompt and `isArray` false.
        const QByteArray body
            = json(bodyOf(png(cell), {{u"prompt"_s, kSymbolPrompt}, {u"isArray"_s, false}}));
        const TransportReply reply
            = QCoro::waitFor(transport.postJson(u"/api/ai-scan"_s, body, 30s));
        QCOMPARE(reply.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        // The name must arrive as the first choice's message content.
        QCOMPARE(answer[u"choices"_s][0][u"message"_s][u"content"_s].toString(), name);
    }

    // CAD fonts draw the profiles' arcs flatter than ours, in thin strokes: a segment of a
    // circle a third as high as wide, closed by a heavier chord for a surface.
    void symbolMatcherNamesFlatProfiles_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("name");
        QTest::newRow("profile of line") << false << u"profile of line"_s;
        QTest::newRow("profile of surface") << true << u"profile of surface"_s;
    }

    void symbolMatcherNamesFlatProfiles()
    {
        QFETCH(bool, closed);
        QFETCH(QString, name);
        // A small cell with a thin grey arc, as a CAD font draws it.
        QImage cell = blankPage({70, 55});
        QPainter painter(&cell);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        QPainterPath arc;
        arc.moveTo(12, 36);
        // The rectangle's centre is at y = 36, so the arc starts at its left point (12, 36) and
        // sweeps 180° through the top at y = 19. That is 17 high over 46 wide, about 0.37.
        arc.arcTo(QRectF(12, 19, 46, 34), 180, -180);
        painter.drawPath(arc);
        if (closed) {
            // The closing chord is darker and 2.5 pixels wide, joining the arc's two ends.
            painter.setPen(QPen(QColor(40, 40, 40), 2.5));
            painter.drawLine(QPointF(12, 36), QPointF(58, 36));
        }
        painter.end();
        QCOMPARE(GdtSymbolMatcher::identify(cell), name);
    }

    void symbolMatcherAnswersNoneWhenUnsure_data()
    {
        // Each row is one cell in which no symbol should be found.
        QTest::addColumn<QImage>("cell");
        QTest::newRow("blank") << blankPage({120, 90});
        QImage bordersOnly = blankPage({120, 90});
        {
            // The scope ends the painter before the image goes into the row.
            QPainter p(&bordersOnly);
            p.setPen(QPen(Qt::black, 2));
            // The 2-pixel rectangle runs along the edges of the 120 × 90 cell, borders and nothing
            // inside.
            p.drawRect(1, 1, 117, 87);
        }
        QTest::newRow("frame borders only") << bordersOnly;
        QImage speck = blankPage({120, 90});
        // A single black pixel at the centre.
        speck.setPixelColor(60, 45, Qt::black);
        QTest::newRow("a speck") << speck;
        QImage letter = blankPage({120, 90});
        {
            QPainter p(&letter);
            QFont font(u"DejaVu Sans"_s);
            font.setPixelSize(50);
            p.setFont(font);
            // A letter, 50 pixels high, centred in the cell.
            p.drawText(QRectF(0, 0, 120, 90), Qt::AlignCenter, u"K"_s);
        }
        QTest::newRow("a letter") << letter;
    }

    void symbolMatcherAnswersNoneWhenUnsure()
    {
        QFETCH(QImage, cell);
        // When unsure, the matcher answers "none" rather than its nearest symbol.
        QCOMPARE(GdtSymbolMatcher::identify(cell), u"none"_s);
    }
};

// Creates the application, runs every test slot, and includes the meta-object code for the class
// declared in this file.
QTEST_MAIN(TestBuiltInRecognition)
#include "tst_built_in_recognition.moc"
