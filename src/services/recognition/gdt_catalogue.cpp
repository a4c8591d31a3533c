/*
 * Serves fixed GD&T reference data from two compile-time tables. One table has a row per GdtSymbol
 * with its name, glyph, category, summary and rule text; the other has a row per GdtCategory with
 * its name, colour, datum rule and chip colour. Each accessor finds its row through entry() or
 * categoryEntry() and copies the stored UTF-16 text into a new QString. A symbol's category colour
 * is looked up through its category, so it always matches the category's own colour. The reference
 * sheet's list comes from symbolsIn(), which filter() then narrows by a case-insensitive substring
 * search.
 */
#include "services/recognition/gdt_catalogue.h"

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// One catalogue row for a symbol. The views point at string literals, which live for the whole
// program, so rows never dangle.
struct Entry
{
    std::u16string_view displayName;
    std::u16string_view glyph;
    GdtCategory category;
    // A short line of text. It is kept apart from the longer rule text, and only the rule text is
    // searched by filter().
    std::u16string_view summary;
    std::u16string_view rule;
};

// In GdtSymbol order.
constexpr std::array<Entry, enumCount<GdtSymbol>()> kEntries {{
    {u"Straightness", u"\u27F6", GdtCategory::form,
        u"2 parallel lines \u2014 Form, no datum reference",
        u"Straightness (Surface) \u2014 Form control with 2 parallel lines. No datum."},
    {u"Straightness (DML)", u"\u27F6", GdtCategory::form,
        u"Derived Median Line \u2014 with \u24DC modifier",
        u"Straightness (DML) \u2014 Derived Median Line with MMC \u24DC modifier. No datum."},
    {u"Flatness", u"\u23E5", GdtCategory::form,
        u"2 parallel planes \u2014 Form, no datum reference",
        u"Flatness (Surface) \u2014 Form control with 2 parallel planes. No datum."},
    {u"Flatness (DMP)", u"\u23E5", GdtCategory::form,
        u"Derived Median Plane \u2014 with \u24DC modifier",
        u"Flatness (DMP) \u2014 Derived Median Plane with MMC \u24DC modifier. No datum."},
    {u"Circularity", u"\u25CB", GdtCategory::form, u"2 concentric circles in cross-section",
        u"Circularity (Roundness) \u2014 2 concentric circles in planar cross-section. No datum."},
    {u"Cylindricity", u"\u232D", GdtCategory::form, u"2 concentric cylinders bounding 3D surface",
        u"Cylindricity \u2014 2 concentric cylinders bounding entire surface. No datum."},
    {u"Parallelism", u"\u2225", GdtCategory::orientation, u"2 parallel planes parallel to datum",
        u"Parallelism \u2014 Orientation control with 2 parallel planes/cylinders parallel to "
        u"datum."},
    {u"Perpendicularity", u"\u22A5", GdtCategory::orientation,
        u"2 parallel planes 90\u00B0 to datum",
        u"Perpendicularity (Surface) \u2014 2 parallel planes 90\u00B0 perpendicular to datum."},
    {u"Perpendicularity (FOS)", u"\u22A5", GdtCategory::orientation,
        u"Cylindrical zone with \u24DC modifier",
        u"Perpendicularity (FOS) \u2014 Cylindrical tolerance zone with MMC \u24DC modifier."},
    {u"Angularity", u"\u2220", GdtCategory::orientation, u"2 parallel planes at specified angle",
        u"Angularity \u2014 2 parallel planes oriented at specified basic angle to datum."},
    {u"Profile of a Line", u"\u2312", GdtCategory::profile,
        u"Uniform linear boundary of true profile",
        u"Profile of a Line \u2014 2D cross-sectional boundary along true curve profile."},
    {u"Profile of a Surface", u"\u2313", GdtCategory::profile, u"Uniform 3D surface boundary",
        u"Profile of a Surface \u2014 3D uniform envelope boundary across true 3D surface."},
    {u"Position", u"\u2295", GdtCategory::location, u"Cylindrical/planar zone at true position",
        u"Position (True Position) \u2014 Cylindrical or planar zone at exact theoretical "
        u"location."},
    {u"Position (MMC)", u"\u2295", GdtCategory::location,
        u"Position with Maximum Material Condition",
        u"Position (MMC) \u2014 True position with Maximum Material Condition bonus tolerance."},
    {u"Concentricity", u"\u25CE", GdtCategory::location, u"Coaxial center-point alignment",
        u"Concentricity \u2014 Coaxial center-point alignment of all diametrical cross sections."},
    {u"Symmetry", u"\u2261", GdtCategory::location, u"Median points aligned with datum plane",
        u"Symmetry \u2014 Median points of all opposed elements aligned with datum center plane."},
    {u"Runout", u"\u2197", GdtCategory::runout, u"Circular runout during 360\u00B0 rotation",
        u"Circular Runout \u2014 Total indicator reading when part rotated 360\u00B0 on datum "
        u"axis."},
    {u"Total Runout", u"\u21D7", GdtCategory::runout,
        u"Total surface runout during 360\u00B0 rotation",
        u"Total Runout \u2014 Composite control over entire cylindrical or planar surface during "
        u"360\u00B0 rotation."},
}};

struct CategoryEntry
{
    std::u16string_view name;
    // The category colour returned by categoryColor(). The chip colour below is used only for the
    // reference sheet's filter chips.
    QRgb color;
    std::u16string_view datumRule;
    QRgb chipColor;
};

// Rows are found by GdtCategory value, so their order must follow the enum: form, orientation,
// profile, location, runout.
constexpr std::array<CategoryEntry, 5> kCategories {{
    {u"Form", 0xFF4CAF50, u"No Datum", 0xFF10B981},
    {u"Orientation", 0xFFFF9800, u"Datum Required", 0xFFF59E0B},
    {u"Profile", 0xFF9C27B0, u"Datum Optional", 0xFF8B5CF6},
    {u"Location", 0xFF2196F3, u"Datum Required", 0xFF06B6D4},
    {u"Runout", 0xFFF44336, u"Datum Required", 0xFFEF4444},
}};

// The chip colour for the "All" chip, which is written as std::nullopt and has no category row.
constexpr QRgb kAllChipColor = 0xFF3B82F6;

QString text(std::u16string_view view)
{
    // fromUtf16 copies the characters, so every accessor returns a string the caller owns.
    return QString::fromUtf16(view.data(), qsizetype(view.size()));
}

const Entry &entry(GdtSymbol symbol)
{
    const auto index = static_cast<std::size_t>(symbol);
    // An index past the table falls back to row 0 (Straightness), so at() never throws here.
    return kEntries.at(index < kEntries.size() ? index : 0);
}

const CategoryEntry &categoryEntry(GdtCategory category)
{
    const auto index = static_cast<std::size_t>(category);
    // An out-of-range category falls back to row 0 (Form).
    return kCategories.at(index < kCategories.size() ? index : 0);
}

} // namespace

QString GdtCatalogue::displayName(GdtSymbol symbol)
{
    return text(entry(symbol).displayName);
}

QString GdtCatalogue::glyph(GdtSymbol symbol)
{
    return text(entry(symbol).glyph);
}

GdtCategory GdtCatalogue::category(GdtSymbol symbol)
{
    return entry(symbol).category;
}

QColor GdtCatalogue::categoryColor(GdtSymbol symbol)
{
    // Goes through the symbol's category, so two symbols in the same category always get the same
    // colour.
    return categoryColor(category(symbol));
}

QString GdtCatalogue::ruleText(GdtSymbol symbol)
{
    return text(entry(symbol).rule);
}

QString GdtCatalogue::summary(GdtSymbol symbol)
{
    return text(entry(symbol).summary);
}

QString GdtCatalogue::categoryName(GdtCategory category)
{
    return text(categoryEntry(category).name);
}

QColor GdtCatalogue::categoryColor(GdtCategory category)
{
    return QColor::fromRgba(categoryEntry(category).color);
}

QString GdtCatalogue::datumRule(GdtCategory category)
{
    return text(categoryEntry(category).datumRule);
}

QList<std::optional<GdtCategory>> GdtCatalogue::filterChips()
{
    // std::nullopt stands for "All" and comes first. The five categories follow in enum order.
    return {std::nullopt, GdtCategory::form, GdtCategory::orientation, GdtCategory::profile,
        GdtCategory::location, GdtCategory::runout};
}

QString GdtCatalogue::filterChipName(std::optional<GdtCategory> category)
{
    return category ? categoryName(*category) : u"All"_s;
}

QColor GdtCatalogue::filterChipColor(std::optional<GdtCategory> category)
{
    // With no category there is no row to read, so the fixed "All" colour is used.
    return QColor::fromRgba(category ? categoryEntry(*category).chipColor : kAllChipColor);
}

QList<GdtSymbol> GdtCatalogue::symbolsIn(std::optional<GdtCategory> category)
{
    // Catalogue order is GdtSymbol order and the categories are contiguous in it, so "All"
    // (the five lists joined in chip order) is simply every symbol.
    QList<GdtSymbol> symbols;
    // Walking the enum in order keeps catalogue order. With no category, every symbol is kept.
    for (const GdtSymbol symbol : enumValues<GdtSymbol>()) {
        if (!category || entry(symbol).category == *category)
            symbols.append(symbol);
    }
    return symbols;
}

QList<GdtSymbol> GdtCatalogue::filter(std::optional<GdtCategory> category, QStringView search)
{
    const QList<GdtSymbol> listed = symbolsIn(category);
    // Trimming and lower-casing make " FLAT " and "flat" the same search. A blank search returns
    // the category's full list unchanged.
    const QString needle = search.trimmed().toString().toLower();
    if (needle.isEmpty())
        return listed;
    QList<GdtSymbol> kept;
    for (const GdtSymbol symbol : listed) {
        // Each field is lower-cased before the substring test. For example, "form" matches all six
        // Form symbols by category name, and also Profile of a Surface, whose rule text contains
        // "uniform". The summary is not searched.
        const bool hit = displayName(symbol).toLower().contains(needle)
            || categoryName(GdtCatalogue::category(symbol)).toLower().contains(needle)
            || ruleText(symbol).toLower().contains(needle)
            || glyph(symbol).toLower().contains(needle);
        if (hit)
            kept.append(symbol);
    }
    return kept;
}

} // namespace markora
