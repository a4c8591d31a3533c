// The first-article workbook read back through its XML: the three forms' numbered fields,
// the characteristic rows with their results, and a print layout a printer keeps.

#include "services/export/form3_row.h"
#include "services/export/xlsx_report_writer.h"
#include "xlsx_test_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <poppler-qt6.h>

#include <algorithm>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace xlsx_test;

// Lets Balloon be a QTest data column and a QFETCH target in form3Rows.
Q_DECLARE_METATYPE(markora::Balloon)

namespace {

// Builds a balloon with id b<number> on drawing d; any record is pointed at that id before being
// moved in. With the defaults it sits on page index 0 at (0.1, 0.1), which the expected rows print
// as Sheet 1, A-8.
Balloon characteristic(int number, std::optional<InspectionData> record = std::nullopt,
    int page = 0, double x = 0.1, double y = 0.1)
{
    Balloon b;
    b.id = u"b%1"_s.arg(number);
    b.drawingId = u"d"_s;
    b.number = number;
    b.pageIndex = page;
    b.normalizedX = x;
    b.normalizedY = y;
    if (record)
        record->balloonId = b.id;
    b.inspectionData = std::move(record);
    return b;
}

// A bore measured five times on a CMM, inside its limits.
InspectionData bore(InspectionStatus status = InspectionStatus::pass)
{
    // All three samples lie within 12.450 to 12.600, so rows that use this record unchanged show
    // no sample marked (FAIL).
    return InspectionData {.nominalValue = u"Ø 12.5"_s,
        .upperLimit = u"12.600"_s,
        .lowerLimit = u"12.450"_s,
        .featureDescription = u"Bore diameter"_s,
        .measurementMethod = u"CMM"_s,
        .instrument = u"Bench CMM 7106"_s,
        .criticality = Criticality::major,
        .status = status,
        .supplier1 = u"12.51"_s,
        .supplier2 = u"12.49"_s,
        .supplier3 = u"12.50"_s};
}

// The ids p and d match those that characteristic sets. The middle material is empty, between two
// filled ones, and formsCarryTheirNumberedFields expects Form 2 to skip it.
ReportContext context()
{
    ReportContext c;
    c.project = Project {.id = u"p"_s,
        .name = u"Bracket"_s,
        .partNumber = u"BR-100"_s,
        .revision = u"C"_s,
        .customer = u"Acme Aero"_s};
    c.project.firstArticle = FirstArticle {.serialNumber = u"SN-0042"_s,
        .reportNumber = u"FAI-2027-014"_s,
        .purchaseOrder = u"PO-5531"_s,
        .supplierCode = u"SUP-88"_s,
        .additionalChanges = u"ECN 12"_s,
        .processReference = u"Router R-7"_s,
        .kind = FirstArticle::Kind::assembly,
        .scope = FirstArticle::Scope::partial,
        .partialReason = u"Hole A moved"_s,
        .materials = {FirstArticleMaterial {.name = u"Al 7075-T6"_s,
                          .specification = u"AMS 4045"_s,
                          .code = u"M1"_s,
                          .supplierCode = u"S-9"_s,
                          .customerApproval = u"Yes"_s,
                          .certificate = u"CoC-77"_s},
            FirstArticleMaterial {}, FirstArticleMaterial {.name = u"Anodise"_s}},
        .tests = {FirstArticleTest {.procedure = u"FT-3"_s, .acceptanceReport = u"AR-1"_s}}};
    c.drawing = Drawing {.id = u"d"_s, .projectId = u"p"_s, .name = u"BR-100 sheet"_s};
    c.organization = u"Norda Machining"_s;
    c.inspector = u"J. Doe"_s;
    c.date = QDate(2027, 3, 5);
    return c;
}

// Column 0 gives A, so cell(4, 9) is E9; only single letters are made, so columns run from 0 to
// 25.
QString cell(int column, int row)
{
    return QString(QChar(u'A' + column)) + QString::number(row);
}

// The numbers of the numbered fields on a sheet ("5. Char No." gives 5), in reading order.
QList<int> fieldNumbers(const Sheet &sheet)
{
    // Matches a number at the very start of a value, followed by a dot and a space.
    static const QRegularExpression numbered(u"^(\\d+)\\. "_s);
    QList<int> numbers;
    for (const QString &value : sheet.values) {
        const QRegularExpressionMatch m = numbered.match(value);
        if (m.hasMatch())
            numbers.append(m.captured(1).toInt());
    }
    // Sorting drops the sheet order but keeps repeats, so comparing with range(1, n) requires each
    // number exactly once with no gap.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Inclusive at both ends: range(1, 3) is {1, 2, 3}, and a first above last gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out.append(i);
    return out;
}

} // namespace

class TestAs9102Workbook final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form3Rows_data()
    {
        // position is how many filler balloons come before input, fill is the ARGB fill expected
        // on all nine cells, and marked says whether the result cell is bold with font FFC62828.
        QTest::addColumn<Balloon>("input");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("cells"); // A…I
        QTest::addColumn<QString>("fill");
        QTest::addColumn<bool>("marked");

        // A balloon without a record prints its number, its place and MINOR, no measured data, and
        // PENDING; page index 2 at (0.9, 0.9) becomes Sheet 3, D-1.
        QTest::newRow("no record, third sheet")
            << characteristic(7, std::nullopt, 2, 0.9, 0.9) << 0
            << QStringList {u"7"_s, u"Sheet 3, D-1"_s, u"MINOR"_s, {}, {}, {}, {}, {}, u"PENDING"_s}
            << u"FFF9F9FB"_s << false;
        // The requirement reads nominal (lower – upper), the three samples are joined by slashes
        // in supplier order, and tooling is method followed by instrument.
        QTest::newRow("samples in order, tooling as recorded")
            << characteristic(4, bore()) << 1
            << QStringList {u"4"_s, u"Sheet 1, A-8"_s, u"MAJOR"_s, u"Ø 12.5 (12.450 – 12.600)"_s,
                   u"12.51 / 12.49 / 12.50"_s, u"CMM, Bench CMM 7106"_s, {}, u"Bore diameter"_s,
                   u"PASS"_s}
            << u"FFE8F5E9"_s << false;

        // Failed status with an actual value of 12.47: the result shows only 12.47, so the 12.70
        // sample never appears, yet the row is marked. The NCR fills the nonconformance column and
        // the notes follow the description after a semicolon.
        InspectionData measured = bore(InspectionStatus::fail);
        measured.actualValue = u"12.47"_s;
        measured.supplier2 = u"12.70"_s;
        measured.ncrNumber = u"NCR-7"_s;
        measured.notes = u"Reworked once"_s;
        QTest::newRow("the measured value wins over the samples")
            << characteristic(3, measured) << 0
            << QStringList {u"3"_s, u"Sheet 1, A-8"_s, u"MAJOR"_s, u"Ø 12.5 (12.450 – 12.600)"_s,
                   u"12.47"_s, u"CMM, Bench CMM 7106"_s, u"NCR-7"_s,
                   u"Bore diameter; Reworked once"_s, u"FAIL"_s}
            << u"FFFFEBEE"_s << true;

        // 12.62 lies above 12.600 and 12.40 below 12.450, so each carries (FAIL). The unset fourth
        // sample is skipped, and the row is marked though its status is still pending.
        InspectionData outside = bore(InspectionStatus::pending);
        outside.supplier2 = u"12.62"_s;
        outside.supplier5 = u"12.40"_s;
        QTest::newRow("samples outside the limits are marked")
            << characteristic(5, outside) << 0
            << QStringList {u"5"_s, u"Sheet 1, A-8"_s, u"MAJOR"_s, u"Ø 12.5 (12.450 – 12.600)"_s,
                   u"12.51 / 12.62 (FAIL) / 12.50 / 12.40 (FAIL)"_s, u"CMM, Bench CMM 7106"_s, {},
                   u"Bore diameter"_s, u"PENDING"_s}
            << u"FFF9F9FB"_s << true;

        // Nothing recorded as tooling prints nothing; a recognised callout is the
        // requirement as it stands, tolerance and all.
        InspectionData fit {.dimensionValue = u"Ø12 H7"_s,
            .nominalValue = QString(),
            .criticality = Criticality::critical,
            .status = InspectionStatus::na};
        QTest::newRow("callout as requirement, no tooling")
            << characteristic(2, fit) << 1
            << QStringList {u"2"_s, u"Sheet 1, A-8"_s, u"CRITICAL"_s, u"Ø12 H7"_s, {}, {}, {}, {},
                   u"NA"_s}
            << u"FFFFFFFF"_s << false;

        // Only the upper limit is set, so the requirement ends with (max 25.1), and 25.3, above
        // it, is marked. A method of a single space still prints as empty tooling, and the unset
        // criticality and status print as MINOR and PENDING.
        InspectionData toleranced {.tolerancePlus = u"+0.1"_s,
            .toleranceMinus = u"-0.2"_s,
            .nominalValue = u"25"_s,
            .upperLimit = u"25.1"_s,
            .measurementMethod = u" "_s,
            .actualValue = u"25.3"_s};
        QTest::newRow("typed nominal with its tolerances, one limit")
            << characteristic(9, toleranced) << 0
            << QStringList {u"9"_s, u"Sheet 1, A-8"_s, u"MINOR"_s, u"25 +0.1 / -0.2 (max 25.1)"_s,
                   u"25.3 (FAIL)"_s, {}, {}, {}, u"PENDING"_s}
            << u"FFF9F9FB"_s << true;
    }
    void form3Rows()
    {
        QFETCH(Balloon, input);
        QFETCH(int, position);
        QFETCH(QStringList, cells);
        QFETCH(QString, fill);
        QFETCH(bool, marked);
        QList<Balloon> list;
        // Fillers are numbered from 100 so none shares a number with the input.
        for (int i = 0; i < position; ++i)
            list << characteristic(100 + i);
        list << input;
        const Workbook book = readWorkbook(XlsxReportWriter::generateAs9102Report(list, context()));
        const Sheet &s = book.sheets.at(2);
        // Data rows start at row 8, under the header on row 7, so the input lands at 8 + position
        // on the third sheet.
        const int row = 8 + position;
        for (int c = 0; c < cells.size(); ++c) {
            QCOMPARE(s.values.value(cell(c, row)), cells.at(c));
            QCOMPARE(s.styles.value(cell(c, row)).fill, fill);
        }
        // The characteristic number is stored as a number cell (n), unlike the label 2-14 that
        // formsCarryTheirNumberedFields expects stored as a string.
        QCOMPARE(s.types.value(cell(0, row)), u"n"_s);
        // Column E holds the results, the only cell whose font carries the mark.
        const CellStyle result = s.styles.value(cell(4, row));
        QCOMPARE(result.bold, marked);
        QCOMPARE(result.fontColor == u"FFC62828"_s, marked);
    }

    void results_data()
    {
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failed");
        // Up to five samples are listed. Six or more numeric ones collapse to min … max with their
        // count. A value past the bore's limits appends a single (FAIL).
        QTest::newRow("none") << QStringList {} << QString() << false;
        QTest::newRow("five listed")
            << QStringList {u"12.51"_s, u"12.49"_s, u"12.50"_s, u"12.52"_s, u"12.48"_s}
            << u"12.51 / 12.49 / 12.50 / 12.52 / 12.48"_s << false;
        QTest::newRow("many as their range") << QStringList {u"12.51"_s, u"12.49"_s, u"12.50"_s,
            u"12.52"_s, u"12.48"_s, u"12.50"_s, u"12.47"_s}
                                             << u"12.47 … 12.52 (7 values)"_s << false;
        QTest::newRow("a range with a value outside")
            << QStringList {u"12.51"_s, u"12.49"_s, u"12.50"_s, u"12.52"_s, u"12.48"_s, u"12.61"_s}
            << u"12.48 … 12.61 (6 values) (FAIL)"_s << true;
        // A single value that is not a number keeps all six listed instead of shown as a range.
        QTest::newRow("unreadable values stay listed")
            << QStringList {u"12.51"_s, u"ok"_s, u"12.50"_s, u"12.52"_s, u"12.48"_s, u"12.50"_s}
            << u"12.51 / ok / 12.50 / 12.52 / 12.48 / 12.50"_s << false;
    }
    void results()
    {
        QFETCH(QStringList, samples);
        QFETCH(QString, text);
        QFETCH(bool, failed);
        // outside starts opposite to the expected value, so either outcome shows that form3Results
        // wrote it.
        bool outside = !failed;
        QCOMPARE(form3Results(samples, bore(), &outside), text);
        QCOMPARE(outside, failed);
    }

    void formsCarryTheirNumberedFields()
    {
        ReportContext c = context();
        // b14 gets the label 2-14, while b1 has none and prints as its number 1.
        c.numberLabels.insert(u"b14"_s, u"2-14"_s);
        c.drawings = {
            c.drawing, Drawing {.id = u"d2"_s, .projectId = u"p"_s, .name = u"BR-100 sheet 2"_s}};
        const Workbook book = readWorkbook(
            XlsxReportWriter::generateAs9102Report({characteristic(1), characteristic(14)}, c));
        QCOMPARE(book.sheetNames,
            (QStringList {u"AS9102_Form1"_s, u"AS9102_Form2"_s, u"AS9102_Form3"_s}));

        // Each form numbers its fields once, from 1 on, as the standard's form does.
        QCOMPARE(fieldNumbers(book.sheets.at(0)), range(1, 24));
        QCOMPARE(fieldNumbers(book.sheets.at(1)), range(1, 15));
        QCOMPARE(fieldNumbers(book.sheets.at(2)), range(1, 14));

        const Sheet &form1 = book.sheets.at(0);
        QVERIFY(form1.values.value(u"A1"_s).startsWith(u"AS9102 Rev C Form 1"_s));
        // Each numbered label sits above its value, as 1. Part Number on A3 over BR-100 on A4.
        const QList<std::pair<QString, QString>> form1Fields {{u"A3"_s, u"1. Part Number"_s},
            {u"A4"_s, u"BR-100"_s}, {u"C4"_s, u"Bracket"_s}, {u"E4"_s, u"SN-0042"_s},
            {u"F4"_s, u"FAI-2027-014"_s}, {u"A6"_s, u"C"_s},
            {u"C6"_s, u"BR-100 sheet, BR-100 sheet 2"_s}, {u"F6"_s, u"ECN 12"_s},
            {u"A8"_s, u"Router R-7"_s}, {u"C8"_s, u"Norda Machining"_s}, {u"E8"_s, u"SUP-88"_s},
            {u"F8"_s, u"PO-5531"_s}, {u"A10"_s, u"Assembly FAI"_s},
            {u"C10"_s, u"Partial FAI — reason: Hole A moved"_s},
            // The index lists every drawing the report covers.
            {u"A13"_s, u"15. Part Number"_s}, {u"C14"_s, u"BR-100 sheet"_s},
            {u"C15"_s, u"BR-100 sheet 2"_s}, {u"E15"_s, u"SN-0042"_s},
            {u"F15"_s, u"FAI-2027-014"_s}, {u"A17"_s, u"19. Signature"_s}, {u"A18"_s, QString()}};
        for (const auto &[ref, text] : form1Fields)
            QCOMPARE(form1.values.value(ref), text);

        const Sheet &form2 = book.sheets.at(1);
        QCOMPARE(form2.values.value(u"A6"_s), u"5. Material or Process Name"_s);
        const QStringList material {
            u"Al 7075-T6"_s, u"AMS 4045"_s, u"M1"_s, u"S-9"_s, u"Yes"_s, u"CoC-77"_s};
        // Row 7 carries the first material across columns A to F, one field per column.
        for (int col = 0; col < material.size(); ++col)
            QCOMPARE(form2.values.value(cell(col, 7)), material.at(col));
        // The blank line the inspector left in the sheet is not printed.
        QCOMPARE(form2.values.value(u"A8"_s), u"Anodise"_s);
        QCOMPARE(form2.values.value(u"A10"_s), u"11. Functional Test Procedure Number"_s);
        QCOMPARE(form2.values.value(u"A11"_s), u"FT-3"_s);
        QCOMPARE(form2.values.value(u"D11"_s), u"AR-1"_s);

        const Sheet &form3 = book.sheets.at(2);
        const QList<std::pair<QString, QString>> form3Fields {{u"A3"_s, u"1. Part Number"_s},
            {u"A4"_s, u"BR-100"_s}, {u"C4"_s, u"Bracket"_s}, {u"E3"_s, u"3. Serial Number"_s},
            {u"E4"_s, u"SN-0042"_s}, {u"G3"_s, u"4. FAI Report Number"_s},
            {u"G4"_s, u"FAI-2027-014"_s}, {u"A7"_s, u"5. Char No."_s},
            {u"G7"_s, u"11. Nonconformance Number"_s}, {u"A8"_s, u"1"_s}, {u"A9"_s, u"2-14"_s},
            {u"A12"_s, u"J. Doe"_s}, {u"E12"_s, u"2027-03-05"_s}};
        for (const auto &[ref, text] : form3Fields)
            QCOMPARE(form3.values.value(ref), text);
        // The label 2-14 is stored as a string, not as a number.
        QCOMPARE(form3.types.value(u"A9"_s), u"s"_s);
        QVERIFY(form3.values.value(u"A5"_s).contains(u"Drawing: BR-100 sheet, BR-100 sheet 2"_s));
    }

    void emptyNamesPrintEmpty()
    {
        ReportContext c = context();
        c.organization.clear();
        c.inspector.clear();
        // A default first-article record is expected to leave the serial number at E4 empty and
        // print the scope as Full FAI.
        c.project.firstArticle = {};
        const Workbook book
            = readWorkbook(XlsxReportWriter::generateAs9102Report({characteristic(1)}, c));
        QCOMPARE(book.sheets.at(0).values.value(u"C7"_s), u"10. Organization Name"_s);
        QCOMPARE(book.sheets.at(0).values.value(u"C8"_s), QString());
        QCOMPARE(book.sheets.at(0).values.value(u"E4"_s), QString());
        QCOMPARE(book.sheets.at(0).values.value(u"C10"_s), u"Full FAI"_s);
        // A11 is expected empty now that the inspector is cleared and only one characteristic is
        // listed.
        QCOMPARE(book.sheets.at(2).values.value(u"A11"_s), QString());
        QVERIFY(book.sheets.at(2).values.value(u"A5"_s).startsWith(u"Organization:    ·"_s));
    }

    void printLayout_data()
    {
        QTest::addColumn<bool>("as9102");
        QTest::addColumn<QStringList>("repeatedRows"); // per sheet, as the print titles name them
        // The inspection report has one sheet repeating row 7. The forms repeat rows 13, 6 and 7,
        // the header rows that hold 15. Part Number, 5. Material or Process Name and 5. Char No.
        QTest::newRow("inspection report") << false << QStringList {u"$7:$7"_s};
        QTest::newRow("first-article forms")
            << true << QStringList {u"$13:$13"_s, u"$6:$6"_s, u"$7:$7"_s};
    }
    void printLayout()
    {
        QFETCH(bool, as9102);
        QFETCH(QStringList, repeatedRows);
        InspectionData wordy = bore();
        // Balloon 2 gets a description five sentences long and notes of four lines, which must
        // make its row tall.
        wordy.featureDescription
            = QString(u"Bore diameter of the final mounting flange "_s).repeated(5);
        wordy.notes = u"first line\nsecond line\nthird line\nfourth line"_s;
        QList<Balloon> list;
        // Sixty characteristics, enough to run past one printed page.
        for (int i = 1; i <= 60; ++i)
            list << characteristic(i, i == 2 ? wordy : bore());
        const QByteArray bytes = as9102 ? XlsxReportWriter::generateAs9102Report(list, context())
                                        : XlsxReportWriter::generateExcelReport(list, context());
        const Workbook book = readWorkbook(bytes);
        QCOMPARE(book.sheets.size(), repeatedRows.size());
        for (qsizetype i = 0; i < book.sheets.size(); ++i) {
            const Sheet &s = book.sheets.at(i);
            // The title opens the first printed page.
            QVERIFY(s.values.value(u"A1"_s).contains(u"Report"_s)
                || s.values.value(u"A1"_s).startsWith(u"AS9102 Rev C Form "_s));
            // Every sheet must print in landscape, scaled to one page wide with fitToHeight 0
            // leaving the number of pages down open. Its header or footer must show page x of y,
            // with the ampersands escaped in the XML.
            QVERIFY(s.xml.contains(u"orientation=\"landscape\""_s));
            QVERIFY(s.xml.contains(u"<pageSetUpPr fitToPage=\"1\"/>"_s));
            QVERIFY(s.xml.contains(u"fitToHeight=\"0\""_s));
            // In SpreadsheetML an absent fitToWidth means 1, so either form is accepted.
            QVERIFY(!s.xml.contains(u"fitToWidth=\""_s) || s.xml.contains(u"fitToWidth=\"1\""_s));
            QVERIFY(s.xml.contains(u"&amp;P of &amp;N"_s));
            QVERIFY(!s.overlappingColumns());
            // Print titles are workbook-level defined names tied to a sheet by its zero-based
            // localSheetId, and the range they end with is the rows repeated on each page.
            const QString titles
                = u"<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"%1\">"_s.arg(i);
            const qsizetype at = book.workbookXml.indexOf(titles);
            QVERIFY2(at >= 0, qPrintable(book.workbookXml));
            const qsizetype end = book.workbookXml.indexOf(u"</definedName>"_s, at);
            QVERIFY(book.workbookXml.mid(at, end - at).endsWith(repeatedRows.at(i)));
        }
        // The row of the long description is as tall as its wrapped lines; the others keep
        // the default height.
        const Sheet &table = book.sheets.last();
        // Row 9 holds balloon 2, the second characteristic under the header; four lines of 15
        // points give the floor of 60.
        const double tall = table.rowHeights.value(9);
        QVERIFY2(tall >= 4 * 15.0, qPrintable(QString::number(tall)));
        // Row 10 has no height entry, so it keeps the default height.
        QVERIFY(!table.rowHeights.contains(10));
        QVERIFY(table.styles.value(u"C9"_s).fill.size() > 0);
    }

    // A spreadsheet program prints the workbook as laid out: each form starts on a landscape
    // page with its title, and every further page of the characteristics repeats the header.
    void printsAsLaidOut()
    {
        const QString office = QStandardPaths::findExecutable(u"soffice"_s);
        if (office.isEmpty())
            QSKIP("soffice is not installed");
        QList<Balloon> list;
        for (int i = 1; i <= 120; ++i)
            list << characteristic(i, bore());
        QTemporaryDir dir;
        QFile file(dir.filePath(u"fai.xlsx"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(XlsxReportWriter::generateAs9102Report(list, context()));
        file.close();
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // A user profile inside the temporary folder keeps the conversion apart from any office
        // profile already in use, and --headless runs it without a window.
        process.start(office,
            {u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, dir.path(), file.fileName()});
        // Waits up to 120 seconds; the PDF is written into the same folder as fai.pdf.
        QVERIFY(process.waitForFinished(120000));
        QFile pdfFile(dir.filePath(u"fai.pdf"_s));
        // Shows the converter's error output when no PDF appeared.
        QVERIFY2(pdfFile.open(QIODevice::ReadOnly), process.readAllStandardError().constData());
        const std::unique_ptr<Poppler::Document> pdf
            = Poppler::Document::loadFromData(pdfFile.readAll());
        QVERIFY(pdf);
        QStringList titles;
        int charactersPages = 0;
        for (int p = 0; p < pdf->numPages(); ++p) {
            const std::unique_ptr<Poppler::Page> page = pdf->page(p);
            // Wider than tall means the page is in landscape.
            QVERIFY(page->pageSizeF().width() > page->pageSizeF().height());
            const QString text = page->text(QRectF());
            static const QRegularExpression form(u"AS9102 Rev C Form (\\d)"_s);
            // The footer names the form on every page.
            const QRegularExpressionMatch m = form.match(text);
            QVERIFY(m.hasMatch());
            // Only a change of form adds to titles, so each form must print as one unbroken run,
            // in the order 1, 2, 3.
            if (titles.isEmpty() || titles.last() != m.captured(1))
                titles << m.captured(1);
            // A page showing both header words counts as a page of the characteristics table.
            if (text.contains(u"Characteristic"_s) && text.contains(u"Designator"_s))
                ++charactersPages;
        }
        QCOMPARE(titles, (QStringList {u"1"_s, u"2"_s, u"3"_s}));
        // 120 rows do not fit one page; the header row comes back on each further page.
        QVERIFY2(pdf->numPages() > 3, qPrintable(QString::number(pdf->numPages())));
        // All pages but two carry the header, so Forms 1 and 2 take one page each and every page
        // of Form 3 repeats the header.
        QCOMPARE(charactersPages, pdf->numPages() - 2);
    }
};

QTEST_MAIN(TestAs9102Workbook)
#include "tst_as9102_workbook.moc"
