#include "app/DataSources.h"

#include "live/MqttSource.h"

#include "live/LiveClock.h"
#include "live/PanelDriver.h"
#include "live/RecordingReader.h"
#include "panel/Panel.h"

#include <QMetaObject>

TDataSources::TDataSources(TPanel& Panel) : FPanel(Panel), FDriver(std::make_unique<TPanelDriver>(Panel))
{
    FSession.OnEvent = [this](const TLiveEvent& E) { Event(E); };
    FSession.OnStatus = [this](const TLinkStatus& S) { LinkStatus(S); };
    FSession.OnNotice = [this](const QString& Text) { Tell(Text); };
    FReplay.OnEvent = [this](const TLiveEvent& E) { Event(E); };
    FReplay.OnFinished = [this] {
        FStatus.ReplayDone = true;
        Changed();
    };
    FRecording.OnError = [this](const QString& Text) { Tell(Text); };
    FRebind.setSingleShot(true);
    QObject::connect(&FRebind, &QTimer::timeout, [this] { Rebind(); });
    // Values come faster than anyone reads them: the status and the tool window follow at a pace,
    // and the seconds to the next attempt count down.
    FRefresh.setInterval(RefreshMs);
    QObject::connect(&FRefresh, &QTimer::timeout, [this] { Changed(); });
}

TDataSources::~TDataSources()
{
    // The handlers reach the panel and this object: none may run while they go.
    FSession.OnEvent = nullptr;
    FSession.OnStatus = nullptr;
    FSession.OnNotice = nullptr;
    FSession.Disconnect();
    FReplay.OnEvent = nullptr;
    FReplay.OnFinished = nullptr;
    FReplay.Stop();
    FDriver->SetRecording(nullptr);
    QString Ignored;
    if (FRecording.IsOpen())
        FRecording.Close(Ignored);
}

bool TDataSources::Connect(const TMqttOptions& Options, QString& Error)
{
    if (!CheckMqttOptions(Options, Error))
        return false;
    Stop();
    Rebind();
    if (!FSession.SetBindings(MqttBindings(FPanel.Designs()), Error) || !FSession.Connect(Options, Error))
        return false;
    FStatus.Mode = TDataStatus::TMode::Live;
    FStatus.Endpoint = Options.Endpoint;
    FStatus.Link = FSession.Link().Status();
    FStatus.Received = 0;
    FRefusalTold = false;
    FRefusedDelayMs = Options.Retry.RefusedDelayMs;
    FDriver->SetOffline();
    FRefresh.start();
    Changed();
    return true;
}

bool TDataSources::Replay(const QString& FileName, QString& Error)
{
    std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(FileName, Error);
    if (!Rows)
        return false;
    Stop();
    Rebind();
    if (!FReplay.Start(std::move(*Rows), 1, Error))
        return false;
    FStatus.Mode = TDataStatus::TMode::Replay;
    FStatus.ReplayFile = FileName;
    FStatus.ReplayDone = false;
    FStatus.Received = 0;
    FDriver->SetOffline();
    FRefresh.start();
    Changed();
    return true;
}

void TDataSources::Stop()
{
    const bool Driving = FStatus.Mode != TDataStatus::TMode::None;
    FSession.Disconnect();
    FReplay.Stop();
    FReplayed.clear();
    FStatus.Mode = TDataStatus::TMode::None;
    FStatus.Link = TLinkStatus{};
    FStatus.ReplayDone = false;
    if (!Recording())
        FRefresh.stop();
    if (Driving) {
        Rebind();
        Changed();
    }
}

bool TDataSources::StartRecording(const QString& FileName, QString& Error)
{
    if (Recording() && !StopRecording(Error))
        return false;
    if (!FRecording.Open(FileName, Error))
        return false;
    FDriver->SetRecording(&FRecording);
    FStatus.RecordFile = FileName;
    FRefresh.start();
    Changed();
    return true;
}

bool TDataSources::StopRecording(QString& Error)
{
    FDriver->SetRecording(nullptr);
    FStatus.RecordFile.clear();
    if (FStatus.Mode == TDataStatus::TMode::None)
        FRefresh.stop();
    const bool Closed = !FRecording.IsOpen() || FRecording.Close(Error);
    Changed();
    return Closed;
}

TDataStatus TDataSources::Status() const
{
    TDataStatus S = FStatus;
    // Retries that fail the same way are told once: the link knows when the next one is due.
    if (const qint64 Next = FSession.Link().NextAttemptMs(); Next > 0)
        S.Link.NextAttemptMs = Next;
    return S;
}

bool TDataSources::Follows(const QString& Id) const
{
    return FStatus.Mode != TDataStatus::TMode::None && FPanel.Source(Id).has_value();
}

std::optional<TDataSources::TIndicatorState> TDataSources::State(const QString& Id) const
{
    if (!Follows(Id))
        return std::nullopt;
    if (FStatus.Mode == TDataStatus::TMode::Replay)
        return FReplayed.value(Id, TIndicatorState{TValueQuality::Offline, std::nullopt, QString()});
    const TLiveValues::TState* S = FSession.Values().State(Id);
    if (!S)
        return TIndicatorState{};
    return TIndicatorState{S->Quality, S->LastGood, S->Reason};
}

void TDataSources::DesignChanged()
{
    FRebind.start(0);
}

// A new driver for the panel as it stands: the indicators with a source now, each in the look of
// the quality it had, or offline when it is new to the link or the replay.
void TDataSources::Rebind()
{
    FRebind.stop();
    FDriver->PaintPending();
    FDriver = std::make_unique<TPanelDriver>(FPanel);
    if (FStatus.Mode == TDataStatus::TMode::Live) {
        QString Error;
        if (!FSession.SetBindings(MqttBindings(FPanel.Designs()), Error))
            Tell(Error);
    }
    ShowQualities();
    if (Recording())
        FDriver->SetRecording(&FRecording);
    Changed();
}

void TDataSources::ShowQualities()
{
    for (const TLiveBinding& B : FDriver->Bindings()) {
        const std::optional<TIndicatorState> S = State(B.Id);
        // Not driven: as designed, whatever look a link or a replay left.
        TLiveEvent E{B.Id, std::nullopt, S ? S->Quality : TValueQuality::Good, true, LiveNowMs(), QString()};
        FDriver->Apply(E);
    }
}

void TDataSources::Event(const TLiveEvent& E)
{
    if (E.Value)
        ++FStatus.Received;
    if (FStatus.Mode == TDataStatus::TMode::Replay) {
        TIndicatorState& S = FReplayed[E.Id];
        S.Quality = E.Quality;
        S.Reason = E.Reason;
        if (E.Value)
            S.Last = E.Value;
    }
    FDriver->Apply(E);
}

void TDataSources::LinkStatus(const TLinkStatus& S)
{
    if (FStatus.Mode != TDataStatus::TMode::Live)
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
