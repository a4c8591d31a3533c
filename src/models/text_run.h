#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace markora {

// One word of a PDF page's text layer: a run of glyphs that follow each other along one
// baseline. Page points, y down, on the page as it is shown (its own turn applied).
struct TextRun final
{
    QString text;
    QPointF start; // origin of the first glyph on its baseline
    QPointF end; // origin of the last glyph plus its advance
    QPointF right; // unit vector of the reading direction
    QPointF up; // unit vector from the baseline towards the tops of the glyphs
    double size = 0; // height of the glyph box: ascent plus descent
    double angle = 0; // of `right`, radians

    static constexpr double kAscent = 0.75;
    static constexpr double kDescent = 0.2;
    // Directions closer than this are one direction: the font matrices of one text differ in
    // their last digits.
    static constexpr double kSameDirection = 4.0 * std::numbers::pi / 180;

    std::array<QPointF, 4> corners() const
    {
        const QPointF top = up * (kAscent * size / (kAscent + kDescent));
        const QPointF foot = -up * (kDescent * size / (kAscent + kDescent));
        return {start + top, end + top, end + foot, start + foot};
    }

    QRectF box() const
    {
        const std::array<QPointF, 4> c = corners();
        double x0 = c[0].x(), x1 = x0, y0 = c[0].y(), y1 = y0;
        for (const QPointF &p : c) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }

    // Difference of two reading directions, 0..π.
    static double angleBetween(double a, double b)
    {
        const double d = std::fmod(std::abs(a - b), 2 * std::numbers::pi);
        return d > std::numbers::pi ? 2 * std::numbers::pi - d : d;
    }
};

// The text layer of one page.
struct TextLayerPage final
{
    QSizeF size; // page points, as the page is shown
    QList<TextRun> runs; // in the order the reader met them
};

} // namespace markora
