#pragma once

#include <QSize>
#include <QSizeF>

namespace markora {

// A page is rasterised whole: past this many pixels the image no longer fits what the
// rasteriser and QImage will allocate (a 200 × 200 inch sheet at 150 dpi is 900 megapixels),
// and a page that fails to allocate shows blank. 64 megapixels is a 8000 × 8000 raster.
inline constexpr qint64 kPageRasterBudgetPixels = 64'000'000;

// The resolution to render a page of this size (in points) at: the one asked for, or the
// highest below it whose raster fits the budget.
double budgetedDpi(QSizeF pagePoints, double dpi, qint64 budget = kPageRasterBudgetPixels);

// The size to decode an image of this size at: its own, or the largest of the same
// proportions that fits the budget.
QSize budgetedImageSize(QSize pixels, qint64 budget = kPageRasterBudgetPixels);

} // namespace markora
