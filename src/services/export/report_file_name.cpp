/*
 * Builds the file name the save dialog suggests for a report. Three lookups map each report kind
 * to a label word, an extension and a dialog filter. reportFileName joins the cleaned part number
 * (or the fallback), the revision, the label and the date, and then appends the extension.
 * fileNameSafe cleans every user-supplied piece before it is joined, so the "_" separators between
 * pieces are the only characters added afterwards.
 */
#include "services/export/report_file_name.h"

#include <QStringList>

namespace markora {

QString reportKindLabel(ReportKind kind)
{
    switch (kind) {
    case ReportKind::excel:
        return QStringLiteral("Inspection");
    case ReportKind::as9102:
        return QStringLiteral("AS9102");
    case ReportKind::csv:
        return QStringLiteral("Characteristics");
    case ReportKind::pdf:
        return QStringLiteral("Report");
    case ReportKind::ncr:
        return QStringLiteral("NCR");
    }
    // This is reached only for a value outside the enumerators; it gives an empty string, as do
    // the two lookups below.
    return {};
}

QString reportKindExtension(ReportKind kind)
{
    switch (kind) {
    case ReportKind::excel:
    case ReportKind::as9102:
        return QStringLiteral("xlsx");
    case ReportKind::csv:
        return QStringLiteral("csv");
    case ReportKind::pdf:
    case ReportKind::ncr:
        return QStringLiteral("pdf");
    }
    return {};
}

QString reportKindFilter(ReportKind kind)
{
    switch (kind) {
    case ReportKind::excel:
    case ReportKind::as9102:
        return QStringLiteral("Excel Workbook (*.xlsx)");
    case ReportKind::csv:
        return QStringLiteral("CSV File (*.csv)");
    case ReportKind::pdf:
    case ReportKind::ncr:
        return QStringLiteral("PDF Document (*.pdf)");
    }
    return {};
}

QString fileNameSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Values below 0x20 and 0x7F are the control characters. isSpace also catches tabs and
        // non-ASCII spaces, so every kind of blank becomes "_".
        const bool forbidden = u < 0x20 || u == 0x7F || u == u'<' || u == u'>' || u == u':'
            || u == u'"' || u == u'/' || u == u'\\' || u == u'|' || u == u'?' || u == u'*'
            || c.isSpace();
        const QChar next = forbidden ? QChar(u'_') : c;
        // Example: "A / B" gives "A", then "_" for the space; the "_" for "/" and the one for the
        // second space are skipped as repeats, then "B" follows, so the result is "A_B".
        if (next == u'_' && out.endsWith(u'_'))
            continue;
        out += next;
    }
    // Windows drops trailing dots and blanks, and a leading dot hides the file elsewhere.
    while (!out.isEmpty() && (out.front() == u'.' || out.front() == u'_'))
        out.remove(0, 1);
    // Example: "..rev._" loses its leading dots to give "rev._", then its trailing "_" and "." to
    // give "rev". Text made only of dots, blanks or forbidden characters comes out empty, and
    // reportFileName then leaves that piece out.
    while (!out.isEmpty() && (out.back() == u'.' || out.back() == u'_'))
        out.chop(1);
    return out;
}

QString reportFileName(const QString &partNumber, const QString &revision, ReportKind kind,
    const QDate &date, const QString &fallback)
{
    const QString trimmedPart = partNumber.trimmed();
    // "N/A" is compared after trimming and with exact case, so " N/A " falls back to the fallback,
    // while "n/a" is kept and becomes "n_a".
    const bool noPart = trimmedPart.isEmpty() || trimmedPart == QStringLiteral("N/A");
    QStringList parts;
    // The kind's word is always part of the name, so no device name can result.
    const QString name = fileNameSafe(noPart ? fallback : trimmedPart);
    if (!name.isEmpty())
        parts << name;
    const QString rev = fileNameSafe(revision);
    if (!rev.isEmpty())
        parts << QStringLiteral("rev") + rev;
    parts << reportKindLabel(kind);
    if (date.isValid())
        parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    // Names stay well inside every file system's limit, whatever a project is called.
    QString stem = parts.join(u'_');
    // The cut at 180 counts UTF-16 units and could split a surrogate pair; dropping a lone high
    // surrogate keeps the stem valid text. The extension is appended after the cut, so it is never
    // lost.
    if (stem.size() > 180) {
        stem.truncate(180);
        if (stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + u'.' + reportKindExtension(kind);
}

} // namespace markora
