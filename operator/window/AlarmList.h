#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTabWidget;
class QTreeWidget;
class TAlarmBoard;
struct TAlarm;

// The operator's alarm list under the panel: time, indicator, priority, zone, value with units,
// state and quality; unacknowledged first, then high before low, then newest first. Shelved alarms
// in the tab «Отложенные». Space or «Квитировать» acknowledges the selected row, «Квитировать
// все» every visible one, «Вернуть» takes a shelved one back; each act names User.
class TAlarmList : public QWidget {
public:
    TAlarmList(const QString& User, QWidget* Parent = nullptr);

    // The board shown (null: none); it must outlive its place here.
    void SetBoard(TAlarmBoard* Board);
    // Reads the board again when it changed since the last time.
    void Refresh();
    // Selects the row of the alarm with this id, if it is listed; false when it is not.
    bool Select(const QString& Id);

    void AcknowledgeSelected();
    void AcknowledgeAll();
    void UnshelveSelected();

    QTreeWidget& Active() const { return *FActive; }
    QTreeWidget& Shelved() const { return *FShelved; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Fill(QTreeWidget& Tree, bool Shelf);
    QString SelectedId(const QTreeWidget& Tree) const;

    QString FUser;
    TAlarmBoard* FBoard = nullptr;
    quint64 FRevision = ~quint64(0);
    QTabWidget* FTabs = nullptr;
    QTreeWidget* FActive = nullptr;
    QTreeWidget* FShelved = nullptr;
};

// A list row's texts, in the columns' order.
QStringList AlarmRowTexts(const TAlarm& Alarm);
