/*
 * Lowers a render resolution or a decode size until the raster's pixel count fits the budget.
 */
#include "common/page_raster_budget.h"

#include <cmath>

namespace markora {

double budgetedDpi(QSizeF pagePoints, double dpi, qint64 budget)
{
    const double widthInches = pagePoints.width() / 72.0;
    const double heightInches = pagePoints.height() / 72.0;
    if (!(widthInches > 0) || !(heightInches > 0) || !(dpi > 0) || budget <= 0)
        return dpi;
    // The rasteriser rounds each side up to whole pixels.
    const auto pixels
        = [&](double at) { return std::ceil(widthInches * at) * std::ceil(heightInches * at); };
    // Example: a 612 × 792 point page is 8.5 × 11 inches; at 300 dpi that is 2550 × 3300, or
    // 8,415,000 pixels, within the default budget, so 300 is returned.
    if (pixels(dpi) <= double(budget))
        return dpi;
    double fitted = std::sqrt(double(budget) / (widthInches * heightInches));
    // Rounding each side up can push the square-root estimate past the budget, so the resolution
    // steps down 0.1% at a time until it fits.
    while (fitted > 0 && pixels(fitted) > double(budget))
        fitted *= 0.999;
    return fitted;
}

QSize budgetedImageSize(QSize pixels, qint64 budget)
{
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() <= budget)
        return pixels;
    const double scale
        = std::sqrt(double(budget) / (double(pixels.width()) * double(pixels.height())));
    QSize fitted(qMax(1, int(pixels.width() * scale)), qMax(1, int(pixels.height() * scale)));
    // Truncation can still leave the size too large, so both sides shrink by one pixel at a time,
    // never below 1.
    while (qint64(fitted.width()) * fitted.height() > budget)
        fitted = QSize(qMax(1, fitted.width() - 1), qMax(1, fitted.height() - 1));
    return fitted;
}

} // namespace markora
