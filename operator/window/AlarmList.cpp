/*
 * Shows the alarm board's alarms in two tabs, active and shelved, and lets the operator
 * acknowledge, acknowledge all, or unshelve. Refresh rebuilds both trees only when the board's
 * revision differs from the last one shown. Each button and the Space key call the board with the
 * user name, then call Refresh. Each row keeps its alarm id in column 0's user data, which is used
 * to restore the selection and to find alarms by id.
 */
#include "operator/window/AlarmList.h"

#include "alarms/AlarmBoard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* MakeTree(QWidget* Parent)
{
    auto* Tree = new QTreeWidget(Parent);
    Tree->setRootIsDecorated(false);
    Tree->setUniformRowHeights(true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setHeaderLabels({QStringLiteral("Время"), QStringLiteral("Индикатор"), QStringLiteral("Приоритет"),
                           QStringLiteral("Зона"), QStringLiteral("Значение"), QStringLiteral("Состояние"),
                           QStringLiteral("Качество")});
    Tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return Tree;
}

}  // namespace

// Gives the seven texts in the same order as MakeTree's headers. The start time is shown as local
// HH:mm:ss. The value and units are trimmed, so a value without units has no trailing space. Link
// alarms show no quality text.
QStringList AlarmRowTexts(const TAlarm& Alarm)
{
    const QString Time = QDateTime::fromMSecsSinceEpoch(Alarm.SinceWallMs).toString(QStringLiteral("HH:mm:ss"));
    QString Value;
    if (Alarm.Value)
        Value = (AlarmValueText(*Alarm.Value) + u' ' + Alarm.Units).trimmed();
    const QString Quality = Alarm.Link ? QString() : QualityName(Alarm.Quality);
    return {Time,   Alarm.Name, PriorityName(Alarm.Priority()), ZoneName(Alarm.Zone), Value, AlarmStateName(Alarm),
            Quality};
}

TAlarmList::TAlarmList(const QString& User, QWidget* Parent) : QWidget(Parent), FUser(User)
{
    FTabs = new QTabWidget(this);
    FActive = MakeTree(FTabs);
    FShelved = MakeTree(FTabs);
    FTabs->addTab(FActive, QStringLiteral("Аварии"));
    FTabs->addTab(FShelved, QStringLiteral("Отложенные"));
    // Only the active tree is filtered, so Space acknowledges only from the active tab.
    FActive->installEventFilter(this);
    auto* Ack = new QPushButton(QStringLiteral("Квитировать"), this);
    auto* AckAll = new QPushButton(QStringLiteral("Квитировать все"), this);
    auto* Back = new QPushButton(QStringLiteral("Вернуть"), this);
    connect(Ack, &QPushButton::clicked, this, [this] { AcknowledgeSelected(); });
    connect(AckAll, &QPushButton::clicked, this, [this] { AcknowledgeAll(); });
    connect(Back, &QPushButton::clicked, this, [this] { UnshelveSelected(); });
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(Ack);
    Buttons->addWidget(AckAll);
    Buttons->addWidget(Back);
    Buttons->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FTabs, 1);
    Layout->addLayout(Buttons);
}

void TAlarmList::SetBoard(TAlarmBoard* Board)
{
    FBoard = Board;
    // ~0 is never treated as already shown, so the next Refresh rebuilds even when there is no
    // board, whose revision counts as 0.
    FRevision = ~quint64(0);
    Refresh();
}

void TAlarmList::Refresh()
{
    const quint64 Revision = FBoard ? FBoard->Revision() : 0;
    if (Revision == FRevision)
        return;
    FRevision = Revision;
    Fill(*FActive, false);
    Fill(*FShelved, true);
}

void TAlarmList::Fill(QTreeWidget& Tree, bool Shelf)
{
    // Items are recreated on every fill, so the selection is restored by matching the alarm id
    // rather than by item.
    const QString Kept = SelectedId(Tree);
    Tree.clear();
    if (!FBoard)
        return;
    for (const TAlarm& Alarm : FBoard->Alarms()) {
        if (Alarm.Shelved != Shelf)
            continue;
        auto* Item = new QTreeWidgetItem(&Tree, AlarmRowTexts(Alarm));
        // SelectedId and Select both read the alarm id from here.
        Item->setData(0, Qt::UserRole, Alarm.Id);
        if (Alarm.Id == Kept)
            Item->setSelected(true);
    }
}

QString TAlarmList::SelectedId(const QTreeWidget& Tree) const
{
    const QList<QTreeWidgetItem*> Items = Tree.selectedItems();
    // Trees allow a single selection only, so the first selected item is the only one. With no
    // selection the id is empty.
    return Items.isEmpty() ? QString() : Items.front()->data(0, Qt::UserRole).toString();
}

bool TAlarmList::Select(const QString& Id)
{
    // The active tree is searched before the shelved one, and the matching tab is shown. The
    // result is false when the id is not listed, for example before a Refresh picks it up.
    for (QTreeWidget* Tree : {FActive, FShelved})
        for (int I = 0; I < Tree->topLevelItemCount(); ++I)
            if (Tree->topLevelItem(I)->data(0, Qt::UserRole).toString() == Id) {
                FTabs->setCurrentWidget(Tree);
                Tree->setCurrentItem(Tree->topLevelItem(I));
                return true;
            }
    return false;
}

void TAlarmList::AcknowledgeSelected()
{
    // Acts on the selection in whichever tab is shown, so an alarm on the shelved tab can be
    // acknowledged too.
    QTreeWidget* Tree = FTabs->currentWidget() == FShelved ? FShelved : FActive;
    if (FBoard && FBoard->Acknowledge(SelectedId(*Tree), FUser))
        Refresh();
}

void TAlarmList::AcknowledgeAll()
{
    // The list refreshes only when the board reports at least one alarm acknowledged.
    if (FBoard && FBoard->AcknowledgeAll(FUser) > 0)
        Refresh();
}

void TAlarmList::UnshelveSelected()
{
    // Uses the shelved tree's selection even when the active tab is the one shown.
    if (FBoard && FBoard->Unshelve(SelectedId(*FShelved), FUser))
        Refresh();
}

bool TAlarmList::eventFilter(QObject* Watched, QEvent* Event)
{
    // Space on the active tree is consumed after acknowledging, so the tree never handles that key
    // itself.
    if (Watched == FActive && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        AcknowledgeSelected();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
