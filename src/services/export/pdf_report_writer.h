#pragma once

#include "models/balloon.h"
#include "services/export/export_formats.h"
#include "services/export/report_context.h"
#include "services/export/report_sheet.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <utility>

class QPainter;

namespace markora {

// The PDF report: a page for every ballooned drawing page (in sheet order), then the
// characteristic table flowing over as many pages as it needs, each with the header box and
// the footer.
// Safe on any thread.
class PdfReportWriter final
{
public:
    struct Options
    {
        // PNG bytes of the captured drawing, or empty. Pictured only when no ballooned page
        // can be drawn from the drawing files themselves.
        QByteArray picture = {};
        // Draws the balloons on the pictured pages; the registered painter when empty.
        ReportBalloonPainter paintBalloons = {};
        bool includeDrawing = true;
        bool includeTable = true;
        bool landscape = true;
        ReportPageFormat format = {};
    };

    static constexpr double compactWidthLimit = 750.0;

    static QByteArray generate(
        const QList<Balloon> &balloons, const ReportContext &context, const Options &options);

    // Whether a format, turned as asked, gets the compact table.
    static bool isCompact(const ReportPageFormat &format, bool landscape);
    // The cells of one balloon's table row, in column order.
    static QStringList rowCells(const Balloon &balloon);
};

// Draws "Label: value" lines: the label in bold and its own colour, the value after it,
// wrapping under itself when it is longer than the width. Returns the height used; with
// paint false it only measures.
double paintLabelledLines(QPainter &painter, const QList<std::pair<QString, QString>> &lines,
    const QPointF &topLeft, double width, double points, bool paint = true);

} // namespace markora
