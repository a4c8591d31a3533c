/*
 * Writes the characteristic list as CSV text. generate builds a CharacteristicRow per balloon and
 * sends every free-text value through field. It then joins each record's values with commas and
 * puts CR LF between the header and the records. field first disarms text that a spreadsheet would
 * run as a formula, then quotes the text when it holds a comma, a quote or a line break.
 */
#include "services/export/csv_report_writer.h"

#include "models/enum_names.h"
#include "models/enums.h"
#include "services/export/characteristic_row.h"

#include <QStringList>

namespace markora {

namespace {

// Spreadsheets run a cell that starts with one of these as a formula. A sign is only harmless
// when a number follows it, so measured values such as -0.05 or +0.100 stay as typed.
bool looksLikeFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    // Example: "-0.05" and "+.1" have a digit or a point after the sign and stay as typed. "-x"
    // and "+SUM(A1)" count as formulas. A lone "-" is left alone because nothing follows the sign.
    if (first == u'+' || first == u'-') {
        if (value.size() == 1)
            return false;
        const QChar next = value.at(1);
        return !(next.isDigit() || next == u'.');
    }
    return false;
}

} // namespace

QString CsvReportWriter::field(const QString &value)
{
    // The apostrophe goes on before the quoting test, so a formula that also holds a comma, such
    // as =A1,B1, comes out as "'=A1,B1" inside quotes.
    const QString text = looksLikeFormula(value) ? u'\'' + value : value;
    // A lone line feed or carriage return splits the record for every spreadsheet, so it is
    // quoted like CR LF.
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
        || text.contains(u'\r');
    if (!quote)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the field is enclosed: a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvReportWriter::generate(
    const QList<Balloon> &balloons, const QHash<QString, QString> &numberLabels)
{
    static const QStringList header {QStringLiteral("SI No"), QStringLiteral("Operation"),
        QStringLiteral("Characteristics"), QStringLiteral("Min"), QStringLiteral("Max"),
        QStringLiteral("UOM"), QStringLiteral("Type"), QStringLiteral("Places"),
        QStringLiteral("IC/L"), QStringLiteral("Method"), QStringLiteral("Frequency"),
        QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
        QStringLiteral("S5"), QStringLiteral("Cpk"), QStringLiteral("Inspector"),
        QStringLiteral("Date"), QStringLiteral("Serial No."), QStringLiteral("Lot No."),
        QStringLiteral("Calib Due"), QStringLiteral("SignOff-I"), QStringLiteral("SignOff-QE"),
        QStringLiteral("SignOff-Cust"), QStringLiteral("NCR No."), QStringLiteral("Status")};

    QString out;
    out.reserve(256 + balloons.size() * 160);
    out += header.join(u',');
    QStringList fields;
    fields.reserve(header.size());
    for (const Balloon &balloon : balloons) {
        const CharacteristicRow row = CharacteristicRow::of(balloon);
        fields.clear();
        // The SI No cell takes the label stored under the balloon's id in numberLabels, or else
        // the balloon's own number. The places, class code, Cpk, dates, Y/N flags and status name
        // are written without field.
        fields << field(numberLabels.value(balloon.id, QString::number(row.number)))
               << field(row.operation) << field(row.characteristics) << field(row.min)
               << field(row.max) << field(row.uom) << field(row.type) << QString::number(row.places)
               << row.classCode << field(row.method) << field(row.frequency);
        for (const QString &sample : row.samples)
            fields << field(sample);
        fields << row.cpk << field(row.inspector) << row.inspectedAt << field(row.serialNumber)
               << field(row.lotNumber) << row.calibrationDue << yesNo(row.signOffInspector)
               << yesNo(row.signOffQE) << yesNo(row.signOffCustomer) << field(row.ncrNumber)
               << enumName(row.status);
        // The break goes before each record rather than after it, so the text never ends in CR LF,
        // and an empty list gives the header line alone.
        out += QStringLiteral("\r\n");
        out += fields.join(u',');
    }
    return out;
}

} // namespace markora
