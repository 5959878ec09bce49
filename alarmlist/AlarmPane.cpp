/*
 * Builds the alarm area: two tabs, each a read-only single-row table over its own TAlarmListModel
 * (listed and shelved), above a row of buttons for the operator's acts. Refresh pulls the board's
 * alarms and gives the same vector to both models, and each model keeps its own kind. Each act
 * reads the selected alarm id from the tab on show and calls the board in the name of the
 * effective user. UpdateButtons re-enables the buttons after each tab switch, selection change and
 * refresh, and Space on the listed table acknowledges through the event filter.
 */
#include "alarmlist/AlarmPane.h"

#include "alarms/AlarmBoard.h"
#include "prompts/Prompt.h"
#include "alarmlist/AlarmListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

// FUser is read once here, so every act for the life of this pane is written under the same name.
TAlarmPane::TAlarmPane(QWidget* Parent) : QWidget(Parent), FUser(RunningUser())
{
    FListed = new TAlarmListModel(false, this);
    FShelved = new TAlarmListModel(true, this);
    FListedView = NewTable(FListed);
    FShelvedView = NewTable(FShelved);
    FTabs = new QTabWidget;
    FTabs->addTab(FListedView, QStringLiteral("Аварии"));
    FTabs->addTab(FShelvedView, QStringLiteral("Отложенные"));
    // The buttons depend on which tab is shown, so they are re-evaluated on each switch.
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });

    auto* Buttons = new QHBoxLayout;
    FAck = NewButton(QStringLiteral("Квитировать"), &TAlarmPane::AcknowledgeSelected);
    FAckAll = NewButton(QStringLiteral("Квитировать все"), &TAlarmPane::AcknowledgeAll);
    FShelve = NewButton(QStringLiteral("Отложить…"), &TAlarmPane::ShelveSelected);
    FUnshelve = NewButton(QStringLiteral("Вернуть"), &TAlarmPane::UnshelveSelected);
    // The mute button is not kept in a member and is never disabled.
    QPushButton* Silence = NewButton(QStringLiteral("Без звука"), &TAlarmPane::Mute);
    for (QPushButton* B : {FAck, FAckAll, FShelve, FUnshelve})
        Buttons->addWidget(B);
    Buttons->addStretch(1);
    Buttons->addWidget(Silence);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FTabs, 1);
    Layout->addLayout(Buttons);
    // Both models are still empty here, so every act button except mute starts disabled until a
    // board is set and refreshed.
    UpdateButtons();
}

QTableView* TAlarmPane::NewTable(TAlarmListModel* Model)
{
    auto* View = new QTableView;
    View->setModel(Model);
    // Whole rows, one at a time: SelectedId reads only the first selected row.
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->verticalHeader()->hide();
    View->horizontalHeader()->setStretchLastSection(true);
    // Both tables send their events through this pane, but eventFilter acts only on the listed
    // one.
    View->installEventFilter(this);
    // The selection model exists only once a model is set, so this connection has to follow
    // setModel.
    connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    return View;
}

QPushButton* TAlarmPane::NewButton(const QString& Text, void (TAlarmPane::*Act)())
{
    auto* Button = new QPushButton(Text);
    Button->setFocusPolicy(Qt::NoFocus);  // Space stays with the list
    connect(Button, &QPushButton::clicked, this, Act);
    return Button;
}

QString TAlarmPane::RunningUser()
{
    // getpwuid can return null, or an entry without a name, for a uid with no account; the numeric
    // uid is used as the name then.
    if (const passwd* Entry = getpwuid(geteuid()); Entry && Entry->pw_name)
        return QString::fromLocal8Bit(Entry->pw_name);
    return QString::number(geteuid());
}

void TAlarmPane::SetBoard(TAlarmBoard* Board)
{
    // A null board makes Refresh empty both lists.
    FBoard = Board;
    Refresh();
}

void TAlarmPane::Refresh()
{
    std::vector<TAlarm> Alarms = FBoard ? FBoard->Alarms() : std::vector<TAlarm>();
    // The listed model gets a copy, and the shelved model then takes over the vector itself.
    FListed->SetAlarms(Alarms);
    FShelved->SetAlarms(std::move(Alarms));
    UpdateButtons();
}

void TAlarmPane::UpdateButtons()
{
    const bool ShelvedTab = ShelvedTabShown();
    const bool Selected = !SelectedId().isEmpty();
    // Acknowledge and shelve work on listed rows only; "acknowledge all" needs at least one listed
    // row, not necessarily an unacknowledged one.
    FAck->setEnabled(!ShelvedTab && Selected);
    FAckAll->setEnabled(!ShelvedTab && FListed->rowCount() > 0);
    FShelve->setEnabled(!ShelvedTab && Selected);
    FUnshelve->setEnabled(ShelvedTab && Selected);
}

bool TAlarmPane::ShelvedTabShown() const
{
    return FTabs->currentWidget() == FShelvedView;
}

QString TAlarmPane::SelectedId() const
{
    const QTableView* View = ShelvedTabShown() ? FShelvedView : FListedView;
    const TAlarmListModel* Model = ShelvedTabShown() ? FShelved : FListed;
    const QModelIndexList Rows = View->selectionModel()->selectedRows();
    // The row is checked against the model, so a selection the view still holds after the rows
    // shrank cannot index past FRows.
    if (Rows.isEmpty() || Rows.first().row() >= Model->rowCount())
        return {};
    return Model->Rows()[std::size_t(Rows.first().row())].Id;
}

bool TAlarmPane::Select(const QString& Id)
{
    // The listed tab is tried first; an id found in neither model leaves the tab and the selection
    // as they were.
    for (auto [View, Model] : {std::pair{FListedView, FListed}, std::pair{FShelvedView, FShelved}}) {
        const int Row = Model->RowOf(Id);
        if (Row < 0)
            continue;
        FTabs->setCurrentWidget(View);
        View->selectRow(Row);
        View->scrollTo(Model->index(Row, 0));
        return true;
    }
    return false;
}

void TAlarmPane::AcknowledgeSelected()
{
    const QString Id = SelectedId();
    // The tab is checked again because Space and direct calls reach this without going through the
    // button's enabled state.
    if (FBoard && !Id.isEmpty() && !ShelvedTabShown())
        FBoard->Acknowledge(Id, FUser);
}

void TAlarmPane::AcknowledgeAll()
{
    if (FBoard)
        FBoard->AcknowledgeAll(FUser);
}

void TAlarmPane::ShelveSelected()
{
    const QString Id = SelectedId();
    // Shelving needs a prompt to ask for the minutes and the reason; without one the act does
    // nothing.
    if (!FBoard || !FPrompt || Id.isEmpty() || ShelvedTabShown())
        return;
    // The id came from the listed tab, which was just checked, so its row is found in FListed.
    const int Row = FListed->RowOf(Id);
    TShelveRequest Request;
    // The prompt shows the alarm as its Name cell reads, which is the id when the name is empty.
    Request.Alarm = TAlarmListModel::CellText(FListed->Rows()[std::size_t(Row)], TAlarmListModel::Name);
    if (!FPrompt->AskShelve(Request))
        return;
    QString Error;
    // The board checks the minutes and the reason itself; its Russian error text is shown as it
    // stands.
    if (!FBoard->Shelve(Id, Request.Minutes, Request.Reason, FUser, Error))
        FPrompt->ErrorBox(Error);
}

void TAlarmPane::UnshelveSelected()
{
    const QString Id = SelectedId();
    if (FBoard && !Id.isEmpty() && ShelvedTabShown())
        FBoard->Unshelve(Id, FUser);
}

void TAlarmPane::Mute()
{
    if (OnMute)
        OnMute();
}

bool TAlarmPane::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only Space on the listed table is handled. It is consumed so the view does not also act on
    // it, and every other event goes on as usual.
    if (Watched == FListedView && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        AcknowledgeSelected();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
