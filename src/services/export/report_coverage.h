#pragma once

#include "models/balloon.h"
#include "models/drawing.h"

#include <QHash>
#include <QList>
#include <QString>

namespace markora {

// What a report covers beyond the open drawing: the drawings of a project-wide report and the
// characteristic numbers printed for its balloons. Empty for a report of one drawing.
struct ReportCoverage
{
    QList<Drawing> drawings = {};
    QHash<QString, QString> numberLabels = {};
};

// One drawing of a project-wide report with its balloons as they are listed.
struct ReportSheet
{
    Drawing drawing = {};
    QList<Balloon> balloons = {};
};

// The coverage of a report over the sheets in order: a number that appears on more than one
// sheet is printed with its sheet's position in front ("2-14"); a number found on one sheet
// only is printed as it is. Balloons come back in sheet order, each sheet in list order.
ReportCoverage projectCoverage(
    const QList<ReportSheet> &sheets, QList<Balloon> *balloons = nullptr);

} // namespace markora
