/*
 * Unzips a workbook into a map from entry name to bytes and parses it in a fixed order, because
 * later parts refer to earlier ones: shared strings first, then styles into a table of cell
 * formats, then the workbook relationships that map ids to part paths, and last each sheet listed
 * in the workbook. A cell of type "s" is resolved through the shared string list, and a cell's s
 * attribute through the format table, so each Sheet holds final texts and CellStyle values rather
 * than indices. A part missing from the archive reads as empty bytes, so its lists and maps stay
 * empty.
 */
#pragma once

// Reads a written workbook back through its XML, as a spreadsheet program would see it:
// sheet names, cell texts, types and styles, column widths, row heights and each sheet's own
// XML for its page setup.

#include "services/backup/zip_archive_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>

namespace xlsx_test {

using namespace markora;
using namespace Qt::StringLiterals;

// Font and fill of one cell format, resolved from the styles part; the defaults (not bold, empty
// colours, size 0) stand for attributes the file leaves out.
struct CellStyle
{
    bool bold = false;
    QString fontColor;
    double fontSize = 0.0;
    // Foreground rgb of the format's fill pattern, empty when the fill sets none.
    QString fill;
};

// One worksheet as parsed; every map is keyed by the cell reference from the c element's r
// attribute.
struct Sheet
{
    QHash<QString, QString> values; // "A1" → text
    QHash<QString, QString> types; // "A1" → "s", "n", …
    QHash<QString, CellStyle> styles;
    // Each col element's min..max span in file order; the width for the span at index i is
    // colWidths at the same i, so the two lists grow together.
    QList<std::pair<int, int>> colRanges;
    QList<double> colWidths;
    QHash<int, double> rowHeights; // 1-based row → the height the file sets
    QString xml; // the sheet's own XML

    // Returns the width of the first range in file order that contains the column, or -1 when no
    // col element covers it; e.g. ranges {1,3},{4,4} with widths 12 and 30 give width(4) == 30 and
    // width(5) == -1.
    double width(int column) const // 1-based
    {
        for (qsizetype i = 0; i < colRanges.size(); ++i) {
            if (column >= colRanges.at(i).first && column <= colRanges.at(i).second)
                return colWidths.at(i);
        }
        return -1;
    }
    // Compares each range only with the one before it, so it reports overlaps between neighbours
    // in file order, e.g. {1,3} followed by {3,5}, since 3 <= 3.
    bool overlappingColumns() const
    {
        for (qsizetype i = 1; i < colRanges.size(); ++i) {
            if (colRanges.at(i).first <= colRanges.at(i - 1).second)
                return true;
        }
        return false;
    }
};

// sheetNames and sheets are filled together, one entry per sheet element, so the same index names
// and holds one sheet.
struct Workbook
{
    QStringList sheetNames;
    QList<Sheet> sheets;
    QString coreXml;
    QString customXml;
    QString workbookXml;
};

inline Workbook readWorkbook(const QByteArray &bytes)
{
    // QHash::insert replaces, so a later entry with the same name wins.
    QHash<QString, QByteArray> files;
    for (const auto &entry : ZipArchiveReader::readAll(bytes))
        files.insert(entry.name, entry.data);
    Workbook book;
    book.coreXml = QString::fromUtf8(files.value(QStringLiteral("docProps/core.xml")));
    book.customXml = QString::fromUtf8(files.value(QStringLiteral("docProps/custom.xml")));

    // Shared strings by position: the n-th si element is index n, which a cell of type "s" stores
    // in its v element.
    QStringList shared;
    {
        QXmlStreamReader xml(files.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // All t runs inside one si are concatenated, so a string made of several runs
                // reads as one text.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    // fonts and fills are indexed by position, as a format's fontId and fillId refer to them; xfs
    // is the cellXfs list that a cell's s attribute indexes.
    QList<CellStyle> fonts, xfs;
    QStringList fills;
    {
        QXmlStreamReader xml(files.value(QStringLiteral("xl/styles.xml")));
        // Name of the last container element entered; cellStyleXfs is tracked only so that its xf
        // children are not taken as cell formats.
        QString section;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            if (name == u"fonts" || name == u"fills" || name == u"cellXfs"
                || name == u"cellStyleXfs")
                section = name.toString();
            else if (section == u"fonts" && name == u"font")
                fonts.append(CellStyle {});
            else if (section == u"fonts" && name == u"b")
                fonts.last().bold = true;
            else if (section == u"fonts" && name == u"sz")
                fonts.last().fontSize = xml.attributes().value(u"val"_s).toDouble();
            else if (section == u"fonts" && name == u"color")
                fonts.last().fontColor = xml.attributes().value(u"rgb"_s).toString();
            else if (section == u"fills" && name == u"fill")
                fills << QString();
            else if (section == u"fills" && name == u"fgColor")
                fills.last() = xml.attributes().value(u"rgb"_s).toString();
            else if (section == u"cellXfs" && name == u"xf") {
                // QList::value turns an out-of-range fontId into a default CellStyle; a missing
                // attribute reads as 0, the first font.
                CellStyle s = fonts.value(xml.attributes().value(u"fontId"_s).toInt());
                s.fill = fills.value(xml.attributes().value(u"fillId"_s).toInt());
                xfs.append(s);
            }
        }
    }
    // Relationship Id → Target path, which is relative to the xl folder.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(files.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(u"Id"_s).toString(),
                    xml.attributes().value(u"Target"_s).toString());
        }
    }
    book.workbookXml = QString::fromUtf8(files.value(QStringLiteral("xl/workbook.xml")));
    QXmlStreamReader workbook(files.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement() || workbook.name() != u"sheet")
            continue;
        book.sheetNames << workbook.attributes().value(u"name"_s).toString();
        // An unknown r:id gives an empty target, and the sheet then parses as empty.
        const QString target = targets.value(workbook.attributes().value(u"r:id"_s).toString());
        Sheet sheet;
        sheet.xml = QString::fromUtf8(files.value(QStringLiteral("xl/") + target));
        QXmlStreamReader xml(files.value(QStringLiteral("xl/") + target));
        // ref and type persist from the last c element, so the v or f children that follow know
        // their cell and whether v is a shared string index.
        QString ref, type;
        int style = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            // Only rows that set ht are recorded.
            if (xml.isStartElement() && xml.name() == u"row"
                && xml.attributes().hasAttribute(u"ht"_s)) {
                sheet.rowHeights.insert(xml.attributes().value(u"r"_s).toInt(),
                    xml.attributes().value(u"ht"_s).toDouble());
            } else if (xml.isStartElement() && xml.name() == u"col") {
                sheet.colRanges.append({xml.attributes().value(u"min"_s).toInt(),
                    xml.attributes().value(u"max"_s).toInt()});
                sheet.colWidths.append(xml.attributes().value(u"width"_s).toDouble());
            } else if (xml.isStartElement() && xml.name() == u"c") {
                ref = xml.attributes().value(u"r"_s).toString();
                type = xml.attributes().value(u"t"_s).toString();
                style = xml.attributes().value(u"s"_s).toInt();
                // A cell without t is numeric by the file format's default, so it is stored as
                // "n".
                sheet.types.insert(ref, type.isEmpty() ? QStringLiteral("n") : type);
                // A missing s attribute reads as 0 and takes the first cell format.
                sheet.styles.insert(ref, xfs.value(style));
                // Every cell gets an entry, so a cell without v or f shows as an empty text rather
                // than being absent.
                sheet.values.insert(ref, QString());
            } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"f")) {
                // The type becomes "formula" whatever t said; the value ends as the text of
                // whichever of f and v comes later.
                if (xml.name() == u"f")
                    sheet.types.insert(ref, QStringLiteral("formula"));
                const QString v = xml.readElementText();
                // For type "s" the text is an index, e.g. v "2" gives the third si's text; an
                // index out of range gives an empty text.
                sheet.values.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
            }
        }
        book.sheets.append(sheet);
    }
    return book;
}

} // namespace xlsx_test
