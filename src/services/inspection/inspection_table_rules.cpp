/*
 * Builds the inspection table's fixed column list once and derives column lookup, the column
 * chooser's presets and exact preset matching from it. Filtering runs each balloon through the
 * search text and the optional class and status filters, and shownRows turns the survivors into
 * positions in the full list, so a row maps back to its balloon. Group edit copies each selected
 * record and overwrites only the fields the dialog filled. The remaining functions format NCR
 * numbers and table dates, compare calibration due dates with now, and choose digit colour from a
 * balloon colour's luminance.
 */
#include "services/inspection/inspection_table_rules.h"

#include "models/enum_names.h"

#include <QColor>

#include <cmath>

using namespace Qt::StringLiterals;

namespace markora::inspection {

namespace {

// Called only from the static in tableColumns. List order is display order and is the index
// columnIndex returns: 15 fixed columns, five samples and seven trailing ones give the 27 columns.
QList<ColDef> buildColumns()
{
    const QString general = u"General"_s;
    const QString characteristics = u"Characteristics"_s;
    const QString dimensions = u"Dimensions"_s;
    const QString method = u"Inspection Method"_s;
    const QString samples = u"Samples (S1-S5)"_s;
    const QString signOff = u"Sign-off"_s;
    // The last field is the lock: only check, no and callout are locked.
    QList<ColDef> columns {
        {u"check"_s, QString(), general, 34, true},
        {u"no"_s, u"No"_s, general, 44, true},
        {u"zone"_s, u"Zone"_s, general, 46, false},
        {u"operation"_s, u"Operation"_s, general, 76, false},
        {u"callout"_s, u"Characteristics Callout"_s, characteristics, 210, true},
        {u"nominal"_s, u"Nominal"_s, dimensions, 74, false},
        {u"min"_s, u"Min"_s, dimensions, 70, false},
        {u"max"_s, u"Max"_s, dimensions, 70, false},
        {u"uom"_s, u"UOM"_s, dimensions, 44, false},
        {u"type"_s, u"Type"_s, characteristics, 86, false},
        {u"gdt"_s, u"GD&T"_s, characteristics, 44, false},
        {u"places"_s, u"Plc"_s, dimensions, 38, false},
        {u"icl"_s, u"IC/L"_s, characteristics, 48, false},
        {u"method"_s, u"Method"_s, method, 110, false},
        {u"freq"_s, u"Freq"_s, method, 64, false},
    };
    // Ids s1…s5 are appended after freq, so the samples sit between Freq and Cpk. The preset lists
    // name these ids, so renaming one changes which presets match.
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        columns.append({u"s"_s + n, u"S"_s + n, samples, 44, false});
    }
    columns.append({
        {u"cpk"_s, u"Cpk"_s, u"Quality Metrics"_s, 46, false},
        {u"inspector"_s, u"Inspector"_s, signOff, 72, false},
        {u"date"_s, u"Date"_s, signOff, 88, false},
        {u"serialNumber"_s, u"S/N"_s, signOff, 64, false},
        {u"signOff"_s, u"✓"_s, signOff, 54, false},
        {u"status"_s, u"Status"_s, u"Status"_s, 100, false},
        // The row's eye and bin buttons: last, in every preset, and free to switch off.
        {u"actions"_s, QString(), u"Actions"_s, 64, false},
    });
    return columns;
}

// An absent field never matches. The needle is not lowered here: passesTableFilter lowers it once
// before the four calls.
bool containsLower(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

} // namespace

const QList<ColDef> &tableColumns()
{
    // Built on the first call and then shared; the returned reference stays valid for the rest of
    // the program.
    static const QList<ColDef> columns = buildColumns();
    return columns;
}

int tableColumnCount()
{
    return int(tableColumns().size());
}

// Linear scan that returns the first match; an id not in the list, such as "s6", gives -1.
int columnIndex(const QString &id)
{
    const QList<ColDef> &columns = tableColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).id == id)
            return i;
    }
    return -1;
}

QSet<QString> allColumnIds()
{
    QSet<QString> ids;
    for (const ColDef &column : tableColumns())
        ids.insert(column.id);
    return ids;
}

const QList<ColumnPreset> &columnPresets()
{
    // Full AS9102 is copied from tableColumns, so a new column joins it automatically; the other
    // presets list their ids by hand.
    static const QList<ColumnPreset> presets = [] {
        QStringList all;
        for (const ColDef &column : tableColumns())
            all.append(column.id);
        return QList<ColumnPreset> {
            {u"Full AS9102"_s, all},
            {u"Dimensions & GD&T"_s,
                {u"check"_s, u"no"_s, u"zone"_s, u"callout"_s, u"nominal"_s, u"min"_s, u"max"_s,
                    u"uom"_s, u"type"_s, u"gdt"_s, u"places"_s, u"status"_s, u"actions"_s}},
            {u"Production Samples"_s,
                {u"check"_s, u"no"_s, u"callout"_s, u"nominal"_s, u"min"_s, u"max"_s, u"method"_s,
                    u"freq"_s, u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s5"_s, u"cpk"_s, u"status"_s,
                    u"actions"_s}},
            {u"Quality Sign-off"_s,
                {u"check"_s, u"no"_s, u"callout"_s, u"nominal"_s, u"icl"_s, u"inspector"_s,
                    u"date"_s, u"serialNumber"_s, u"signOff"_s, u"status"_s, u"actions"_s}},
        };
    }();
    return presets;
}

// An unknown preset name gives an empty set.
QSet<QString> presetColumns(const QString &name)
{
    for (const ColumnPreset &preset : columnPresets()) {
        if (preset.name == name)
            return QSet<QString>(preset.columns.cbegin(), preset.columns.cend());
    }
    return {};
}

// Compared as sets, so order does not count; the first preset in chip order that is equal wins.
std::optional<QString> matchingPreset(const QSet<QString> &columns)
{
    for (const ColumnPreset &preset : columnPresets()) {
        if (QSet<QString>(preset.columns.cbegin(), preset.columns.cend()) == columns)
            return preset.name;
    }
    return std::nullopt;
}

const QStringList &measurementTypes()
{
    static const QStringList types {
        u"Min - Max"_s, u"Nom ± Tol"_s, u"Basic"_s, u"Attribute"_s, u"Variable"_s, u"Go / No-Go"_s};
    return types;
}

bool passesTableFilter(const Balloon &balloon, const TableState &state)
{
    const std::optional<InspectionData> &record = balloon.inspectionData;
    // Search is case-insensitive. It matches a substring of four record texts, the text "balloon
    // N", or the number exactly. Searching "7" therefore finds balloon 17 through "balloon 17".
    if (!state.search.isEmpty()) {
        const QString needle = state.search.toLower();
        const QString number = QString::number(balloon.number);
        const bool found = (record
                               && (containsLower(record->featureDescription, needle)
                                   || containsLower(record->nominalValue, needle)
                                   || containsLower(record->measurementMethod, needle)
                                   || containsLower(record->instrument, needle)))
            || QString(u"balloon "_s + number).contains(needle) || number == needle;
        if (!found)
            return false;
    }
    // The filters compare the enum's name text with the filter text; a balloon without a record
    // fails any active filter.
    if (state.criticalityFilter
        && (!record || enumName(record->criticality) != *state.criticalityFilter)) {
        return false;
    }
    if (state.statusFilter && (!record || enumName(record->status) != *state.statusFilter))
        return false;
    return true;
}

QList<int> shownRows(const QList<Balloon> &balloons, const TableState &state)
{
    QList<int> rows;
    rows.reserve(balloons.size());
    for (int i = 0; i < balloons.size(); ++i) {
        if (passesTableFilter(balloons.at(i), state))
            rows.append(i);
    }
    return rows;
}

// Selected ids that are not in the list are ignored. The records are copies; the caller writes
// them. Criticality is unwrapped because the record holds it as a plain value, while the four
// texts stay optional.
QList<InspectionData> groupEditRecords(
    const QList<Balloon> &balloons, const QSet<QString> &selected, const GroupEditResult &result)
{
    QList<InspectionData> records;
    for (const Balloon &balloon : balloons) {
        if (!selected.contains(balloon.id) || !balloon.inspectionData)
            continue;
        InspectionData record = *balloon.inspectionData;
        if (result.operation)
            record.operation = result.operation;
        if (result.method)
            record.measurementMethod = result.method;
        if (result.instrument)
            record.instrument = result.instrument;
        if (result.frequency)
            record.frequency = result.frequency;
        if (result.criticality)
            record.criticality = *result.criticality;
        records.append(record);
    }
    return records;
}

// rightJustified pads but never truncates: balloon 1234 in December 2026 gives "NCR-2026-121234".
// The month and the number are joined without a separator.
QString ncrNumber(std::optional<int> balloonNumber, const QDate &today)
{
    const QString number
        = balloonNumber ? QString::number(*balloonNumber).rightJustified(3, u'0') : u"001"_s;
    return u"NCR-"_s + QString::number(today.year()) + u'-'
        + QString::number(today.month()).rightJustified(2, u'0') + number;
}

// An absent or invalid date gives "". Only the date part is shown, so the time of day is dropped.
QString tableDateText(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return {};
    return date->date().toString(u"dd/MM/yyyy"_s);
}

// The comparison is strict: a due date equal to now is not overdue, and an absent or invalid due
// date never is.
bool isCalibrationOverdue(const std::optional<QDateTime> &due, const QDateTime &now)
{
    return due && due->isValid() && *due < now;
}

// White gives a luminance of 1.0 and dark digits. Pure red gives 0.2126 and white digits. Yellow
// (255,255,0) gives about 0.93 and dark digits.
bool wantsDarkDigits(QRgb color)
{
    // Relative luminance as the sRGB definition computes it.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Each channel is linearised before weighting: very dark channels scale linearly, the rest
        // follow the 2.4 power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color))
        + 0.0722 * channel(qBlue(color));
    return luminance > 0.5;
}

} // namespace markora::inspection
