#pragma once

#include "main/app_export.h"
#include "models/balloon.h"
#include "models/inspection_data.h"
#include "providers/table_state.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace markora {

// The inspection table's rows: the balloons of the drawing that pass the search and filters,
// in list order, over all 27 columns (the view hides the ones switched off). It keeps no copy
// of the records beyond the list it is given: every edit goes out through the commit function
// and comes back as a new list. A new list with the same rows only repaints the rows that
// changed, so typing a sample does not rebuild a thousand rows.
class MARKORA_APP_EXPORT InspectionTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionTableModel)

public:
    using Commit = std::function<void(const InspectionData &record)>;

    // The columns in display order, as the column definitions list them.
    enum Column {
        colCheck,
        colNo,
        colZone,
        colOperation,
        colCallout,
        colNominal,
        colMin,
        colMax,
        colUom,
        colType,
        colGdt,
        colPlaces,
        colIcl,
        colMethod,
        colFreq,
        colS1,
        colS2,
        colS3,
        colS4,
        colS5,
        colCpk,
        colInspector,
        colDate,
        colSerialNumber,
        colSignOff,
        colStatus,
        colActions,
        columnTotal
    };

    explicit InspectionTableModel(QObject *parent = nullptr);

    void setCommit(Commit commit) { m_commit = std::move(commit); }
    void setBalloons(const QList<Balloon> &balloons);
    void setTableState(const TableState &state);
    const QList<Balloon> &balloons() const { return m_balloons; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Balloon &balloonAt(int row) const;
    // The row showing a balloon, or -1 when the filters hide it.
    int rowOf(const QString &balloonId) const;
    QStringList shownIds() const;

    static QString columnId(int column);
    // Columns edited in an input field (the text columns, samples, places).
    static bool isTextEditable(int column);
    // The field width of a column's input field.
    static int editorWidth(int column);

    // What a cell shows as text (the painted columns give their label or "").
    static QString cellText(const Balloon &balloon, int column);
    // The raw text an input field starts with.
    static QString editText(const Balloon &balloon, int column);

    // Edits. Each applies only to a balloon with a record, except the date, which creates the
    // default record. They return whether anything was handed to the commit function.
    bool commitText(int row, int column, const QString &text);
    bool commitMeasurementType(int row, const QString &type);
    bool commitStatus(int row, InspectionStatus status);
    bool toggleSignOff(int row, int which);
    bool commitDate(int row, const QDate &date);

    // The status the row's measurements give when it differs from the chosen one (the table
    // proposes it; the inspector accepts it or not).
    std::optional<InspectionStatus> proposedStatus(int row) const;
    // The words of the mark on limits that disagree with their tolerances.
    static QString staleLimitsText();

    // The per-view selection of balloon ids; it may hold balloons the filters hide.
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    void toggleSelected(const QString &id);
    bool allShownSelected() const;
    // The header checkbox: all shown rows in when not all are in, else all shown rows out.
    void toggleAllShown();

Q_SIGNALS:
    void selectionChanged();

private:
    bool commitRecord(int row, const std::function<void(InspectionData &)> &change);
    QVariant toolTip(const Balloon &balloon, int column) const;
    void refilter(bool forceReset);

    QList<Balloon> m_balloons;
    TableState m_state;
    QList<int> m_rows;
    QSet<QString> m_selection;
    Commit m_commit;
};

} // namespace markora
