#pragma once

#include "models/detected_feature.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace markora {

// The unit a drawing's sizes are in, as the drawing itself says it: a note or the title block
// ("DIMENSIONS ARE IN INCHES", "UNLESS OTHERWISE SPECIFIED ALL DIMENSIONS IN MM", a unit box
// reading "mm"), else the way its numbers are written (".250" on inch drawings, "0.25" or
// "0,25" on metric ones). Answers none when the texts do not tell: a guess would label every
// characteristic of the page wrongly.
class DrawingUnits final
{
public:
    DrawingUnits() = delete;

    static QString millimetres() { return QStringLiteral("mm"); }
    static QString inches() { return QStringLiteral("in"); }

    // The unit one text states: a note on the dimensions or units naming a unit, or a box
    // holding only the unit's name.
    static std::optional<QString> statedUnit(const QString &text);
    // The unit of a page from all of its texts: the unit stated most often; when none is
    // stated, the form of its numbers below one where that is clear.
    static std::optional<QString> pageUnit(const QStringList &texts);
    // Gives the features that have no unit yet the page's; angles and roughness keep none,
    // their units are their own.
    static void label(QList<DetectedFeature> &features, const std::optional<QString> &unit);
};

} // namespace markora
