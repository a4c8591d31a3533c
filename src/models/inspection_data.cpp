/*
 * Converts `inspection_items` row maps to and from InspectionData and builds edited copies from a
 * Changes set. fromMap reads each column through RowReader, either with a fallback or as optional.
 * toMap writes unset optionals as null QVariants, enums by name and the sign-off flags as 1 or 0.
 * copyWith copies the record, then overwrites only the fields that a change carries.
 */
#include "models/inspection_data.h"

#include "models/date_time_text.h"
#include "models/row_reader.h"

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Unset texts become a null QVariant instead of an empty string, so none stays distinct from "".
QVariant orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Dates are written through toStoredDateTime, the same text form the other stored times use.
QVariant orNull(const std::optional<QDateTime> &value)
{
    return value ? QVariant(toStoredDateTime(*value)) : QVariant();
}

// For members that are not optional: the field is overwritten only when the change holds a value.
template<typename T> void take(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

// For optional members: a change holding a value sets the field, and an empty change leaves it as
// it was.
template<typename T> void take(std::optional<T> &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

InspectionData InspectionData::fromMap(const QVariantMap &map)
{
    const RowReader r(map, u"inspection_items"_s);
    // Criticality falls back to minor, status to pending, and the three sign-off flags to 0.
    return InspectionData {
        .id = r.text(u"id"_s),
        .balloonId = r.text(u"balloonId"_s),
        .dimensionValue = r.optionalText(u"dimensionValue"_s),
        .tolerancePlus = r.optionalText(u"tolerancePlus"_s),
        .toleranceMinus = r.optionalText(u"toleranceMinus"_s),
        .nominalValue = r.optionalText(u"nominalValue"_s),
        .upperLimit = r.optionalText(u"upperLimit"_s),
        .lowerLimit = r.optionalText(u"lowerLimit"_s),
        .featureDescription = r.optionalText(u"featureDescription"_s),
        .measurementMethod = r.optionalText(u"measurementMethod"_s),
        .instrument = r.optionalText(u"instrument"_s),
        .criticality = r.enumOr(u"criticality"_s, Criticality::minor),
        .specificationReference = r.optionalText(u"specificationReference"_s),
        .notes = r.optionalText(u"notes"_s),
        .status = r.enumOr(u"status"_s, InspectionStatus::pending),
        .actualValue = r.optionalText(u"actualValue"_s),
        .inspector = r.optionalText(u"inspector"_s),
        .inspectedAt = r.optionalDateTime(u"inspectedAt"_s),
        .uom = r.optionalText(u"uom"_s),
        .frequency = r.optionalText(u"frequency"_s),
        .supplier1 = r.optionalText(u"supplier1"_s),
        .supplier2 = r.optionalText(u"supplier2"_s),
        .supplier3 = r.optionalText(u"supplier3"_s),
        .supplier4 = r.optionalText(u"supplier4"_s),
        .supplier5 = r.optionalText(u"supplier5"_s),
        .gdtType = r.optionalEnum(u"gdtType"_s, GdtSymbol::straightnessSurface),
        .datumReference = r.optionalText(u"datumReference"_s),
        .operation = r.optionalText(u"operation"_s),
        .places = r.optionalInteger(u"places"_s),
        .measurementType = r.optionalText(u"measurementType"_s),
        .serialNumber = r.optionalText(u"serialNumber"_s),
        .lotNumber = r.optionalText(u"lotNumber"_s),
        .calibrationDue = r.lenientDateTime(u"calibrationDue"_s),
        .ncrNumber = r.optionalText(u"ncrNumber"_s),
        .signOffInspector = r.flag(u"signOffInspector"_s, 0),
        .signOffQE = r.flag(u"signOffQE"_s, 0),
        .signOffCustomer = r.flag(u"signOffCustomer"_s, 0),
        .photoPath = r.optionalText(u"photoPath"_s),
    };
}

QVariantMap InspectionData::toMap() const
{
    // criticality and status are stored by enumeration name, so fromMap can read them back with
    // enumOr; places and gdtType become null when unset.
    return {
        {u"id"_s, id},
        {u"balloonId"_s, balloonId},
        {u"dimensionValue"_s, orNull(dimensionValue)},
        {u"tolerancePlus"_s, orNull(tolerancePlus)},
        {u"toleranceMinus"_s, orNull(toleranceMinus)},
        {u"nominalValue"_s, orNull(nominalValue)},
        {u"upperLimit"_s, orNull(upperLimit)},
        {u"lowerLimit"_s, orNull(lowerLimit)},
        {u"featureDescription"_s, orNull(featureDescription)},
        {u"measurementMethod"_s, orNull(measurementMethod)},
        {u"instrument"_s, orNull(instrument)},
        {u"criticality"_s, enumName(criticality)},
        {u"specificationReference"_s, orNull(specificationReference)},
        {u"notes"_s, orNull(notes)},
        {u"status"_s, enumName(status)},
        {u"actualValue"_s, orNull(actualValue)},
        {u"inspector"_s, orNull(inspector)},
        {u"inspectedAt"_s, orNull(inspectedAt)},
        {u"uom"_s, orNull(uom)},
        {u"frequency"_s, orNull(frequency)},
        {u"supplier1"_s, orNull(supplier1)},
        {u"supplier2"_s, orNull(supplier2)},
        {u"supplier3"_s, orNull(supplier3)},
        {u"supplier4"_s, orNull(supplier4)},
        {u"supplier5"_s, orNull(supplier5)},
        {u"gdtType"_s, gdtType ? QVariant(enumName(*gdtType)) : QVariant()},
        {u"datumReference"_s, orNull(datumReference)},
        {u"operation"_s, orNull(operation)},
        {u"places"_s, places ? QVariant(*places) : QVariant()},
        {u"measurementType"_s, orNull(measurementType)},
        {u"serialNumber"_s, orNull(serialNumber)},
        {u"lotNumber"_s, orNull(lotNumber)},
        {u"calibrationDue"_s, orNull(calibrationDue)},
        {u"ncrNumber"_s, orNull(ncrNumber)},
        {u"signOffInspector"_s, signOffInspector ? 1 : 0},
        {u"signOffQE"_s, signOffQE ? 1 : 0},
        {u"signOffCustomer"_s, signOffCustomer ? 1 : 0},
        {u"photoPath"_s, orNull(photoPath)},
    };
}

// id, balloonId, dimensionValue and actualValue are never taken from the changes, so a copy always
// keeps them.
InspectionData InspectionData::copyWith(const Changes &c) const
{
    InspectionData d = *this;
    take(d.tolerancePlus, c.tolerancePlus);
    take(d.toleranceMinus, c.toleranceMinus);
    take(d.nominalValue, c.nominalValue);
    take(d.upperLimit, c.upperLimit);
    take(d.lowerLimit, c.lowerLimit);
    take(d.featureDescription, c.featureDescription);
    take(d.measurementMethod, c.measurementMethod);
    take(d.instrument, c.instrument);
    take(d.criticality, c.criticality);
    take(d.specificationReference, c.specificationReference);
    take(d.notes, c.notes);
    take(d.status, c.status);
    take(d.inspector, c.inspector);
    take(d.inspectedAt, c.inspectedAt);
    take(d.uom, c.uom);
    take(d.frequency, c.frequency);
    take(d.supplier1, c.supplier1);
    take(d.supplier2, c.supplier2);
    take(d.supplier3, c.supplier3);
    take(d.supplier4, c.supplier4);
    take(d.supplier5, c.supplier5);
    take(d.gdtType, c.gdtType);
    take(d.datumReference, c.datumReference);
    take(d.operation, c.operation);
    take(d.places, c.places);
    take(d.measurementType, c.measurementType);
    take(d.serialNumber, c.serialNumber);
    take(d.lotNumber, c.lotNumber);
    take(d.calibrationDue, c.calibrationDue);
    take(d.ncrNumber, c.ncrNumber);
    // Each take touches only its own field, so the order of these calls does not change the
    // result.
    take(d.signOffInspector, c.signOffInspector);
    take(d.signOffQE, c.signOffQE);
    take(d.signOffCustomer, c.signOffCustomer);
    take(d.photoPath, c.photoPath);
    return d;
}

} // namespace markora
