#pragma once

#include "models/balloon.h"
#include "services/export/report_context.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace markora {

// The non-conformance report: the failed characteristics of a drawing on A3 landscape pages,
// each page headed by the red band and the part data. Safe on any thread.
class NcrReportWriter final
{
public:
    static QByteArray generate(const QList<Balloon> &balloons, const ReportContext &context);

    // The balloons the report lists: status fail, in list order.
    static QList<Balloon> failedBalloons(const QList<Balloon> &balloons);
    static QStringList rowCells(const Balloon &balloon);
};

} // namespace markora
