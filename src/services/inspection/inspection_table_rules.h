#pragma once

#include "models/balloon.h"
#include "models/enums.h"
#include "models/inspection_data.h"
#include "providers/table_state.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The inspection table's columns, presets and filtering, and the rules its dialogs and the
// properties panel apply to records. Widget-free, so the reports and tests share them.
namespace markora::inspection {

// One column of the inspection table; locked columns cannot be switched off.
struct ColDef
{
    QString id;
    QString label;
    QString group;
    int width = 0;
    bool locked = false;
};

// All 27 columns in display order.
const QList<ColDef> &tableColumns();
int tableColumnCount();
// The position of a column id in tableColumns(), or -1.
int columnIndex(const QString &id);
// The set of every column id.
QSet<QString> allColumnIds();

// The column chooser's quick presets, in chip order.
struct ColumnPreset
{
    QString name;
    QStringList columns;
};
const QList<ColumnPreset> &columnPresets();
QSet<QString> presetColumns(const QString &name);
// The preset the set equals exactly, if any.
std::optional<QString> matchingPreset(const QSet<QString> &columns);

// "Min - Max", "Nom ± Tol", "Basic", "Attribute", "Variable", "Go / No-Go".
const QStringList &measurementTypes();

// Whether a balloon passes the search and both filters. Balloons without a record never pass
// an active class or status filter.
bool passesTableFilter(const Balloon &balloon, const TableState &state);
// The positions in `balloons` of the rows shown, in list order.
QList<int> shownRows(const QList<Balloon> &balloons, const TableState &state);

// What the group edit dialog returns: each text is trimmed, or none when left blank.
struct GroupEditResult
{
    std::optional<QString> operation = {};
    std::optional<QString> method = {};
    std::optional<QString> instrument = {};
    std::optional<QString> frequency = {};
    std::optional<Criticality> criticality = {};

    bool operator==(const GroupEditResult &) const = default;
};
// The records group edit writes: every selected balloon that has a record, in list order,
// with the filled values set; balloons without a record are skipped.
QList<InspectionData> groupEditRecords(
    const QList<Balloon> &balloons, const QSet<QString> &selected, const GroupEditResult &result);

// "NCR-" + year + two-digit month + the balloon number padded to three digits ("001" without a
// balloon): balloon 7 in December 2026 gives "NCR-2026-12007".
QString ncrNumber(std::optional<int> balloonNumber, const QDate &today);

// DD/MM/YYYY, or "" for no date.
QString tableDateText(const std::optional<QDateTime> &date);

// The calibration due date lies before now.
bool isCalibrationOverdue(const std::optional<QDateTime> &due, const QDateTime &now);

// The digits of a balloon number drawn on its colour: black on light colours, white on dark.
bool wantsDarkDigits(QRgb color);

} // namespace markora::inspection
