#include "services/export/pre_export_check.h"

#include "services/inspection/inspection_evaluation.h"

#include <QHash>

namespace markora {

namespace {

bool blank(const std::optional<QString> &value)
{
    return !value || value->trimmed().isEmpty();
}

} // namespace

QString PreExportFinding::text() const
{
    const QString n = QString::number(count);
    switch (kind) {
    case Kind::duplicateNumbers:
        return n + (count == 1 ? QStringLiteral(" duplicate number") : QStringLiteral(" duplicate numbers"));
    case Kind::missingNominalAndDescription:
        return n + QStringLiteral(" without nominal or description");
    case Kind::failedWithoutNcr:
        return n + QStringLiteral(" failed without NCR");
    case Kind::pending:
        return n + QStringLiteral(" pending");
    }
    return n;
}

QList<PreExportFinding> preExportCheck(const QList<Balloon> &balloons)
{
    using Kind = PreExportFinding::Kind;
    PreExportFinding duplicates{Kind::duplicateNumbers, 0, {}};
    PreExportFinding missing{Kind::missingNominalAndDescription, 0, {}};
    PreExportFinding noNcr{Kind::failedWithoutNcr, 0, {}};
    PreExportFinding pending{Kind::pending, 0, {}};
    const auto note = [](PreExportFinding &finding, const Balloon &balloon) {
        if (finding.count++ == 0)
            finding.firstBalloonId = balloon.id;
    };

    QHash<int, int> seen;
    for (const Balloon &balloon : balloons)
        ++seen[balloon.number];
    for (const Balloon &balloon : balloons) {
        // Every balloon that shares its number with another counts.
        if (seen.value(balloon.number) > 1)
            note(duplicates, balloon);
        const std::optional<InspectionData> &r = balloon.inspectionData;
        if (!r || (blank(r->nominalValue) && blank(r->featureDescription) && blank(r->dimensionValue)))
            note(missing, balloon);
        if (r && r->status == InspectionStatus::fail && blank(r->ncrNumber))
            note(noNcr, balloon);
        if (inspection::isPending(balloon))
            note(pending, balloon);
    }
    QList<PreExportFinding> findings;
    for (const PreExportFinding &f : {duplicates, missing, noNcr, pending}) {
        if (f.count > 0)
            findings.append(f);
    }
    return findings;
}

} // namespace markora
