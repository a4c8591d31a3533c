#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QPainter;
class QPaintDevice;

namespace markora {

// A flowing table for the PDF reports: fixed and shared column widths, text that wraps inside
// its cell (at word boundaries, or anywhere when a word is wider than the cell) so that it is
// never cut and never runs into the next cell, rows that grow to fit, alternating fills and a
// header row repeated on every page. A fixed column too narrow for its longest word ("+0.100",
// "PENDING") grows to fit it as far as the shared columns can give up room, so words break
// only where the page has no room left.
class PdfTable final
{
public:
    struct Column
    {
        QString header;
        // Points; 0 means the column takes its share of what the fixed columns leave.
        double width = 0.0;
        double share = 0.0;
    };

    struct Style
    {
        QFont headerFont;
        QFont cellFont;
        QColor headerFill;
        QColor headerText = Qt::white;
        QColor cellText = QColor(0xFF212121);
        // Data rows are counted from 1: odd rows take oddFill, even rows evenFill.
        QColor oddFill = Qt::transparent;
        QColor evenFill = Qt::transparent;
        QColor grid = QColor(0xFFCFD8DC);
        double padX = 3.0;
        double padY = 2.0;
        double minRowHeight = 16.0;
    };

    // Measures on the device the table will be painted on, so that widths are in its units.
    PdfTable(QList<Column> columns, Style style, double width, QPaintDevice *device);

    void addRow(const QStringList &cells);
    qsizetype rowCount() const { return m_cells.size(); }
    // Widths and row heights are settled on first use, once every row is known.
    QList<double> columnWidths();
    double headerHeight();

    // The rows each page holds when every page has the given height for the table, header
    // row included. A table without rows still has one page (its header row).
    QList<std::pair<qsizetype, qsizetype>> paginate(double pageHeight);
    // Paints the header row and rows [begin, end) from the top-left corner (after paginate);
    // returns the bottom edge.
    double paint(QPainter &painter, const QPointF &topLeft, qsizetype begin, qsizetype end) const;

    // The lines a text breaks into within a width, on a device.
    static QStringList wrap(
        const QString &text, const QFont &font, double width, QPaintDevice *device);

private:
    struct Row
    {
        QList<QStringList> cells;
        double height = 0.0;
    };

    void layout();
    void fitWords();
    Row layoutRow(const QStringList &cells, const QFont &font, double lineHeight) const;
    void paintRow(QPainter &painter, const Row &row, double top, const QFont &font,
        const QColor &text, const QColor &fill, bool centred) const;

    QList<Column> m_columns;
    Style m_style;
    QPaintDevice *m_device;
    QList<double> m_widths;
    double m_width;
    double m_lineHeight = 0.0;
    double m_headerLineHeight = 0.0;
    QStringList m_headers;
    QList<QStringList> m_cells;
    bool m_laidOut = false;
    Row m_header;
    QList<Row> m_rows;
};

} // namespace markora
