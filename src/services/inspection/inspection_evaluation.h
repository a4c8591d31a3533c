#pragma once

#include "models/balloon.h"
#include "models/inspection_data.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The rules that turn inspection records into what the table, the properties panel, the
// viewer's summary and every report show. The inspector always chooses a characteristic's
// status: sample verdicts and the capability index colour cells and fill report columns but
// are never written back into a record.
namespace markora::inspection {

enum class SampleVerdict { none, pass, fail };

// The bounds of the Min and Max columns: the limit when it holds text, else the tolerance
// text, else "".
QString displayLower(const InspectionData &record);
QString displayUpper(const InspectionData &record);

// Both limits inclusive; one readable limit is enough. Unreadable samples, or records with no
// readable limit, get no verdict. The tolerance texts are not used here.
SampleVerdict samplePass(QStringView value, QStringView lower, QStringView upper);
SampleVerdict samplePass(QStringView value, const InspectionData &record);

// The verdict the measurements give: every readable sample (S1…S5, and the single measured
// value) within the limits → pass, any outside → fail, none readable or no limit → none. Only
// proposed: the inspector still chooses the status.
std::optional<InspectionStatus> measuredVerdict(const InspectionData &record);
// Why choosing `chosen` contradicts the measurements, as the question to confirm it
// ("S3 12.62 is above the upper limit 12.60. Mark as PASS anyway?"); none when it does not.
std::optional<QString> verdictConflict(const InspectionData &record, InspectionStatus chosen);
// The measurements in order as a report shows them beside the status: "12.51 / 12.49 / 12.50".
QString measuredValuesText(const InspectionData &record);

// Process capability Cpk from the readable samples S1…S5 (at least two) and both limits.
std::optional<double> computeCpk(const InspectionData &record);
// The index with two decimals, or "" when there is none.
QString cpkStr(const InspectionData &record);

// The record a balloon without one is shown and edited with: minor, pending, not signed off,
// every other field empty. The table names it "insp_" + balloon id, the properties panel
// balloon id + "_insp" (the name the store uses).
InspectionData defaultTableRecord(const QString &balloonId);
InspectionData defaultPanelRecord(const QString &balloonId);

// A balloon without a record is pending and minor.
InspectionStatus effectiveStatus(const Balloon &balloon);
Criticality effectiveCriticality(const Balloon &balloon);
bool isPending(const Balloon &balloon);

// "PENDING", "PASS", "FAIL", "NA".
QString statusDisplayName(InspectionStatus status);
// "CRI", "MAJ", "MIN", "INF".
QString criticalityClassCode(Criticality criticality);

// Counters always run over the drawing's whole balloon list, never a filtered view.
struct TableCounters
{
    int total = 0;
    int pass = 0;
    int fail = 0;
    int pending = 0; // balloons with status na count in total only
};
TableCounters tableCounters(const QList<Balloon> &balloons);

struct SummaryCounters
{
    int total = 0;
    int critical = 0;
    int major = 0;
    int pass = 0; // balloons without a record count in total only
};
SummaryCounters summaryCounters(const QList<Balloon> &balloons);

// The balloons the non-conformance report lists.
int failedCount(const QList<Balloon> &balloons);

} // namespace markora::inspection
