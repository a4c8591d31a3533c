#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace markora {

// The recognition dialogs are white whatever the theme, like paper under review; their text,
// fields and buttons carry their own colours so a dark theme's light text never lands on white.
namespace RecognitionDialogStyle {

inline constexpr QRgb purple = 0xFF9333EA;
inline constexpr QRgb teal = 0xFF0D9488;
inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb muted = 0xFF64748B;
inline constexpr QRgb hairline = 0xFFE2E8F0;

// Applies the white sheet; `accent` colours the focused field and the main button.
void apply(QWidget *dialog, const QColor &accent);

} // namespace RecognitionDialogStyle

} // namespace markora
