#pragma once

#include "alarms/Alarm.h"

#include <QAbstractTableModel>

#include <vector>

// The rows of the operator's alarm list: either the listed alarms or the shelved ones, in the
// list's order (unacknowledged first, then high before low, then newest first), with the texts the
// operator reads. No widgets: a view shows it.
class TAlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { Time, Name, Priority, Zone, Value, State, Quality, ColumnCount };

    // Shelved: the «Отложенные» tab's rows; otherwise the alarms that are not shelved.
    explicit TAlarmListModel(bool Shelved, QObject* Parent = nullptr);

    // The board's alarms as they are now; the rows are made anew, sorted and filtered.
    void SetAlarms(std::vector<TAlarm> Alarms);
    const std::vector<TAlarm>& Rows() const { return FRows; }
    // The row of an alarm by its id; -1 when it is not in this list.
    int RowOf(const QString& Id) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    // A cell's text: the time ЧЧ:ММ:СС (local), the name (or id), «Авария»/«Предупреждение», the
    // zone, the value with its units, the state, the quality.
    static QString CellText(const TAlarm& Alarm, int Column);

private:
    bool FShelved;
    std::vector<TAlarm> FRows;
};
