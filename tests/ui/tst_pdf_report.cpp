// The PDF report as a customer receives it: every ballooned sheet pictured from the drawing
// files (vectors kept, images at their own resolution), text in any script printed with
// embedded fonts, the fingerprint never split, and printing that keeps the vectors.
#include "services/export/ncr_report_writer.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/pre_export_check.h"
#include "services/export/report_fonts.h"
#include "tests/fixtures/pdf_fixture.h"
#include "widgets/app_fonts.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/pdf_printer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Colour given to every balloon the tests make; balloonPixels counts pixels by a colour threshold
// that drawn balloons are expected to meet.
constexpr QRgb balloonColour = 0xFFE53935;

// One line of pdfimages -list: the page counted from 1, the image's pixel size and its encoding.
struct ImageRow
{
    int page = 0;
    int width = 0;
    int height = 0;
    QString encoding;
};

// What a user's tools say about a written PDF.
QString tool(const QString &program, const QStringList &arguments)
{
    // Empty on a failed start, a run longer than 60 s or a non-zero exit, so the parsers below see
    // no rows rather than an error.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<ImageRow> images(const QString &path)
{
    QList<ImageRow> rows;
    const QStringList lines = tool(u"pdfimages"_s, {u"-list"_s, path}).split(u'\n');
    // The first two lines are pdfimages' header and rule; lines with fewer than nine fields, such
    // as the trailing blank, are dropped.
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Fields 0, 3, 4 and 8 of pdfimages' columns are page, width, height and encoding.
        if (f.size() >= 9)
            rows.append({f.at(0).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(8)});
    }
    return rows;
}

// name, type, encoding, emb, sub, uni, object, generation
QList<QStringList> fonts(const QString &path)
{
    QList<QStringList> rows;
    const QStringList lines = tool(u"pdffonts"_s, {path}).split(u'\n');
    // Skips the header and rule lines; blank lines add no row.
    for (const QString &line : lines.mid(2)) {
        if (!line.trimmed().isEmpty())
            rows.append(line.split(
                QRegularExpression(u"\\s{2,}|(?<=\\S) (?=yes|no)"_s), Qt::SkipEmptyParts));
    }
    return rows;
}

QString save(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path stands for any failure to open or a short write; initTestCase checks for it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

Balloon balloon(
    const QString &id, const QString &drawingId, int page, int number, double x, double y)
{
    Balloon b;
    b.id = id;
    b.drawingId = drawingId;
    b.pageIndex = page;
    b.number = number;
    b.normalizedX = x;
    b.normalizedY = y;
    // Every balloon gets the same colour, so balloonPixels can find any of them on a rendered
    // page.
    b.color = balloonColour;
    return b;
}

ReportContext context(const QList<Drawing> &drawings)
{
    ReportContext c;
    c.project = Project {.id = u"p"_s,
        .name = u"Bracket"_s,
        .partNumber = u"BR-100"_s,
        .revision = u"C"_s,
        .customer = u"Acme Aero"_s};
    // value(0) gives a default drawing for an empty list; the drawings list is filled only when
    // there are two or more, so one-drawing reports use c.drawing alone.
    c.drawing = drawings.value(0);
    if (drawings.size() > 1)
        c.drawings = drawings;
    // A sixteen-character word that fingerprintStaysWhole must find unbroken on the page.
    c.fingerprint = u"0123456789abcdef"_s;
    c.organization = u"Norda Machining"_s;
    c.inspector = u"Inspector"_s;
    c.date = QDate(2027, 3, 5);
    return c;
}

// Pixels of the balloons' colour on a page, rendered coarsely.
int balloonPixels(Poppler::Document &document, int page)
{
    // Rendered at 36 dpi to keep the scan cheap; a pixel counts when red is above 180 and green
    // and blue are both below 110.
    const QImage image
        = document.page(page)->renderToImage(36, 36).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 180 && c.green() < 110 && c.blue() < 110;
        }
    }
    return count;
}

} // namespace

class TestPdfReport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerEmbedded();
        ReportFonts::ensureRegistered();
        // pdfimages comes with pdffonts and pdftotext, so all the tests are skipped when it is
        // missing.
        if (QStandardPaths::findExecutable(u"pdfimages"_s).isEmpty())
            QSKIP("poppler-utils is not installed");
        QVERIFY(m_dir.isValid());
        // Kept on request, to look at the written files as a user would.
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("MARKORA_KEEP_TEST_FILES"));
        if (!m_dir.autoRemove())
            qInfo("files kept in %s", qPrintable(m_dir.path()));
        // A three-page vector PDF from the fixture stands for a drawing file.
        m_vector = save(m_dir, u"housing.pdf"_s, fixtures::pdfWithPages(3));
        // An 800 by 600 white picture with a dotted row, saved as PNG, so the image in the report
        // can be checked against exactly 800 by 600.
        QImage scan(800, 600, QImage::Format_RGB32);
        scan.fill(Qt::white);
        for (int x = 20; x < 780; x += 40)
            scan.setPixelColor(x, 300, Qt::black);
        QByteArray png;
        {
            // The buffer is closed at the end of this scope, before the PNG bytes are saved.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            scan.save(&buffer, "PNG");
        }
        m_raster = save(m_dir, u"cover.png"_s, png);
        QVERIFY(!m_vector.isEmpty() && !m_raster.isEmpty());
    }

    // A two-drawing report pictures every ballooned sheet in sheet order, the vector sheets as
    // vectors and the scan at its own resolution without JPEG, with the balloons on top.
    void everyBalloonedSheetIsPictured()
    {
        const Drawing housing {.id = u"d1"_s,
            .projectId = u"p"_s,
            .name = u"Housing"_s,
            .filePath = m_vector,
            .type = DrawingType::pdf,
            .pageCount = 3};
        const Drawing cover {.id = u"d2"_s,
            .projectId = u"p"_s,
            .name = u"Cover"_s,
            .filePath = m_raster,
            .type = DrawingType::png,
            .pageCount = 1};
        // Balloons sit on housing sheets 3, 1 and 2 and on the cover; the one on sheet 2 is
        // hidden, so four pages are expected: housing sheets 1 and 3, the cover, and the table.
        QList<Balloon> list {balloon(u"b1"_s, u"d1"_s, 2, 57, 0.3, 0.4),
            balloon(u"b2"_s, u"d1"_s, 0, 41, 0.6, 0.5), balloon(u"b3"_s, u"d2"_s, 0, 1, 0.5, 0.5),
            balloon(u"b4"_s, u"d1"_s, 1, 9, 0.5, 0.5)};
        list[3].isVisible = false; // its sheet has no balloon to show
        ReportContext c = context({housing, cover});
        // The cover's balloon is printed as "2-1" in the table instead of its number 1.
        c.numberLabels.insert(u"b3"_s, u"2-1"_s);

        const QByteArray bytes = PdfReportWriter::generate(list, c, {});
        const QString path = save(m_dir, u"sheets.pdf"_s, bytes);
        const auto pdf = Poppler::Document::loadFromData(bytes);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 4);
        const QStringList captions {
            u"Housing — Sheet 1 of 3"_s, u"Housing — Sheet 3 of 3"_s, u"Cover — Sheet 1 of 1"_s};
        for (int p = 0; p < 3; ++p) {
            QVERIFY2(
                pdf->page(p)->text(QRectF()).contains(captions.at(p)), qPrintable(captions.at(p)));
            QVERIFY2(balloonPixels(*pdf, p) > 20, "no balloon drawn on the sheet");
        }
        const QString table = pdf->page(3)->text(QRectF());
        QVERIFY(table.contains(u"2-1"_s));
        QVERIFY(table.contains(u"Page 4 / 4"_s));

        // The vector sheets hold no picture; the scan is one image, pixel for pixel, lossless.
        const QList<ImageRow> rows = images(path);
        QCOMPARE(rows.size(), 1);
        // pdfimages counts pages from 1, so page 3 is the cover; the housing sheets add no images.
        QCOMPARE(rows.first().page, 3);
        QCOMPARE(rows.first().width, 800);
        QCOMPARE(rows.first().height, 600);
        QVERIFY(rows.first().encoding != u"jpeg"_s);
    }

    void everyScriptPrintsEmbedded_data()
    {
        QTest::addColumn<bool>("ncr");
        QTest::newRow("PDF report") << false;
        QTest::newRow("NCR report") << true;
    }
    void everyScriptPrintsEmbedded()
    {
        // The same text goes through the PDF and the NCR writer in turn.
        QFETCH(bool, ncr);
        ReportContext c = context({Drawing {.id = u"d"_s, .name = u"图纸 A-1"_s}});
        c.project.name = u"支架项目"_s;
        c.project.customer = u"Заказчик"_s;
        c.project.partNumber = u"Ωμέγα-7"_s;
        Balloon b = balloon(u"b"_s, u"d"_s, 0, 5, 0.5, 0.5);
        InspectionData r;
        r.status = InspectionStatus::fail;
        r.featureDescription = u"孔径 ⌀12 ±0.1"_s;
        r.nominalValue = u"12"_s;
        r.ncrNumber = u"NCR-7"_s;
        b.inspectionData = r;
        PdfReportWriter::Options options;
        // Without the drawing pages the report holds only text, so every font found belongs to the
        // text.
        options.includeDrawing = false;
        const QByteArray bytes
            = ncr ? NcrReportWriter::generate({b}, c) : PdfReportWriter::generate({b}, c, options);
        const QString path = save(m_dir, ncr ? u"scripts_ncr.pdf"_s : u"scripts.pdf"_s, bytes);

        // The "-" argument makes pdftotext write to standard output, which tool returns.
        const QString text = tool(u"pdftotext"_s, {path, u"-"_s});
        for (const QString &expected :
            {u"支架项目"_s, u"Заказчик"_s, u"Ωμέγα-7"_s, u"图纸 A-1"_s, u"孔径 ⌀12 ±0.1"_s}) {
            QVERIFY2(text.contains(expected), qPrintable(expected));
        }
        const QList<QStringList> rows = fonts(path);
        QVERIFY(rows.size() >= 2);
        bool cjk = false;
        for (const QStringList &row : rows) {
            // pdffonts gives eight columns; the first "yes" must be at index 3 of 8 (size minus
            // 5), the embedded column, so every font is embedded.
            QVERIFY2(row.contains(u"yes"_s) && row.indexOf(u"yes"_s) == row.size() - 5,
                qPrintable(row.join(u'|')));
            // Any font whose name doesn't start with Roboto counts as the one printing the CJK
            // text.
            cjk = cjk || !row.first().startsWith(u"Roboto"_s);
        }
        QVERIFY2(cjk, "the CJK text has no font of its own");
        // Every character used here has a font, so the pre-export glyph check finds nothing.
        QVERIFY(glyphCheck({b}, c).isEmpty());
    }

    // Arabic is joined by the shaper; text no font has is named with its field before
    // anything is written.
    void arabicJoinsAndMissingGlyphsAreNamed()
    {
        ReportContext c = context({Drawing {.id = u"d"_s, .name = u"Sheet"_s}});
        // Only the inspector's name is Arabic, so any contextual forms found come from it.
        c.inspector = u"قطر الثقب"_s;
        PdfReportWriter::Options options;
        options.includeDrawing = false;
        const auto pdf = Poppler::Document::loadFromData(PdfReportWriter::generate({}, c, options));
        QVERIFY(pdf);
        const QString text = pdf->page(0)->text(QRectF());
        // Joined letters come out as their contextual forms, never as the isolated base ones.
        QVERIFY2(text.contains(QRegularExpression(u"[\\x{FE70}-\\x{FEFF}]"_s)), qPrintable(text));

        Balloon b = balloon(u"b12"_s, u"d"_s, 0, 12, 0.5, 0.5);
        InspectionData r;
        // Holds a character that no registered font covers.
        r.featureDescription = u"Datum 𓀀 face"_s;
        b.inspectionData = r;
        c.numberLabels.insert(u"b12"_s, u"2-12"_s);
        // One finding, naming the character, its code point, the Description field and the
        // balloon's label 2-12 rather than its number.
        const QList<PreExportFinding> findings = glyphCheck({b}, c);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().kind, PreExportFinding::Kind::missingGlyph);
        QCOMPARE(findings.first().firstBalloonId, u"b12"_s);
        QCOMPARE(findings.first().text(),
            u"No font prints “𓀀” (U+13000) in Description of balloon 2-12"_s);
    }

    // The studio names the field and the character before anything is saved.
    void studioNamesUnprintableText()
    {
        Balloon b = balloon(u"b7"_s, u"d"_s, 0, 7, 0.5, 0.5);
        InspectionData r;
        r.featureDescription = u"Datum 𓀀 face"_s;
        r.status = InspectionStatus::pass;
        b.inspectionData = r;
        const ReportContext c = context({Drawing {.id = u"d"_s, .name = u"Sheet"_s}});
        PdfExportDialog dialog({c.project, c.drawing, {b}, {}});
        dialog.resize(1200, 780);
        dialog.show();
        // The dialog generates its preview after being shown; this waits up to 20 seconds for it
        // to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 20000);
        // With no label set, the balloon is named by its number, 7.
        const QString expected = u"No font prints “𓀀” (U+13000) in Description of balloon 7"_s;
        // Each finding chip is named "finding_" plus the integer value of its kind.
        const auto *chip = dialog.findChild<QPushButton *>(
            u"finding_%1"_s.arg(int(PreExportFinding::Kind::missingGlyph)));
        QVERIFY(chip);
        QCOMPARE(chip->text(), expected);
        if (!m_dir.autoRemove())
            dialog.grab().save(m_dir.filePath(u"studio.png"_s));
    }

    void fingerprintStaysWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("A5 portrait") << int(ExportPageSize::a5) << false;
        QTest::newRow("A5 landscape") << int(ExportPageSize::a5) << true;
        QTest::newRow("Letter portrait") << int(ExportPageSize::letter) << false;
    }
    void fingerprintStaysWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, landscape);
        PdfReportWriter::Options options;
        options.includeDrawing = false;
        options.landscape = landscape;
        // The page size comes from the data row as an int and is cast back; landscape turns the
        // page.
        options.format = ReportPageFormat::of(ExportPageSize(size));
        const auto pdf = Poppler::Document::loadFromData(PdfReportWriter::generate(
            {}, context({Drawing {.id = u"d"_s, .name = u"Sheet"_s}}), options));
        QVERIFY(pdf);
        QStringList words;
        // Collects each text box on the first page; the fingerprint must be one whole box, which
        // fails if it is wrapped or split.
        for (const auto &box : pdf->page(0)->textList())
            words << box->text();
        QVERIFY2(words.contains(u"0123456789abcdef"_s), qPrintable(words.join(u' ')));
    }

    // The printer gets the pages as vectors: the table stays text, the vector sheet stays
    // paths, the scan is the only image and nothing is JPEG. Cancelling aborts the job.
    void printingKeepsVectors()
    {
        const Drawing housing {.id = u"d1"_s,
            .name = u"Housing"_s,
            .filePath = m_vector,
            .type = DrawingType::pdf,
            .pageCount = 3};
        const Drawing cover {
            .id = u"d2"_s, .name = u"Cover"_s, .filePath = m_raster, .type = DrawingType::png};
        const QList<Balloon> list {
            balloon(u"b1"_s, u"d1"_s, 0, 3, 0.3, 0.4), balloon(u"b2"_s, u"d2"_s, 0, 4, 0.6, 0.5)};
        PdfReportWriter::Options options;
        // A3, unlike the writer's other tests, so matchPaper has a non-default size to pass to the
        // printer.
        options.format = ReportPageFormat::of(ExportPageSize::a3);
        const QByteArray report
            = PdfReportWriter::generate(list, context({housing, cover}), options);

        const QString out = m_dir.filePath(u"printed.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // Sets the printer's paper from the report's pages before printing.
        PdfPrinter::matchPaper(printer, report);
        QList<int> progress;
        // The callback gets the pages done and the total after each page, and returning true goes
        // on.
        QVERIFY(PdfPrinter::printPages(printer, report, [&progress](int done, int total) {
            progress << done << total;
            return true;
        }));
        // Two ballooned sheets and the table give three pages: 1 of 3, 2 of 3, 3 of 3.
        QCOMPARE(progress, (QList<int> {1, 3, 2, 3, 3, 3}));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto printed = Poppler::Document::loadFromData(file.readAll());
        QVERIFY(printed);
        QCOMPARE(printed->numPages(), 3);
        // The table is drawn (its text as outlines), not left blank.
        const QImage table
            = printed->page(2)->renderToImage(36, 36).convertToFormat(QImage::Format_Grayscale8);
        int ink = 0;
        for (int y = 0; y < table.height(); ++y) {
            for (int x = 0; x < table.width(); ++x)
                ink += table.pixelColor(x, y).value() < 128;
        }
        QVERIFY(ink > 200);
        QVERIFY(balloonPixels(*printed, 0) > 20);
        const QList<ImageRow> rows = images(out);
        QCOMPARE(rows.size(), 1);
        // pdfimages counts from 1, so page 2 is the cover, still at 800 pixels wide.
        QCOMPARE(rows.first().page, 2);
        QCOMPARE(rows.first().width, 800);
        QVERIFY(rows.first().encoding != u"jpeg"_s);

        QPrinter cancelled(QPrinter::HighResolution);
        cancelled.setOutputFormat(QPrinter::PdfFormat);
        const QString none = m_dir.filePath(u"cancelled.pdf"_s);
        cancelled.setOutputFileName(none);
        // A callback returning false cancels, and printPages then returns false.
        QVERIFY(!PdfPrinter::printPages(cancelled, report, [](int, int) { return false; }));
        QFile partial(none);
        // Passes if no file was left, or it can't be opened, or what was written isn't a PDF
        // Poppler can load.
        QVERIFY(!partial.exists() || !partial.open(QIODevice::ReadOnly)
            || Poppler::Document::loadFromData(partial.readAll()) == nullptr);
    }

private:
    // Holds the written files for the whole run; initTestCase decides whether it is removed at the
    // end.
    QTemporaryDir m_dir;
    // Paths of the three-page vector PDF and the scan PNG made in initTestCase; empty only if
    // saving failed.
    QString m_vector;
    QString m_raster;
};

QTEST_MAIN(TestPdfReport)
#include "tst_pdf_report.moc"
