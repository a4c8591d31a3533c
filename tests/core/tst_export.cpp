// The reports read back as a reader sees them: workbooks through their XML, CSV through a
// strict RFC 4180 reader, PDFs through the PDF rasteriser's text and font lists.

#include "common/clock.h"
#include "common/error.h"
#include "common/preferences.h"
#include "services/backup/zip_archive_reader.h"
#include "services/export/csv_report_writer.h"
#include "services/export/drawing_fingerprint.h"
#include "services/export/export_service.h"
#include "services/export/ncr_report_writer.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/pre_export_check.h"
#include "services/export/report_settings.h"
#include "services/export/xlsx_report_writer.h"
#include "xlsx_test_reader.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <poppler-qt6.h>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace xlsx_test;

// Registers Balloon with Qt's meta-type system so that it can be carried inside a QVariant.
Q_DECLARE_METATYPE(markora::Balloon)

namespace {

// Builds a balloon with id "d_<number>" on drawing "d", at 0.1, 0.1 on page 0 unless told
// otherwise. When a record is given, its id and balloonId are tied to the balloon id so the pair
// stays consistent; without one the balloon has no inspection data at all.
Balloon balloon(int number, std::optional<InspectionData> record = std::nullopt, int page = 0,
    double x = 0.1, double y = 0.1)
{
    Balloon b;
    b.id = QStringLiteral("d_%1").arg(number);
    b.drawingId = QStringLiteral("d");
    b.number = number;
    b.pageIndex = page;
    b.normalizedX = x;
    b.normalizedY = y;
    if (record) {
        record->id = b.id + QStringLiteral("_insp");
        record->balloonId = b.id;
    }
    b.inspectionData = std::move(record);
    return b;
}

// Returns a fully filled record for the given status. Only a failed record gets an NCR number. The
// three places and major criticality are what the CSV and workbook checks later read back as "3"
// and "MAJ".
InspectionData full(InspectionStatus status = InspectionStatus::pass)
{
    InspectionData r;
    r.featureDescription = QStringLiteral("Bore diameter");
    r.nominalValue = QStringLiteral("Ø 12.5");
    r.tolerancePlus = QStringLiteral("+0.100");
    r.toleranceMinus = QStringLiteral("-0.050");
    r.upperLimit = QStringLiteral("12.600");
    r.lowerLimit = QStringLiteral("12.450");
    r.measurementMethod = QStringLiteral("CMM");
    r.instrument = QStringLiteral("Bench CMM 7106");
    r.criticality = Criticality::major;
    r.status = status;
    r.supplier1 = QStringLiteral("12.50");
    r.supplier2 = QStringLiteral("12.52");
    r.inspector = QStringLiteral("A. Inspector");
    r.inspectedAt = QDateTime(QDate(2027, 3, 5), QTime(9, 30));
    r.operation = QStringLiteral("OP10");
    r.uom = QStringLiteral("mm");
    r.places = 3;
    r.ncrNumber = status == InspectionStatus::fail ? QStringLiteral("NCR-7") : QString();
    r.signOffQE = true;
    return r;
}

// Fixed report header data. The sixteen-character fingerprint is checked to come through unchanged
// in the workbook properties and the PDF metadata.
ReportContext context()
{
    ReportContext c;
    c.project = Project {.id = QStringLiteral("p"),
        .name = QStringLiteral("Bracket"),
        .partNumber = QStringLiteral("BR-100"),
        .revision = QStringLiteral("C"),
        .customer = QStringLiteral("Acme Aero")};
    c.drawing = Drawing {.id = QStringLiteral("d"),
        .projectId = QStringLiteral("p"),
        .name = QStringLiteral("BR-100 sheet")};
    c.fingerprint = QStringLiteral("0123456789abcdef");
    c.organization = QStringLiteral("Norda Machining");
    c.inspector = QStringLiteral("Inspector");
    c.date = QDate(2027, 3, 5);
    return c;
}

// ---- A strict RFC 4180 reader --------------------------------------------------------------

QList<QStringList> readCsv(const QString &text)
{
    // Rejects anything a strict reader would. Records end only at CRLF, and a quote may open a
    // field only at its start. A closing quote must come just before a comma, a CR or the end. A
    // doubled quote inside stands for one quote. Each violation throws std::runtime_error, which
    // fails the test with its message.
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    // fieldStarted stops a quote that follows field text from being taken as an opening quote;
    // such a quote throws instead.
    bool fieldStarted = false;
    const auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (!fieldStarted && c == u'"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    throw std::runtime_error("unterminated quote");
                if (text.at(i) == u'"') {
                    // A pair of quotes is an escaped quote and a single one closes the field.
                    // Until then every character, CR and LF included, is taken literally.
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            // After the closing quote only a comma or the CR of a record end may follow. The end
            // of the text is also accepted, for the last field of the file.
            if (i < text.size() && text.at(i) != u',' && text.at(i) != u'\r')
                throw std::runtime_error("text after closing quote");
            fieldStarted = true;
            continue;
        }
        if (c == u',') {
            endField();
            ++i;
        } else if (c == u'\r') {
            // A CR must be followed by LF, and the pair ends both the field and the record.
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n')
                throw std::runtime_error("bare CR");
            endField();
            records << record;
            record.clear();
            i += 2;
        } else if (c == u'\n') {
            throw std::runtime_error("bare LF outside quotes");
        } else if (c == u'"') {
            throw std::runtime_error("quote inside a bare field");
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    // The text ends without a record separator, so the last record is closed here. An empty text
    // therefore yields one record holding one empty field, and a trailing CRLF would add an extra
    // record of that kind.
    endField();
    records << record;
    return records;
}

// ---- PDF through the rasteriser -----------------------------------------------------------

std::unique_ptr<Poppler::Document> readPdf(const QByteArray &bytes)
{
    // Returns null when Poppler cannot parse the bytes or the file is locked, which the callers'
    // QVERIFY(pdf) turns into a failure.
    auto document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

QString pageText(const Poppler::Document &document, int page)
{
    // A null rectangle asks Poppler for all the text on the page.
    return document.page(page)->text(QRectF());
}

QByteArray pictureBytes(QSize size)
{
    // A white PNG with a thick red ellipse inset by 20 pixels, giving the drawing page a picture
    // of known size and shape.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::red, 8));
    p.drawEllipse(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestExport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so settings read and written here
        // stay apart from the user's own. The fixed clock makes every date printed in the reports
        // predictable.
        QStandardPaths::setTestModeEnabled(true);
        Clock::setSource([] { return QDateTime(QDate(2027, 3, 5), QTime(10, 0)); });
    }
    // An empty source returns the clock to its default.
    void cleanupTestCase() { Clock::setSource({}); }

    void csvField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"Bore"_s << u"Bore"_s;
        QTest::newRow("comma") << u"Ø10, 2 places"_s << u"\"Ø10, 2 places\""_s;
        QTest::newRow("quote") << u"5\" thread"_s << u"\"5\"\" thread\""_s;
        QTest::newRow("crlf") << u"a\r\nb"_s << u"\"a\r\nb\""_s;
        QTest::newRow("lone lf quoted") << u"a\nb"_s << u"\"a\nb\""_s;
        QTest::newRow("lone cr quoted") << u"a\rb"_s << u"\"a\rb\""_s;
        // The guard comes first and the quoting second: the apostrophe goes before the formula,
        // and the result is then quoted because it still contains quotes.
        QTest::newRow("formula") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
        QTest::newRow("plus word") << u"+cmd"_s << u"'+cmd"_s;
        QTest::newRow("minus word") << u"-2+3"_s << u"-2+3"_s;
        QTest::newRow("minus letter") << u"-A1"_s << u"'-A1"_s;
        QTest::newRow("tab") << u"\tx"_s << u"'\tx"_s;
        QTest::newRow("negative") << u"-0.05"_s << u"-0.05"_s;
        QTest::newRow("positive") << u"+0.100"_s << u"+0.100"_s;
        QTest::newRow("point") << u"-.5"_s << u"-.5"_s;
        QTest::newRow("lone sign") << u"-"_s << u"-"_s;
        QTest::newRow("trailing blank") << u"12.5 "_s << u"12.5 "_s;
    }
    void csvField()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(CsvReportWriter::field(value), written);
    }

    void csvFile()
    {
        // With no balloons only the header row is written, and no line break follows it, so the
        // strict reader sees exactly one record.
        QVERIFY(!CsvReportWriter::generate({}).contains(u'\n'));
        QCOMPARE(readCsv(CsvReportWriter::generate({})).size(), 1);

        InspectionData tricky = full(InspectionStatus::fail);
        // The description mixes a comma, a line feed and quotes, which must survive a quoted field
        // unchanged. The supplier reading keeps its trailing blank.
        tricky.featureDescription = QStringLiteral("Ø10, 2 places\nsee \"note\"");
        tricky.supplier3 = QStringLiteral("12.51 ");
        tricky.calibrationDue = QDateTime(QDate(2027, 12, 31), QTime(0, 0));
        const QString text = CsvReportWriter::generate({balloon(1, tricky), balloon(2)});
        // The text must start without a UTF-8 byte order mark. It must also end without a line
        // break, which the reader would turn into an extra empty record.
        QVERIFY(!text.toUtf8().startsWith("\xEF\xBB\xBF"));
        QVERIFY(!text.endsWith(u'\n'));
        const QList<QStringList> records = readCsv(text);
        // The header plus two balloons gives three records, and every record has all 27 columns,
        // filled or not.
        QCOMPARE(records.size(), 3);
        for (const QStringList &r : records)
            QCOMPARE(r.size(), 27);
        QCOMPARE(records.at(0).at(18), u"Date"_s);
        QCOMPARE(records.at(0).at(22), u"SignOff-I"_s);
        const QStringList &row = records.at(1);
        QCOMPARE(row.at(0), u"1"_s);
        QCOMPARE(row.at(2), u"Ø10, 2 places\nsee \"note\""_s);
        QCOMPARE(row.at(3), u"12.450"_s);
        QCOMPARE(row.at(7), u"3"_s);
        QCOMPARE(row.at(8), u"MAJ"_s);
        QCOMPARE(row.at(13), u"12.51 "_s);
        // Row dates use day/month/year, unlike the ISO form in the report headers.
        QCOMPARE(row.at(18), u"05/03/2027"_s);
        QCOMPARE(row.at(21), u"31/12/2027"_s);
        // full() sets only signOffQE, so only the middle of the three sign-off columns reads Y.
        QCOMPARE(row.mid(22, 3), (QStringList {u"N"_s, u"Y"_s, u"N"_s}));
        QCOMPARE(row.at(25), u"NCR-7"_s);
        QCOMPARE(row.at(26), u"fail"_s);
        const QStringList &bare = records.at(2);
        QCOMPARE(bare.at(0), u"2"_s);
        QCOMPARE(bare.at(7), u"1"_s);
        QCOMPARE(bare.at(8), u"MIN"_s);
        QCOMPARE(bare.mid(22, 3), (QStringList {u"N"_s, u"N"_s, u"N"_s}));
        // A balloon without a record still fills seven cells: its number, places "1", criticality
        // "MIN", three "N" sign-offs and the "pending" status. Every other column stays empty.
        QCOMPARE(bare.at(26), u"pending"_s);
        int filled = 0;
        for (qsizetype i = 0; i < bare.size(); ++i)
            filled += bare.at(i).isEmpty() ? 0 : 1;
        QCOMPARE(filled, 7);
    }

    void excelReport()
    {
        // Record 4 has tolerances but no limits, and a description that looks like a formula.
        InspectionData fromTolerance;
        fromTolerance.tolerancePlus = QStringLiteral("+0.2");
        fromTolerance.toleranceMinus = QStringLiteral("-0.1");
        fromTolerance.featureDescription = QStringLiteral("=1+1");
        // Record 5 mixes numeric, blank and non-numeric readings against limits of 9.5 to 10.5, to
        // test the capability value in column Q.
        InspectionData cpk = full(InspectionStatus::pass);
        cpk.supplier1 = QStringLiteral("10.0");
        cpk.supplier2 = QString();
        cpk.supplier3 = QStringLiteral("abc");
        cpk.supplier4 = QStringLiteral("10.2");
        cpk.upperLimit = QStringLiteral("10.5");
        cpk.lowerLimit = QStringLiteral("9.5");
        const QList<Balloon> list {balloon(1, full(InspectionStatus::pass)), balloon(2),
            balloon(3, full(InspectionStatus::fail)), balloon(4, fromTolerance), balloon(5, cpk)};
        // The five balloons fill rows 8 to 12, below the header block in rows 1 to 5 and the
        // column headings in row 7.
        const Workbook book = readWorkbook(XlsxReportWriter::generateExcelReport(list, context()));

        // No empty sheet before the report: it would print as a blank first page.
        QCOMPARE(book.sheetNames, QStringList {u"Inspection Report"_s});
        const Sheet &s = book.sheets.at(0);
        QCOMPARE(s.values.value(u"A1"_s), u"Markora — Quality Inspection Report"_s);
        QCOMPARE(s.values.value(u"A3"_s), u"Part: Bracket"_s);
        QCOMPARE(s.values.value(u"A4"_s), u"P/N: BR-100  Rev: C"_s);
        QCOMPARE(s.values.value(u"A5"_s), u"Customer: Acme Aero"_s);
        QCOMPARE(s.values.value(u"D3"_s), u"Drawing: BR-100 sheet"_s);
        QCOMPARE(s.values.value(u"D4"_s), u"Inspector: Inspector"_s);
        QCOMPARE(s.values.value(u"D5"_s), u"Date: 2027-03-05"_s);
        QVERIFY(!s.styles.value(u"A1"_s).bold);

        // The heading row spans exactly 27 columns, A to AA, matching the CSV.
        QCOMPARE(s.values.value(u"A7"_s), u"SI No"_s);
        QCOMPARE(s.values.value(u"S7"_s), u"Insp Date"_s);
        QCOMPARE(s.values.value(u"AA7"_s), u"Status"_s);
        QVERIFY(!s.values.contains(u"AB7"_s));
        const CellStyle header = s.styles.value(u"M7"_s);
        QVERIFY(header.bold);
        QCOMPARE(header.fill, u"FF1565C0"_s);
        QCOMPARE(header.fontColor, u"FFFFFFFF"_s);
        QVERIFY(!s.overlappingColumns());
        // The first three columns are 20 wide and the other 24 are 12 wide.
        for (int c = 1; c <= 27; ++c)
            QCOMPARE(int(s.width(c)), c <= 3 ? 20 : 12);

        // Row 8: first balloon, even position.
        QCOMPARE(s.types.value(u"A8"_s), u"n"_s);
        QCOMPARE(s.values.value(u"A8"_s), u"1"_s);
        // Column D shows the lower limit when there is one; row 11 below shows the fallback.
        QCOMPARE(s.values.value(u"D8"_s), u"12.450"_s);
        QCOMPARE(s.values.value(u"H8"_s), u"3"_s);
        QCOMPARE(s.values.value(u"AA8"_s), u"PASS"_s);
        // The grey fill marks even positions, and the white fill on row 9 marks odd ones.
        QCOMPARE(s.styles.value(u"AA8"_s).fill, u"FFF5F5F5"_s);
        // Row 9: no record, odd position.
        QCOMPARE(s.values.value(u"A9"_s), u"2"_s);
        QCOMPARE(s.values.value(u"H9"_s), u"1"_s);
        QCOMPARE(s.values.value(u"I9"_s), u"MIN"_s);
        QCOMPARE(s.values.value(u"W9"_s), u"N"_s);
        QCOMPARE(s.values.value(u"AA9"_s), u"PENDING"_s);
        QCOMPARE(s.styles.value(u"C9"_s).fill, u"FFFFFFFF"_s);
        // Row 10: failed, red whatever its position.
        QCOMPARE(s.styles.value(u"B10"_s).fill, u"FFFFEBEE"_s);
        QCOMPARE(s.values.value(u"X10"_s), u"Y"_s);
        // Row 11: tolerance fallback; a formula-looking text stays a text cell.
        QCOMPARE(s.values.value(u"D11"_s), u"-0.1"_s);
        QCOMPARE(s.values.value(u"E11"_s), u"+0.2"_s);
        // Type "s" means the cell is stored as a string, so "=1+1" is never evaluated.
        QCOMPARE(s.types.value(u"C11"_s), u"s"_s);
        QCOMPARE(s.values.value(u"C11"_s), u"=1+1"_s);
        // Row 12 is record 5. Only 10.0 and 10.2 count as readings once the blank and "abc" are
        // left out. Their mean of 10.1 and sample deviation of about 0.141 give min(10.5 − 10.1,
        // 10.1 − 9.5) / (3 × 0.141) = 0.4 / 0.424 ≈ 0.94.
        QCOMPARE(s.values.value(u"Q12"_s), u"0.94"_s);
        QCOMPARE(s.values.value(u"S12"_s), u"05/03/2027"_s);
        // Nothing is written past the five data rows.
        QVERIFY(!s.values.contains(u"A13"_s));
        for (const QString &type : s.types)
            QVERIFY(type != u"formula");

        // The fingerprint is carried in the custom document properties and the title in the core
        // properties.
        QVERIFY(book.customXml.contains(u"Drawing SHA-256"_s));
        QVERIFY(book.customXml.contains(u"0123456789abcdef"_s));
        QVERIFY(book.coreXml.contains(u"Quality Inspection Report"_s));

        // An empty list still writes the full heading row, but no data rows.
        const Sheet empty
            = readWorkbook(XlsxReportWriter::generateExcelReport({}, context())).sheets.at(0);
        QVERIFY(empty.values.contains(u"AA7"_s));
        QVERIFY(!empty.values.contains(u"A8"_s));
    }

    void pdfReport_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("compact");
        QTest::newRow("A3 landscape") << int(ExportPageSize::a3) << true << false;
        QTest::newRow("A4 landscape") << int(ExportPageSize::a4) << true << true;
        QTest::newRow("A3 portrait") << int(ExportPageSize::a3) << false << true;
        QTest::newRow("Tabloid landscape") << int(ExportPageSize::tabloid) << true << false;
        QTest::newRow("Letter portrait") << int(ExportPageSize::letter) << false << true;
    }
    void pdfReport()
    {
        QFETCH(int, size);
        QFETCH(bool, landscape);
        QFETCH(bool, compact);
        const auto format = ReportPageFormat::of(ExportPageSize(size));
        QCOMPARE(PdfReportWriter::isCompact(format, landscape), compact);

        QList<Balloon> list;
        // Of the 120 balloons, every third fails and every tenth has no record. That leaves 12
        // with no description and 108 that carry "final fitting of".
        for (int i = 1; i <= 120; ++i) {
            InspectionData r = full(i % 3 == 0 ? InspectionStatus::fail : InspectionStatus::pass);
            r.featureDescription = QStringLiteral("final fitting of flange %1").arg(i);
            list << balloon(i, i % 10 == 0 ? std::nullopt : std::optional(r));
        }
        PdfReportWriter::Options options;
        // A 2400 × 1800 picture makes the first page the drawing page.
        options.picture = pictureBytes({2400, 1800});
        options.landscape = landscape;
        options.format = format;
        const auto pdf = readPdf(PdfReportWriter::generate(list, context(), options));
        QVERIFY(pdf);
        const int pages = pdf->numPages();
        // There must be at least the drawing page and two table pages.
        QVERIFY(pages >= 3);
        const QSizeF paper = pdf->page(0)->pageSizeF();
        // Orientation is judged from the size of the first page.
        QCOMPARE(paper.width() > paper.height(), landscape);

        // The drawing page holds the picture and no text.
        QVERIFY(pageText(*pdf, 0).trimmed().isEmpty());
        int rowsSeen = 0;
        for (int p = 1; p < pages; ++p) {
            const QString text = pageText(*pdf, p);
            QVERIFY2(text.contains(u"Quality Inspection Report"_s), qPrintable(text.left(200)));
            // Every table page repeats the header block and the column headings. "12.50 / 12.52"
            // shows the two supplier readings of full() sharing one cell.
            for (const QString &label : {u"Part Name: Bracket"_s, u"Part Number: BR-100"_s,
                     u"Customer: Acme Aero"_s, u"Drawing: BR-100 sheet"_s, u"Revision: C"_s,
                     u"Inspector: Inspector"_s, u"Date: 2027-03-05"_s, u"Total Features: 120"_s,
                     u"Drawing SHA-256: 0123456789abcdef"_s, u"Instrument"_s, u"Description"_s,
                     u"Measured"_s, u"12.50 / 12.52"_s}) {
                QVERIFY2(text.contains(label), qPrintable(label));
            }
            QVERIFY(text.contains(u"Markora — Norda Machining"_s));
            // Page numbers start at one and count the drawing page, so index p prints as p + 1 of
            // the total.
            QVERIFY(text.contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages)));
            rowsSeen += int(text.count(QRegularExpression(u"final fitting of"_s)));
        }
        // Every row once, words intact (no ligature glyph in "final" or "fitting").
        QCOMPARE(rowsSeen, 108);

        // Every font in the file must be embedded, and both Roboto weights must be among them.
        bool embedded = true;
        QStringList names;
        for (const Poppler::FontInfo &font : pdf->fonts()) {
            embedded = embedded && font.isEmbedded();
            names << font.name();
        }
        QVERIFY(embedded);
        QVERIFY(names.join(u' ').contains(u"Roboto-Regular"_s));
        QVERIFY(names.join(u' ').contains(u"Roboto-Bold"_s));
        // The document title names the drawing, and the XMP metadata carries the fingerprint.
        QVERIFY(pdf->info(u"Title"_s).contains(u"BR-100 sheet"_s));
        QVERIFY(pdf->metadata().contains(u"Drawing SHA-256 0123456789abcdef"_s));
    }

    // A fixed column grows to fit a word while the page has room ("PENDING" in the compact
    // table); a word wider than any room breaks inside its cell and never runs into the next.
    void pdfCellsWrap()
    {
        InspectionData r = full(InspectionStatus::pending);
        // 160 sevens are wider than any column can become, so the upper limit has to break across
        // lines.
        const QString huge = QString(u'7').repeated(160);
        r.upperLimit = huge;
        r.tolerancePlus = u"+0.100"_s;
        const QList<Balloon> list {balloon(1, r)};
        PdfReportWriter::Options options;
        // With no drawing page the table starts on page 0, and a single row must fit on that one
        // page.
        options.includeDrawing = false;
        options.landscape = true;
        options.format = ReportPageFormat::of(ExportPageSize::a4);
        const auto pdf = readPdf(PdfReportWriter::generate(list, context(), options));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        QList<QRectF> boxes;
        QStringList words;
        QString digits;
        for (const auto &box : pdf->page(0)->textList()) {
            boxes << box->boundingBox();
            words << box->text();
            // Every piece of the broken number starts with "777" and is shorter than the whole.
            // Joined in page order, the pieces must give back all 160 digits.
            if (box->text().startsWith(u"777"_s)) {
                QVERIFY(box->text().size() < huge.size());
                digits += box->text();
            }
        }
        QCOMPARE(digits, huge);
        // PENDING and +0.100 each appear as one unbroken word, so their cells grew to fit them.
        QVERIFY(words.contains(u"PENDING"_s));
        QVERIFY(words.contains(u"+0.100"_s));
        // No two text boxes may overlap by half a point or more in both directions, though
        // touching is allowed.
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                const QRectF overlap = boxes.at(i).intersected(boxes.at(j));
                QVERIFY2(overlap.width() < 0.5 || overlap.height() < 0.5,
                    qPrintable(words.at(i) + u" / "_s + words.at(j)));
            }
        }
    }

    void pdfWithoutParts()
    {
        PdfReportWriter::Options options;
        options.includeTable = false; // drawing only, but no picture
        // With the table off and no picture given there is nothing to draw, and the result is a
        // PDF of zero pages rather than a failure.
        const auto pdf = readPdf(PdfReportWriter::generate({balloon(1)}, context(), options));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 0);

        PdfReportWriter::Options table;
        // Table only, with no balloons: one page still carries the header, the column headings and
        // the footer.
        table.includeDrawing = false;
        ReportContext c = context();
        c.inspector = QStringLiteral("Inspector");
        const auto empty = readPdf(PdfReportWriter::generate({}, c, table));
        QCOMPARE(empty->numPages(), 1);
        const QString text = pageText(*empty, 0);
        QVERIFY(text.contains(u"Total Features: 0"_s));
        QVERIFY(text.contains(u"Status"_s));
        QVERIFY(text.contains(u"Page 1 / 1"_s));
    }

    void ncrReport()
    {
        InspectionData cpk = full(InspectionStatus::fail);
        cpk.supplier1 = QStringLiteral("10.0");
        cpk.supplier2 = QStringLiteral("10.2");
        cpk.upperLimit = QStringLiteral("10.5");
        cpk.lowerLimit = QStringLiteral("9.5");
        InspectionData tolerances = full(InspectionStatus::fail);
        tolerances.upperLimit.reset();
        tolerances.lowerLimit = QString();
        tolerances.featureDescription = QStringLiteral("tolerance only");
        QList<Balloon> list {balloon(1, cpk), balloon(2, full(InspectionStatus::pass)), balloon(3),
            balloon(4, tolerances)};
        for (int i = 5; i < 100; ++i)
            list << balloon(i, full(InspectionStatus::fail));
        // The failed balloons are 1, 4 and the 95 from 5 to 99, 97 in all. The passing balloon and
        // the one without a record are left out.
        QCOMPARE(NcrReportWriter::failedBalloons(list).size(), 97);

        // Column 10 holds the same capability value as the workbook test (readings 10.0 and 10.2,
        // limits 9.5 to 10.5). Column 12 shows the date with a two-digit year.
        const QStringList first = NcrReportWriter::rowCells(list.at(0));
        QCOMPARE(first.at(10), u"0.94"_s);
        QCOMPARE(first.at(12), u"05/03/27"_s);
        // Here missing limits are not filled from the tolerances: an unset limit and an empty one
        // both give an empty cell.
        const QStringList tol = NcrReportWriter::rowCells(list.at(3));
        QCOMPARE(tol.at(3), QString());
        QCOMPARE(tol.at(4), QString());

        const auto pdf = readPdf(NcrReportWriter::generate(list, context()));
        QVERIFY(pdf);
        QVERIFY(pdf->numPages() >= 3);
        const QSizeF paper = pdf->page(0)->pageSizeF();
        // 1190.55 points is the 420 mm long side of A3, so the first page is A3 landscape.
        QVERIFY(qAbs(paper.width() - 1190.55) < 1.0);
        int rows = 0;
        // Every page repeats the banner and header fields. The 97 rows are counted by their
        // descriptions: 96 "Bore diameter" and one "tolerance only".
        for (int p = 0; p < pdf->numPages(); ++p) {
            const QString text = pageText(*pdf, p);
            QVERIFY(text.contains(u"NON-CONFORMANCE REPORT"_s));
            QVERIFY(text.contains(u"Date: 2027-03-05"_s));
            QVERIFY(text.contains(u"Failed Features: 97"_s));
            QVERIFY(text.contains(u"Part: Bracket"_s));
            QVERIFY(text.contains(u"NCR#"_s));
            rows += int(text.count(u"Bore diameter"_s)) + int(text.count(u"tolerance only"_s));
            // The red band: sample the top of the rendered page.
            const QImage image = pdf->page(p)->renderToImage(36, 36);
            const QColor band = image.pixelColor(image.width() / 2, int(30 * 36 / 72.0));
            QVERIFY2(band.red() > 180 && band.green() < 80, qPrintable(band.name()));
        }
        QCOMPARE(rows, 97);
        QVERIFY(pageText(*pdf, 0).contains(u"0.94"_s));
    }

    void fileNames()
    {
        // Every character other than an ASCII letter, digit, '-' or '_' becomes '_', so "Bracket
        // Rev/2 (final)" turns into "Bracket_Rev_2__final_". That is then framed as
        // report_<name>_<number>.pdf.
        QCOMPARE(pdfReportFileName(u"Bracket Rev/2 (final)"_s, 1234),
            u"report_Bracket_Rev_2__final__1234.pdf"_s);
        QCOMPARE(pdfReportFileName(u"Ø-12_b"_s, 5), u"report__-12_b_5.pdf"_s);
    }

    void saving()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Documents"_s);
        // The folder does not exist yet; writeFile creates it and returns the full path.
        const QString path = ExportService::writeFile(folder, u"a.xlsx"_s, "first");
        QCOMPARE(path, folder + u"/a.xlsx"_s);
        // Writing the same name again replaces the content and leaves a single file behind.
        ExportService::writeFile(folder, u"a.xlsx"_s, "second");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {u"a.xlsx"_s});

        // A name that climbs out of the folder is refused with Error.
        QVERIFY_THROWS_EXCEPTION(Error, ExportService::writeFile(folder, u"../x.pdf"_s, "x"));
        // A folder that cannot be made: nothing written, an error to show.
        QFile blocker(dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            Error, ExportService::writeFile(dir.filePath(u"blocker/sub"_s), u"b.pdf"_s, "x"));
    }

    void serviceFlow()
    {
        QTemporaryDir dir;
        // The service is a shared singleton. The documents folder set here is cleared again at the
        // end, so later tests do not save into the deleted temporary directory.
        ExportService &service = ExportService::instance();
        service.setDocumentsFolder(dir.path());
        QFile drawingFile(dir.filePath(u"drawing.pdf"_s));
        QVERIFY(drawingFile.open(QIODevice::WriteOnly));
        // The drawing file's bytes are "abc", so its fingerprint is known in advance.
        drawingFile.write("abc");
        drawingFile.close();
        Drawing drawing = context().drawing;
        drawing.filePath = drawingFile.fileName();
        // QCoro::waitFor runs each returned task to completion before the test goes on.
        const QByteArray bytes = QCoro::waitFor(
            service.generateExcelReport({balloon(1)}, drawing, placeholderProject()));
        const Workbook book = readWorkbook(bytes);
        // The placeholder project prints as "Unknown", "N/A" and revision "A".
        QCOMPARE(book.sheets.at(0).values.value(u"A3"_s), u"Part: Unknown"_s);
        QCOMPARE(book.sheets.at(0).values.value(u"A4"_s), u"P/N: N/A  Rev: A"_s);
        // SHA-256("abc") begins ba7816bf8f01cfea.
        QVERIFY(book.customXml.contains(u"ba7816bf8f01cfea"_s));
        // savePdf stores whatever bytes it is given, under the given name, in the documents
        // folder.
        const QString saved = QCoro::waitFor(service.savePdf(bytes, u"report_1.xlsx"_s));
        QCOMPARE(saved, dir.path() + u"/report_1.xlsx"_s);
        const QString csv = QCoro::waitFor(service.saveCsv(u"a,b"_s, u"r.csv"_s));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        QCOMPARE(csvFile.readAll(), QByteArray("a,b"));
        service.setDocumentsFolder({});

        // An empty path and a missing file both give an empty fingerprint rather than an error.
        QCOMPARE(drawingFingerprint(drawing.filePath), u"ba7816bf8f01cfea"_s);
        QCOMPARE(drawingFingerprint(QString()), QString());
        QCOMPARE(drawingFingerprint(dir.filePath(u"gone.pdf"_s)), QString());
    }

    void reportSettings()
    {
        // Nobody's company is printed until the user names one.
        QCOMPARE(ReportSettings::organization(), QString());
        QCOMPARE(ReportSettings::inspector(), QString());
        // Values are trimmed when stored, and a whitespace-only organization clears it, as the
        // reset below shows.
        ReportSettings::setOrganization(u"  Norda Machining "_s);
        ReportSettings::setInspector(u"J. Doe"_s);
        QCOMPARE(ReportSettings::organization(), u"Norda Machining"_s);
        // reportContextNow takes the organization and inspector from the settings and the date
        // from the fixed clock.
        const ReportContext c
            = ExportService::instance().reportContextNow(context().drawing, context().project);
        QCOMPARE(c.organization, u"Norda Machining"_s);
        QCOMPARE(c.inspector, u"J. Doe"_s);
        QCOMPARE(c.date, QDate(2027, 3, 5));
        // Clearing both leaves the settings as they were found, for any later test.
        ReportSettings::setOrganization(u"   "_s);
        ReportSettings::setInspector({});
        QCOMPARE(ReportSettings::organization(), QString());
        QCOMPARE(ReportSettings::inspector(), QString());
    }

    void preExport()
    {
        // A whitespace-only NCR number counts as none.
        InspectionData failedNoNcr = full(InspectionStatus::fail);
        failedNoNcr.ncrNumber = QStringLiteral(" ");
        InspectionData bare;
        bare.status = InspectionStatus::pass;
        // Two balloons share number 2, under ids d_2 and second_2 after the rename below, and they
        // raise the duplicate finding.
        QList<Balloon> list {balloon(1, full()), balloon(2), balloon(2, failedNoNcr),
            balloon(4, full(InspectionStatus::fail)), balloon(5, bare)};
        list[2].id = QStringLiteral("second_2");
        const QList<PreExportFinding> findings = preExportCheck(list);
        // There are four findings in a fixed order, duplicate numbers first, each with a count and
        // the first balloon it concerns.
        QCOMPARE(findings.size(), 4);
        QCOMPARE(findings.at(0).kind, PreExportFinding::Kind::duplicateNumbers);
        QCOMPARE(findings.at(0).count, 2);
        QCOMPARE(findings.at(0).firstBalloonId, u"d_2"_s);
        QCOMPARE(findings.at(1).count, 2); // no record, and the bare record
        QCOMPARE(findings.at(2).count, 1);
        QCOMPARE(findings.at(2).firstBalloonId, u"second_2"_s);
        QCOMPARE(findings.at(2).text(), u"1 failed without NCR"_s);
        QCOMPARE(findings.at(3).count, 1);
        // One complete, passing balloon raises nothing.
        QVERIFY(preExportCheck({balloon(1, full())}).isEmpty());
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
