/*
 * Renders the non-conformance report as an in-memory A3 landscape PDF listing the balloons whose
 * recorded status is fail. generate turns each such balloon into fourteen text cells through
 * rowCells and sizes every column to its widest header or cell line. When the description would
 * get less than its minimum width, it scales the fixed columns down. paintHeader runs once without
 * painting to learn the header height, then again on every page the table paginates into, with the
 * table drawn below it. The bytes come from PdfDocument::finish.
 */
#include "services/export/ncr_report_writer.h"

#include "services/export/pdf_document.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/pdf_table.h"
#include "services/export/report_fonts.h"
#include "services/inspection/inspection_evaluation.h"

#include <QFontMetricsF>

#include <algorithm>

namespace markora {

namespace {

// Margins in points; PdfDocument maps one painter unit to one point.
constexpr double marginLeft = 24.0;
constexpr double marginTop = 20.0;
constexpr double marginRight = 24.0;
constexpr double marginBottom = 20.0;
// Point size shared by header and body cells.
constexpr double cellPoints = 7.0;
// Horizontal cell padding, given to the table style and also added twice into each natural column
// width so the measured text fits inside the padding.
constexpr double padX = 3.0;
const QColor red(0xFFD32F2F);
const QColor divider(0xFFE57373);
// Widest a column grows to fit its content before its text wraps; the description takes
// whatever the others leave, but never less than this.
constexpr double widestColumn = 150.0;
constexpr double narrowestDescription = 120.0;

// Lays out the red title band, two columns of labelled part data and a divider line. With paint
// false it draws nothing but returns the same height, measured from marginTop to 4 points below
// the divider. Everything that decides sizes runs in both modes, so the measuring pass and the
// painting passes agree.
double paintHeader(
    QPainter &painter, const ReportContext &context, int failed, double pageWidth, bool paint)
{
    const double width = pageWidth - marginLeft - marginRight;
    const QFont titleFont = ReportFonts::bold(14);
    const QFont dateFont = ReportFonts::regular(9);
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    const QFontMetricsF dateMetrics(dateFont, painter.device());
    // The band is the title font's line height with 8 points above and below.
    const double bandHeight = 8.0 + titleMetrics.height() + 8.0;
    if (paint) {
        painter.fillRect(QRectF(marginLeft, marginTop, width, bandHeight), red);
        painter.setPen(Qt::white);
        painter.setFont(titleFont);
        // Baselines are set so each text's visual middle, half of ascent minus descent, sits on
        // the band's middle.
        const double middle = marginTop + bandHeight / 2.0;
        painter.drawText(QPointF(marginLeft + 12.0,
                             middle + (titleMetrics.ascent() - titleMetrics.descent()) / 2.0),
            QStringLiteral("NON-CONFORMANCE REPORT"));
        painter.setFont(dateFont);
        const QString date = QStringLiteral("Date: ") + context.dateText();
        // The date is right-aligned 12 points inside the band by subtracting its measured advance.
        painter.drawText(QPointF(marginLeft + width - 12.0 - dateMetrics.horizontalAdvance(date),
                             middle + (dateMetrics.ascent() - dateMetrics.descent()) / 2.0),
            date);
    }
    const double linesTop = marginTop + bandHeight + 6.0;
    const Project &project = context.project;
    const QList<std::pair<QString, QString>> left {{QStringLiteral("Part"), project.name},
        {QStringLiteral("P/N"), project.partNumber}, {QStringLiteral("Rev"), project.revision}};
    QList<std::pair<QString, QString>> right {{QStringLiteral("Drawing"), context.drawing.name},
        {QStringLiteral("Customer"), project.customer},
        {QStringLiteral("Failed Features"), QString::number(failed)}};
    // The fingerprint line appears only when one was computed; the measuring pass sees the same
    // context, so the height stays in step.
    if (!context.fingerprint.isEmpty())
        right.append({QStringLiteral("Drawing SHA-256"), context.fingerprint});
    const double half = width / 2.0;
    // Each column gets half the width less 12 points; the taller of the two decides where the
    // divider goes.
    const double used = std::max(
        paintLabelledLines(painter, left, QPointF(marginLeft, linesTop), half - 12.0, 8.0, paint),
        paintLabelledLines(
            painter, right, QPointF(marginLeft + half, linesTop), half - 12.0, 8.0, paint));
    const double dividerY = linesTop + used + 8.0;
    if (paint) {
        painter.setPen(QPen(divider, 1.0));
        painter.drawLine(QPointF(marginLeft, dividerY), QPointF(marginLeft + width, dividerY));
    }
    // Relative to marginTop; generate adds marginTop back to place the table.
    return dividerY + 4.0 - marginTop;
}

} // namespace

// Reads the stored record status directly, unlike Form3Row, which uses
// inspection::effectiveStatus; a balloon without a record is left out.
QList<Balloon> NcrReportWriter::failedBalloons(const QList<Balloon> &balloons)
{
    QList<Balloon> failed;
    for (const Balloon &balloon : balloons) {
        if (balloon.inspectionData && balloon.inspectionData->status == InspectionStatus::fail)
            failed.append(balloon);
    }
    return failed;
}

QStringList NcrReportWriter::rowCells(const Balloon &balloon)
{
    // A missing record is read as an empty one, so every cell then comes out empty except the
    // number and whatever cpkStr gives for no data.
    const InspectionData record = balloon.inspectionData.value_or(InspectionData {});
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    // The cell order must match the headers in generate: No, Description, Nominal, Min, Max,
    // S1–S5, Cpk, Inspector, Date, NCR#.
    return {QString::number(balloon.number), text(record.featureDescription),
        text(record.nominalValue), text(record.lowerLimit), text(record.upperLimit),
        text(record.supplier1), text(record.supplier2), text(record.supplier3),
        text(record.supplier4), text(record.supplier5), inspection::cpkStr(record),
        text(record.inspector),
        record.inspectedAt ? record.inspectedAt->toString(QStringLiteral("dd/MM/yy")) : QString(),
        text(record.ncrNumber)};
}

QByteArray NcrReportWriter::generate(const QList<Balloon> &balloons, const ReportContext &context)
{
    const QList<Balloon> failed = failedBalloons(balloons);
    // Metadata fields are title, subject, fingerprint and author; the inspector goes in as author.
    PdfDocument document(QPageSize(QPageSize::A3), QPageLayout::Landscape,
        {QStringLiteral("Non-Conformance Report — ") + context.drawing.name,
            context.project.name + QStringLiteral(" — ") + context.drawing.name,
            context.fingerprint, context.inspector});
    const QSizeF page = document.pageSize();
    QPainter &painter = document.painter();
    const double width = page.width() - marginLeft - marginRight;

    const QStringList headers {QStringLiteral("No"), QStringLiteral("Description"),
        QStringLiteral("Nominal"), QStringLiteral("Min"), QStringLiteral("Max"),
        QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
        QStringLiteral("S5"), QStringLiteral("Cpk"), QStringLiteral("Inspector"),
        QStringLiteral("Date"), QStringLiteral("NCR#")};
    QList<QStringList> rows;
    rows.reserve(failed.size());
    for (const Balloon &balloon : failed)
        rows.append(rowCells(balloon));

    // Each column as wide as its content, the description taking what is left.
    PdfTable::Style style;
    style.headerFont = ReportFonts::bold(cellPoints);
    style.cellFont = ReportFonts::regular(cellPoints);
    style.headerFill = red;
    style.oddFill = Qt::white;
    style.evenFill = QColor(0xFFFFEBEE);
    style.grid = QColor(0xFFEF9A9A);
    style.padX = padX;
    style.padY = 2.0;
    style.minRowHeight = 16.0;
    const QFontMetricsF headerMetrics(style.headerFont, painter.device());
    const QFontMetricsF cellMetrics(style.cellFont, painter.device());
    QList<double> natural;
    // A column's natural width is the widest of its header and every line of its cells, plus both
    // paddings and one point, capped at widestColumn; a widest entry of 40 points gives 47.
    for (qsizetype c = 0; c < headers.size(); ++c) {
        double w = headerMetrics.horizontalAdvance(headers.at(c));
        for (const QStringList &row : std::as_const(rows)) {
            for (const QString &line : row.at(c).split(u'\n'))
                w = std::max(w, cellMetrics.horizontalAdvance(line));
        }
        natural.append(std::min(widestColumn, w + 2 * padX + 1.0));
    }
    // Sums every column except the description at index 1.
    double others = 0.0;
    for (qsizetype c = 0; c < natural.size(); ++c) {
        if (c != 1)
            others += natural.at(c);
    }
    // A3 landscape leaves about 1142.6 points between the margins; if the other columns sum to
    // 1100, adding 120 overflows, so scale is about 1022.6 / 1100 ≈ 0.93, leaving the description
    // its 120 points.
    const double scale
        = others + narrowestDescription > width ? (width - narrowestDescription) / others : 1.0;
    QList<PdfTable::Column> columns;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        PdfTable::Column column;
        column.header = headers.at(c);
        // The description has no fixed width and takes the share of what the fixed columns leave.
        if (c == 1)
            column.share = 1.0;
        else
            column.width = natural.at(c) * scale;
        columns.append(column);
    }
    PdfTable table(columns, style, width, painter.device());
    for (const QStringList &row : std::as_const(rows))
        table.addRow(row);

    // Measuring pass: the header height must be known before the table can be split into pages.
    const double headerHeight
        = paintHeader(painter, context, int(failed.size()), page.width(), false);
    const double tableTop = marginTop + headerHeight;
    // Each page offers the table the height from below the header down to the bottom margin; every
    // returned pair is the row range painted on that page.
    const auto pages = table.paginate(page.height() - marginBottom - tableTop);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The first page already exists once document.painter() has begun it, so pages are only
        // added from the second on.
        if (i > 0)
            document.newPage();
        // Each page repeats the full header with the total failed count.
        paintHeader(painter, context, int(failed.size()), page.width(), true);
        table.paint(painter, QPointF(marginLeft, tableTop), pages.at(i).first, pages.at(i).second);
    }
    return document.finish();
}

} // namespace markora
