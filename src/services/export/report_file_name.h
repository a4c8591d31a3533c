#pragma once

#include <QDate>
#include <QString>

namespace markora {

// The kinds of report the viewer saves; each has its own word in the suggested file name.
enum class ReportKind { excel, as9102, csv, pdf, ncr };

// The word a kind adds to the file name ("AS9102", "NCR", …).
QString reportKindLabel(ReportKind kind);
// The file extension without the dot ("xlsx", "csv", "pdf").
QString reportKindExtension(ReportKind kind);
// The save dialog's type filter ("Excel Workbook (*.xlsx)").
QString reportKindFilter(ReportKind kind);

// A part of a file name that every common file system accepts: characters Windows forbids
// (< > : " / \ | ? * and control characters) and white space become "_", runs of "_" are
// folded, and dots and "_" are trimmed from the ends. Letters of any script are kept.
QString fileNameSafe(const QString &text);

// The name the save dialog suggests: part number, "rev" + revision, the kind's word and the
// date, joined by "_": PN-1042_revB_AS9102_2026-12-14.xlsx. Empty parts are left out; a part
// number that is empty or "N/A" gives way to the fallback (the project name). The kind's word
// is always in the name, so it is never a name Windows keeps for a device (CON, NUL, …).
QString reportFileName(const QString &partNumber, const QString &revision, ReportKind kind,
    const QDate &date, const QString &fallback = {});

} // namespace markora
