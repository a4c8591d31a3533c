/*
 * Builds the two spreadsheet reports with libxlsxwriter and returns the finished file's bytes.
 * Workbook owns the library's workbook, which is written into a private temporary folder, and sets
 * the document properties. PrintSheet wraps one worksheet: it sets column widths, writes cells,
 * and records how tall each wrapped row must be; finish then applies those heights together with
 * the print setup. generateExcelReport writes one table of characteristics, and
 * generateAs9102Report writes Forms 1 to 3 with a shared FormStyles. Each report ends with
 * Workbook::close, which writes the file and reads it back.
 */
#include "services/export/xlsx_report_writer.h"

#include "common/app_info.h"
#include "common/error.h"
#include "services/drawing_zone_service.h"
#include "services/export/characteristic_row.h"
#include "services/export/form3_row.h"
#include "services/inspection/inspection_evaluation.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Owns a workbook written to a file in a private temporary folder; the bytes are read back
// and the folder removed, so nothing is left behind whatever happens.
class Workbook final
{
public:
    // Throws Error when the temporary folder or the workbook cannot be created. The file name
    // inside the folder can be fixed because the folder belongs to this object alone.
    explicit Workbook(const ReportContext &context, const QString &title)
    {
        if (!m_dir.isValid())
            throw Error(QStringLiteral("Cannot create a temporary folder for the workbook"));
        m_path = m_dir.filePath(QStringLiteral("report.xlsx"));
        m_book = workbook_new(QFile::encodeName(m_path).constData());
        if (!m_book)
            throw Error(QStringLiteral("Cannot create the workbook"));

        // The properties keep pointers until the workbook is closed: the texts live here.
        m_title = title.toUtf8();
        m_company = context.organization.toUtf8();
        m_author = context.inspector.toUtf8();
        m_subject = (context.project.name + QStringLiteral(" — ") + context.drawing.name).toUtf8();
        m_comments = (QStringLiteral("Drawing SHA-256: ") + context.fingerprint).toUtf8();
        m_fingerprint = context.fingerprint.toUtf8();
        // The properties are zero-initialised, so every field not set below stays a null pointer.
        lxw_doc_properties properties {};
        properties.title = m_title.data();
        properties.subject = m_subject.data();
        properties.author = m_author.data();
        properties.company = m_company.data();
        // The comments property and the custom property are written only when a fingerprint
        // exists.
        if (!context.fingerprint.isEmpty())
            properties.comments = m_comments.data();
        workbook_set_properties(m_book, &properties);
        if (!context.fingerprint.isEmpty()) {
            workbook_set_custom_property_string(m_book, "Drawing SHA-256", m_fingerprint.data());
        }
    }

    // close sets m_book to null, so a workbook is freed here only when it was never closed.
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }

    Q_DISABLE_COPY_MOVE(Workbook)

    lxw_workbook *get() const { return m_book; }

    lxw_worksheet *addSheet(const char *name)
    {
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, name);
        if (!sheet)
            throw Error(QStringLiteral("Cannot add the sheet %1").arg(QString::fromUtf8(name)));
        return sheet;
    }

    // Formats belong to the workbook and last until it is closed; callers keep and reuse the raw
    // pointers.
    lxw_format *format() { return workbook_add_format(m_book); }

    QByteArray close()
    {
        // The file is read back while m_dir still exists; the folder is removed only when the
        // Workbook is destroyed.
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr; // workbook_close frees it
        if (error != LXW_NO_ERROR) {
            throw Error(QStringLiteral("Cannot write the workbook: %1")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
        }
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Cannot read the workbook back: %1").arg(file.errorString()));
        return file.readAll();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    lxw_workbook *m_book = nullptr;
    QByteArray m_title, m_company, m_author, m_subject, m_comments, m_fingerprint;
};

// Every text goes in as a string cell: a value that starts with "=" stays text.
void text(
    lxw_worksheet *sheet, int row, int column, const QString &value, lxw_format *format = nullptr)
{
    // The temporary from toUtf8 lives until the end of the full expression, which covers the call.
    worksheet_write_string(
        sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), format);
}

// Each call adds a new format to the workbook, so callers make their formats once and share the
// pointers across rows.
lxw_format *fill(Workbook &book, lxw_color_t color)
{
    lxw_format *format = book.format();
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, color);
    return format;
}

// Wrapped cells whose text starts at the top, as a printed table reads.
lxw_format *wrapped(lxw_format *format)
{
    format_set_text_wrap(format);
    format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    return format;
}

// Returns inspection::statusDisplayName unchanged; both reports use it for their Status column.
QString upper(InspectionStatus status)
{
    return inspection::statusDisplayName(status);
}

// How many lines a wrapped cell of the given width (in the sheet's character unit) needs for
// the text. Spreadsheets keep the height a file gives a row, so the writer has to work it out
// itself or the lines past the first are hidden on screen and on paper. The estimate errs on
// the tall side: an empty line at the bottom costs little, a hidden one loses a value.
int wrappedLines(const QString &value, double width, double fontScale)
{
    if (value.isEmpty())
        return 1;
    // Widths in the sheet's unit, the width of a digit of the default font.
    const double capacity = std::max(1.0, (width - 1.0) / fontScale);
    const auto charWidth = [](QChar c) {
        const char32_t u = c.unicode();
        // East Asian scripts take about two columns a character.
        if ((u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF)
            || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60))
            return 2.0;
        // Capitals count 1.2 units, lower-case letters 0.9, and digits, punctuation and everything
        // else 1.0.
        if (c.isUpper())
            return 1.2;
        return c.isLower() ? 0.9 : 1.0;
    };
    int lines = 0;
    // Each "\n" starts a new line, and an empty paragraph still counts as one line.
    for (const QStringView paragraph : QStringView(value).split(u'\n')) {
        ++lines;
        double used = 0.0;
        for (const QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            double w = 0.0;
            for (const QChar c : word)
                w += charWidth(c);
            // Example with capacity 10: "Outer" is 1.2 + 4 × 0.9 = 4.8. Adding "diameter" (7.2)
            // plus the 0.5 space would make 12.5, so a new line starts with 7.2 used.
            if (used > 0.0 && used + 0.5 + w <= capacity) {
                used += 0.5 + w;
                continue;
            }
            if (used > 0.0)
                ++lines;
            // A word longer than the line is broken inside.
            while (w > capacity) {
                ++lines;
                w -= capacity;
            }
            used = w;
        }
    }
    return lines;
}

// One sheet laid out for print: landscape, one page wide, the table's header row on every
// page, and each row as tall as its most wrapped cell.
class PrintSheet final
{
public:
    // Widths are in the sheet's character unit. Their count fixes the columns that text and merged
    // measure against.
    PrintSheet(lxw_worksheet *sheet, QList<double> widths)
        : m_sheet(sheet)
        , m_widths(std::move(widths))
    {
        // One range per column: ranges must not overlap, or spreadsheets call the file damaged.
        for (qsizetype c = 0; c < m_widths.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths.at(c), nullptr);
    }

    lxw_worksheet *get() const { return m_sheet; }
    // Returns −1 for a sheet built without columns.
    int lastColumn() const { return int(m_widths.size()) - 1; }

    void text(int row, int column, const QString &value, lxw_format *format = nullptr,
        double fontScale = 1.0)
    {
        markora::text(m_sheet, row, column, value, format);
        // Only formatted cells are measured; cells written without a format keep the default row
        // height.
        if (format)
            note(row, wrappedLines(value, m_widths.value(column, 8.43), fontScale), fontScale);
    }

    void integer(int row, int column, int value, lxw_format *format)
    {
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format);
    }

    void merged(int row, int firstColumn, int lastColumn, const QString &value, lxw_format *format,
        double fontScale = 1.0)
    {
        // A one-column range is written as a plain cell and measured against that column alone.
        if (firstColumn == lastColumn) {
            text(row, firstColumn, value, format, fontScale);
            return;
        }
        worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(firstColumn), lxw_row_t(row),
            lxw_col_t(lastColumn), value.toUtf8().constData(), format);
        // A merged cell wraps across all its columns, so its height is measured against their
        // summed width.
        double width = 0.0;
        for (int c = firstColumn; c <= lastColumn; ++c)
            width += m_widths.value(c, 8.43);
        note(row, wrappedLines(value, width, fontScale), fontScale);
    }

    // A row kept free for a hand-written entry (a signature).
    void tall(int row, double height) { m_minimum[row] = std::max(m_minimum.value(row), height); }

    void finish(int repeatedRow, const QString &title)
    {
        // A row is given an explicit height only when it needs more than defaultHeight. Rows whose
        // measured height is 15 or less keep the library's default.
        for (auto it = m_heights.cbegin(); it != m_heights.cend(); ++it) {
            const double height = std::max(it.value(), m_minimum.value(it.key()));
            if (height > defaultHeight)
                worksheet_set_row(m_sheet, lxw_row_t(it.key()), height, nullptr);
        }
        // Rows given a minimum but never measured are set to that minimum directly.
        for (auto it = m_minimum.cbegin(); it != m_minimum.cend(); ++it) {
            if (!m_heights.contains(it.key()))
                worksheet_set_row(m_sheet, lxw_row_t(it.key()), it.value(), nullptr);
        }
        worksheet_set_landscape(m_sheet);
        // Fits the sheet to one page wide; 0 lets it run to as many pages tall as needed.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        // The repeated row is printed at the top of every page.
        worksheet_repeat_rows(m_sheet, lxw_row_t(repeatedRow), lxw_row_t(repeatedRow));
        // Margins are in inches: 0.4 left and right, 0.6 top and bottom.
        worksheet_set_margins(m_sheet, 0.4, 0.4, 0.6, 0.6);
        // "&" starts a field code in a footer; the title's own is doubled.
        QString footer = title.left(120);
        footer.replace(u'&', u"&&"_s);
        const QByteArray codes = (u"&L"_s + footer + u"&RPage &P of &N"_s).toUtf8();
        worksheet_set_footer(m_sheet, codes.constData());
    }

private:
    static constexpr double defaultHeight = 15.0;

    void note(int row, int lines, double fontScale)
    {
        // Example: 3 lines at fontScale 1.1 need 3 × 15 × 1.1 = 49.5 points. A scale below 1, such
        // as the labels' 0.9, is treated as 1.
        const double height = lines * defaultHeight * std::max(1.0, fontScale);
        // The largest height noted for a row wins, so the most wrapped cell sets the row's height.
        m_heights[row] = std::max(m_heights.value(row), height);
    }

    lxw_worksheet *m_sheet;
    QList<double> m_widths;
    QHash<int, double> m_heights;
    QHash<int, double> m_minimum;
};

} // namespace

QByteArray XlsxReportWriter::generateExcelReport(
    const QList<Balloon> &balloons, const ReportContext &context)
{
    const QString title = QStringLiteral("Markora — Quality Inspection Report");
    Workbook book(context, QStringLiteral("Quality Inspection Report"));
    // The 27 columns match the 27 headers below. They are 12 units wide, except the number,
    // operation and characteristic columns at 20.
    QList<double> widths(27, 12.0);
    widths[0] = widths[1] = widths[2] = 20.0;
    PrintSheet sheet(book.addSheet("Inspection Report"), widths);

    const Project &project = context.project;
    // The title block in rows 0 to 4 is written without a format, so those rows are not measured
    // and keep the default height.
    text(sheet.get(), 0, 0, title);
    text(sheet.get(), 2, 0, QStringLiteral("Part: ") + project.name);
    text(sheet.get(), 3, 0,
        QStringLiteral("P/N: ") + project.partNumber + QStringLiteral("  Rev: ")
            + project.revision);
    text(sheet.get(), 4, 0, QStringLiteral("Customer: ") + project.customer);
    text(sheet.get(), 2, 3, QStringLiteral("Drawing: ") + context.drawing.name);
    text(sheet.get(), 3, 3, QStringLiteral("Inspector: ") + context.inspector);
    text(sheet.get(), 4, 3, QStringLiteral("Date: ") + context.dateText());

    lxw_format *header = book.format();
    format_set_bold(header);
    format_set_bg_color(header, 0x1565C0);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_color(header, 0xFFFFFF);
    wrapped(header);
    static const std::array<const char *, 27> headers {"SI No", "Operation", "Characteristics",
        "Min", "Max", "UOM", "Type", "Places", "IC/L", "Method", "Frequency", "S1", "S2", "S3",
        "S4", "S5", "Cpk", "Inspector", "Insp Date", "Serial No.", "Lot No.", "Calib Due",
        "SO-Insp", "SO-QE", "SO-Cust", "NCR No.", "Status"};
    // The header row is row 6, measured at 1.1 because its text is bold.
    for (std::size_t c = 0; c < headers.size(); ++c)
        sheet.text(6, int(c), QString::fromLatin1(headers[c]), header, 1.1);

    lxw_format *failed = wrapped(fill(book, 0xFFEBEE));
    lxw_format *even = wrapped(fill(book, 0xF5F5F5));
    lxw_format *odd = wrapped(fill(book, 0xFFFFFF));
    int row = 7;
    for (qsizetype i = 0; i < balloons.size(); ++i, ++row) {
        const CharacteristicRow r = CharacteristicRow::of(balloons.at(i));
        // A failed row is always red. Other rows alternate by index, so the first row, 7 (i = 0),
        // is grey.
        lxw_format *f = r.status == InspectionStatus::fail ? failed : (i % 2 == 0 ? even : odd);
        // The number and the places are written as numbers; every other value is written as text.
        sheet.integer(row, 0, r.number, f);
        sheet.text(row, 1, r.operation, f);
        sheet.text(row, 2, r.characteristics, f);
        sheet.text(row, 3, r.min, f);
        sheet.text(row, 4, r.max, f);
        sheet.text(row, 5, r.uom, f);
        sheet.text(row, 6, r.type, f);
        sheet.integer(row, 7, r.places, f);
        sheet.text(row, 8, r.classCode, f);
        sheet.text(row, 9, r.method, f);
        sheet.text(row, 10, r.frequency, f);
        for (int s = 0; s < 5; ++s)
            sheet.text(row, 11 + s, r.samples.at(std::size_t(s)), f);
        sheet.text(row, 16, r.cpk, f);
        sheet.text(row, 17, r.inspector, f);
        sheet.text(row, 18, r.inspectedAt, f);
        sheet.text(row, 19, r.serialNumber, f);
        sheet.text(row, 20, r.lotNumber, f);
        sheet.text(row, 21, r.calibrationDue, f);
        sheet.text(row, 22, yesNo(r.signOffInspector), f);
        sheet.text(row, 23, yesNo(r.signOffQE), f);
        sheet.text(row, 24, yesNo(r.signOffCustomer), f);
        sheet.text(row, 25, r.ncrNumber, f);
        sheet.text(row, 26, upper(r.status), f);
    }
    // Row 6, the header row, repeats at the top of every printed page.
    sheet.finish(6, title);
    return book.close();
}

namespace {

// The formats the three first-article forms share.
struct FormStyles
{
    explicit FormStyles(Workbook &book)
    {
        title = book.format();
        format_set_bold(title);
        format_set_font_size(title, 14);
        format_set_font_color(title, 0x0D47A1);
        wrapped(title);

        label = wrapped(fill(book, 0xECEFF1));
        format_set_bold(label);
        format_set_font_size(label, 9);
        format_set_border(label, LXW_BORDER_THIN);

        value = wrapped(book.format());
        format_set_border(value, LXW_BORDER_THIN);

        note = wrapped(book.format());

        header = wrapped(fill(book, 0x0D47A1));
        format_set_bold(header);
        format_set_font_size(header, 10);
        format_set_font_color(header, 0xFFFFFF);
        format_set_border(header, LXW_BORDER_THIN);

        // Four row colours in the order fail, pass, even, odd. Each is a plain and a marked pair,
        // the marked one bold red, both thin-bordered.
        for (const lxw_color_t color : {0xFFEBEE, 0xE8F5E9, 0xF9F9FB, 0xFFFFFF}) {
            lxw_format *plain = wrapped(fill(book, color));
            format_set_border(plain, LXW_BORDER_THIN);
            lxw_format *marked = wrapped(fill(book, color));
            format_set_border(marked, LXW_BORDER_THIN);
            format_set_bold(marked);
            format_set_font_color(marked, 0xC62828);
            rows.append(std::pair(plain, marked));
        }
    }

    // The row colour by status, alternating for the characteristics not yet decided.
    std::pair<lxw_format *, lxw_format *> row(InspectionStatus status, qsizetype position) const
    {
        // Example: an undecided characteristic at position 3 gets index 3, white. A passed one
        // gets index 1, green, at any position.
        const int index = status == InspectionStatus::fail ? 0
            : status == InspectionStatus::pass             ? 1
            : position % 2 == 0                            ? 2
                                                           : 3;
        return rows.at(index);
    }

    lxw_format *title = nullptr;
    lxw_format *label = nullptr;
    lxw_format *value = nullptr;
    lxw_format *note = nullptr;
    lxw_format *header = nullptr;
    QList<std::pair<lxw_format *, lxw_format *>> rows;
};

// Label text is measured at 0.9 of the default width and header text at 1.1.
constexpr double labelScale = 0.9;
constexpr double headerScale = 1.1;

// A numbered field of a form: its label above its value, across the given columns.
void field(PrintSheet &sheet, const FormStyles &styles, int row, int first, int last,
    const QString &label, const QString &value)
{
    sheet.merged(row, first, last, label, styles.label, labelScale);
    sheet.merged(row + 1, first, last, value, styles.value);
}

void formTitle(PrintSheet &sheet, const FormStyles &styles, const QString &title)
{
    // The scale 14/11 is the title format's 14-point size over 11, so the wrapped title row grows
    // by that ratio.
    sheet.merged(0, 0, sheet.lastColumn(), title, styles.title, 14.0 / 11.0);
}

QString drawingNumbers(const ReportContext &context)
{
    QStringList names;
    for (const Drawing &drawing : context.coveredDrawings())
        names.append(drawing.name);
    // Names are joined in the order coveredDrawings returns them; with no covered drawing the text
    // is empty.
    return names.join(u", "_s);
}

void writeForm1(Workbook &book, const FormStyles &styles, const ReportContext &context)
{
    const QString title = QStringLiteral("AS9102 Rev C Form 1 — Part Number Accountability");
    // Six columns, each 24 wide. The header fields sit in label and value pairs starting at rows
    // 2, 4, 6 and 8.
    PrintSheet sheet(book.addSheet("AS9102_Form1"), {24, 24, 24, 24, 24, 24});
    const Project &project = context.project;
    const FirstArticle &fa = project.firstArticle;
    formTitle(sheet, styles, title);

    field(sheet, styles, 2, 0, 1, u"1. Part Number"_s, project.partNumber);
    field(sheet, styles, 2, 2, 3, u"2. Part Name"_s, project.name);
    field(sheet, styles, 2, 4, 4, u"3. Serial Number"_s, fa.serialNumber);
    field(sheet, styles, 2, 5, 5, u"4. FAI Report Number"_s, fa.reportNumber);
    field(sheet, styles, 4, 0, 1, u"5. Part Revision Level"_s, project.revision);
    field(sheet, styles, 4, 2, 3, u"6. Drawing Number"_s, drawingNumbers(context));
    // Field 7 shows the project's revision, the same value as field 5.
    field(sheet, styles, 4, 4, 4, u"7. Drawing Revision Level"_s, project.revision);
    field(sheet, styles, 4, 5, 5, u"8. Additional Changes"_s, fa.additionalChanges);
    field(sheet, styles, 6, 0, 1, u"9. Manufacturing Process Reference"_s, fa.processReference);
    field(sheet, styles, 6, 2, 3, u"10. Organization Name"_s, context.organization);
    field(sheet, styles, 6, 4, 4, u"11. Supplier Code"_s, fa.supplierCode);
    field(sheet, styles, 6, 5, 5, u"12. P.O. Number"_s, fa.purchaseOrder);
    field(sheet, styles, 8, 0, 1, u"13. Detail FAI / Assembly FAI"_s,
        fa.kind == FirstArticle::Kind::assembly ? u"Assembly FAI"_s : u"Detail FAI"_s);
    // A partial scope adds its trimmed reason only when one is given; any other scope prints "Full
    // FAI".
    const QString scope = fa.scope == FirstArticle::Scope::partial
        ? (fa.partialReason.trimmed().isEmpty()
                ? u"Partial FAI"_s
                : u"Partial FAI — reason: "_s + fa.partialReason.trimmed())
        : u"Full FAI"_s;
    field(sheet, styles, 8, 2, 5, u"14. Full FAI / Partial FAI"_s, scope);

    sheet.merged(11, 0, 5,
        u"Index of part numbers or sub-assembly numbers required to make the assembly noted "
        "above"_s,
        styles.label, labelScale);
    const int indexHeader = 12;
    sheet.merged(indexHeader, 0, 1, u"15. Part Number"_s, styles.header, headerScale);
    sheet.merged(indexHeader, 2, 3, u"16. Part Name"_s, styles.header, headerScale);
    sheet.text(indexHeader, 4, u"17. Part Serial Number"_s, styles.header, headerScale);
    sheet.text(indexHeader, 5, u"18. FAI Report Number"_s, styles.header, headerScale);
    int row = indexHeader + 1;
    // One index row is written per covered drawing. Each repeats the project's part number, serial
    // number and report number.
    for (const Drawing &drawing : context.coveredDrawings()) {
        sheet.merged(row, 0, 1, project.partNumber, styles.value);
        sheet.merged(row, 2, 3, drawing.name, styles.value);
        sheet.text(row, 4, fa.serialNumber, styles.value);
        sheet.text(row, 5, fa.reportNumber, styles.value);
        ++row;
    }

    // Signed by hand on the printed form.
    row += 1;
    // Signature fields get empty values, still written with the bordered value format.
    field(sheet, styles, row, 0, 1, u"19. Signature"_s, {});
    field(sheet, styles, row, 2, 2, u"20. Date"_s, {});
    field(sheet, styles, row, 3, 4, u"21. Reviewed By"_s, {});
    field(sheet, styles, row, 5, 5, u"22. Date"_s, {});
    // The row under the signature labels is kept at least 36 points tall.
    sheet.tall(row + 1, 36);
    row += 2;
    field(sheet, styles, row, 0, 4, u"23. Customer Approval"_s, {});
    field(sheet, styles, row, 5, 5, u"24. Date"_s, {});
    sheet.tall(row + 1, 36);
    // The index table's header row repeats on every printed page.
    sheet.finish(indexHeader, title);
}

void writeForm2(Workbook &book, const FormStyles &styles, const ReportContext &context)
{
    const QString title = QStringLiteral("AS9102 Rev C Form 2 — Product Accountability: Raw "
                                         "Material, Specifications and Special Process(es), "
                                         "Functional Testing");
    // Six columns sized to the six material headers below.
    PrintSheet sheet(book.addSheet("AS9102_Form2"), {26, 22, 16, 22, 24, 26});
    const Project &project = context.project;
    const FirstArticle &fa = project.firstArticle;
    formTitle(sheet, styles, title);
    field(sheet, styles, 2, 0, 0, u"1. Part Number"_s, project.partNumber);
    field(sheet, styles, 2, 1, 2, u"2. Part Name"_s, project.name);
    field(sheet, styles, 2, 3, 3, u"3. Serial Number"_s, fa.serialNumber);
    field(sheet, styles, 2, 4, 5, u"4. FAI Report Number"_s, fa.reportNumber);

    const int materialHeader = 5;
    static const std::array<const char16_t *, 6> headers {u"5. Material or Process Name",
        u"6. Specification Number", u"7. Code", u"8. Special Process Supplier Code",
        u"9. Customer Approval Verification (Yes / No / N/A)",
        u"10. Certificate of Conformance Number"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        sheet.text(
            materialHeader, int(c), QString::fromUtf16(headers[c]), styles.header, headerScale);
    int row = materialHeader + 1;
    for (const FirstArticleMaterial &m : fa.materials) {
        // Materials with nothing entered are left out, and every written value is trimmed.
        if (m.isBlank())
            continue;
        const std::array<QString, 6> cells {
            m.name, m.specification, m.code, m.supplierCode, m.customerApproval, m.certificate};
        for (std::size_t c = 0; c < cells.size(); ++c)
            sheet.text(row, int(c), cells[c].trimmed(), styles.value);
        ++row;
    }
    // When no material was written, one empty bordered row is added so the table still has a body
    // row.
    if (row == materialHeader + 1) {
        for (int c = 0; c < 6; ++c)
            sheet.text(row, c, {}, styles.value);
        ++row;
    }

    row += 1;
    sheet.merged(row, 0, 2, u"11. Functional Test Procedure Number"_s, styles.header, headerScale);
    sheet.merged(
        row, 3, 5, u"12. Acceptance Report Number, if applicable"_s, styles.header, headerScale);
    const int testsHeader = row;
    ++row;
    for (const FirstArticleTest &t : fa.tests) {
        if (t.isBlank())
            continue;
        sheet.merged(row, 0, 2, t.procedure.trimmed(), styles.value);
        sheet.merged(row, 3, 5, t.acceptanceReport.trimmed(), styles.value);
        ++row;
    }
    // The test table gets the same single empty row when no test was written.
    if (row == testsHeader + 1) {
        sheet.merged(row, 0, 2, {}, styles.value);
        sheet.merged(row, 3, 5, {}, styles.value);
        ++row;
    }

    row += 1;
    field(sheet, styles, row, 0, 5, u"13. Comments"_s, {});
    sheet.tall(row + 1, 36);
    row += 2;
    field(sheet, styles, row, 0, 2, u"14. Prepared By"_s, context.inspector);
    field(sheet, styles, row, 3, 5, u"15. Date"_s, context.dateText());
    // Only the material header row repeats on printed pages.
    sheet.finish(materialHeader, title);
}

void writeForm3(Workbook &book, const FormStyles &styles, const QList<Balloon> &balloons,
    const ReportContext &context)
{
    const QString title = QStringLiteral(
        "AS9102 Rev C Form 3 — Characteristic Accountability, Verification and Compatibility "
        "Evaluation");
    // Nine columns, one for each header below.
    PrintSheet sheet(book.addSheet("AS9102_Form3"), {11, 17, 15, 32, 28, 20, 18, 30, 11});
    const Project &project = context.project;
    const FirstArticle &fa = project.firstArticle;
    formTitle(sheet, styles, title);
    field(sheet, styles, 2, 0, 1, u"1. Part Number"_s, project.partNumber);
    field(sheet, styles, 2, 2, 3, u"2. Part Name"_s, project.name);
    field(sheet, styles, 2, 4, 5, u"3. Serial Number"_s, fa.serialNumber);
    field(sheet, styles, 2, 6, 8, u"4. FAI Report Number"_s, fa.reportNumber);
    // Not numbered fields of the form, but what a reader needs to trace the sheet.
    sheet.merged(4, 0, 8,
        u"Organization: "_s + context.organization + u"   ·   Drawing: "_s + drawingNumbers(context)
            + u"   ·   Rev: "_s + project.revision + u"   ·   Customer: "_s + project.customer,
        styles.note);

    const int header = 6;
    // Numbers 12 and 13 are missing here because they label the Prepared By and Date fields
    // written under the table.
    static const std::array<const char16_t *, 9> headers {u"5. Char No.", u"6. Reference Location",
        u"7. Characteristic Designator", u"8. Requirement", u"9. Results",
        u"10. Designed / Qualified Tooling", u"11. Nonconformance Number",
        u"14. Additional Data / Comments", u"Status"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        sheet.text(header, int(c), QString::fromUtf16(headers[c]), styles.header, headerScale);

    int row = header + 1;
    for (qsizetype i = 0; i < balloons.size(); ++i, ++row) {
        const Form3Row r = Form3Row::of(balloons.at(i), context);
        // The plain format colours every cell of the row; the marked one is used only for Results
        // when the row has failed.
        const auto [plain, marked] = styles.row(r.status, i);
        // When plainNumber is set the balloon's number goes in as a number; otherwise the row's
        // number text is written.
        if (r.plainNumber)
            sheet.integer(row, 0, balloons.at(i).number, plain);
        else
            sheet.text(row, 0, r.number, plain);
        sheet.text(row, 1, r.referenceLocation, plain);
        sheet.text(row, 2, r.designator, plain);
        sheet.text(row, 3, r.requirement, plain);
        sheet.text(row, 4, r.results, r.failed ? marked : plain);
        sheet.text(row, 5, r.tooling, plain);
        sheet.text(row, 6, r.ncrNumber, plain);
        sheet.text(row, 7, r.comments, plain);
        sheet.text(row, 8, upper(r.status), plain);
    }

    // One blank row separates the table from the preparer fields.
    row += 1;
    field(sheet, styles, row, 0, 3, u"12. Prepared By"_s, context.inspector);
    field(sheet, styles, row, 4, 5, u"13. Date"_s, context.dateText());
    sheet.finish(header, title);
}

} // namespace

QByteArray XlsxReportWriter::generateAs9102Report(
    const QList<Balloon> &balloons, const ReportContext &context)
{
    // The styles are made once, before any sheet, and shared by all three forms. The forms are
    // added in call order, so Form 1 is the first sheet.
    Workbook book(context, QStringLiteral("AS9102 First Article Inspection"));
    const FormStyles styles(book);
    writeForm1(book, styles, context);
    writeForm2(book, styles, context);
    writeForm3(book, styles, balloons, context);
    return book.close();
}

} // namespace markora
