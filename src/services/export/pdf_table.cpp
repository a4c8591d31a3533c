#include "services/export/pdf_table.h"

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
    double fixed = 0.0;
    double shares = 0.0;
    for (const Column &c : std::as_const(m_columns)) {
        fixed += c.width;
        shares += c.share;
    }
    const double flexible = std::max(0.0, width - fixed);
    for (const Column &c : std::as_const(m_columns))
        m_widths.append(c.width > 0.0 ? c.width : (shares > 0.0 ? flexible * c.share / shares : 0.0));

    m_lineHeight = QFontMetricsF(m_style.cellFont, m_device).height();
    m_headerLineHeight = QFontMetricsF(m_style.headerFont, m_device).height();
    QStringList headers;
    for (const Column &c : std::as_const(m_columns))
        headers << c.header;
    m_header = layoutRow(headers, m_style.headerFont, m_headerLineHeight);
}

QStringList PdfTable::wrap(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const QFontMetricsF metrics(font, device);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
            line.setLineWidth(std::max(1.0, width));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

PdfTable::Row PdfTable::layoutRow(const QStringList &cells, const QFont &font, double lineHeight) const
{
    Row row;
    qsizetype tallest = 1;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QString text = c < cells.size() ? cells.at(c) : QString();
        QStringList lines = wrap(text, font, m_widths.at(c) - 2 * m_style.padX, m_device);
        tallest = std::max(tallest, lines.size());
        row.cells.append(std::move(lines));
    }
    row.height = std::max(m_style.minRowHeight, double(tallest) * lineHeight + 2 * m_style.padY);
    return row;
}

void PdfTable::addRow(const QStringList &cells)
{
    m_rows.append(layoutRow(cells, m_style.cellFont, m_lineHeight));
}

QList<std::pair<qsizetype, qsizetype>> PdfTable::paginate(double pageHeight) const
{
    QList<std::pair<qsizetype, qsizetype>> pages;
    qsizetype begin = 0;
    const double room = pageHeight - m_header.height;
    while (begin < m_rows.size() || pages.isEmpty()) {
        double used = 0.0;
        qsizetype end = begin;
        // A row taller than a whole page still gets a page of its own rather than none.
        while (end < m_rows.size() && (end == begin || used + m_rows.at(end).height <= room)) {
            used += m_rows.at(end).height;
            ++end;
        }
        pages.append({begin, end});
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
        if (fill.alpha() > 0)
            painter.fillRect(cell, fill);
        painter.setPen(gridPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        painter.setPen(text);
        double baseline = top + m_style.padY + metrics.ascent();
        if (centred) {
            // Header texts sit in the middle of their cell.
            baseline += (row.height - 2 * m_style.padY - double(row.cells.at(c).size()) * lineHeight) / 2.0;
        }
        for (const QString &line : row.cells.at(c)) {
            double left = cell.left() + m_style.padX;
            if (centred)
                left = cell.left() + (cell.width() - metrics.horizontalAdvance(line)) / 2.0;
            painter.drawText(QPointF(left, baseline), line);
            baseline += lineHeight;
        }
        x += m_widths.at(c);
    }
}

double PdfTable::paint(QPainter &painter, const QPointF &topLeft, qsizetype begin, qsizetype end) const
{
    painter.save();
    painter.translate(topLeft);
    double y = 0.0;
    paintRow(painter, m_header, y, m_style.headerFont, m_style.headerText, m_style.headerFill, true);
    y += m_header.height;
    for (qsizetype i = begin; i < end; ++i) {
        // Counted from 1: the first data row is odd.
        const QColor &fill = (i + 1) % 2 == 0 ? m_style.evenFill : m_style.oddFill;
        paintRow(painter, m_rows.at(i), y, m_style.cellFont, m_style.cellText, fill, false);
        y += m_rows.at(i).height;
    }
    painter.restore();
    return topLeft.y() + y;
}

} // namespace markora
