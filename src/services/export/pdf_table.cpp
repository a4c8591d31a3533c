/*
 * Lays out and paints a table that flows over several pages of a paint device. addRow only
 * collects texts. The first call of columnWidths, headerHeight or paginate runs layout: it splits
 * the width between fixed and shared columns, widens short fixed columns out of the shared ones,
 * then wraps every header and cell text into lines and sizes each row. paginate groups the
 * laid-out rows into per-page ranges, and paint draws the header row plus one range. Because paint
 * is const it cannot lay out itself, so one of the laying-out calls must come first, and any
 * addRow forces a fresh layout on the next query.
 */
#include "services/export/pdf_table.h"

#include "services/export/report_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace markora {

PdfTable::PdfTable(QList<Column> columns, Style style, double width, QPaintDevice *device)
    : m_columns(std::move(columns))
    , m_style(std::move(style))
    , m_device(device)
    , m_width(width)
{
    // The header texts go through the same wrapping and row sizing as a data row, so they are kept
    // as a row of their own.
    for (const Column &c : std::as_const(m_columns))
        m_headers << c.header;
}

void PdfTable::addRow(const QStringList &cells)
{
    m_cells.append(cells);
    // Widths depend on every row's words, so the whole layout is redone on the next query, not
    // just this row.
    m_laidOut = false;
}

QList<double> PdfTable::columnWidths()
{
    layout();
    return m_widths;
}

double PdfTable::headerHeight()
{
    layout();
    return m_header.height;
}

void PdfTable::layout()
{
    // The flag is set before the work and only addRow clears it, so repeated queries reuse the
    // layout.
    if (m_laidOut)
        return;
    m_laidOut = true;
    double fixed = 0.0;
    double shares = 0.0;
    for (const Column &c : std::as_const(m_columns)) {
        fixed += c.width;
        shares += c.share;
    }
    // Fixed columns wider than the table leave nothing to share; shared columns then get zero
    // width rather than a negative one.
    const double flexible = std::max(0.0, m_width - fixed);
    m_widths.clear();
    // Example: width 500, fixed columns 40 and 60, shared columns with shares 1 and 3: flexible is
    // 400, so they get 100 and 300.
    for (const Column &c : std::as_const(m_columns))
        m_widths.append(
            c.width > 0.0 ? c.width : (shares > 0.0 ? flexible * c.share / shares : 0.0));
    // Must run before any row is wrapped, because the wrap widths are read from m_widths.
    fitWords();

    // Measured on m_device so that row heights are in the same units as the widths.
    m_lineHeight = QFontMetricsF(m_style.cellFont, m_device).height();
    m_headerLineHeight = QFontMetricsF(m_style.headerFont, m_device).height();
    m_header = layoutRow(m_headers, m_style.headerFont, m_headerLineHeight);
    m_rows.clear();
    m_rows.reserve(m_cells.size());
    for (const QStringList &cells : std::as_const(m_cells))
        m_rows.append(layoutRow(cells, m_style.cellFont, m_lineHeight));
}

void PdfTable::fitWords()
{
    // The shared columns keep at least this part of their width for the fixed ones' words.
    constexpr double keptShare = 0.6;
    // Each shared column may give up at most 40% of its width (1 − keptShare); the fixed columns'
    // shortfalls are paid from that pool.
    const QFontMetricsF headerMetrics(m_style.headerFont, m_device);
    const QFontMetricsF cellMetrics(m_style.cellFont, m_device);
    const auto widestWord = [](const QString &text, const QFontMetricsF &metrics) {
        double widest = 0.0;
        for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word.toString()));
        return widest;
    };
    QList<double> growth(m_widths.size(), 0.0);
    double wanted = 0.0;
    double room = 0.0;
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        // Shared columns add to the room and are never grown themselves.
        if (m_columns.at(c).width <= 0.0) {
            room += m_widths.at(c) * (1.0 - keptShare);
            continue;
        }
        double need = widestWord(m_headers.at(c), headerMetrics);
        for (const QStringList &row : std::as_const(m_cells)) {
            if (c < row.size())
                need = std::max(need, widestWord(row.at(c), cellMetrics));
        }
        // The need covers padding on both sides plus half a point of slack. Example: a widest word
        // of 30 in a column of 30 with padX 3 wants 6.5 more.
        growth[c] = std::max(0.0, need + 2 * m_style.padX + 0.5 - m_widths.at(c));
        wanted += growth.at(c);
    }
    // Nothing to do when every fixed column already fits, or when no shared column has anything to
    // give.
    if (wanted <= 0.0 || room <= 0.0)
        return;
    // The smallest needs first: many short words ("PENDING", "+0.100") fit whole before one
    // very long one takes the room.
    QList<qsizetype> order;
    for (qsizetype c = 0; c < growth.size(); ++c) {
        if (growth.at(c) > 0.0)
            order << c;
    }
    std::stable_sort(order.begin(), order.end(),
        [&growth](qsizetype a, qsizetype b) { return growth.at(a) < growth.at(b); });
    // Columns take their whole growth in order until the room runs out; the last one may get only
    // part of it, and the rest get nothing.
    double given = 0.0;
    for (const qsizetype c : std::as_const(order)) {
        const double step = std::min(growth.at(c), room - given);
        if (step <= 0.0)
            break;
        m_widths[c] += step;
        given += step;
    }
    double shares = 0.0;
    for (const Column &c : std::as_const(m_columns))
        shares += c.share;
    // Whatever was given is taken back from the shared columns in proportion to their share.
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).width <= 0.0 && shares > 0.0)
            m_widths[c] -= given * m_columns.at(c).share / shares;
    }
}

QStringList PdfTable::wrap(
    const QString &text, const QFont &plainFont, double width, QPaintDevice *device)
{
    QStringList lines;
    // An empty text yields no lines; its row still gets at least one line of height from
    // layoutRow.
    if (text.isEmpty())
        return lines;
    // Measures with the font ReportFonts picks for this very text, so the widths match what
    // paintRow draws.
    const QFont font = ReportFonts::forText(plainFont, text);
    const QFontMetricsF metrics(font, device);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone carriage returns also start a new paragraph, and tabs count as single spaces.
    normalised.replace(u'\r', u'\n');
    normalised.replace(u'\t', u' ');
    const QStringList paragraphs = normalised.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        // Most cells fit on one line; they skip the line breaker.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A cell narrower than its padding would give a width of zero or less; at least 1
            // keeps the line breaker working.
            line.setLineWidth(std::max(1.0, width));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

PdfTable::Row PdfTable::layoutRow(
    const QStringList &cells, const QFont &font, double lineHeight) const
{
    Row row;
    // Starting at 1 gives a row of empty cells one line of height.
    qsizetype tallest = 1;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        // Missing trailing cells are treated as empty; cells beyond the last column are ignored.
        const QString text = c < cells.size() ? cells.at(c) : QString();
        QStringList lines = wrap(text, font, m_widths.at(c) - 2 * m_style.padX, m_device);
        tallest = std::max(tallest, lines.size());
        row.cells.append(std::move(lines));
    }
    // Example: 3 lines of height 10 with padY 2 give 34; a single line gives 14, which rises to
    // the default minRowHeight of 16.
    row.height = std::max(m_style.minRowHeight, double(tallest) * lineHeight + 2 * m_style.padY);
    return row;
}

QList<std::pair<qsizetype, qsizetype>> PdfTable::paginate(double pageHeight)
{
    layout();
    QList<std::pair<qsizetype, qsizetype>> pages;
    qsizetype begin = 0;
    // The header row is repeated on every page, so only the rest of the page holds rows.
    const double room = pageHeight - m_header.height;
    // The pages.isEmpty() test gives a table without rows one page of range [0, 0).
    while (begin < m_rows.size() || pages.isEmpty()) {
        double used = 0.0;
        qsizetype end = begin;
        // A row taller than a whole page still gets a page of its own rather than none.
        while (end < m_rows.size() && (end == begin || used + m_rows.at(end).height <= room)) {
            used += m_rows.at(end).height;
            ++end;
        }
        pages.append({begin, end});
        // Only possible when there are no rows at all, which ends the loop after that single empty
        // page.
        if (end == begin)
            break;
        begin = end;
    }
    return pages;
}

void PdfTable::paintRow(QPainter &painter, const Row &row, double top, const QFont &font,
    const QColor &text, const QColor &fill, bool centred) const
{
    const QFontMetricsF metrics(font, m_device);
    const double lineHeight = metrics.height();
    double x = 0.0;
    const QPen gridPen(m_style.grid, 0.5);
    painter.setFont(font);
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QRectF cell(x, top, m_widths.at(c), row.height);
        // Transparent fills are skipped so that the page shows through.
        if (fill.alpha() > 0)
            painter.fillRect(cell, fill);
        painter.setPen(gridPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        painter.setPen(text);
        // Example of the centring: a 40-high header with padY 2 and one line of height 12 moves
        // the baseline down by (40 − 4 − 12) / 2 = 12.
        double baseline = top + m_style.padY + metrics.ascent();
        if (centred) {
            // Header texts sit in the middle of their cell.
            baseline
                += (row.height - 2 * m_style.padY - double(row.cells.at(c).size()) * lineHeight)
                / 2.0;
        }
        for (const QString &line : row.cells.at(c)) {
            double left = cell.left() + m_style.padX;
            if (centred)
                left = cell.left() + (cell.width() - metrics.horizontalAdvance(line)) / 2.0;
            const bool shaped = ReportFonts::needsShaping(line);
            // Text that needs shaping is drawn with the font ReportFonts picks for it; the cell
            // font is restored for the next line.
            if (shaped)
                painter.setFont(ReportFonts::forText(font, line));
            painter.drawText(QPointF(left, baseline), line);
            if (shaped)
                painter.setFont(font);
            baseline += lineHeight;
        }
        x += m_widths.at(c);
    }
}

double PdfTable::paint(
    QPainter &painter, const QPointF &topLeft, qsizetype begin, qsizetype end) const
{
    // paint is const and cannot lay out, so paginate or another laying-out call must have run.
    Q_ASSERT(m_laidOut);
    painter.save();
    painter.translate(topLeft);
    double y = 0.0;
    paintRow(
        painter, m_header, y, m_style.headerFont, m_style.headerText, m_style.headerFill, true);
    y += m_header.height;
    for (qsizetype i = begin; i < end; ++i) {
        // Counted from 1: the first data row is odd.
        const QColor &fill = (i + 1) % 2 == 0 ? m_style.evenFill : m_style.oddFill;
        paintRow(painter, m_rows.at(i), y, m_style.cellFont, m_style.cellText, fill, false);
        y += m_rows.at(i).height;
    }
    painter.restore();
    // y was counted in translated coordinates, so the top is added back to give the bottom edge on
    // the page.
    return topLeft.y() + y;
}

} // namespace markora
