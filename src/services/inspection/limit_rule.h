#pragma once

#include "models/inspection_data.h"
#include "services/inspection/inspection_edit_fields.h"

#include <QString>

#include <optional>

// The one rule that keeps a record's tolerances and limits in agreement. Every place that
// edits them — the properties panel, the inspection table, group edit, the quick fixes —
// goes through it, so a tolerance never changes without its limit following.
namespace markora::inspection {

enum class LimitField { nominal, tolerancePlus, toleranceMinus, upperLimit, lowerLimit };

// The fields after the inspector changed `edited`:
// - a tolerance moves its limit: upper = nominal + plus, lower = nominal + minus, where a
//   minus tolerance written without a sign lies below the nominal ("0.05" as "-0.05");
// - a limit moves its tolerance: plus = upper − nominal, minus = lower − nominal, signed;
// - the nominal keeps both tolerances and moves both limits.
// Only what can be computed changes: with no readable nominal, or an unreadable edited
// value, the other fields keep their text. Values carry at least three decimals and as many
// as the texts they come from.
InspectionEditFields followEdit(const InspectionEditFields &fields, LimitField edited);

// The same rule on a whole record: the first of nominal, tolerances and limits (in that
// order) that differs between before and after decides. A record where none of them changed,
// or where both a tolerance and its limit were given together, is left as it is.
InspectionData followEdit(const InspectionData &before, const InspectionData &after);

// True when nominal, tolerances and limits all read as numbers and a limit is not where its
// tolerance puts it (older records edited before limits followed the tolerances).
bool limitsDisagree(const InspectionData &record);
// The record with both limits put back where its tolerances say; unchanged when they agree.
InspectionData withLimitsFromTolerances(const InspectionData &record);

} // namespace markora::inspection
