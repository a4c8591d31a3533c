#pragma once

#include "models/balloon.h"
#include "models/drawing.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace markora {

// One drawing page the PDF report pictures, with the balloons that sit on it.
struct PicturedPage
{
    Drawing drawing = {};
    int pageIndex = 0;
    QList<Balloon> balloons = {};
};

// Draws balloons in canvas units (the 1200 x 900 canvas) with the painter's transform, exactly
// as the drawing canvas draws them. The interface owns that painter, so it hands it in.
using ReportBalloonPainter = std::function<void(QPainter &, const QList<Balloon> &)>;

// Pictures drawing pages for the reports: a PDF page goes through the rasteriser's vector
// output straight onto the report's painter (lines stay lines, text stays text), an image
// page is placed at its own resolution without lossy compression, and the balloons are drawn
// on top where the canvas shows them. Keeps each drawing open while it paints its pages;
// use one renderer per thread.
class ReportSheetRenderer final
{
public:
    ReportSheetRenderer();
    ~ReportSheetRenderer();
    Q_DISABLE_COPY_MOVE(ReportSheetRenderer)

    // The ballooned pages of the covered drawings, drawing by drawing in the given order and
    // page by page within each; only visible balloons count. With one covered drawing every
    // balloon belongs to it, whatever its drawing id says.
    static QList<PicturedPage> sheetsOf(
        const QList<Balloon> &balloons, const QList<Drawing> &drawings);

    // The painter the app registers once; reports drawn without one show the pages alone.
    static void setBalloonPainter(ReportBalloonPainter painter);
    static ReportBalloonPainter balloonPainter();

    // Whether the drawing's file can be pictured (a PDF or an image that opens).
    bool canPicture(const Drawing &drawing);
    // Paints the sheet centred in the target (in the painter's units, which must be the
    // device's: the vector output is placed through the viewport) and returns where the
    // picture landed.
    QRectF paint(QPainter &painter, const PicturedPage &sheet, const QRectF &target,
        const ReportBalloonPainter &balloons = {});

private:
    struct Source;
    Source *source(const Drawing &drawing);

    QHash<QString, std::shared_ptr<Source>> m_sources;
};

} // namespace markora
