/*
 * Builds warnings to show before a report is exported. preExportCheck counts how often each
 * balloon number occurs, then makes a second pass in which a balloon can add to up to four
 * counters, each remembering the first balloon that hit it. Only counters above zero are returned,
 * in a fixed order. glyphCheck runs each printed project, drawing, context and inspection text
 * through ReportFonts::missingCharacters and folds every hit into a single finding, which text()
 * turns into a one-line message.
 */
#include "services/export/pre_export_check.h"

#include "services/export/report_fonts.h"
#include "services/inspection/inspection_evaluation.h"

#include <QHash>

namespace markora {

namespace {

bool blank(const std::optional<QString> &value)
{
    // Absent values and whitespace-only values both count as blank.
    return !value || value->trimmed().isEmpty();
}

} // namespace

QString PreExportFinding::text() const
{
    const QString n = QString::number(count);
    switch (kind) {
    case Kind::duplicateNumbers:
        // Only the duplicate message has a singular form; the other kinds read the same for any
        // count.
        return n
            + (count == 1 ? QStringLiteral(" duplicate number")
                          : QStringLiteral(" duplicate numbers"));
    case Kind::missingNominalAndDescription:
        return n + QStringLiteral(" without nominal or description");
    case Kind::failedWithoutNcr:
        return n + QStringLiteral(" failed without NCR");
    case Kind::pending:
        return n + QStringLiteral(" pending");
    case Kind::missingGlyph: {
        const QList<uint> code = character.toUcs4();
        // The first code point is printed in upper-case hex padded to four digits: code point 0xE9
        // prints as "U+00E9".
        const QString hex = code.isEmpty()
            ? QString()
            : QString::number(code.first(), 16).toUpper().rightJustified(4, u'0');
        QString text
            = QStringLiteral("No font prints “%1” (U+%2) in %3").arg(character, hex, field);
        // The field count is shown only when more than one field is affected.
        if (count > 1)
            text += QStringLiteral(" (%1 fields)").arg(count);
        return text;
    }
    }
    // Reached only for a value outside the listed kinds.
    return n;
}

QList<PreExportFinding> preExportCheck(const QList<Balloon> &balloons)
{
    using Kind = PreExportFinding::Kind;
    PreExportFinding duplicates {Kind::duplicateNumbers, 0, {}};
    PreExportFinding missing {Kind::missingNominalAndDescription, 0, {}};
    PreExportFinding noNcr {Kind::failedWithoutNcr, 0, {}};
    PreExportFinding pending {Kind::pending, 0, {}};
    const auto note = [](PreExportFinding &finding, const Balloon &balloon) {
        // The post-increment test is true only on the first hit, so firstBalloonId names the first
        // balloon in list order.
        if (finding.count++ == 0)
            finding.firstBalloonId = balloon.id;
    };

    // All numbers are counted before any balloon is judged, so every member of a repeated number
    // counts. Example: numbers 3, 3 and 5 give a duplicate count of 2.
    QHash<int, int> seen;
    for (const Balloon &balloon : balloons)
        ++seen[balloon.number];
    for (const Balloon &balloon : balloons) {
        // Every balloon that shares its number with another counts.
        if (seen.value(balloon.number) > 1)
            note(duplicates, balloon);
        const std::optional<InspectionData> &r = balloon.inspectionData;
        // Flagged when there is no inspection data, or when nominal, description and dimension are
        // all blank.
        if (!r
            || (blank(r->nominalValue) && blank(r->featureDescription) && blank(r->dimensionValue)))
            note(missing, balloon);
        // Balloons without inspection data are never counted here.
        if (r && r->status == InspectionStatus::fail && blank(r->ncrNumber))
            note(noNcr, balloon);
        if (inspection::isPending(balloon))
            note(pending, balloon);
    }
    QList<PreExportFinding> findings;
    // The fixed order is duplicates, missing values, failures without NCR, pending.
    for (const PreExportFinding &f : {duplicates, missing, noNcr, pending}) {
        if (f.count > 0)
            findings.append(f);
    }
    return findings;
}

QList<PreExportFinding> glyphCheck(const QList<Balloon> &balloons, const ReportContext &context)
{
    PreExportFinding finding {PreExportFinding::Kind::missingGlyph, 0, {}};
    const auto check
        = [&finding](const QString &text, const QString &field, const QString &balloonId) {
              if (text.isEmpty())
                  return;
              const QList<char32_t> missing = ReportFonts::missingCharacters(text);
              if (missing.isEmpty())
                  return;
              // Later hits only raise the count, which counts affected fields rather than
              // characters.
              if (finding.count++ == 0) {
                  finding.firstBalloonId = balloonId;
                  finding.field = field;
                  const char32_t c = missing.first();
                  finding.character = QString::fromUcs4(&c, 1);
              }
          };
    const Project &project = context.project;
    // Project and context fields pass no balloon id, so a first hit there leaves firstBalloonId
    // empty.
    check(project.name, QStringLiteral("Part Name"), {});
    check(project.partNumber, QStringLiteral("Part Number"), {});
    check(project.customer, QStringLiteral("Customer"), {});
    check(project.revision, QStringLiteral("Revision"), {});
    for (const Drawing &drawing : context.coveredDrawings())
        check(drawing.name, QStringLiteral("Drawing"), {});
    check(context.inspector, QStringLiteral("Inspector"), {});
    check(context.organization, QStringLiteral("Organization"), {});
    for (const Balloon &balloon : balloons) {
        if (!balloon.inspectionData)
            continue;
        const InspectionData &r = *balloon.inspectionData;
        // Uses the report's number label, so a project-wide report names balloons like "2-14".
        const QString where
            = QStringLiteral(" of balloon ") + context.numberLabel(balloon.id, balloon.number);
        const std::pair<const std::optional<QString> *, const char *> fields[] = {
            {&r.featureDescription, "Description"}, {&r.dimensionValue, "Dimension"},
            {&r.nominalValue, "Nominal"}, {&r.tolerancePlus, "Tol+"}, {&r.toleranceMinus, "Tol-"},
            {&r.upperLimit, "Upper"}, {&r.lowerLimit, "Lower"}, {&r.measurementMethod, "Method"},
            {&r.instrument, "Instrument"}, {&r.actualValue, "Measured"}, {&r.supplier1, "S1"},
            {&r.supplier2, "S2"}, {&r.supplier3, "S3"}, {&r.supplier4, "S4"}, {&r.supplier5, "S5"},
            {&r.inspector, "Inspector"}, {&r.ncrNumber, "NCR#"}};
        for (const auto &[value, name] : fields) {
            // Absent values are skipped here and empty ones inside check.
            if (*value)
                check(**value, QString::fromLatin1(name) + where, balloon.id);
        }
    }
    // At most one finding is returned.
    if (finding.count == 0)
        return {};
    return {finding};
}

} // namespace markora
