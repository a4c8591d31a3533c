#pragma once

#include "models/balloon.h"
#include "services/export/report_context.h"

#include <QByteArray>
#include <QList>

namespace markora {

// The two workbooks: the standard inspection report and the AS9102 first-article forms 1, 2
// and 3. Cells are text cells (never formulas) unless a column is a count. The drawing's
// fingerprint goes into the document properties, so no cell of the fixed layouts moves. Every
// sheet is laid out for print: landscape, one page wide, its table header repeated on each
// page. Safe on any thread.
class XlsxReportWriter final
{
public:
    // Throws markora::Error when the workbook cannot be written.
    static QByteArray generateExcelReport(
        const QList<Balloon> &balloons, const ReportContext &context);
    static QByteArray generateAs9102Report(
        const QList<Balloon> &balloons, const ReportContext &context);
};

} // namespace markora
