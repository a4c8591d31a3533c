/*
 * Declares the stored enumerations and their EnumTraits name tables. The enum_names.h helpers turn
 * a value into the name at its index and back, so each names entry must sit at the same position
 * as its enumerator. Each array must also hold exactly as many names as its enum has values.
 * Renaming an entry changes the stored text, and enumFromName will no longer match text written
 * under the old name.
 */
#pragma once

#include "models/enum_names.h"

namespace markora {

enum class ProjectStatus { inProgress, underReview, approvedFai, completed };
enum class DrawingType { pdf, png, jpg };
enum class BalloonShape { circle, square, triangle, hexagon };
enum class InspectionStatus { pending, pass, fail, na };
enum class Criticality { critical, major, minor, informational };
enum class AnnotationType { text, arrow, highlight, rectangle };
// straightnessSurface, at index 0, is the fallback that DetectedFeature::fromJson and
// InspectionData::fromMap pass for this enum.
enum class GdtSymbol {
    straightnessSurface,
    straightnessDML,
    flatnessSurface,
    flatnessDMP,
    circularity,
    cylindricity,
    parallelism,
    perpendicularityFeature,
    perpendicularityFOS,
    angularity,
    profileOfLine,
    profileOfSurface,
    position,
    positionMMC,
    concentricity,
    symmetry,
    runout,
    totalRunout,
};

template<> struct EnumTraits<ProjectStatus>
{
    static constexpr std::u16string_view typeName = u"ProjectStatus";
    // enumCount and enumValues take their size from this array. An array declared larger than its
    // initialisers is padded with empty names, which enumName would then return.
    static constexpr std::array<std::u16string_view, 4> names {
        u"inProgress", u"underReview", u"approvedFai", u"completed"};
};

template<> struct EnumTraits<DrawingType>
{
    static constexpr std::u16string_view typeName = u"DrawingType";
    static constexpr std::array<std::u16string_view, 3> names {u"pdf", u"png", u"jpg"};
};

template<> struct EnumTraits<BalloonShape>
{
    static constexpr std::u16string_view typeName = u"BalloonShape";
    static constexpr std::array<std::u16string_view, 4> names {
        u"circle", u"square", u"triangle", u"hexagon"};
};

template<> struct EnumTraits<InspectionStatus>
{
    static constexpr std::u16string_view typeName = u"InspectionStatus";
    static constexpr std::array<std::u16string_view, 4> names {u"pending", u"pass", u"fail", u"na"};
};

template<> struct EnumTraits<Criticality>
{
    static constexpr std::u16string_view typeName = u"Criticality";
    static constexpr std::array<std::u16string_view, 4> names {
        u"critical", u"major", u"minor", u"informational"};
};

template<> struct EnumTraits<AnnotationType>
{
    static constexpr std::u16string_view typeName = u"AnnotationType";
    static constexpr std::array<std::u16string_view, 4> names {
        u"text", u"arrow", u"highlight", u"rectangle"};
};

template<> struct EnumTraits<GdtSymbol>
{
    static constexpr std::u16string_view typeName = u"GdtSymbol";
    // Eighteen names for the eighteen enumerators, in the same order.
    static constexpr std::array<std::u16string_view, 18> names {
        u"straightnessSurface",
        u"straightnessDML",
        u"flatnessSurface",
        u"flatnessDMP",
        u"circularity",
        u"cylindricity",
        u"parallelism",
        u"perpendicularityFeature",
        u"perpendicularityFOS",
        u"angularity",
        u"profileOfLine",
        u"profileOfSurface",
        u"position",
        u"positionMMC",
        u"concentricity",
        u"symmetry",
        u"runout",
        u"totalRunout",
    };
};

} // namespace markora
