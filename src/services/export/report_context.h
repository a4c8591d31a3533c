#pragma once

#include "models/drawing.h"
#include "models/project.h"

#include <QDate>
#include <QHash>
#include <QList>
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
    // The drawings a project-wide report covers, in sheet order; empty when the report covers
    // only `drawing`.
    QList<Drawing> drawings = {};
    // Balloon id -> the characteristic number to print where it differs from the balloon's
    // own number (a project-wide report prefixes the sheet where numbers repeat, "2-14").
    QHash<QString, QString> numberLabels = {};

    QString dateText() const { return date.toString(QStringLiteral("yyyy-MM-dd")); }
    // The drawings the report covers: `drawings`, or the one `drawing`.
    QList<Drawing> coveredDrawings() const
    {
        return drawings.isEmpty() ? QList<Drawing> {drawing} : drawings;
    }
    // What the report prints as the balloon's characteristic number.
    QString numberLabel(const QString &balloonId, int number) const
    {
        return numberLabels.value(balloonId, QString::number(number));
    }
};

// The project the reports name when none is selected.
Project placeholderProject();

} // namespace markora
