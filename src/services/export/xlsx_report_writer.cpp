#include "services/export/xlsx_report_writer.h"

#include "common/app_info.h"
#include "common/error.h"
#include "services/drawing_zone_service.h"
#include "services/export/characteristic_row.h"
#include "services/inspection/inspection_evaluation.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <array>

namespace markora {

namespace {

// Owns a workbook written to a file in a private temporary folder; the bytes are read back
// and the folder removed, so nothing is left behind whatever happens.
class Workbook final
{
public:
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
        lxw_doc_properties properties{};
        properties.title = m_title.data();
        properties.subject = m_subject.data();
        properties.author = m_author.data();
        properties.company = m_company.data();
        if (!context.fingerprint.isEmpty())
            properties.comments = m_comments.data();
        workbook_set_properties(m_book, &properties);
        if (!context.fingerprint.isEmpty()) {
            workbook_set_custom_property_string(m_book, "Drawing SHA-256", m_fingerprint.data());
        }
    }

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

    lxw_format *format() { return workbook_add_format(m_book); }

    QByteArray close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr; // workbook_close frees it
        if (error != LXW_NO_ERROR) {
            throw Error(QStringLiteral("Cannot write the workbook: %1")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
        }
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot read the workbook back: %1").arg(file.errorString()));
        return file.readAll();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    lxw_workbook *m_book = nullptr;
    QByteArray m_title, m_company, m_author, m_subject, m_comments, m_fingerprint;
};

// Every text goes in as a string cell: a value that starts with "=" stays text.
void text(lxw_worksheet *sheet, int row, int column, const QString &value, lxw_format *format = nullptr)
{
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), format);
}

void integer(lxw_worksheet *sheet, int row, int column, int value, lxw_format *format)
{
    worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value, format);
}

lxw_format *fill(Workbook &book, lxw_color_t color)
{
    lxw_format *format = book.format();
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, color);
    return format;
}

QString upper(InspectionStatus status)
{
    return inspection::statusDisplayName(status);
}

} // namespace

QByteArray XlsxReportWriter::generateExcelReport(
    const QList<Balloon> &balloons, const ReportContext &context)
{
    Workbook book(context, QStringLiteral("Quality Inspection Report"));
    // The empty first sheet stays: the layout customers know opens on it.
    book.addSheet("Sheet1");
    lxw_worksheet *sheet = book.addSheet("Inspection Report");

    const Project &project = context.project;
    text(sheet, 0, 0, QStringLiteral("Markora — Quality Inspection Report"));
    text(sheet, 2, 0, QStringLiteral("Part: ") + project.name);
    text(sheet, 3, 0,
        QStringLiteral("P/N: ") + project.partNumber + QStringLiteral("  Rev: ") + project.revision);
    text(sheet, 4, 0, QStringLiteral("Customer: ") + project.customer);
    text(sheet, 2, 3, QStringLiteral("Drawing: ") + context.drawing.name);
    text(sheet, 3, 3, QStringLiteral("Inspector: ") + context.inspector);
    text(sheet, 4, 3, QStringLiteral("Date: ") + context.dateText());

    lxw_format *header = book.format();
    format_set_bold(header);
    format_set_bg_color(header, 0x1565C0);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_color(header, 0xFFFFFF);
    static const std::array<const char *, 27> headers{"SI No", "Operation", "Characteristics",
        "Min", "Max", "UOM", "Type", "Places", "IC/L", "Method", "Frequency", "S1", "S2", "S3",
        "S4", "S5", "Cpk", "Inspector", "Insp Date", "Serial No.", "Lot No.", "Calib Due",
        "SO-Insp", "SO-QE", "SO-Cust", "NCR No.", "Status"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 6, lxw_col_t(c), headers[c], header);
    worksheet_set_column(sheet, 0, 2, 20, nullptr);
    worksheet_set_column(sheet, 3, 26, 12, nullptr);

    lxw_format *failed = fill(book, 0xFFEBEE);
    lxw_format *even = fill(book, 0xF5F5F5);
    lxw_format *odd = fill(book, 0xFFFFFF);
    int row = 7;
    for (qsizetype i = 0; i < balloons.size(); ++i, ++row) {
        const CharacteristicRow r = CharacteristicRow::of(balloons.at(i));
        lxw_format *f = r.status == InspectionStatus::fail ? failed : (i % 2 == 0 ? even : odd);
        integer(sheet, row, 0, r.number, f);
        text(sheet, row, 1, r.operation, f);
        text(sheet, row, 2, r.characteristics, f);
        text(sheet, row, 3, r.min, f);
        text(sheet, row, 4, r.max, f);
        text(sheet, row, 5, r.uom, f);
        text(sheet, row, 6, r.type, f);
        integer(sheet, row, 7, r.places, f);
        text(sheet, row, 8, r.classCode, f);
        text(sheet, row, 9, r.method, f);
        text(sheet, row, 10, r.frequency, f);
        for (int s = 0; s < 5; ++s)
            text(sheet, row, 11 + s, r.samples.at(std::size_t(s)), f);
        text(sheet, row, 16, r.cpk, f);
        text(sheet, row, 17, r.inspector, f);
        text(sheet, row, 18, r.inspectedAt, f);
        text(sheet, row, 19, r.serialNumber, f);
        text(sheet, row, 20, r.lotNumber, f);
        text(sheet, row, 21, r.calibrationDue, f);
        text(sheet, row, 22, yesNo(r.signOffInspector), f);
        text(sheet, row, 23, yesNo(r.signOffQE), f);
        text(sheet, row, 24, yesNo(r.signOffCustomer), f);
        text(sheet, row, 25, r.ncrNumber, f);
        text(sheet, row, 26, upper(r.status), f);
    }
    return book.close();
}

QByteArray XlsxReportWriter::generateAs9102Report(
    const QList<Balloon> &balloons, const ReportContext &context)
{
    Workbook book(context, QStringLiteral("AS9102 Form 3"));
    lxw_worksheet *sheet = book.addSheet("AS9102_Form3");

    lxw_format *title = book.format();
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_font_color(title, 0x0D47A1);
    text(sheet, 0, 0,
        QStringLiteral("AS9102 Rev C Form 3 — Characteristic Accountability, Verification and "
                       "Compatibility Evaluation"),
        title);
    const Project &project = context.project;
    text(sheet, 2, 0, QStringLiteral("1. Organization Name: ") + context.organization);
    text(sheet, 2, 3, QStringLiteral("2. Part Number: ") + project.partNumber);
    text(sheet, 2, 6, QStringLiteral("3. Part Name: ") + project.name);
    text(sheet, 3, 0, QStringLiteral("4. Drawing Number: ") + context.drawing.name);
    text(sheet, 3, 3, QStringLiteral("5. Drawing Rev: ") + project.revision);
    text(sheet, 3, 6, QStringLiteral("6. Customer: ") + project.customer);
    text(sheet, 4, 0, QStringLiteral("7. Inspector: ") + context.inspector);
    text(sheet, 4, 3, QStringLiteral("8. Date: ") + context.dateText());

    lxw_format *header = book.format();
    format_set_bold(header);
    format_set_font_size(header, 10);
    format_set_bg_color(header, 0x0D47A1);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_color(header, 0xFFFFFF);
    static const std::array<const char *, 11> headers{"5. Char No.", "6. Sheet No.",
        "7. Drawing Zone", "8. Char Designator", "9. Requirement / Design Specification",
        "10. Nominal", "11. Lower Limit", "12. Upper Limit", "13. Designed Tooling",
        "14. Results / Measured Value", "Status"};
    for (std::size_t c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 6, lxw_col_t(c), headers[c], header);
    // Column ranges must not overlap, or spreadsheets call the file damaged.
    worksheet_set_column(sheet, 0, 1, 18, nullptr);
    worksheet_set_column(sheet, 2, 2, 14, nullptr);
    worksheet_set_column(sheet, 3, 3, 18, nullptr);
    worksheet_set_column(sheet, 4, 4, 32, nullptr);
    worksheet_set_column(sheet, 5, 10, 18, nullptr);

    lxw_format *failed = fill(book, 0xFFEBEE);
    lxw_format *passed = fill(book, 0xE8F5E9);
    lxw_format *even = fill(book, 0xF9F9FB);
    lxw_format *odd = fill(book, 0xFFFFFF);
    const DrawingZoneService &zones = DrawingZoneService::instance();
    int row = 7;
    for (qsizetype i = 0; i < balloons.size(); ++i, ++row) {
        const Balloon &balloon = balloons.at(i);
        const InspectionStatus status = inspection::effectiveStatus(balloon);
        lxw_format *f = status == InspectionStatus::fail  ? failed
                        : status == InspectionStatus::pass ? passed
                        : i % 2 == 0                       ? even
                                                           : odd;
        const std::optional<InspectionData> &r = balloon.inspectionData;
        QString nominal;
        if (r && r->nominalValue && !r->nominalValue->isEmpty())
            nominal = *r->nominalValue;
        else if (r && r->dimensionValue)
            nominal = *r->dimensionValue;
        // Only an absent description falls back to the nominal; an emptied one stays empty.
        const QString requirement = r && r->featureDescription ? *r->featureDescription : nominal;
        const QString designator =
            enumName(inspection::effectiveCriticality(balloon)).toUpper();
        const QString tooling = r ? r->measurementMethod.value_or(QStringLiteral("CMM"))
                                  : QStringLiteral("CMM");

        integer(sheet, row, 0, balloon.number, f);
        integer(sheet, row, 1, balloon.pageIndex + 1, f);
        text(sheet, row, 2, zones.getZone(balloon.normalizedX, balloon.normalizedY), f);
        text(sheet, row, 3, designator, f);
        text(sheet, row, 4, requirement, f);
        text(sheet, row, 5, nominal, f);
        text(sheet, row, 6, r ? inspection::displayLower(*r) : QString(), f);
        text(sheet, row, 7, r ? inspection::displayUpper(*r) : QString(), f);
        text(sheet, row, 8, tooling, f);
        text(sheet, row, 9, r ? r->actualValue.value_or(QString()) : QString(), f);
        text(sheet, row, 10, upper(status), f);
    }
    return book.close();
}

} // namespace markora
