/*
 * Derives verdicts, display limits, capability indices and table counts from a balloon's
 * InspectionData, whose fields are optional texts. Texts become numbers only through
 * readLenientNumber, so unreadable entries are skipped rather than treated as zero. The supplier
 * samples S1 to S5 followed by the measured value form one measurement list, which the verdict,
 * the conflict message and the joined values text all read in the same order. A balloon without a
 * record counts as pending and minor. The functions keep no state between calls.
 */
#include "services/inspection/inspection_evaluation.h"

#include "common/lenient_number.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora::inspection {

namespace {

// An absent field becomes a null view, so absent and present fields pass through the same readers.
QStringView textOf(const std::optional<QString> &value)
{
    return value ? QStringView(*value) : QStringView();
}

// A limit that is present but empty still falls back to the tolerance: lowerLimit "" with
// toleranceMinus "-0.1" gives "-0.1". A missing tolerance gives an empty string.
QString firstFilled(const std::optional<QString> &limit, const std::optional<QString> &tolerance)
{
    if (limit && !limit->isEmpty())
        return *limit;
    return tolerance.value_or(QString());
}

} // namespace

QString displayLower(const InspectionData &record)
{
    return firstFilled(record.lowerLimit, record.toleranceMinus);
}

QString displayUpper(const InspectionData &record)
{
    return firstFilled(record.upperLimit, record.tolerancePlus);
}

SampleVerdict samplePass(QStringView value, QStringView lower, QStringView upper)
{
    const std::optional<double> sample = readLenientNumber(value);
    if (!sample)
        return SampleVerdict::none;
    const std::optional<double> lo = readLenientNumber(lower);
    const std::optional<double> hi = readLenientNumber(upper);
    if (!lo && !hi)
        return SampleVerdict::none;
    if (lo && *sample < *lo)
        return SampleVerdict::fail;
    if (hi && *sample > *hi)
        return SampleVerdict::fail;
    return SampleVerdict::pass;
}

// Only the limit fields count here, never the tolerances that the display functions fall back to.
SampleVerdict samplePass(QStringView value, const InspectionData &record)
{
    return samplePass(value, textOf(record.lowerLimit), textOf(record.upperLimit));
}

namespace {

struct Measurement
{
    QString name;
    QString text;
};

// The samples in order, then the single measured value; empty texts are left out.
QList<Measurement> measurements(const InspectionData &record)
{
    QList<Measurement> out;
    int n = 0;
    // n counts every slot, empty ones included, so a value in the second slot is still named S2
    // when the first is empty.
    for (const auto *sample : {&record.supplier1, &record.supplier2, &record.supplier3,
             &record.supplier4, &record.supplier5}) {
        ++n;
        const QString text = textOf(*sample).trimmed().toString();
        if (!text.isEmpty())
            out.append({u"S"_s + QString::number(n), text});
    }
    const QString actual = textOf(record.actualValue).trimmed().toString();
    if (!actual.isEmpty())
        out.append({u"Measured value"_s, actual});
    return out;
}

} // namespace

// The first failing measurement decides fail. Pass needs at least one passing measurement and no
// failure, and nullopt means nothing could be checked.
std::optional<InspectionStatus> measuredVerdict(const InspectionData &record)
{
    bool any = false;
    for (const Measurement &m : measurements(record)) {
        switch (samplePass(m.text, record)) {
        case SampleVerdict::fail:
            return InspectionStatus::fail;
        case SampleVerdict::pass:
            any = true;
            break;
        case SampleVerdict::none:
            break;
        }
    }
    return any ? std::optional(InspectionStatus::pass) : std::nullopt;
}

std::optional<QString> verdictConflict(const InspectionData &record, InspectionStatus chosen)
{
    const std::optional<InspectionStatus> measured = measuredVerdict(record);
    // A message is produced only when a measured verdict exists, differs from the choice, and the
    // choice is pass or fail.
    if (!measured || *measured == chosen
        || (chosen != InspectionStatus::pass && chosen != InspectionStatus::fail)) {
        return std::nullopt;
    }
    const QString question = u" Mark as "_s + statusDisplayName(chosen) + u" anyway?"_s;
    // Here the measured verdict is fail, so the message names the first failing measurement.
    if (chosen == InspectionStatus::pass) {
        for (const Measurement &m : measurements(record)) {
            if (samplePass(m.text, record) != SampleVerdict::fail)
                continue;
            const std::optional<double> value = readLenientNumber(m.text);
            const std::optional<double> lower = readLenientNumber(textOf(record.lowerLimit));
            // When the lower limit cannot be read, below stays false and a failure is reported as
            // above the upper limit.
            const bool below = value && lower && *value < *lower;
            const QString where = below
                ? u" is below the lower limit "_s + textOf(record.lowerLimit).trimmed().toString()
                : u" is above the upper limit "_s + textOf(record.upperLimit).trimmed().toString();
            return QString(m.name + u' ' + m.text + where + u'.' + question);
        }
        return std::nullopt;
    }
    // Reached only when fail is chosen against a measured pass.
    int inside = 0;
    for (const Measurement &m : measurements(record))
        inside += samplePass(m.text, record) == SampleVerdict::pass ? 1 : 0;
    const QString lower = textOf(record.lowerLimit).trimmed().toString();
    const QString upper = textOf(record.upperLimit).trimmed().toString();
    // Lower 9.9 and upper 10.1 give "9.9 – 10.1"; with the lower limit empty the band reads "up to
    // 10.1".
    const QString band = !lower.isEmpty() && !upper.isEmpty() ? QString(lower + u" – "_s + upper)
        : !lower.isEmpty()                                    ? QString(u"from "_s + lower)
                                                              : QString(u"up to "_s + upper);
    // The singular form is used only when exactly one measurement passed; three give "All 3
    // measured values lie".
    const QString lie = inside == 1
        ? u"The measured value lies"_s
        : QString(u"All "_s + QString::number(inside) + u" measured values lie"_s);
    return QString(lie + u" within the limits ("_s + band + u")."_s + question);
}

// Trimmed texts appear in measurement order, such as "10.01 / 10.02". The result is empty when
// nothing was entered.
QString measuredValuesText(const InspectionData &record)
{
    QStringList texts;
    for (const Measurement &m : measurements(record))
        texts.append(m.text);
    return texts.join(u" / "_s);
}

// Only the five supplier samples are used, never the single measured value; unreadable samples are
// dropped.
std::optional<double> computeCpk(const InspectionData &record)
{
    QList<double> values;
    for (const auto *sample : {&record.supplier1, &record.supplier2, &record.supplier3,
             &record.supplier4, &record.supplier5}) {
        if (const std::optional<double> v = readLenientNumber(textOf(*sample)))
            values.append(*v);
    }
    if (values.size() < 2)
        return std::nullopt;
    const std::optional<double> usl = readLenientNumber(textOf(record.upperLimit));
    const std::optional<double> lsl = readLenientNumber(textOf(record.lowerLimit));
    if (!usl || !lsl)
        return std::nullopt;

    // Identical samples have no spread. Rounding in the mean (three samples of 0.1 average to
    // 0.10000000000000002) would otherwise leave a spread of 1e-17 and an index of 1e15.
    const auto [smallest, largest] = std::minmax_element(values.cbegin(), values.cend());
    if (*smallest == *largest)
        return std::nullopt;

    const double n = double(values.size());
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    const double mean = sum / n;
    double squares = 0.0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    // This is the sample standard deviation, dividing by n − 1.
    const double s = std::sqrt(squares / (n - 1));
    if (s == 0.0 || !std::isfinite(s))
        return std::nullopt;

    // For samples 9.9, 10.0 and 10.1 the mean is 10.0 and s is 0.1. With USL 10.3 and LSL 9.8, cpu
    // is 1.0 and cpl is about 0.667, so the index is the smaller, 0.667.
    const double cpu = (*usl - mean) / (3 * s);
    const double cpl = (mean - *lsl) / (3 * s);
    const double index = std::min(cpu, cpl);
    if (!std::isfinite(index))
        return std::nullopt;
    return index;
}

QString cpkStr(const InspectionData &record)
{
    const std::optional<double> cpk = computeCpk(record);
    // Two decimals, so 0.667 shows as "0.67"; the text is empty whenever the index cannot be
    // computed.
    return cpk ? QString::number(*cpk, 'f', 2) : QString();
}

// The table builds an id of the form "insp_b1" for balloon b1, while the panel record below builds
// "b1_insp", so the two defaults never share an id.
InspectionData defaultTableRecord(const QString &balloonId)
{
    return InspectionData {.id = u"insp_"_s + balloonId, .balloonId = balloonId};
}

InspectionData defaultPanelRecord(const QString &balloonId)
{
    return InspectionData {.id = balloonId + u"_insp"_s, .balloonId = balloonId};
}

InspectionStatus effectiveStatus(const Balloon &balloon)
{
    return balloon.inspectionData ? balloon.inspectionData->status : InspectionStatus::pending;
}

Criticality effectiveCriticality(const Balloon &balloon)
{
    return balloon.inspectionData ? balloon.inspectionData->criticality : Criticality::minor;
}

bool isPending(const Balloon &balloon)
{
    return effectiveStatus(balloon) == InspectionStatus::pending;
}

QString statusDisplayName(InspectionStatus status)
{
    return enumName(status).toUpper();
}

QString criticalityClassCode(Criticality criticality)
{
    // Keeps the first three characters of the enum name, uppercased.
    return enumName(criticality).left(3).toUpper();
}

// N/A balloons count only toward the total, so the total can exceed pass + fail + pending.
TableCounters tableCounters(const QList<Balloon> &balloons)
{
    TableCounters c;
    for (const Balloon &b : balloons) {
        ++c.total;
        switch (effectiveStatus(b)) {
        case InspectionStatus::pass:
            ++c.pass;
            break;
        case InspectionStatus::fail:
            ++c.fail;
            break;
        case InspectionStatus::pending:
            ++c.pending;
            break;
        case InspectionStatus::na:
            break;
        }
    }
    return c;
}

// Balloons without a record add only to the total. Criticality and pass are counted independently,
// so one balloon can raise both critical and pass.
SummaryCounters summaryCounters(const QList<Balloon> &balloons)
{
    SummaryCounters c;
    for (const Balloon &b : balloons) {
        ++c.total;
        if (!b.inspectionData)
            continue;
        if (b.inspectionData->criticality == Criticality::critical)
            ++c.critical;
        if (b.inspectionData->criticality == Criticality::major)
            ++c.major;
        if (b.inspectionData->status == InspectionStatus::pass)
            ++c.pass;
    }
    return c;
}

int failedCount(const QList<Balloon> &balloons)
{
    // Balloons without a record are pending and are never counted as failed.
    return int(std::count_if(balloons.cbegin(), balloons.cend(),
        [](const Balloon &b) { return effectiveStatus(b) == InspectionStatus::fail; }));
}

} // namespace markora::inspection
