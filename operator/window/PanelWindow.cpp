/*
 * Builds the operator window and runs one design at a time through a TPanelRun. The constructor
 * puts together the scrolling picture, the alarms, the trend, the status labels and the shortcuts.
 * It then starts a 250 ms timer that refreshes the status line and picks up alarm changes that
 * came without a change event. OpenDesign builds and opens the new run before it replaces the old
 * one, and then connects the run's callbacks to the window. The window keeps a copy of the run's
 * picture: ShowPicture copies it whole, and MirrorChange copies only the changed rectangles.
 */
#include "operator/window/PanelWindow.h"

#include "alarmlist/AlarmPane.h"
#include "prompts/Prompt.h"
#include "live/LiveClock.h"
#include "live/mqtt/MqttOptions.h"
#include "live/PanelDriver.h"
#include "secrets/PasswordStore.h"
#include "pictureview/ImageView.h"
#include "operator/OperatorRun.h"
#include "operator/window/LinkText.h"
#include "trend/TrendPane.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>

TPanelWindow::TPanelWindow(const TPanelOptions& Options, QTextStream& Out, QTextStream& Err)
    : FOptions(Options),
      FOut(Out),
      FErr(Err)
{
    setAcceptDrops(true);
    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setBackgroundRole(QPalette::Dark);
    FView = new TImageView;
    FScroll->setWidget(FView);
    // A zoom made by Fit keeps fit mode; any other zoom clears it, so later resizes no longer
    // refit the picture.
    FView->OnZoomChange = [this] { FFit = FFit && FFitting; };
    // The view's mouse events go to panning, and the scroll area's resizes trigger a refit.
    FView->installEventFilter(this);
    FScroll->installEventFilter(this);
    CreateAlarms();
    CreateTrend();

    FLinkLabel = new QLabel;
    FNotGoodLabel = new QLabel;
    FLastLabel = new QLabel;
    FAlarmLabel = new QLabel;
    statusBar()->addWidget(FLinkLabel, 1);
    statusBar()->addPermanentWidget(FAlarmLabel);
    statusBar()->addPermanentWidget(FNotGoodLabel);
    statusBar()->addPermanentWidget(FLastLabel);
    FHistoryLabel = new QLabel;
    FHistoryLabel->hide();
    statusBar()->addPermanentWidget(FHistoryLabel);
    CreateActions();

    QString Ignored;
    if (const std::optional<TMqttEndpoint> E = ParseMqttUrl(FOptions.Mqtt, Ignored))
        FBroker = QStringLiteral("%1:%2").arg(E->Host.contains(u':') ? u'[' + E->Host + u']' : E->Host).arg(E->Port);
    FStatusTimer.setInterval(250);
    connect(&FStatusTimer, &QTimer::timeout, this, [this] {
        // A value or a quality moved without a change of state: the list shows it now.
        if (FRun && FRun->Alarms() && FRun->Alarms()->Revision() != FAlarmRevision)
            RefreshAlarms();
        RefreshStatus();
    });
    FStatusTimer.start();
    setWindowTitle(QStringLiteral("Панель ScopeBench"));
    resize(1024, 640);
}

TPanelWindow::~TPanelWindow()
{
    // The run's handlers reach the window's members: it goes first.
    FAlarmPane->SetBoard(nullptr);
    // The pane has already let go of the board above, so no list refresh reaches it while the run
    // is being destroyed.
    FRun.reset();
}

bool TPanelWindow::OpenDesign(const QString& FileName, QString& Error)
{
    TPanelOptions O = FOptions;
    O.Design = FileName;
    // The recording is the first design's: rows of another design's indicators would not replay.
    if (FRun)
        O.Record.clear();
    // The new run is opened while the old one is still in place; if it fails, only Next is
    // discarded and the window stays as it was.
    auto Next = std::make_unique<TPanelRun>(O, FOut, FErr);
    if (!Next->Open(Error))
        return false;
    // The old run goes before the new one starts: the broker link and the browser view's port
    // pass from one to the other.
    FTrend->Clear();
    // The assignment destroys the previous run before the new one's Start below.
    FRun = std::move(Next);
    FDesign = FileName;
    // The link starts as Connecting when a broker was given and as Idle otherwise, with no next
    // attempt time yet.
    FLink = {FBroker.isEmpty() ? TLinkState::Idle : TLinkState::Connecting, QString(), 0};
    FReplayDone = false;
    FLastValue.reset();
    FRun->Password = [this](const TMqttEndpoint& E) { return PasswordFor(E); };
    FRun->OnPictureChange = [this](const TRect& R) { MirrorChange(R); };
    FRun->OnLink = [this](const TLinkStatus& S) {
        FLink = S;
        RefreshStatus();
    };
    FRun->OnEvent = [this](const TLiveEvent& E) {
        if (E.Value)
            FLastValue = QTime::currentTime();
    };
    FRun->OnFinished = [this] { FReplayDone = true; };
    // Said in the status line for a while, as the workbench does, over the link's own text.
    FRun->OnNotice = [this](const QString& Text) { statusBar()->showMessage(Text, NoticeMs); };
    ConnectAlarms();
    ShowPicture();
    setWindowTitle(QStringLiteral("%1 — Панель ScopeBench").arg(QFileInfo(FileName).fileName()));
    // Each opened design starts in fit mode, whatever zoom the previous one had.
    FFit = true;
    Fit();
    // The status line is refreshed even when Start fails, so the new panel's state is shown
    // together with the error.
    const bool Started = FRun->Start(Error);
    RefreshStatus();
    return Started;
}

QString TPanelWindow::PasswordFor(const TMqttEndpoint& Endpoint)
{
    // The environment variable takes priority over the stored password.
    if (qEnvironmentVariableIsSet("SCOPEBENCH_MQTT_PASSWORD"))
        return PasswordFromEnvironment();
    // Where the workbench remembered it; without one the broker refuses, and the line says so.
    QString Error;
    const std::optional<QString> Stored = ReadStoredPassword(PasswordKey(Endpoint), Error);
    // A store read error is written to Err but does not stop the connection: the empty password
    // that follows lets the broker refuse.
    if (!Error.isEmpty())
        FErr << QStringLiteral("Пароль для «%1» из хранилища не прочитан. %2").arg(Endpoint.Text(), Error) << "\n"
             << Qt::flush;
    return Stored.value_or(QString());
}

void TPanelWindow::ShowPicture()
{
    TImage& Shown = *FView->Image();
    const TImage& From = FRun->Image();
    // Pixels come first, then the size, taken from the run's image.
    Shown.Picture().AssignImage(From.Picture().Image());
    Shown.SetWidth(From.Width());
    Shown.SetHeight(From.Height());
}

void TPanelWindow::MirrorChange(const TRect& R)
{
    FView->Image()->Canvas().CopyRect(R, FRun->Image().Canvas(), R);
}

void TPanelWindow::RefreshStatus()
{
    // Before any design is open the labels keep their current text.
    if (!FRun || !FRun->Driver())
        return;
    QString Link;
    if (!FBroker.isEmpty())
        Link = LinkText(FLink, FBroker, LiveNowMs());
    else if (!FOptions.Replay.isEmpty())
        Link =
            (FReplayDone ? QStringLiteral("Запись «%1» воспроизведена") : QStringLiteral("Воспроизведение записи «%1»"))
                .arg(QFileInfo(FOptions.Replay).fileName());
    else
        Link = QStringLiteral("Без источника значений");
    const int NotGood = FRun->Driver()->NotGood();
    // The one-time audio notice stays appended to the link text from then on.
    if (!FSoundNotice.isEmpty())
        Link += QStringLiteral(" — ") + FSoundNotice;
    FLinkLabel->setText(Link);
    FNotGoodLabel->setText(QStringLiteral("Не в норме: %1").arg(NotGood));
    FLastLabel->setText(
        FLastValue ? QStringLiteral("Последнее значение: %1").arg(FLastValue->toString(QStringLiteral("HH:mm:ss")))
                   : QStringLiteral("Значений ещё не было"));
    const TAlarmCounts Alarms = FRun->Alarms() ? FRun->Alarms()->Counts() : TAlarmCounts();
    FAlarmLabel->setText(AlarmCountsText(Alarms));
    const QString History = FRun->History().Status();
    FHistoryLabel->setText(History);
    FHistoryLabel->setVisible(!History.isEmpty());
    // Full screen is the operator's board: the line comes back only when something needs a look.
    statusBar()->setVisible(!isFullScreen() || NotGood > 0 || Alarms.Unacked > 0 || !History.isEmpty());
}

QString TPanelWindow::StatusText() const
{
    // Order: link, alarms, not good, last value, then history only when it has text.
    QStringList Parts{FLinkLabel->text(), FAlarmLabel->text(), FNotGoodLabel->text(), FLastLabel->text()};
    if (!FHistoryLabel->text().isEmpty())
        Parts << FHistoryLabel->text();
    return Parts.join(QStringLiteral(" | "));
}

bool TPanelWindow::StatusShown() const
{
    return !statusBar()->isHidden();
}

void TPanelWindow::ShowError(const QString& Text)
{
    // Until a prompt is set, errors go to Err as text.
    if (FPrompt)
        FPrompt->ErrorBox(Text);
    else
        FErr << Text << "\n" << Qt::flush;
}

int TPanelWindow::Finish()
{
    FStatusTimer.stop();
    FBlinkTimer.stop();
    // With no design opened, the exit status is 0.
    return FRun ? FRun->Finish() : 0;
}
