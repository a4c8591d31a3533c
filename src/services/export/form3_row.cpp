/*
 * Builds the printable cells of one first-article characteristic row from a balloon and its
 * inspection record. Form3Row::of takes the number label from the report context and the zone from
 * the zone service. When a record exists, it fills the requirement through form3Requirement and
 * the results through form3Results. The record-based form3Results picks the measured value or the
 * supplier samples and hands them to the list-based overload. That overload marks each value
 * outside the limits and collapses long, fully numeric lists into a low … high range; its fail
 * flag joins the inspector's verdict in `failed`.
 */
#include "services/export/form3_row.h"

#include "common/lenient_number.h"
#include "models/enum_names.h"
#include "services/drawing_zone_service.h"
#include "services/inspection/inspection_evaluation.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// A missing optional and a blank one both come back empty, so callers only ever test isEmpty.
QString trimmed(const std::optional<QString> &value)
{
    return value ? value->trimmed() : QString();
}

// Keeps the non-empty parts in order and drops any part equal to an earlier kept one ignoring
// case; {"CMM", "", "cmm", "Caliper"} joined with ", " gives "CMM, Caliper".
QString joinPresent(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty() && !kept.contains(part, Qt::CaseInsensitive))
            kept.append(part);
    }
    return kept.join(separator);
}

// Follows each failing value in the listed form, and appears once after the whole range in the
// range form.
const QString failMark = u" (FAIL)"_s;

} // namespace

QString form3Results(const QStringList &samples, const InspectionData &limits, bool *failed)
{
    bool anyFailed = false;
    QStringList shown;
    QList<double> numbers;
    for (const QString &value : samples) {
        // Only a fail verdict marks a value; any other verdict leaves it shown as entered.
        const bool out = inspection::samplePass(value, limits) == inspection::SampleVerdict::fail;
        anyFailed = anyFailed || out;
        shown.append(out ? value + failMark : value);
        // Only values readLenientNumber accepts join `numbers`, so its size equals the sample
        // count exactly when every sample reads as a number.
        if (const std::optional<double> v = readLenientNumber(value))
            numbers.append(*v);
    }
    // The flag pointer may be null, in which case the verdict is only visible as marks in the
    // text.
    if (failed)
        *failed = anyFailed;
    // Unreadable samples cannot be ordered; they stay listed.
    if (samples.size() <= form3ListedSamples || numbers.size() != samples.size())
        return shown.join(u" / "_s);
    // The positions of the smallest and largest numbers index back into `samples`, so the range
    // prints the texts as typed; six samples 10.1, 10.0, 10.3, 9.9, 10.2, 10.0 give "9.9 … 10.3 (6
    // values)".
    const auto [low, high] = std::minmax_element(numbers.cbegin(), numbers.cend());
    QString text = samples.at(low - numbers.cbegin()) + u" … "_s
        + samples.at(high - numbers.cbegin()) + u" ("_s + QString::number(samples.size())
        + u" values)"_s;
    // The range form drops the per-value marks, so a single trailing mark says that at least one
    // value failed.
    return anyFailed ? text + failMark : text;
}

QString form3Results(const InspectionData &record, bool *failed)
{
    // The measured value is the result the inspector settled on; the samples are the
    // readings behind it and stand in only when it is missing.
    if (const QString actual = trimmed(record.actualValue); !actual.isEmpty())
        return form3Results(QStringList {actual}, record, failed);
    // Blank supplier fields are skipped, so samples keep supplier order without gaps; with none
    // filled the result is an empty string and the flag stays false.
    QStringList samples;
    for (const auto *sample : {&record.supplier1, &record.supplier2, &record.supplier3,
             &record.supplier4, &record.supplier5}) {
        if (const QString value = trimmed(*sample); !value.isEmpty())
            samples.append(value);
    }
    return form3Results(samples, record, failed);
}

QString form3Requirement(const InspectionData &record)
{
    QString callout = trimmed(record.nominalValue);
    if (!callout.isEmpty()) {
        // A typed nominal stands alone; its tolerance texts belong beside it.
        const QString plus = trimmed(record.tolerancePlus);
        const QString minus = trimmed(record.toleranceMinus);
        const QString tolerance = joinPresent({plus, minus}, u" / "_s);
        // Equal plus and minus texts print once, so "±0.1" typed in both fields reads "25 ±0.1".
        if (!tolerance.isEmpty())
            callout += u' ' + tolerance;
    } else {
        // The recognised callout already carries its tolerance ("Ø12 H7", "25 ±0.1").
        callout = trimmed(record.dimensionValue);
    }
    const QString lower = trimmed(record.lowerLimit);
    const QString upper = trimmed(record.upperLimit);
    QString limits;
    // Both limits give "lower – upper"; one alone gets a "min " or "max " prefix, e.g. only a
    // lower limit 12.45 gives "min 12.45".
    if (!lower.isEmpty() && !upper.isEmpty())
        limits = lower + u" – "_s + upper;
    else if (!lower.isEmpty())
        limits = u"min "_s + lower;
    else if (!upper.isEmpty())
        limits = u"max "_s + upper;
    // Without a callout the limits stand alone, and with neither the feature description becomes
    // the requirement.
    if (callout.isEmpty())
        return limits.isEmpty() ? trimmed(record.featureDescription) : limits;
    return limits.isEmpty() ? callout : callout + u" ("_s + limits + u')';
}

Form3Row Form3Row::of(const Balloon &balloon, const ReportContext &context)
{
    Form3Row row;
    // In a project-wide report the label may carry a prefix; plainNumber records whether it is
    // still the bare balloon number.
    row.number = context.numberLabel(balloon.id, balloon.number);
    row.plainNumber = row.number == QString::number(balloon.number);
    // Sheets are printed counting from one while pageIndex counts from zero.
    row.referenceLocation = u"Sheet "_s + QString::number(balloon.pageIndex + 1) + u", "_s
        + DrawingZoneService::instance().getZone(balloon.normalizedX, balloon.normalizedY);
    row.designator = enumName(inspection::effectiveCriticality(balloon)).toUpper();
    row.status = inspection::effectiveStatus(balloon);
    // The effective status sets the starting value; the measured-value check below can only turn
    // it on, never off.
    row.failed = row.status == InspectionStatus::fail;
    if (const std::optional<InspectionData> &r = balloon.inspectionData) {
        row.requirement = form3Requirement(*r);
        bool measuredFail = false;
        row.results = form3Results(*r, &measuredFail);
        row.failed = row.failed || measuredFail;
        row.tooling = joinPresent({trimmed(r->measurementMethod), trimmed(r->instrument)}, u", "_s);
        row.ncrNumber = trimmed(r->ncrNumber);
        // The description names the feature; when it already stands as the requirement it is
        // not repeated.
        const QString description = trimmed(r->featureDescription);
        // When form3Requirement fell back to the description, the comparison keeps it from being
        // printed a second time; notes follow after "; ".
        row.comments = joinPresent(
            {row.requirement == description ? QString() : description, trimmed(r->notes)}, u"; "_s);
    }
    return row;
}

} // namespace markora
