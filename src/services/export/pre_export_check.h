#pragma once

#include "models/balloon.h"

#include <QList>
#include <QString>

namespace markora {

// What is worth a second look before a report leaves the building. It warns and never
// blocks: each finding counts its balloons and names the first one, so the inspector can go
// straight to it.
struct PreExportFinding
{
    enum class Kind { duplicateNumbers, missingNominalAndDescription, failedWithoutNcr, pending };

    Kind kind = Kind::pending;
    int count = 0;
    QString firstBalloonId;

    // "3 duplicate numbers", "1 failed without NCR", …
    QString text() const;
};

// The findings with a count above zero, in the order of Kind.
QList<PreExportFinding> preExportCheck(const QList<Balloon> &balloons);

} // namespace markora
