// The window's alarms: the list under the panel, the frames over it and the sound.
#include "alarms/AlarmBoard.h"
#include "panel/Panel.h"
#include "scopes/CustomScope01.h"
#include "pictureview/ImageView.h"
#include "operator/OperatorRun.h"
#include "alarmlist/AlarmPane.h"
#include "operator/window/AlarmSound.h"
#include "operator/window/PanelWindow.h"

#include <QScrollArea>
#include <QSplitter>
#include <QTableView>

namespace {

const QColor HighColor(230, 0, 0);
const QColor LowColor(255, 170, 0);

}  // namespace

void TPanelWindow::CreateAlarms()
{
    // The picture takes four parts of the height and the list one part. Neither can be collapsed
    // to zero, and the list starts hidden until F9, a click or a new alarm shows it.
    FSplit = new QSplitter(Qt::Vertical, this);
    FSplit->addWidget(FScroll);
    FAlarmPane = new TAlarmPane;
    FSplit->addWidget(FAlarmPane);
    FSplit->setStretchFactor(0, 4);
    FSplit->setStretchFactor(1, 1);
    FSplit->setChildrenCollapsible(false);
    FAlarmPane->hide();
    setCentralWidget(FSplit);
    // The sound is a child of the window and is destroyed with it; with --no-sound it never plays.
    FSound = new TAlarmSound(!FOptions.NoSound, this);
    FSound->OnNotice = [this](const QString& Text) {
        FSoundNotice = Text;
        RefreshStatus();
    };
    FAlarmPane->OnMute = [this] { FSound->Mute(); };
    // Once a second on and off; a value's change never waits for it.
    FBlinkTimer.setInterval(500);
    connect(&FBlinkTimer, &QTimer::timeout, this, [this] { Blink(); });
    FBlinkTimer.start();
}

void TPanelWindow::ConnectAlarms()
{
    TAlarmBoard* Board = FRun->Alarms();
    FAlarmPane->SetPrompt(FPrompt);
    // With no board the pane is still given null, so it does not keep the previous design's board,
    // and no handlers are added.
    FAlarmPane->SetBoard(Board);
    if (!Board)
        return;
    // Many changes in one turn of the event loop (a flood, a replay's burst) make one refresh.
    Board->AddChangeHandler([this] { AlarmsChanged(); });
    // Only a Raise row unmutes the sound and reveals the list; other events leave both as they
    // are.
    Board->AddRowHandler([this](const TAlarmRow& Row) {
        if (Row.Event != TAlarmEvent::Raise)
            return;
        FSound->NewAlarm();
        if (FAlarmPane->isHidden())
            FAlarmPane->show();
    });
    RefreshAlarms();
}

void TPanelWindow::AlarmsChanged()
{
    // The first change queues one call and later changes return here until it runs. A direct
    // RefreshAlarms clears FAlarmsDue in between, so the queued call then does nothing.
    if (FAlarmsDue)
        return;
    FAlarmsDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FAlarmsDue)
                RefreshAlarms();
        },
        Qt::QueuedConnection);
}

void TPanelWindow::RefreshAlarms()
{
    FAlarmsDue = false;
    if (!FRun || !FRun->Alarms())
        return;
    // Recorded so that the status timer's revision check sees the list as current.
    FAlarmRevision = FRun->Alarms()->Revision();
    FAlarmPane->SetPrompt(FPrompt);
    FAlarmPane->Refresh();
    FSound->Update(FRun->Alarms()->Counts());
    UpdateMarks();
    RefreshStatus();
}

void TPanelWindow::UpdateMarks()
{
    QList<TImageView::TMark> Marks;
    const TPanel* Panel = FRun->Panel();
    for (const TAlarm& A : FRun->Alarms()->Alarms()) {
        // Link alarms, shelved alarms, and ids that are not found on the panel get no frame.
        const TCustomScope* Scope = (A.Link || A.Shelved || !Panel) ? nullptr : Panel->Find(A.Id);
        if (!Scope)
            continue;
        const TRect R = Scope->BoundsRect();
        Marks.append({QRect(R.Left, R.Top, R.Width(), R.Height()),
                      A.Priority() == TAlarmPriority::High ? HighColor : LowColor, A.Blinking()});
    }
    FView->SetMarks(std::move(Marks));
}

void TPanelWindow::Blink()
{
    // The phase flips every 500 ms; the marks themselves change only through UpdateMarks.
    FView->SetMarkPhase(!FView->MarkPhase());
}

bool TPanelWindow::AlarmListShown() const
{
    return !FAlarmPane->isHidden();
}

void TPanelWindow::ToggleAlarmList()
{
    // Shows the pane when it is hidden and hides it otherwise; when shown, the focus moves to the
    // list so keys act on it at once.
    FAlarmPane->setVisible(FAlarmPane->isHidden());
    if (AlarmListShown())
        FAlarmPane->ListedView().setFocus();
}

void TPanelWindow::PictureClicked(const QPoint& At)
{
    const TPanel* Panel = FRun ? FRun->Panel() : nullptr;
    if (!Panel)
        return;
    // The topmost indicator there that has a row.
    for (int K = Panel->Count() - 1; K >= 0; --K) {
        const TRect R = Panel->At(K).BoundsRect();
        if (!QRect(R.Left, R.Top, R.Width(), R.Height()).contains(At))
            continue;
        if (FAlarmPane->Select(Panel->IdAt(K))) {
            FAlarmPane->show();
            return;
        }
    }
}
