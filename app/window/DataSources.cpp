#include "app/window/DataSources.h"

#include "alarms/AlarmPoint.h"
#include "app/window/DeviceRun.h"
#include "panel/Panel.h"

#include <QMetaObject>

TDataSources::TDataSources(TPanel& Panel) : FPanel(Panel), FFeed(Panel)
{
    FFeed.OnEvent = [this](const TLiveEvent& E) {
        if (E.Value)
            ++FStatus.Received;
    };
    FFeed.OnStatus = [this](const QString& Source, const TLinkStatus& S) { LinkStatus(Source, S); };
    FFeed.OnNotice = [this](const QString& Text) { Tell(Text); };
    FFeed.OnFinished = [this] {
        FStatus.ReplayDone = true;
        Changed();
    };
    FRebind.setSingleShot(true);
    QObject::connect(&FRebind, &QTimer::timeout, [this] { Rebind(); });
    // Values come faster than anyone reads them: the status and the tool window follow at a pace,
    // and the seconds to the next attempt count down.
    FRefresh.setInterval(RefreshMs);
    QObject::connect(&FRefresh, &QTimer::timeout, [this] { Changed(); });
    FAlarmTick.setInterval(RefreshMs);
    QObject::connect(&FAlarmTick, &QTimer::timeout, [this] {
        if (FAlarms)
            FAlarms->Tick();
    });
}

TDataSources::~TDataSources()
{
    // The handlers reach this object: none may run while the feed goes.
    FFeed.OnEvent = nullptr;
    FFeed.OnStatus = nullptr;
    FFeed.OnNotice = nullptr;
    FFeed.OnFinished = nullptr;
    DropAlarms();
}

bool TDataSources::Connect(const TMqttOptions& Options, QString& Error)
{
    return Connect(std::optional<TMqttOptions>(Options), {}, Error);
}

bool TDataSources::Connect(const std::optional<TMqttOptions>& Options, const QHash<QString, QString>& DeviceUrls,
                           QString& Error)
{
    if (Options ? !CheckMqttOptions(*Options, Error) : !CheckRunWithoutBroker(FPanel.Designs(), Error))
        return false;
    Stop();
    Rebind();
    TFeedOptions Feed;
    Feed.Mqtt = Options;
    Feed.DeviceUrls = DesignDeviceUrls(FPanel.Devices(), DeviceUrls);
    NewAlarms(TAlarmTimeBase::Wall);
    if (!FFeed.Start(Feed, Error)) {
        DropAlarms();
        return false;
    }
    FLive = Feed;
    FLive.DeviceUrls = DeviceUrls;
    FStarted = Feed.DeviceUrls;
    Reset();
    FStatus.Mode = TDataStatus::TMode::Live;
    FAlarmTick.start();
    FStatus.Broker = Options.has_value();
    FStatus.Endpoint = Options ? Options->Endpoint : TMqttEndpoint{};
    FRefusalTold = false;
    FRefusedDelayMs = Options ? Options->Retry.RefusedDelayMs : 0;
    FRefresh.start();
    Changed();
    return true;
}

bool TDataSources::Replay(const QString& FileName, QString& Error)
{
    TFeedOptions Feed;
    Feed.Replay = FileName;
    // Whatever ran runs on when the file cannot be played, its alarms too.
    std::unique_ptr<TAlarmBoard> Before = std::move(FAlarms);
    NewAlarms(TAlarmTimeBase::Run);
    if (!FFeed.Start(Feed, Error)) {
        DropAlarms();
        FAlarms = std::move(Before);
        if (FAlarms)
            FFeed.AddListener(FAlarms.get());
        if (FStatus.Mode == TDataStatus::TMode::Live)
            FAlarmTick.start();
        return false;
    }
    if (Before)
        FFeed.RemoveListener(Before.get());
    FAlarmTick.stop();  // a replay's time is its rows' alone
    Reset();
    FStatus.Mode = TDataStatus::TMode::Replay;
    FStatus.ReplayFile = FileName;
    Rebind();
    FRefresh.start();
    Changed();
    return true;
}

void TDataSources::Stop()
{
    const bool Driving = FStatus.Mode != TDataStatus::TMode::None;
    FFeed.Stop();
    DropAlarms();
    Reset();
    if (!Recording())
        FRefresh.stop();
    if (Driving) {
        Rebind();
        Changed();
    }
}

void TDataSources::NewAlarms(TAlarmTimeBase Base)
{
    DropAlarms();
    TScopeDesign Design;
    Design.Indicators = FPanel.Designs();
    FAlarms = std::make_unique<TAlarmBoard>(AlarmPoints(Design), Base);
    FFeed.AddListener(FAlarms.get());
}

void TDataSources::DropAlarms()
{
    FAlarmTick.stop();
    if (!FAlarms)
        return;
    FFeed.RemoveListener(FAlarms.get());
    FAlarms.reset();
}

void TDataSources::Reset()
{
    FStatus.Mode = TDataStatus::TMode::None;
    FStatus.Link = TLinkStatus{};
    FStatus.ReplayDone = false;
    FStatus.Received = 0;
}

bool TDataSources::StartRecording(const QString& FileName, QString& Error, TRecordingWriter::TMode Mode)
{
    if (Recording() && !StopRecording(Error))
        return false;
    if (!FFeed.StartRecording(FileName, Error, Mode))
        return false;
    FStatus.RecordFile = FileName;
    FRefresh.start();
    Changed();
    return true;
}

bool TDataSources::StopRecording(QString& Error)
{
    FStatus.RecordFile.clear();
    if (FStatus.Mode == TDataStatus::TMode::None)
        FRefresh.stop();
    const bool Closed = FFeed.StopRecording(Error);
    Changed();
    return Closed;
}

TDataStatus TDataSources::Status() const
{
    TDataStatus S = FStatus;
    // Retries that fail the same way are told once: the link knows when the next one is due.
    for (const std::unique_ptr<TValueSource>& Source : FFeed.Sources())
        if (const qint64 Next = Source->NextAttemptMs(); Next > 0 && !IsDevice(Source->Name())) {
            S.Link.NextAttemptMs = Next;
            break;
        }
    CountDevices(FFeed, S);
    return S;
}

int TDataSources::Attempts() const
{
    int N = 0;
    for (const std::unique_ptr<TValueSource>& Source : FFeed.Sources())
        N += Source->Attempts();
    return N;
}

bool TDataSources::Follows(const QString& Id) const
{
    return FStatus.Mode != TDataStatus::TMode::None && FPanel.Source(Id).has_value();
}

std::optional<TDataSources::TIndicatorState> TDataSources::State(const QString& Id) const
{
    if (!Follows(Id))
        return std::nullopt;
    const std::optional<TSourceState> S = FFeed.State(Id);
    if (!S)
        return TIndicatorState{};
    return TIndicatorState{S->Quality, S->Last, S->Reason};
}

void TDataSources::DesignChanged()
{
    FRebind.start(0);
}

// The feed follows the panel as it stands: the indicators with a source now, each in the look of
// the quality it had, or offline when it is new to the link or the replay.
void TDataSources::Rebind()
{
    FRebind.stop();
    if (FStatus.Mode == TDataStatus::TMode::Live)
        FollowDevices();
    FFeed.Rebind();
    Changed();
}

// The sources made anew when the design's devices are no longer those the run started with: the
// run's addresses follow the device list, and a device read for the first time gets its source.
void TDataSources::FollowDevices()
{
    TFeedOptions Feed = FLive;
    Feed.DeviceUrls = DesignDeviceUrls(FPanel.Devices(), FLive.DeviceUrls);
    bool Running = false;
    for (const std::unique_ptr<TValueSource>& S : FFeed.Sources())
        Running = Running || IsDeviceSource(*S);
    if (Feed.DeviceUrls == FStarted && (Running || !ReadsDevices(FPanel.Designs())))
        return;
    QString Error;
    if (FFeed.Start(Feed, Error))
        FStarted = Feed.DeviceUrls;
    else
        Tell(Error);
}

bool TDataSources::IsDevice(const QString& Source) const
{
    for (const std::unique_ptr<TValueSource>& S : FFeed.Sources())
        if (S->Name() == Source)
            return IsDeviceSource(*S);
    return false;
}

void TDataSources::LinkStatus(const QString& Source, const TLinkStatus& S)
{
    // The devices' links are counted in Status; the link told here is the broker's.
    if (FStatus.Mode != TDataStatus::TMode::Live || IsDevice(Source))
        return;
    FStatus.Link = S;
    // Once for each connection the user asks for: the link itself tries again only every 30 s.
    if (S.State == TLinkState::Refused && !FRefusalTold) {
        FRefusalTold = true;
        Tell(S.Message
             + QStringLiteral(" Проверьте имя пользователя и пароль; следующая попытка — не раньше "
                              "чем через %1 с.")
                   .arg(FRefusedDelayMs / 1000));
    }
    Changed();
}

void TDataSources::Tell(const QString& Text)
{
    // Not from inside the link's or the replay's handler: a message box runs an event loop.
    QMetaObject::invokeMethod(
        &FRefresh,
        [this, Text] {
            if (OnError)
                OnError(Text);
        },
        Qt::QueuedConnection);
}

void TDataSources::Changed()
{
    if (OnChange)
        OnChange();
}
