#pragma once

#include "models/balloon.h"
#include "services/export/report_context.h"

#include <QList>
#include <QString>

namespace markora {

// What is worth a second look before a report leaves the building. It warns and never
// blocks: each finding counts its balloons and names the first one, so the inspector can go
// straight to it.
struct PreExportFinding
{
    enum class Kind {
        duplicateNumbers,
        missingNominalAndDescription,
        failedWithoutNcr,
        pending,
        missingGlyph
    };

    Kind kind = Kind::pending;
    int count = 0;
    QString firstBalloonId;
    // A missing glyph names where it is ("Description of balloon 12", "Part Name") and the
    // first character no font can print.
    QString field = {};
    QString character = {};

    // "3 duplicate numbers", "1 failed without NCR", …
    QString text() const;
};

// The findings with a count above zero, in the order of Kind.
QList<PreExportFinding> preExportCheck(const QList<Balloon> &balloons);

// Text the PDF reports would print as empty boxes: every field the PDF and non-conformance
// reports print is checked against the report fonts and the system's fallbacks. One finding
// naming the first field and character, counting every field affected; none when all prints.
QList<PreExportFinding> glyphCheck(const QList<Balloon> &balloons, const ReportContext &context);

} // namespace markora
