/*
 * Flattens one balloon into the row of report values that the CSV and Excel writers share.
 * CharacteristicRow::of fills the number, class code and status first, then copies the inspection
 * fields. Along the way it turns absent texts into empty strings and dates into dd/MM/yyyy through
 * reportDate; yesNo gives the Y or N that the writers print for sign-off flags.
 */
#include "services/export/characteristic_row.h"

#include "services/inspection/inspection_evaluation.h"

namespace markora {

QString reportDate(const std::optional<QDateTime> &date)
{
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

CharacteristicRow CharacteristicRow::of(const Balloon &balloon)
{
    CharacteristicRow row;
    row.number = balloon.number;
    row.classCode = inspection::criticalityClassCode(inspection::effectiveCriticality(balloon));
    row.status = inspection::effectiveStatus(balloon);
    // A balloon without inspection data leaves the rest of the row at its defaults: empty texts,
    // one place and no sign-offs.
    if (!balloon.inspectionData)
        return row;
    const InspectionData &r = *balloon.inspectionData;
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    row.operation = text(r.operation);
    row.characteristics = text(r.featureDescription);
    row.min = inspection::displayLower(r);
    row.max = inspection::displayUpper(r);
    row.uom = text(r.uom);
    row.type = text(r.measurementType);
    // Absent places fall back to 1, the same value a default-built row holds.
    row.places = r.places.value_or(1);
    row.method = text(r.measurementMethod);
    row.frequency = text(r.frequency);
    row.samples = {text(r.supplier1), text(r.supplier2), text(r.supplier3), text(r.supplier4),
        text(r.supplier5)};
    row.cpk = inspection::cpkStr(r);
    row.inspector = text(r.inspector);
    row.inspectedAt = reportDate(r.inspectedAt);
    row.serialNumber = text(r.serialNumber);
    row.lotNumber = text(r.lotNumber);
    row.calibrationDue = reportDate(r.calibrationDue);
    row.signOffInspector = r.signOffInspector;
    row.signOffQE = r.signOffQE;
    row.signOffCustomer = r.signOffCustomer;
    row.ncrNumber = text(r.ncrNumber);
    return row;
}

} // namespace markora
