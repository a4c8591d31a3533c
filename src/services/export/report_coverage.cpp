#include "services/export/report_coverage.h"

#include <QSet>

namespace markora {

ReportCoverage projectCoverage(const QList<ReportSheet> &sheets, QList<Balloon> *balloons)
{
    ReportCoverage coverage;
    // How many sheets use each number: a number repeated on one sheet is that sheet's own
    // business, only a number shared between sheets is ambiguous.
    QHash<int, int> sheetsUsing;
    for (const ReportSheet &sheet : sheets) {
        coverage.drawings << sheet.drawing;
        QSet<int> seen;
        for (const Balloon &balloon : sheet.balloons) {
            if (!seen.contains(balloon.number)) {
                seen.insert(balloon.number);
                ++sheetsUsing[balloon.number];
            }
        }
    }
    if (balloons)
        balloons->clear();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        for (const Balloon &balloon : sheets.at(i).balloons) {
            if (sheetsUsing.value(balloon.number) > 1)
                coverage.numberLabels.insert(
                    balloon.id, QString::number(i + 1) + u'-' + QString::number(balloon.number));
            if (balloons)
                balloons->append(balloon);
        }
    }
    return coverage;
}

} // namespace markora
