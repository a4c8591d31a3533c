#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <array>

namespace markora {

// The page sizes the PDF studio offers, in the order it lists them.
enum class ExportPageSize { a3, a4, a5, tabloid, letter, legal };
enum class ExportOrientation { landscape, portrait, bestFit };
enum class ExportLayoutMode { both, drawingOnly, tableOnly };

struct ExportPageSizeInfo
{
    ExportPageSize value;
    QString label;
    QString description;
};

class ExportFormats final
{
public:
    static const std::array<ExportPageSize, 6> &pageSizes();
    static const std::array<ExportOrientation, 3> &orientations();
    static const std::array<ExportLayoutMode, 3> &layouts();

    static QString label(ExportPageSize size);
    static QString description(ExportPageSize size);
    static QPageSize pageSize(ExportPageSize size);
    // The format's own page margins in points. They only decide whether the table is compact;
    // the report's pages use margins of their own.
    static QMarginsF formatMargins(ExportPageSize size);

    static QString label(ExportOrientation orientation);
    static QString icon(ExportOrientation orientation);
    // Best fit gives landscape pages, like landscape.
    static bool isLandscape(ExportOrientation orientation)
    {
        return orientation != ExportOrientation::portrait;
    }

    static QString label(ExportLayoutMode layout);
    static QString icon(ExportLayoutMode layout);
    static bool includesDrawing(ExportLayoutMode layout)
    {
        return layout != ExportLayoutMode::tableOnly;
    }
    static bool includesTable(ExportLayoutMode layout)
    {
        return layout != ExportLayoutMode::drawingOnly;
    }
};

// A page format as the PDF report takes it: the paper and the margins of the format.
struct ReportPageFormat
{
    QPageSize pageSize = QPageSize(QPageSize::A3);
    QMarginsF formatMargins = {56.69, 56.69, 56.69, 56.69};

    static ReportPageFormat of(ExportPageSize size)
    {
        return {ExportFormats::pageSize(size), ExportFormats::formatMargins(size)};
    }
};

} // namespace markora
