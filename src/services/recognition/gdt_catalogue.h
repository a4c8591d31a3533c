#pragma once

#include "models/enums.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace markora {

enum class GdtCategory { form, orientation, profile, location, runout };

// The fixed facts shown wherever a GD&T characteristic appears: names, the glyph used in
// descriptions and for copying, the category with its colour, and the texts of the reference
// sheet. A category of std::nullopt stands for the reference sheet's "All" chip.
class GdtCatalogue final
{
public:
    GdtCatalogue() = delete;

    static QString displayName(GdtSymbol symbol);
    static QString glyph(GdtSymbol symbol);
    static GdtCategory category(GdtSymbol symbol);
    static QColor categoryColor(GdtSymbol symbol);
    static QString ruleText(GdtSymbol symbol);
    static QString summary(GdtSymbol symbol);

    static QString categoryName(GdtCategory category);
    static QColor categoryColor(GdtCategory category);
    static QString datumRule(GdtCategory category);

    // Chip order of the reference sheet: "All" first, then the five categories.
    static QList<std::optional<GdtCategory>> filterChips();
    static QString filterChipName(std::optional<GdtCategory> category);
    static QColor filterChipColor(std::optional<GdtCategory> category);

    // The symbols of one category (all eighteen for "All") in catalogue order.
    static QList<GdtSymbol> symbolsIn(std::optional<GdtCategory> category);

    // The reference sheet's list: the chosen category, narrowed by the trimmed search text
    // when there is one (display name, category, rule text or glyph, ignoring case).
    static QList<GdtSymbol> filter(std::optional<GdtCategory> category, QStringView search);
};

} // namespace markora
