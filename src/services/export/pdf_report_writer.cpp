/*
 * Renders the quality inspection report as an in-memory PDF: drawing pages first, then a table of
 * all given balloons, each table page carrying a header box and a numbered footer. generate
 * pictures every ballooned sheet ReportSheetRenderer can read, and falls back to the captured PNG
 * only when none can. The table uses smaller fonts and widths when isCompact finds the printable
 * width below compactWidthLimit. paintHeaderBox and paintLabelledLines run once in measure mode to
 * size the header, then paint on each table page. With neither drawing nor table, a pageless
 * document is returned.
 */
#include "services/export/pdf_report_writer.h"

#include "services/drawing_zone_service.h"
#include "services/export/pdf_document.h"
#include "services/export/pdf_table.h"
#include "services/export/report_fonts.h"
#include "services/export/report_sheet.h"
#include "services/inspection/inspection_evaluation.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <algorithm>

namespace markora {

namespace {

constexpr double marginLeft = 20.0;
constexpr double marginTop = 16.0;
constexpr double marginRight = 20.0;
constexpr double marginBottom = 16.0;
constexpr double drawingMargin = 16.0;
constexpr double boxPadX = 10.0;
constexpr double boxPadY = 8.0;
constexpr double boxGap = 12.0;
constexpr double footerPoints = 8.0;
constexpr double footerGap = 6.0;

const QColor titleColor(0xFF37474F);
const QColor labelColor(0xFF546E7A);
const QColor valueColor(0xFF212121);
const QColor footerColor(0xFF9E9E9E);

// Missing and empty values both become an empty string, so rowCells tests each fallback with one
// isEmpty.
QString filled(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QString();
}

// Draws a rounded box with the title and three columns of three labelled lines; measureOnly runs
// the same layout and only returns the height, measured from marginTop.
double paintHeaderBox(QPainter &painter, const ReportContext &context, qsizetype balloonCount,
    double pageWidth, bool measureOnly)
{
    const double left = marginLeft;
    const double width = pageWidth - marginLeft - marginRight;
    const QFont title = ReportFonts::bold(13);
    const QFontMetricsF titleMetrics(title, painter.device());
    const double innerWidth = width - 2 * boxPadX;
    const double columnWidth = innerWidth / 3.0;
    const Project &project = context.project;
    const QList<QList<std::pair<QString, QString>>> columns {
        {{QStringLiteral("Part Name"), project.name},
            {QStringLiteral("Part Number"), project.partNumber},
            {QStringLiteral("Customer"), project.customer}},
        {{QStringLiteral("Drawing"), context.drawing.name},
            {QStringLiteral("Revision"), project.revision},
            {QStringLiteral("Inspector"), context.inspector}},
        {{QStringLiteral("Date"), context.dateText()},
            {QStringLiteral("Total Features"), QString::number(balloonCount)},
            {QStringLiteral("Drawing SHA-256"),
                context.fingerprint.isEmpty() ? QStringLiteral("—") : context.fingerprint}},
    };

    const double top = marginTop;
    const double textTop = top + boxPadY;
    // The labelled lines start 6 points below the title line.
    const double linesTop = textTop + titleMetrics.height() + 6.0;
    double tallest = 0.0;
    for (int c = 0; c < 3; ++c) {
        const QPointF at(left + boxPadX + c * columnWidth, linesTop);
        // Each column is laid out 8 points narrower than its third, leaving a gap before the next
        // column.
        tallest = std::max(tallest,
            paintLabelledLines(painter, columns.at(c), at, columnWidth - 8.0, 8.0, !measureOnly));
    }
    // The tallest column sets the box height, so a fingerprint wrapping onto extra lines grows the
    // whole box and pushes the table down.
    const double height = (linesTop - top) + tallest + boxPadY;
    if (!measureOnly) {
        painter.setFont(title);
        painter.setPen(titleColor);
        painter.drawText(QPointF(left + boxPadX, textTop + titleMetrics.ascent()),
            QStringLiteral("Quality Inspection Report"));
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(Qt::NoBrush);
        // The half-point inset keeps the 1-point outline inside the measured rectangle.
        painter.drawRoundedRect(QRectF(left + 0.5, top + 0.5, width - 1.0, height - 1.0), 4, 4);
    }
    return height;
}

void paintFooter(
    QPainter &painter, const ReportContext &context, const QSizeF &page, int number, int count)
{
    const QFont font = ReportFonts::regular(footerPoints);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    painter.setPen(footerColor);
    // The baseline is raised by the descent so descenders end on the bottom margin.
    const double baseline = page.height() - marginBottom - metrics.descent();
    // An organization left empty prints no dangling dash.
    painter.drawText(QPointF(marginLeft, baseline),
        context.organization.trimmed().isEmpty()
            ? QStringLiteral("Markora")
            : QStringLiteral("Markora — ") + context.organization);
    const QString pages = QStringLiteral("Page %1 / %2").arg(number).arg(count);
    // The page counter is right-aligned at the right margin by subtracting its measured advance.
    painter.drawText(
        QPointF(page.width() - marginRight - metrics.horizontalAdvance(pages), baseline), pages);
}

// A pictured sheet says which drawing and page it is, in a quiet line under the picture.
void paintSheetPage(QPainter &painter, ReportSheetRenderer &renderer, const PicturedPage &sheet,
    const ReportContext &context, const QSizeF &page, const ReportBalloonPainter &balloons)
{
    const QFont font = ReportFonts::regular(footerPoints);
    const QFontMetricsF metrics(font, painter.device());
    // Room for one caption line is kept below the picture area, so the sheet never covers its
    // caption.
    const double captionHeight = metrics.height() + 4.0;
    const QRectF area(drawingMargin, drawingMargin, page.width() - 2 * drawingMargin,
        page.height() - 2 * drawingMargin - captionHeight);
    renderer.paint(painter, sheet, area, balloons);
    // The sheet total is at least pageIndex + 1: pageIndex 2 with a pageCount of 0 reads "Sheet 3
    // of 3", never "Sheet 3 of 0".
    QString caption = sheet.drawing.name
        + QStringLiteral(" — Sheet %1 of %2")
              .arg(sheet.pageIndex + 1)
              .arg(std::max(sheet.drawing.pageCount, sheet.pageIndex + 1));
    // The fingerprint belongs to the report's own drawing, so sheets of other drawings in a
    // project report print none.
    if (sheet.drawing.id == context.drawing.id && !context.fingerprint.isEmpty())
        caption += QStringLiteral(" — Drawing SHA-256 ") + context.fingerprint;
    painter.setFont(ReportFonts::forText(font, caption));
    painter.setPen(footerColor);
    painter.drawText(
        QPointF(drawingMargin, page.height() - drawingMargin - metrics.descent()), caption);
}

void paintDrawingPage(QPainter &painter, const QImage &picture, const QSizeF &page)
{
    const QRectF area(drawingMargin, drawingMargin, page.width() - 2 * drawingMargin,
        page.height() - 2 * drawingMargin);
    // Scaled to fit while keeping proportions, then centred; a 2000 × 1000 picture in an 800 × 560
    // area becomes 800 × 400, placed 80 points below the area's top.
    QSizeF size = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2.0,
        area.center().y() - size.height() / 2.0, size.width(), size.height());
    painter.drawImage(target, picture);
}

} // namespace

// Prints each "label: value" pair down from topLeft and returns the height used; with paint false
// it draws nothing but returns the same height, which the header painters use to measure.
double paintLabelledLines(QPainter &painter, const QList<std::pair<QString, QString>> &lines,
    const QPointF &topLeft, double width, double points, bool paint)
{
    const QFont labelFont = ReportFonts::bold(points);
    const QFont valueFont = ReportFonts::regular(points);
    const QFontMetricsF labelMetrics(labelFont, painter.device());
    const QFontMetricsF valueMetrics(valueFont, painter.device());
    // One line is the taller of the two fonts plus 2 points.
    const double lineHeight = std::max(labelMetrics.height(), valueMetrics.height()) + 2.0;
    double y = topLeft.y();
    for (const auto &[label, value] : lines) {
        const QString shownLabel = label + QStringLiteral(": ");
        const double labelWidth = labelMetrics.horizontalAdvance(shownLabel);
        const double baseline = y + labelMetrics.ascent();
        const QFont font = ReportFonts::forText(valueFont, value);
        const QFontMetricsF metrics(font, painter.device());
        // Words stay whole: a value with a word too wide for the room beside its label starts
        // on the next line at the column's full width (a fingerprint split in two can no
        // longer be found or copied); only a word wider than the whole column breaks.
        const double beside = std::max(20.0, width - labelWidth);
        bool wordsFit = true;
        for (const QString &word :
            QString(value).replace(u'\n', u' ').split(u' ', Qt::SkipEmptyParts))
            wordsFit = wordsFit && metrics.horizontalAdvance(word) <= beside;
        // An empty value never moves below and takes one line beside its label.
        const bool below = !wordsFit && !value.isEmpty();
        const QStringList parts
            = PdfTable::wrap(value, font, below ? width : beside, painter.device());
        const double indent = below ? 0.0 : labelWidth;
        if (paint) {
            painter.setFont(labelFont);
            painter.setPen(labelColor);
            painter.drawText(QPointF(topLeft.x(), baseline), shownLabel);
            painter.setFont(font);
            painter.setPen(valueColor);
            double valueBaseline = below ? baseline + lineHeight : baseline;
            for (const QString &part : parts) {
                painter.drawText(QPointF(topLeft.x() + indent, valueBaseline), part);
                valueBaseline += lineHeight;
            }
        }
        // Each pair takes at least one line, plus the label's own line when the value moved below;
        // a value wrapped into two parts below its label uses three lines.
        y += lineHeight * double(std::max<qsizetype>(1, parts.size()) + (below ? 1 : 0));
    }
    return y - topLeft.y();
}

// Uses the same side ordering as PdfDocument: the longer side is the width in landscape, before
// the format's left and right margins are taken off.
bool PdfReportWriter::isCompact(const ReportPageFormat &format, bool landscape)
{
    const QSizeF points = format.pageSize.size(QPageSize::Point);
    const double width = landscape ? std::max(points.width(), points.height())
                                   : std::min(points.width(), points.height());
    return width - format.formatMargins.left() - format.formatMargins.right() < compactWidthLimit;
}

QStringList PdfReportWriter::rowCells(const Balloon &balloon)
{
    const QString zone
        = DrawingZoneService::instance().getZone(balloon.normalizedX, balloon.normalizedY);
    // A balloon without a record prints placeholders: method CMM, class MIN and status PENDING,
    // the rest empty.
    if (!balloon.inspectionData) {
        return {QString::number(balloon.number), zone, {}, {}, {}, {}, {}, {},
            QStringLiteral("CMM"), {}, QStringLiteral("MIN"), {}, QStringLiteral("PENDING")};
    }
    const InspectionData &r = *balloon.inspectionData;
    // Description and nominal both fall back to the recognised dimension text; the method falls
    // back to CMM, and the instrument falls back to the typed method, possibly empty.
    const QString description = !filled(r.featureDescription).isEmpty() ? *r.featureDescription
                                                                        : filled(r.dimensionValue);
    const QString nominal
        = !filled(r.nominalValue).isEmpty() ? *r.nominalValue : filled(r.dimensionValue);
    const QString method
        = !filled(r.measurementMethod).isEmpty() ? *r.measurementMethod : QStringLiteral("CMM");
    const QString instrument
        = !filled(r.instrument).isEmpty() ? *r.instrument : r.measurementMethod.value_or(QString());
    // Thirteen cells in the order of the columns built in generate.
    return {QString::number(balloon.number), zone, description, nominal,
        r.tolerancePlus.value_or(QString()), r.toleranceMinus.value_or(QString()),
        r.upperLimit.value_or(QString()), r.lowerLimit.value_or(QString()), method, instrument,
        inspection::criticalityClassCode(r.criticality), inspection::measuredValuesText(r),
        inspection::statusDisplayName(r.status)};
}

QByteArray PdfReportWriter::generate(
    const QList<Balloon> &balloons, const ReportContext &context, const Options &options)
{
    // Every ballooned page of the drawings whose files can be read is pictured from the file;
    // the captured picture stands in only when none can (the built-in demo drawing).
    ReportSheetRenderer renderer;
    QList<PicturedPage> sheets;
    if (options.includeDrawing) {
        // Sheets whose drawing file cannot be pictured are dropped here rather than printed blank.
        for (const PicturedPage &sheet :
            ReportSheetRenderer::sheetsOf(balloons, context.coveredDrawings())) {
            if (renderer.canPicture(sheet.drawing))
                sheets.append(sheet);
        }
    }
    QImage picture;
    // The picture is decoded only when no sheet can be pictured; data that does not decode as PNG
    // leaves it null, so no drawing page is made.
    if (options.includeDrawing && sheets.isEmpty() && !options.picture.isEmpty())
        picture = QImage::fromData(options.picture, "PNG");
    // Counted separately because the footer numbers table pages after the drawing pages.
    const int drawingPages = sheets.isEmpty() ? (picture.isNull() ? 0 : 1) : int(sheets.size());
    const bool drawingPage = drawingPages > 0;
    if (!drawingPage && !options.includeTable)
        return PdfDocument::withoutPages();

    PdfDocument document(options.format.pageSize,
        options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        {QStringLiteral("Quality Inspection Report — ") + context.drawing.name,
            context.project.name + QStringLiteral(" — ") + context.drawing.name,
            context.fingerprint, context.inspector});
    const QSizeF page = document.pageSize();
    // Getting the painter begins the first page, which goes to the first drawing page or, with
    // none, to the first table page.
    QPainter &painter = document.painter();

    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            document.newPage();
        paintSheetPage(painter, renderer, sheets.at(i), context, page, options.paintBalloons);
    }
    if (sheets.isEmpty() && !picture.isNull())
        paintDrawingPage(painter, picture, page);
    if (!options.includeTable)
        return document.finish();

    const bool compact = isCompact(options.format, options.landscape);
    PdfTable::Style style;
    style.headerFont = ReportFonts::bold(compact ? 5.8 : 7.0);
    style.cellFont = ReportFonts::regular(compact ? 5.8 : 7.0);
    style.headerFill = QColor(0xFF455A64);
    style.evenFill = QColor(0xFFECEFF1);
    style.padX = compact ? 2.0 : 3.0;
    style.padY = compact ? 1.0 : 2.0;
    style.minRowHeight = compact ? 13.5 : 16.0;
    // Builds a column with a fixed width or, when share is set, a share of the leftover width,
    // choosing the compact or normal value.
    const auto column = [compact](const char *header, double compactValue, double normalValue,
                            bool share = false) {
        PdfTable::Column c;
        c.header = QString::fromUtf8(header);
        (share ? c.share : c.width) = compact ? compactValue : normalValue;
        return c;
    };
    const QList<PdfTable::Column> columns {column("No", 14, 16), column("Zone", 16, 18),
        column("Description", 3, 3.5, true), column("Nominal", 26, 32), column("Tol+", 18, 22),
        column("Tol-", 18, 22), column("Upper", 22, 28), column("Lower", 22, 28),
        column("Method", 1.5, 1.8, true), column("Instrument", 1.5, 1.8, true),
        column("Cls", 16, 20), column("Measured", 1.5, 1.8, true), column("Status", 28, 36)};
    PdfTable table(columns, style, page.width() - marginLeft - marginRight, painter.device());
    for (const Balloon &balloon : balloons) {
        QStringList cells = rowCells(balloon);
        // The context label replaces the plain number, so project-wide reports print their
        // prefixed numbers.
        cells[0] = context.numberLabel(balloon.id, balloon.number);
        table.addRow(cells);
    }

    // Measuring pass: the box height fixes where the table starts on every page.
    const double boxHeight = paintHeaderBox(painter, context, balloons.size(), page.width(), true);
    const double tableTop = marginTop + boxHeight + boxGap;
    const double footerHeight
        = QFontMetricsF(ReportFonts::regular(footerPoints), painter.device()).height();
    // The table stops above the footer line and its gap.
    const double tableBottom = page.height() - marginBottom - footerHeight - footerGap;
    const auto pages = table.paginate(tableBottom - tableTop);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The first table page reuses the page painter() began only when no drawing page was
        // painted on it.
        if (i > 0 || drawingPage)
            document.newPage();
        paintHeaderBox(painter, context, balloons.size(), page.width(), false);
        table.paint(painter, QPointF(marginLeft, tableTop), pages.at(i).first, pages.at(i).second);
        // Numbered within the whole document, the drawing pages included.
        const int first = drawingPages + 1;
        // With two sheet pages and three table pages, first is 3 and the table pages read "Page 3
        // / 5" to "Page 5 / 5"; drawing pages carry no footer.
        paintFooter(painter, context, page, first + int(i), first - 1 + int(pages.size()));
    }
    return document.finish();
}

} // namespace markora
