#pragma once

#include <QRgb>

namespace markora {

// How annotations look. The style is fixed: nothing offers a way to change it, and the viewer
// passes these values to the annotation layer.
struct AnnotationStyle final
{
    QRgb color = 0xFFFF0000;
    double strokeWidth = 2.0;
    double fontSize = 14.0;

    static constexpr AnnotationStyle fixed() { return {}; }
};

} // namespace markora
