/*
 * Table model over a full list of balloons, showing only those whose indices inspection::shownRows
 * puts in m_rows for the current table state; every view row maps through m_rows to a balloon.
 * Display text, edit text and tooltips come from cellText, editText and toolTip. Edits never
 * change m_balloons directly: commitRecord copies the record, applies the change, reconciles it
 * with followEdit and passes it to the m_commit callback, and new data arrives only through
 * setBalloons. Selection is a set of balloon ids kept apart from the view, and selectionChanged
 * lets the header checkbox follow it.
 */
#include "widgets/inspection/inspection_table_model.h"

#include "models/enum_names.h"
#include "services/drawing_zone_service.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/inspection_table_rules.h"
#include "services/inspection/limit_rule.h"

#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

using TextField = std::optional<QString> InspectionData::*;

// nullptr for every non-sample column; editorWidth also uses this to detect sample columns.
TextField sampleField(int column)
{
    switch (column) {
    case InspectionTableModel::colS1:
        return &InspectionData::supplier1;
    case InspectionTableModel::colS2:
        return &InspectionData::supplier2;
    case InspectionTableModel::colS3:
        return &InspectionData::supplier3;
    case InspectionTableModel::colS4:
        return &InspectionData::supplier4;
    case InspectionTableModel::colS5:
        return &InspectionData::supplier5;
    default:
        return nullptr;
    }
}

// The record field behind an editable text column (places is read as a number instead).
TextField textField(int column)
{
    switch (column) {
    case InspectionTableModel::colOperation:
        return &InspectionData::operation;
    case InspectionTableModel::colNominal:
        return &InspectionData::nominalValue;
    case InspectionTableModel::colUom:
        return &InspectionData::uom;
    case InspectionTableModel::colFreq:
        return &InspectionData::frequency;
    case InspectionTableModel::colInspector:
        return &InspectionData::inspector;
    case InspectionTableModel::colSerialNumber:
        return &InspectionData::serialNumber;
    default:
        return sampleField(column);
    }
}

QString orEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

InspectionTableModel::InspectionTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Compilation stops if columnTotal is anything other than 27.
    static_assert(columnTotal == 27);
}

void InspectionTableModel::setBalloons(const QList<Balloon> &balloons)
{
    // Rows count as the same only if the ids match in the same order; other field changes are
    // found below.
    const bool sameRows = balloons.size() == m_balloons.size()
        && std::equal(balloons.cbegin(), balloons.cend(), m_balloons.cbegin(),
            [](const Balloon &a, const Balloon &b) { return a.id == b.id; });
    if (!sameRows) {
        m_balloons = balloons;
        refilter(true);
        return;
    }
    // The same balloons in the same order: repaint only the rows whose balloon changed, unless
    // a change moves a balloon in or out of the filters.
    QList<int> changed;
    for (int i = 0; i < balloons.size(); ++i) {
        // Balloon::operator== decides which rows need repainting.
        if (!(balloons.at(i) == m_balloons.at(i)))
            changed.append(i);
    }
    m_balloons = balloons;
    if (changed.isEmpty())
        return;
    // Changed data can move a balloon into or out of the filters, so the shown rows are
    // recomputed, and any difference forces a full reset.
    const QList<int> rows = inspection::shownRows(m_balloons, m_state);
    if (rows != m_rows) {
        refilter(true);
        return;
    }
    for (const int index : std::as_const(changed)) {
        // changed holds indices into m_balloons; indexOf turns each into a view row, giving -1 for
        // hidden balloons, which need no repaint.
        const int row = int(m_rows.indexOf(index));
        if (row >= 0)
            Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnTotal - 1));
    }
}

void InspectionTableModel::setTableState(const TableState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    // A new state with the same shown rows causes no reset.
    refilter(false);
}

void InspectionTableModel::refilter(bool forceReset)
{
    // forceReset is needed after the list itself is replaced, because an equal index list can now
    // point at different balloons.
    QList<int> rows = inspection::shownRows(m_balloons, m_state);
    if (!forceReset && rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // The header checkbox follows the shown rows.
    Q_EMIT selectionChanged();
}

int InspectionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InspectionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

const Balloon &InspectionTableModel::balloonAt(int row) const
{
    // Both the row and the index it maps to must be in range.
    return m_balloons.at(m_rows.at(row));
}

// A linear scan over shown rows; -1 when the balloon is hidden or absent.
int InspectionTableModel::rowOf(const QString &balloonId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_balloons.at(m_rows.at(row)).id == balloonId)
            return row;
    }
    return -1;
}

QStringList InspectionTableModel::shownIds() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (const int index : m_rows)
        ids.append(m_balloons.at(index).id);
    return ids;
}

QString InspectionTableModel::columnId(int column)
{
    return inspection::tableColumns().at(column).id;
}

bool InspectionTableModel::isTextEditable(int column)
{
    // Places has no text field but is still edited as text and parsed as a whole number in
    // commitText.
    return column == colPlaces || textField(column) != nullptr;
}

// Widths in pixels for the cell editor; 0 for columns without an editor.
int InspectionTableModel::editorWidth(int column)
{
    switch (column) {
    case colOperation:
        return 70;
    case colNominal:
    case colInspector:
        return 64;
    case colUom:
        return 36;
    case colPlaces:
        return 34;
    case colFreq:
    case colSerialNumber:
        return 56;
    default:
        return sampleField(column) ? 32 : 0;
    }
}

QString InspectionTableModel::editText(const Balloon &balloon, int column)
{
    // Without an inspection record every column edits as empty text.
    if (!balloon.inspectionData)
        return {};
    const InspectionData &record = *balloon.inspectionData;
    if (column == colPlaces)
        return record.places ? QString::number(*record.places) : QString();
    if (const auto field = textField(column))
        return orEmpty(record.*field);
    return {};
}

// Missing values fall back to defaults: unit "mm", method "Digital Caliper", frequency "100%", and
// the em dash for callout, limits, type and Cpk. For the callout, an empty feature description
// falls through to the nominal value before the dash. The date column gives an empty string with
// no record, which the delegate then draws as the dash.
QString InspectionTableModel::cellText(const Balloon &balloon, int column)
{
    const std::optional<InspectionData> &record = balloon.inspectionData;
    switch (column) {
    case colNo:
        return QString::number(balloon.number);
    case colZone:
        return DrawingZoneService::instance().getZone(balloon.normalizedX, balloon.normalizedY);
    case colCallout: {
        if (record && record->featureDescription && !record->featureDescription->isEmpty())
            return *record->featureDescription;
        if (record && record->nominalValue && !record->nominalValue->isEmpty())
            return *record->nominalValue;
        return u"—"_s;
    }
    case colMin:
    case colMax: {
        const QString bound = record ? (column == colMin ? inspection::displayLower(*record)
                                                         : inspection::displayUpper(*record))
                                     : QString();
        return bound.isEmpty() ? u"—"_s : bound;
    }
    case colUom:
        return record && record->uom ? *record->uom : u"mm"_s;
    case colType: {
        const QString type = record ? orEmpty(record->measurementType) : QString();
        // A stored type not in the known list shows as the dash, the same as no type.
        return inspection::measurementTypes().contains(type) ? type : u"—"_s;
    }
    case colIcl:
        return inspection::criticalityClassCode(inspection::effectiveCriticality(balloon));
    case colMethod:
        return record && record->measurementMethod && !record->measurementMethod->isEmpty()
            ? *record->measurementMethod
            : u"Digital Caliper"_s;
    case colFreq:
        return record && record->frequency ? *record->frequency : u"100%"_s;
    case colCpk: {
        const QString cpk = record ? inspection::cpkStr(*record) : QString();
        return cpk.isEmpty() ? u"—"_s : cpk;
    }
    case colDate:
        return record ? inspection::tableDateText(record->inspectedAt) : QString();
    case colStatus:
        return inspection::statusDisplayName(inspection::effectiveStatus(balloon));
    default:
        return editText(balloon, column);
    }
}

QVariant InspectionTableModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the shown rows before balloonAt is called; roles other than these
    // three give an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Balloon &balloon = balloonAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(balloon, index.column());
    case Qt::EditRole:
        return editText(balloon, index.column());
    case Qt::ToolTipRole:
        return toolTip(balloon, index.column());
    default:
        return {};
    }
}

QVariant InspectionTableModel::toolTip(const Balloon &balloon, int column) const
{
    const std::optional<InspectionData> &record = balloon.inspectionData;
    switch (column) {
    case colCallout:
        return cellText(balloon, column);
    case colMin:
    case colMax:
        if (record && inspection::limitsDisagree(*record))
            return staleLimitsText();
        return {};
    case colStatus: {
        const std::optional<InspectionStatus> measured
            = record ? inspection::measuredVerdict(*record) : std::nullopt;
        if (!measured)
            return {};
        // "Ctrl+Enter accepts" is added only when the measured verdict differs from the effective
        // status, the same condition proposedStatus uses.
        QString tip = u"Measured: "_s + inspection::statusDisplayName(*measured);
        if (*measured != inspection::effectiveStatus(balloon))
            tip += u" (Ctrl+Enter accepts)"_s;
        return tip;
    }
    default:
        return {};
    }
}

QString InspectionTableModel::staleLimitsText()
{
    return u"The limits do not match the tolerances. Use \"Fix limits\" to recalculate them."_s;
}

std::optional<InspectionStatus> InspectionTableModel::proposedStatus(int row) const
{
    // Out-of-range rows and balloons without a record have no proposal.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    const Balloon &balloon = balloonAt(row);
    if (!balloon.inspectionData)
        return std::nullopt;
    const std::optional<InspectionStatus> measured
        = inspection::measuredVerdict(*balloon.inspectionData);
    if (!measured || *measured == inspection::effectiveStatus(balloon))
        return std::nullopt;
    return measured;
}

bool InspectionTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Returns commitText's result and emits nothing itself; the view sees the new value only once
    // it returns through setBalloons.
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return commitText(index.row(), index.column(), value.toString());
}

Qt::ItemFlags InspectionTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isTextEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant InspectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnTotal) {
        return {};
    }
    // Labels are upper-cased here, so the header needs no text transform.
    return inspection::tableColumns().at(section).label.toUpper();
}

bool InspectionTableModel::commitRecord(
    int row, const std::function<void(InspectionData &)> &change)
{
    // Fails for a bad row, a missing commit callback, or a balloon with no record, so cell edits
    // never create a record.
    if (row < 0 || row >= m_rows.size() || !m_commit)
        return false;
    const Balloon &balloon = balloonAt(row);
    if (!balloon.inspectionData)
        return false;
    // The unchanged copy lets followEdit tell which of tolerances or limits the edit touched.
    const InspectionData before = *balloon.inspectionData;
    InspectionData record = before;
    change(record);
    // Tolerances and limits never disagree: whichever the cell changed, the other follows.
    m_commit(inspection::followEdit(before, record));
    return true;
}

bool InspectionTableModel::commitText(int row, int column, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (column == colPlaces) {
        bool ok = false;
        // After trimming, " 4 " gives 4, while "3.5" fails toInt and returns false without
        // committing; any whole number, negative included, passes.
        const int places = trimmed.toInt(&ok);
        // Text that is no whole number keeps the stored number, an empty cell included.
        if (!ok)
            return false;
        return commitRecord(row, [&](InspectionData &r) { r.places = places; });
    }
    const auto field = textField(column);
    if (!field)
        return false;
    // The trimmed text is stored even when empty, so clearing a cell leaves an empty string rather
    // than no value.
    return commitRecord(row, [&](InspectionData &r) { r.*field = trimmed; });
}

bool InspectionTableModel::commitMeasurementType(int row, const QString &type)
{
    // A type outside the known list is refused before any commit.
    if (!inspection::measurementTypes().contains(type))
        return false;
    return commitRecord(row, [&](InspectionData &r) { r.measurementType = type; });
}

bool InspectionTableModel::commitStatus(int row, InspectionStatus status)
{
    return commitRecord(row, [&](InspectionData &r) { r.status = status; });
}

bool InspectionTableModel::toggleSignOff(int row, int which)
{
    return commitRecord(row, [&](InspectionData &r) {
        // 0 selects the inspector flag, 1 the QE flag, and any other value the customer flag.
        bool &flag = which == 0 ? r.signOffInspector : which == 1 ? r.signOffQE : r.signOffCustomer;
        flag = !flag;
    });
}

bool InspectionTableModel::commitDate(int row, const QDate &date)
{
    // Unlike commitRecord this accepts a balloon with no record, starting from defaultTableRecord,
    // sets the time to midnight and skips followEdit.
    if (row < 0 || row >= m_rows.size() || !m_commit || !date.isValid())
        return false;
    const Balloon &balloon = balloonAt(row);
    InspectionData record
        = balloon.inspectionData.value_or(inspection::defaultTableRecord(balloon.id));
    record.inspectedAt = QDateTime(date, QTime(0, 0));
    m_commit(record);
    return true;
}

void InspectionTableModel::setSelection(QSet<QString> ids)
{
    if (ids == m_selection)
        return;
    m_selection = std::move(ids);
    // Any shown row may change its checked state, so all shown cells are repainted;
    // selectionChanged is emitted even when no rows are shown.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnTotal - 1));
    Q_EMIT selectionChanged();
}

void InspectionTableModel::toggleSelected(const QString &id)
{
    QSet<QString> next = m_selection;
    // remove returns false when the id is absent, and the id is added instead.
    if (!next.remove(id))
        next.insert(id);
    const int row = rowOf(id);
    m_selection = std::move(next);
    // A hidden balloon is still toggled, but has no row to repaint.
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnTotal - 1));
    Q_EMIT selectionChanged();
}

bool InspectionTableModel::allShownSelected() const
{
    // With no shown rows this is false, so the header checkbox shows unchecked.
    if (m_rows.isEmpty())
        return false;
    for (const int index : m_rows) {
        if (!m_selection.contains(m_balloons.at(index).id))
            return false;
    }
    return true;
}

void InspectionTableModel::toggleAllShown()
{
    QSet<QString> next = m_selection;
    // If every shown balloon is selected, all are removed; otherwise all are added. Selected
    // balloons that are hidden keep their state either way.
    const bool remove = allShownSelected();
    for (const int index : std::as_const(m_rows)) {
        if (remove)
            next.remove(m_balloons.at(index).id);
        else
            next.insert(m_balloons.at(index).id);
    }
    setSelection(std::move(next));
}

} // namespace markora
