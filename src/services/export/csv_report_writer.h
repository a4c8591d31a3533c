#pragma once

#include "models/balloon.h"

#include <QHash>
#include <QList>
#include <QString>

namespace markora {

// The characteristic list as comma-separated text: UTF-8 without a byte-order mark, records
// separated by CR LF, no line break after the last record.
class CsvReportWriter final
{
public:
    // numberLabels: balloon id -> the characteristic number printed in "SI No" where it is
    // not the balloon's own (a project-wide list, "2-14").
    static QString generate(
        const QList<Balloon> &balloons, const QHash<QString, QString> &numberLabels = {});

    // One field as written. A field a spreadsheet would run as a formula gets a leading
    // apostrophe; a field holding a comma, a quote or any line break is enclosed in quotes.
    static QString field(const QString &value);
};

} // namespace markora
