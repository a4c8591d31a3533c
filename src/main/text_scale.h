#pragma once

#include "main/app_export.h"

#include <optional>

namespace markora {

// The platform's text scale factor (accessibility "make text bigger"), when it has one.
std::optional<double> platformTextScaleFactor();

// The factor the interface applies: the platform's clamped to 0.8 … 1.2, 1.0 when it has none.
MARKORA_APP_EXPORT double clampedTextScale(std::optional<double> platformFactor);

} // namespace markora
