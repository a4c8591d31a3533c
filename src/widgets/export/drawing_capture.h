#pragma once

#include "main/app_export.h"

#include "models/balloon.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

class QPainter;

namespace markora {

// The ballooned drawing as the reports show it: the whole 1200 x 900 canvas with its page,
// balloons and annotations, turned like the view, at pixel ratio 2 and independent of zoom
// and pan. Painted directly from the layers' inputs rather than grabbed from the screen, so
// there is never a selection mark, a tool preview or the minimap in it. Safe on any thread.
class MARKORA_APP_EXPORT DrawingCapture final
{
public:
    static constexpr double pixelRatio = 2.0;

    struct Inputs
    {
        // The page image; null for the demo drawing, which is painted in vector.
        QImage page = {};
        bool demoPage = false;
        // The balloons of the shown page as the overlay draws them (visible ones).
        QList<Balloon> balloons = {};
        bool showBalloons = true;
        bool showLeaderLines = true;
        int quarterTurns = 0;
        // Paints the annotation layer in canvas units, when it is shown.
        std::function<void(QPainter &)> annotations = {};
    };

    // 2400 x 1800, or 1800 x 2400 after an odd number of quarter turns.
    static QSize pictureSize(int quarterTurns);
    static QImage render(const Inputs &inputs);
    static QByteArray encodePng(const QImage &image);
    // The balloons of one page in canvas units, leader lines shown, nothing selected: how a
    // report pictures them on its drawing pages.
    static void paintBalloons(QPainter &painter, const QList<Balloon> &balloons);
};

} // namespace markora
