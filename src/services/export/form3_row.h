#pragma once

#include "models/balloon.h"
#include "services/export/report_context.h"

#include <QString>
#include <QStringList>

namespace markora {

// One characteristic as the first-article characteristic accountability lists it.
struct Form3Row
{
    // As the report prints it ("14", or "2-14" in a project-wide report).
    QString number;
    // True when `number` is the balloon's own number, so it can go in as a number cell.
    bool plainNumber = true;
    QString referenceLocation;
    QString designator;
    QString requirement;
    QString results;
    // A measured value lies outside the limits, or the inspector failed the characteristic.
    bool failed = false;
    QString tooling;
    QString ncrNumber;
    QString comments;
    InspectionStatus status = InspectionStatus::pending;

    static Form3Row of(const Balloon &balloon, const ReportContext &context);
};

// The results of a characteristic: the measured value when one is recorded, else the samples
// in order; more samples than a cell reads at a glance become their range. A value outside
// the limits carries " (FAIL)". `failed` is set when any value does.
QString form3Results(const InspectionData &record, bool *failed = nullptr);
// The same for samples given as a list, judged against the record's limits.
QString form3Results(const QStringList &samples, const InspectionData &limits, bool *failed);

// The values listed one by one before they are shown as a range.
inline constexpr int form3ListedSamples = 5;

// The callout with its tolerance and the limits it gives: "Ø 12.5 +0.100 / -0.050
// (12.450 – 12.600)".
QString form3Requirement(const InspectionData &record);

} // namespace markora
