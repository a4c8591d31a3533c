#pragma once

#include "models/balloon.h"

#include <QList>
#include <QString>

namespace markora {

// The characteristic list as comma-separated text: UTF-8 without a byte-order mark, records
// separated by CR LF, no line break after the last record.
class CsvReportWriter final
{
public:
    static QString generate(const QList<Balloon> &balloons);

    // One field as written. A field a spreadsheet would run as a formula gets a leading
    // apostrophe; a field holding a comma, a quote or any line break is enclosed in quotes.
    static QString field(const QString &value);
};

} // namespace markora
