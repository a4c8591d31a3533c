#pragma once

#include <QRgb>

#include <array>

namespace markora {

// The eight balloon colours offered wherever the user picks a colour for balloons: the tool
// bar's colour picker, the bulk action bar and the shape and colour panel, in the order they
// are shown. A swatch is the current colour when its ARGB value equals the colour exactly.
inline constexpr std::array<QRgb, 8> placementPalette {
    0xFFFFD700,
    0xFFEF4444,
    0xFF38BDF8,
    0xFF10B981,
    0xFFA855F7,
    0xFFFB923C,
    0xFF00D4FF,
    0xFFFFFFFF,
};

} // namespace markora
