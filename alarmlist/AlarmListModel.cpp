/*
 * Keeps one filtered, ordered copy of the board's alarms and serves it to a Qt view as a
 * seven-column table. SetAlarms drops the alarms of the other kind (shelved or not) and sorts the
 * rest with SortForList. It then either announces changed cells, or re-lays the rows and moves
 * every persistent index, the view's selection among them, to the row that now holds the same
 * alarm id. data and CellText turn a row into texts, a tooltip for shelved rows and a bold font
 * for unacknowledged ones.
 */
#include "alarmlist/AlarmListModel.h"

#include "alarms/AlarmRow.h"
#include "panel/ValueQuality.h"

#include <QDateTime>
#include <QFont>

#include <algorithm>

TAlarmListModel::TAlarmListModel(bool Shelved, QObject* Parent) : QAbstractTableModel(Parent), FShelved(Shelved) {}

void TAlarmListModel::SetAlarms(std::vector<TAlarm> Alarms)
{
    // The parameter is this function's own vector, so filtering it in place leaves the caller's
    // vector untouched.
    std::erase_if(Alarms, [this](const TAlarm& A) { return A.Shelved != FShelved; });
    SortForList(Alarms);
    // Same rows in the same order: only the cells change, and the view keeps its selection.
    const bool SameRows = std::equal(Alarms.begin(), Alarms.end(), FRows.begin(), FRows.end(),
                                     [](const TAlarm& A, const TAlarm& B) { return A.Id == B.Id; });
    if (SameRows) {
        FRows = std::move(Alarms);
        // With no rows there is no range to announce, and index(-1, …) would be invalid.
        if (!FRows.empty())
            emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, ColumnCount - 1));
        return;
    }
    emit layoutAboutToBeChanged();
    // Persistent indexes are read before FRows is replaced, because their row numbers only mean
    // something against the old rows; each one is turned into the id of the alarm it pointed at.
    const QModelIndexList Before = persistentIndexList();
    QStringList Ids;
    for (const QModelIndex& I : Before)
        Ids << FRows[std::size_t(I.row())].Id;
    FRows = std::move(Alarms);
    QModelIndexList After;
    for (qsizetype K = 0; K < Before.size(); ++K) {
        // Example: a selected alarm at old row 3 that now sorts first moves to index(0, its
        // column); an alarm that left this list gets an invalid index, so the view drops it from
        // the selection.
        const int Row = RowOf(Ids[K]);
        After << (Row < 0 ? QModelIndex() : index(Row, Before[K].column()));
    }
    changePersistentIndexList(Before, After);
    emit layoutChanged();
}

int TAlarmListModel::RowOf(const QString& Id) const
{
    // A linear scan, run once per persistent index in SetAlarms and again by the pane for
    // selection and shelving.
    const auto It = std::find_if(FRows.begin(), FRows.end(), [&Id](const TAlarm& A) { return A.Id == Id; });
    return It == FRows.end() ? -1 : int(It - FRows.begin());
}

int TAlarmListModel::rowCount(const QModelIndex& Parent) const
{
    // A flat table: items under a valid parent have no children.
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TAlarmListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TAlarmListModel::data(const QModelIndex& Index, int Role) const
{
    // An index past the current rows yields an empty value instead of reading outside FRows.
    if (!Index.isValid() || Index.row() >= int(FRows.size()))
        return {};
    const TAlarm& A = FRows[std::size_t(Index.row())];
    if (Role == Qt::DisplayRole)
        return CellText(A, Index.column());
    // Only shelved rows carry a tooltip, which names who shelved the alarm and why.
    if (Role == Qt::ToolTipRole && A.Shelved)
        return QStringLiteral("Отложил %1: %2").arg(A.ShelvedBy, A.ShelveReason);
    // Unacknowledged means active or returned; every cell of such a row is drawn bold.
    if (Role == Qt::FontRole && A.Unacked()) {
        QFont Bold;
        Bold.setBold(true);
        return Bold;
    }
    return {};
}

QVariant TAlarmListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case Time: return QStringLiteral("Время");
    case Name: return QStringLiteral("Индикатор");
    case Priority: return QStringLiteral("Приоритет");
    case Zone: return QStringLiteral("Зона");
    case Value: return QStringLiteral("Значение");
    case State: return QStringLiteral("Состояние");
    case Quality: return QStringLiteral("Качество");
    default: return {};
    }
}

QString TAlarmListModel::CellText(const TAlarm& A, int Column)
{
    switch (Column) {
    // The raise time in local time of day, without the date.
    case Time: return QDateTime::fromMSecsSinceEpoch(A.SinceWallMs).toString(QStringLiteral("HH:mm:ss"));
    case Name: return A.Name.isEmpty() ? A.Id : A.Name;
    case Priority: return PriorityName(A.Priority());
    case Zone: return ZoneName(A.Zone);
    case Value:
        if (!A.Value)
            return {};
        // A point with no filtered value yet shows an empty cell; when units are set, they follow
        // the value after one space.
        return A.Units.isEmpty() ? AlarmValueText(*A.Value) : AlarmValueText(*A.Value) + u' ' + A.Units;
    case State: return AlarmStateName(A);
    // Link alarms leave the quality cell empty.
    case Quality: return A.Link ? QString() : QualityName(A.Quality);
    default: return {};
    }
}
