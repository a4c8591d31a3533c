/*
 * Reads recognition results from JSON into DetectedFeature, writes them back, derives the image
 * box and applies review changes. fromJson passes each key through small readers that accept
 * absent or null values, keep the member defaults then, and fail on a wrong type. The first
 * failure ends the whole read. Criticality, symbol and type name go through locals and are
 * converted only after every read succeeds. toJson writes the core fields on every call, with
 * unset texts as JSON null, and adds the remaining optional fields only when they are set.
 */
#include "models/detected_feature.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// A key missing from the object yields an undefined value, so missing keys and explicit nulls are
// treated alike.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Each reader returns false when the value has the wrong type; an absent value leaves the
// target untouched.
bool readNumber(const QJsonValue &value, std::optional<double> &target)
{
    // Absent counts as success, so optional keys never fail the read and target keeps whatever it
    // held.
    if (isAbsent(value))
        return true;
    // JSON cannot spell infinity, but an out-of-range literal decodes to it.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    target = value.toDouble();
    return true;
}

// For plain members such as normalizedX: reads through the optional overload and assigns only when
// a value came back, so an absent key keeps the member default of 0.5.
bool readNumber(const QJsonValue &value, double &target)
{
    std::optional<double> read;
    if (!readNumber(value, read))
        return false;
    if (read)
        target = *read;
    return true;
}

// No conversion is tried: a number where text is expected fails, so "nominalValue": 10 rejects the
// whole feature.
bool readText(const QJsonValue &value, std::optional<QString> &target)
{
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}

// JSON does not tell 3 from 3.0 once decoded, so any number with a whole value that fits an
// int is accepted; fractions and other types are refused.
bool readWholeNumber(const QJsonValue &value, int &target)
{
    if (isAbsent(value))
        return true;
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Example: 3.0 passes, 2.5 fails because trunc gives 2, and 3e10 fails as above the int
    // maximum. NaN fails the finite check before any comparison.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max()) {
        return false;
    }
    target = static_cast<int>(d);
    return true;
}

// Unset texts become explicit JSON null, which isAbsent reads back as absent.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString textOrNullWord(const std::optional<QString> &text)
{
    return text ? *text : u"null"_s;
}

} // namespace

// Criticality, normalizedX and normalizedY are plain members and take the unwrapped value. The
// optional members take the optional itself, which is engaged whenever its branch runs, so a
// change can set a field but never reset it to none.
DetectedFeature DetectedFeature::copyWith(const Changes &changes) const
{
    DetectedFeature copy = *this;
    if (changes.criticality)
        copy.criticality = *changes.criticality;
    if (changes.featureDescription)
        copy.featureDescription = changes.featureDescription;
    if (changes.nominalValue)
        copy.nominalValue = changes.nominalValue;
    if (changes.normalizedX)
        copy.normalizedX = *changes.normalizedX;
    if (changes.normalizedX2)
        copy.normalizedX2 = changes.normalizedX2;
    if (changes.normalizedY)
        copy.normalizedY = *changes.normalizedY;
    if (changes.normalizedY2)
        copy.normalizedY2 = changes.normalizedY2;
    if (changes.toleranceMinus)
        copy.toleranceMinus = changes.toleranceMinus;
    if (changes.tolerancePlus)
        copy.tolerancePlus = changes.tolerancePlus;
    return copy;
}

// The && chain short-circuits, so reading stops at the first key of the wrong type and the partly
// filled feature is dropped.
std::optional<DetectedFeature> DetectedFeature::fromJson(const QJsonObject &json)
{
    DetectedFeature f;
    // f.criticality is a plain QString and gdtSymbol an enum, so their texts land in locals that
    // readText can fill. The type name is also held locally so it can be normalised.
    std::optional<QString> criticality;
    std::optional<QString> symbolName;
    std::optional<QString> typeName;
    // "gdtType" wins when present. Only when it is missing or null is "gdtTypeName", the key
    // toJson writes, read instead.
    const QJsonValue typeValue = isAbsent(json.value(u"gdtType"_s)) ? json.value(u"gdtTypeName"_s)
                                                                    : json.value(u"gdtType"_s);
    const bool ok = readWholeNumber(json.value(u"balloonNumber"_s), f.balloonNumber)
        && readNumber(json.value(u"normalizedX"_s), f.normalizedX)
        && readNumber(json.value(u"normalizedY"_s), f.normalizedY)
        && readNumber(json.value(u"normalizedX1"_s), f.normalizedX1)
        && readNumber(json.value(u"normalizedY1"_s), f.normalizedY1)
        && readNumber(json.value(u"normalizedX2"_s), f.normalizedX2)
        && readNumber(json.value(u"normalizedY2"_s), f.normalizedY2)
        && readNumber(json.value(u"rectWidth"_s), f.rectWidth)
        && readNumber(json.value(u"rectHeight"_s), f.rectHeight)
        && readText(json.value(u"featureDescription"_s), f.featureDescription)
        && readText(json.value(u"nominalValue"_s), f.nominalValue)
        && readText(json.value(u"tolerancePlus"_s), f.tolerancePlus)
        && readText(json.value(u"toleranceMinus"_s), f.toleranceMinus)
        && readText(json.value(u"upperLimit"_s), f.upperLimit)
        && readText(json.value(u"lowerLimit"_s), f.lowerLimit)
        && readText(json.value(u"measurementMethod"_s), f.measurementMethod)
        && readText(json.value(u"criticality"_s), criticality)
        && readText(json.value(u"gdtSymbol"_s), symbolName)
        && readText(json.value(u"datumReference"_s), f.datumReference)
        && readText(json.value(u"unit"_s), f.unit) && readText(typeValue, typeName);
    if (!ok)
        return std::nullopt;

    // A missing or null criticality keeps "minor"; the text is not checked against the Criticality
    // names.
    if (criticality)
        f.criticality = *criticality;
    if (symbolName)
        f.gdtSymbol = enumFromName(*symbolName, GdtSymbol::straightnessSurface);
    if (typeName) {
        // Underscores become spaces before trimming, so "_true_position_" and the name written
        // back by toJson() read the same.
        QString name = typeName->toLower();
        name.replace(u'_', u' ');
        name = name.trimmed();
        if (!name.isEmpty())
            f.gdtTypeName = name;
    }
    return f;
}

QRectF DetectedFeature::imageBox() const
{
    // Each corner falls back on its own: with centre (0.5, 0.5) and no size or corners, the box
    // runs from (0.46, 0.48) to (0.54, 0.52).
    const double halfWidth = rectWidth ? *rectWidth / 2 : 0.04;
    const double halfHeight = rectHeight ? *rectHeight / 2 : 0.02;
    const double x1 = normalizedX1.value_or(normalizedX - halfWidth);
    const double y1 = normalizedY1.value_or(normalizedY - halfHeight);
    const double x2 = normalizedX2.value_or(normalizedX + halfWidth);
    const double y2 = normalizedY2.value_or(normalizedY + halfHeight);
    // normalized() swaps reversed corners, so a stored x2 left of x1 still gives a positive width.
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
}

// balloonNumber, both centre coordinates, criticality and the seven texts are written on every
// call; the optional members below follow only when set.
QJsonObject DetectedFeature::toJson() const
{
    QJsonObject json {
        {u"balloonNumber"_s, balloonNumber},
        {u"normalizedX"_s, normalizedX},
        {u"normalizedY"_s, normalizedY},
        {u"featureDescription"_s, textOrNull(featureDescription)},
        {u"nominalValue"_s, textOrNull(nominalValue)},
        {u"tolerancePlus"_s, textOrNull(tolerancePlus)},
        {u"toleranceMinus"_s, textOrNull(toleranceMinus)},
        {u"upperLimit"_s, textOrNull(upperLimit)},
        {u"lowerLimit"_s, textOrNull(lowerLimit)},
        {u"measurementMethod"_s, textOrNull(measurementMethod)},
        {u"criticality"_s, criticality},
    };
    // Optional numbers are left out when unset instead of being written as null; fromJson treats
    // both the same.
    if (normalizedX2)
        json.insert(u"normalizedX2"_s, *normalizedX2);
    if (normalizedY2)
        json.insert(u"normalizedY2"_s, *normalizedY2);
    if (rectWidth)
        json.insert(u"rectWidth"_s, *rectWidth);
    if (rectHeight)
        json.insert(u"rectHeight"_s, *rectHeight);
    // Written by its enumeration name so that fromJson can map it back with enumFromName.
    if (gdtSymbol)
        json.insert(u"gdtSymbol"_s, enumName(*gdtSymbol));
    if (datumReference)
        json.insert(u"datumReference"_s, *datumReference);
    if (gdtTypeName)
        json.insert(u"gdtTypeName"_s, *gdtTypeName);
    if (unit)
        json.insert(u"unit"_s, *unit);
    return json;
}

QString DetectedFeature::toString() const
{
    return u"DetectedFeature(#"_s + QString::number(balloonNumber) + u" \""_s
        + textOrNullWord(featureDescription) + u"\" at ("_s + QString::number(normalizedX, 'f', 3)
        + u", "_s + QString::number(normalizedY, 'f', 3) + u") nominal="_s
        + textOrNullWord(nominalValue) + u" \u00B1"_s + textOrNullWord(tolerancePlus) + u'/'
        + textOrNullWord(toleranceMinus) + u')';
}

} // namespace markora
