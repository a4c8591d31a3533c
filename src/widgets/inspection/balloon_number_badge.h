#pragma once

#include "models/balloon.h"

#include <QPixmap>

class QLayout;

namespace markora {

enum class BadgeDigits { byLuminance, black };

// A balloon's number in a circle of its colour, as the plan sheet and the properties panel
// head themselves with it.
QPixmap balloonNumberBadge(
    const Balloon &balloon, int size, qreal dpr, BadgeDigits digits = BadgeDigits::byLuminance);

// Empties a layout whose widgets may still be handling the event that asked for it: they
// leave the layout now and are deleted later.
void clearLayoutLater(QLayout *layout);

} // namespace markora
