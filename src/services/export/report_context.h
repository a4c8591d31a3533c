#pragma once

#include "models/drawing.h"
#include "models/project.h"

#include <QDate>
#include <QString>

namespace markora {

// What every report prints besides the balloon list: whose part and drawing, who wrote it and
// when, and the fingerprint that ties the report to the exact drawing file.
struct ReportContext
{
    Project project = {};
    Drawing drawing = {};
    // First 16 hex digits of the drawing file's SHA-256; empty when there is no file.
    QString fingerprint = {};
    QString organization = {};
    QString inspector = {};
    QDate date = {};

    QString dateText() const { return date.toString(QStringLiteral("yyyy-MM-dd")); }
};

// The project the reports name when none is selected.
Project placeholderProject();

} // namespace markora
