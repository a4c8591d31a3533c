/*
 * Holds the fixed choices of the PDF export. It gives the page sizes, orientations and layouts as
 * arrays in display order. For each value it also gives a label, a description or an icon name,
 * and for page sizes a Qt page size and the format's margins. Each lookup is a switch over its
 * enum, and the code after a switch serves any value outside the declared ones.
 */
#include "services/export/export_formats.h"

namespace markora {

namespace {

// 2 cm for the ISO sizes, 1 inch for the US ones. Tabloid takes the US inch too, so its
// landscape table is the full one and its portrait table the compact one.
constexpr double isoMargin = 2.0 / 2.54 * 72.0;
// isoMargin works out at 2 / 2.54 × 72, about 56.69 points, the margin a ReportPageFormat starts
// with; inchMargin is 72 points, one inch.
constexpr double inchMargin = 72.0;

} // namespace

const std::array<ExportPageSize, 6> &ExportFormats::pageSizes()
{
    // Built on the first call and returned by reference, so callers iterate one shared array; its
    // order follows the enum's declaration.
    static const std::array<ExportPageSize, 6> all {ExportPageSize::a3, ExportPageSize::a4,
        ExportPageSize::a5, ExportPageSize::tabloid, ExportPageSize::letter, ExportPageSize::legal};
    return all;
}

const std::array<ExportOrientation, 3> &ExportFormats::orientations()
{
    // Best fit comes last, after the two fixed orientations.
    static const std::array<ExportOrientation, 3> all {
        ExportOrientation::landscape, ExportOrientation::portrait, ExportOrientation::bestFit};
    return all;
}

const std::array<ExportLayoutMode, 3> &ExportFormats::layouts()
{
    static const std::array<ExportLayoutMode, 3> all {
        ExportLayoutMode::both, ExportLayoutMode::drawingOnly, ExportLayoutMode::tableOnly};
    return all;
}

QString ExportFormats::label(ExportPageSize size)
{
    switch (size) {
    case ExportPageSize::a3:
        return QStringLiteral("A3");
    case ExportPageSize::a4:
        return QStringLiteral("A4");
    case ExportPageSize::a5:
        return QStringLiteral("A5");
    case ExportPageSize::tabloid:
        return QStringLiteral("Tabloid / ANSI B");
    case ExportPageSize::letter:
        return QStringLiteral("Letter / ANSI A");
    case ExportPageSize::legal:
        return QStringLiteral("Legal");
    }
    // Only a value outside the enum reaches this, and it gets an empty label.
    return {};
}

QString ExportFormats::description(ExportPageSize size)
{
    switch (size) {
    case ExportPageSize::a3:
        // The ISO descriptions put the long side first, while the US ones below put the short side
        // first.
        return QStringLiteral("420 × 297 mm (Recommended)");
    case ExportPageSize::a4:
        return QStringLiteral("297 × 210 mm (Standard)");
    case ExportPageSize::a5:
        return QStringLiteral("210 × 148 mm (Compact)");
    case ExportPageSize::tabloid:
        return QStringLiteral("11 × 17 in (US Engineering)");
    case ExportPageSize::letter:
        return QStringLiteral("8.5 × 11 in (US Standard)");
    case ExportPageSize::legal:
        return QStringLiteral("8.5 × 14 in");
    }
    return {};
}

QPageSize ExportFormats::pageSize(ExportPageSize size)
{
    switch (size) {
    case ExportPageSize::a3:
        return QPageSize(QPageSize::A3);
    case ExportPageSize::a4:
        return QPageSize(QPageSize::A4);
    case ExportPageSize::a5:
        return QPageSize(QPageSize::A5);
    case ExportPageSize::tabloid:
        return QPageSize(QPageSize::Tabloid);
    case ExportPageSize::letter:
        return QPageSize(QPageSize::Letter);
    case ExportPageSize::legal:
        return QPageSize(QPageSize::Legal);
    }
    // A value outside the enum gets A3, the paper a ReportPageFormat starts with.
    return QPageSize(QPageSize::A3);
}

QMarginsF ExportFormats::formatMargins(ExportPageSize size)
{
    switch (size) {
    case ExportPageSize::a3:
    case ExportPageSize::a4:
    case ExportPageSize::a5:
        return {isoMargin, isoMargin, isoMargin, isoMargin};
    case ExportPageSize::tabloid:
    case ExportPageSize::letter:
    case ExportPageSize::legal:
        // The US sizes break out to the one-inch margin below; a value outside the enum lands
        // there as well.
        break;
    }
    return {inchMargin, inchMargin, inchMargin, inchMargin};
}

QString ExportFormats::label(ExportOrientation orientation)
{
    switch (orientation) {
    case ExportOrientation::landscape:
        return QStringLiteral("Landscape");
    case ExportOrientation::portrait:
        return QStringLiteral("Portrait");
    case ExportOrientation::bestFit:
        return QStringLiteral("Best Fit (Auto)");
    }
    return {};
}

// These are icon names returned as text for the caller to resolve; nothing is loaded here.
QString ExportFormats::icon(ExportOrientation orientation)
{
    switch (orientation) {
    case ExportOrientation::landscape:
        return QStringLiteral("crop_landscape");
    case ExportOrientation::portrait:
        return QStringLiteral("crop_portrait");
    case ExportOrientation::bestFit:
        return QStringLiteral("aspect_ratio");
    }
    return {};
}

QString ExportFormats::label(ExportLayoutMode layout)
{
    switch (layout) {
    case ExportLayoutMode::both:
        return QStringLiteral("Drawing + Table");
    case ExportLayoutMode::drawingOnly:
        return QStringLiteral("Drawing Only");
    case ExportLayoutMode::tableOnly:
        return QStringLiteral("Table Only");
    }
    return {};
}

QString ExportFormats::icon(ExportLayoutMode layout)
{
    switch (layout) {
    case ExportLayoutMode::both:
        return QStringLiteral("dashboard");
    case ExportLayoutMode::drawingOnly:
        return QStringLiteral("image");
    case ExportLayoutMode::tableOnly:
        return QStringLiteral("table_rows");
    }
    return {};
}

} // namespace markora
