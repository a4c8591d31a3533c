#pragma once

#include "models/enums.h"
#include "services/inspection/inspection_evaluation.h"

#include <QColor>
#include <QString>

#include <optional>

// The colours that results, sample verdicts, criticality classes and the capability index are
// shown in, wherever they appear.
namespace markora::inspection {

// Dots and texts of the status menus and filters.
QColor statusMenuColor(InspectionStatus status);

// The balloons as drawn with result colours on: each in its status colour, a pending one (or
// one without a record) in its own. Only the copies change; stored colours stay.
QList<Balloon> withResultColours(QList<Balloon> balloons);

// The table's status badge in the light and the dark theme.
struct StatusBadgeColors
{
    QColor lightBackground;
    QColor lightText;
    QColor darkBackground;
    QColor darkText;
    QColor dotAndBorder;
};
StatusBadgeColors statusBadgeColors(InspectionStatus status);

// A sample cell: no verdict keeps the ordinary look (no colours).
struct SampleCellColors
{
    std::optional<QColor> background;
    std::optional<QColor> text;
};
SampleCellColors sampleCellColors(SampleVerdict verdict);

// The table's class badge: code in the text colour on the background, bordered by the text
// colour at half opacity.
struct CriticalityBadgeColors
{
    QColor text;
    QColor background;
    QColor border;
};
CriticalityBadgeColors criticalityBadgeColors(Criticality criticality);

// The standard palette colours of the properties panel's selector and the group edit dialog.
QColor criticalityPaletteColor(Criticality criticality);

// Thresholds 1.67, 1.33 and 1.00, each inclusive.
QColor cpkColor(double cpk);

enum class SummaryCard { total, critical, major, pass };
QString summaryCardLabel(SummaryCard card);
QColor summaryCardColor(SummaryCard card);

} // namespace markora::inspection
