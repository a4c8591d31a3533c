/*
 * Maps inspection statuses, sample verdicts, criticality classes, capability index values and
 * summary cards to fixed colours and labels. Each mapping is a switch in which one enumerator
 * (pending, none, minor or total) breaks out and shares the value returned after the switch, as
 * does any value outside the enumerators. Colours are written as ARGB words with the alpha in the
 * top byte. withResultColours joins these colours with effectiveStatus from the evaluation code to
 * recolour balloons for display.
 */
#include "services/inspection/inspection_colors.h"

using namespace Qt::StringLiterals;

namespace markora::inspection {

namespace {

QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// "At 50 %": the colour with its alpha halved (0x80).
QColor half(QRgb value)
{
    // Clears the alpha byte and sets it to 0x80, leaving the colour channels as they are:
    // 0xFF064E3B becomes 0x80064E3B.
    return QColor::fromRgba((value & 0x00FFFFFFu) | 0x80000000u);
}

} // namespace

// The list is taken by value and returned, so the caller's list is untouched; pending balloons,
// including those without a record, keep the colour they already carry.
QList<Balloon> withResultColours(QList<Balloon> balloons)
{
    for (Balloon &balloon : balloons) {
        const InspectionStatus status = effectiveStatus(balloon);
        if (status != InspectionStatus::pending)
            balloon.color = statusMenuColor(status).rgba();
    }
    return balloons;
}

QColor statusMenuColor(InspectionStatus status)
{
    switch (status) {
    case InspectionStatus::pass:
        return argb(0xFF16A34A);
    case InspectionStatus::fail:
        return argb(0xFFDC2626);
    case InspectionStatus::na:
        return argb(0xFF6B7280);
    case InspectionStatus::pending:
        break;
    }
    // Pending lands here after the switch.
    return argb(0xFFD97706);
}

StatusBadgeColors statusBadgeColors(InspectionStatus status)
{
    switch (status) {
    case InspectionStatus::pass:
        // Initialiser order follows the struct: light background, light text, dark background,
        // dark text, then dot and border. The dark background is at half opacity for pass, fail
        // and pending but opaque for na.
        return {argb(0xFFDCFCE7), argb(0xFF047857), half(0xFF064E3B), argb(0xFF6EE7B7),
            argb(0xFF10B981)};
    case InspectionStatus::fail:
        return {argb(0xFFFEE2E2), argb(0xFFB91C1C), half(0xFF7F1D1D), argb(0xFFFCA5A5),
            argb(0xFFEF4444)};
    case InspectionStatus::na:
        return {argb(0xFFF1F5F9), argb(0xFF475569), argb(0xFF1E293B), argb(0xFF94A3B8),
            argb(0xFF64748B)};
    case InspectionStatus::pending:
        break;
    }
    return {
        argb(0xFFFEF3C7), argb(0xFFB45309), half(0xFF78350F), argb(0xFFFDE68A), argb(0xFFF59E0B)};
}

SampleCellColors sampleCellColors(SampleVerdict verdict)
{
    switch (verdict) {
    case SampleVerdict::pass:
        return {argb(0xFFDCFCE7), argb(0xFF16A34A)};
    case SampleVerdict::fail:
        return {argb(0xFFFEE2E2), argb(0xFFDC2626)};
    case SampleVerdict::none:
        break;
    }
    // Both optionals stay nullopt.
    return {};
}

CriticalityBadgeColors criticalityBadgeColors(Criticality criticality)
{
    // Starts with minor's pair; the minor case breaks without changing them, while each other case
    // overwrites both.
    QRgb text = 0xFF2563EB;
    QRgb background = 0xFFEFF6FF;
    switch (criticality) {
    case Criticality::critical:
        text = 0xFFDC2626;
        background = 0xFFFEF2F2;
        break;
    case Criticality::major:
        text = 0xFFD97706;
        background = 0xFFFFFBEB;
        break;
    case Criticality::minor:
        break;
    case Criticality::informational:
        text = 0xFF6B7280;
        background = 0xFFF9FAFB;
        break;
    }
    // The border is always derived from whichever text colour was chosen, at alpha 0x80.
    return {argb(text), argb(background), half(text)};
}

QColor criticalityPaletteColor(Criticality criticality)
{
    switch (criticality) {
    case Criticality::critical:
        return argb(0xFFF44336);
    case Criticality::major:
        return argb(0xFFFF9800);
    case Criticality::minor:
        break;
    case Criticality::informational:
        return argb(0xFF9E9E9E);
    }
    // Minor reaches this return by breaking out of the switch.
    return argb(0xFF2196F3);
}

QColor cpkColor(double cpk)
{
    // Checked from the top down with inclusive bounds: 1.67 gets the first colour, 1.5 the second,
    // exactly 1.00 the third, and 0.99 the last. A NaN fails every comparison and also gets the
    // last.
    if (cpk >= 1.67)
        return argb(0xFF16A34A);
    if (cpk >= 1.33)
        return argb(0xFF2563EB);
    if (cpk >= 1.00)
        return argb(0xFFD97706);
    return argb(0xFFDC2626);
}

QString summaryCardLabel(SummaryCard card)
{
    switch (card) {
    case SummaryCard::critical:
        return u"Critical"_s;
    case SummaryCard::major:
        return u"Major"_s;
    case SummaryCard::pass:
        return u"Pass"_s;
    case SummaryCard::total:
        break;
    }
    // Total and any value outside the enum share this label.
    return u"Total"_s;
}

QColor summaryCardColor(SummaryCard card)
{
    switch (card) {
    case SummaryCard::critical:
        return argb(0xFFF44336);
    case SummaryCard::major:
        return argb(0xFFFF9800);
    case SummaryCard::pass:
        return argb(0xFF4CAF50);
    case SummaryCard::total:
        break;
    }
    return argb(0xFF2196F3);
}

} // namespace markora::inspection
