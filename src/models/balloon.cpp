/*
 * Converts a balloon between its stored row map and the struct, and builds altered copies. fromMap
 * reads each column through RowReader with the defaults the struct declares and leaves
 * inspectionData empty. toMap writes enums by name, the colour as a 64-bit integer, the visibility
 * flag as 0 or 1, and empty optionals as null variants.
 */
#include "models/balloon.h"

#include "models/row_reader.h"

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// An empty optional becomes a null QVariant, so the column is written as null rather than as a
// number.
QVariant orNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

Balloon Balloon::fromMap(const QVariantMap &map)
{
    const RowReader r(map, u"balloons"_s);
    return Balloon {
        .id = r.text(u"id"_s),
        .drawingId = r.text(u"drawingId"_s),
        .normalizedX = r.real(u"normalizedX"_s),
        .normalizedY = r.real(u"normalizedY"_s),
        .leaderEndDx = r.realOr(u"leaderEndDx"_s, 0.0),
        .leaderEndDy = r.realOr(u"leaderEndDy"_s, 40.0),
        .number = r.integer(u"number"_s),
        .shape = r.enumOr(u"shape"_s, BalloonShape::circle),
        .color = r.colorOr(u"colorValue"_s, 0xFFFFEB3B),
        .scale = r.realOr(u"scale"_s, 1.0),
        .opacity = r.realOr(u"opacity"_s, 1.0),
        .isVisible = r.flag(u"isVisible"_s, 1),
        .pageIndex = r.integerOr(u"pageIndex"_s, 0),
        .inspectionData = std::nullopt,
        .rectWidth = r.optionalReal(u"rectWidth"_s),
        .rectHeight = r.optionalReal(u"rectHeight"_s),
        .rotation = r.optionalReal(u"rotation"_s),
        .gdtSymbol = r.optionalEnum(u"gdtSymbol"_s, GdtSymbol::straightnessSurface),
        .datumReference = r.optionalText(u"datumReference"_s),
    };
}

QVariantMap Balloon::toMap() const
{
    return {
        {u"id"_s, id},
        {u"drawingId"_s, drawingId},
        {u"normalizedX"_s, normalizedX},
        {u"normalizedY"_s, normalizedY},
        {u"leaderEndDx"_s, leaderEndDx},
        {u"leaderEndDy"_s, leaderEndDy},
        {u"number"_s, number},
        {u"shape"_s, enumName(shape)},
        {u"colorValue"_s, qlonglong(color)},
        {u"scale"_s, scale},
        {u"opacity"_s, opacity},
        {u"isVisible"_s, isVisible ? 1 : 0},
        {u"pageIndex"_s, pageIndex},
        {u"rectWidth"_s, orNull(rectWidth)},
        {u"rectHeight"_s, orNull(rectHeight)},
        {u"rotation"_s, orNull(rotation)},
        {u"gdtSymbol"_s, gdtSymbol ? QVariant(enumName(*gdtSymbol)) : QVariant()},
        {u"datumReference"_s, datumReference ? QVariant(*datumReference) : QVariant()},
    };
}

Balloon Balloon::copyWith(const Changes &c) const
{
    // Starts from a full copy, so the fields Changes lacks (id, drawingId, isVisible, pageIndex,
    // gdtSymbol, datumReference) carry over unchanged.
    Balloon b = *this;
    b.normalizedX = c.normalizedX.value_or(normalizedX);
    b.normalizedY = c.normalizedY.value_or(normalizedY);
    b.leaderEndDx = c.leaderEndDx.value_or(leaderEndDx);
    b.leaderEndDy = c.leaderEndDy.value_or(leaderEndDy);
    b.number = c.number.value_or(number);
    b.shape = c.shape.value_or(shape);
    b.color = c.color.value_or(color);
    b.scale = c.scale.value_or(scale);
    b.opacity = c.opacity.value_or(opacity);
    // The optional fields can only be set here, never cleared: an empty change keeps the current
    // value, so a copy cannot drop a rect size, a rotation or an inspection record.
    if (c.inspectionData)
        b.inspectionData = c.inspectionData;
    if (c.rectWidth)
        b.rectWidth = c.rectWidth;
    if (c.rectHeight)
        b.rectHeight = c.rectHeight;
    if (c.rotation)
        b.rotation = c.rotation;
    return b;
}

} // namespace markora
