/*
 * Owns the running value sources for one panel and sends each event they raise through the panel
 * driver, then to the listeners, then to the OnEvent, OnStatus, OnNotice and OnFinished callbacks.
 * Start builds a whole new set of sources (a single replay source when Options.Replay is set) and
 * swaps it in only after every one has started, so a failed start leaves the old set running.
 * Rebind replaces the driver and asks each source to follow the new designs, restarting them all
 * when one cannot. The recording writer is handed to the driver by pointer, so each new driver
 * must be given it again.
 */
#include "live/Feed.h"

#include "live/FedZone.h"
#include "live/LiveClock.h"
#include "live/recording/ReplaySource.h"
#include "live/SourceKinds.h"
#include "panel/Panel.h"

#include <algorithm>

TFeed::TFeed(TPanel& Panel, int IntervalMs)
    : FPanel(Panel),
      FInterval(IntervalMs),
      FDriver(std::make_unique<TPanelDriver>(Panel, IntervalMs))
{
    // Write errors from the recording reach the status line by the same path as source notices.
    FRecording.OnError = [this](const QString& Text) { Notice(Text); };
}

TFeed::~TFeed()
{
    // Callbacks are cleared before Stop, so nothing a source says while stopping reaches a feed
    // being destroyed.
    for (const std::unique_ptr<TValueSource>& S : FSources) {
        S->OnEvent = nullptr;
        S->OnStatus = nullptr;
        S->OnNotice = nullptr;
        S->OnFinished = nullptr;
        S->Stop();
    }
    FSources.clear();
    // The driver lets go of the writer before it closes; the close error is dropped because a
    // destructor cannot report it.
    FDriver->SetRecording(nullptr);
    QString Ignored;
    if (FRecording.IsOpen())
        FRecording.Close(Ignored);
}

bool TFeed::Start(const TFeedOptions& Options, QString& Error)
{
    TValueSources Made;
    // Devices always come from the panel, overriding any in Options; FOptions keeps Options as
    // given, and Restart takes the devices from the panel again.
    TFeedOptions WithDevices = Options;
    WithDevices.Devices = FPanel.Devices();
    if (!Options.Replay.isEmpty())
        Made.push_back(std::make_unique<TReplaySource>(Options.Replay, Options.Speed));
    else if (!MakeSources(FPanel.Designs(), WithDevices, Made, Error))
        return false;
    // Each source is wired before it starts, so events raised inside Start already reach Take. On
    // a failure the failed source and the ones started before it are unhooked and stopped, and
    // Made drops them, while FSources stays untouched.
    for (std::size_t I = 0; I < Made.size(); ++I) {
        Wire(*Made[I]);
        if (Made[I]->Start(Error))
            continue;
        for (std::size_t J = 0; J <= I; ++J) {
            Made[J]->OnEvent = nullptr;
            Made[J]->OnStatus = nullptr;
            Made[J]->Stop();
        }
        return false;
    }
    // The old set is stopped only once the whole new set runs; its last events still reach the
    // panel.
    Stop();
    FSources = std::move(Made);
    FOptions = Options;
    // When no source was made, the panel is left as it is.
    if (!FSources.empty())
        FDriver->SetOffline();
    return true;
}

void TFeed::Stop()
{
    // The sources' last words (offline, idle) still reach the panel and the listeners.
    for (const std::unique_ptr<TValueSource>& S : FSources)
        S->Stop();
    // Callbacks are cleared only after every source stopped, so their final events are still
    // delivered but nothing later is.
    for (const std::unique_ptr<TValueSource>& S : FSources) {
        S->OnEvent = nullptr;
        S->OnStatus = nullptr;
        S->OnNotice = nullptr;
        S->OnFinished = nullptr;
    }
    FSources.clear();
    // With FStatus empty, Status answers a default TLinkStatus for every name.
    FStatus.clear();
}

QStringList TFeed::Failures() const
{
    QStringList Out;
    for (const std::unique_ptr<TValueSource>& S : FSources)
        if (const QString F = S->Failure(); !F.isEmpty())
            Out << F;
    return Out;
}

void TFeed::Wire(TValueSource& Source)
{
    TValueSource* S = &Source;
    Source.OnEvent = [this](const TLiveEvent& E) { Take(E); };
    // The source is captured by pointer; it stays valid because a source's OnStatus is cleared
    // before the source is dropped.
    Source.OnStatus = [this, S](const TLinkStatus& Status) { LinkChanged(S->Name(), Status); };
    Source.OnNotice = [this](const QString& Text) { Notice(Text); };
    Source.OnFinished = [this] {
        // A replay that is done shows its last values now, not when their paint would have come.
        FDriver->PaintPending();
        if (OnFinished)
            OnFinished();
    };
}

void TFeed::Take(const TLiveEvent& E)
{
    // Empty when the driver took no value from the event.
    const std::optional<long double> Filtered = FDriver->Apply(E);
    // The zone is worked out only when someone listens; it stays None without a filtered value or
    // when the panel has no scope with this id.
    if (!FListeners.empty()) {
        TFedZone Zone = TFedZone::None;
        if (Filtered)
            if (const TCustomScope* Scope = FPanel.Find(E.Id))
                Zone = FedZoneOf(*Scope, *Filtered);
        const TFedEvent Fed{E, Filtered, Zone};
        // An index rather than an iterator, so a listener added during Taken cannot invalidate the
        // loop.
        for (std::size_t I = 0; I < FListeners.size(); ++I)
            FListeners[I]->Taken(Fed);
    }
    if (OnEvent)
        OnEvent(E);
}

void TFeed::LinkChanged(const QString& Source, const TLinkStatus& S)
{
    FStatus.insert(Source, S);
    for (std::size_t I = 0; I < FListeners.size(); ++I)
        FListeners[I]->LinkChanged(Source, S);
    if (OnStatus)
        OnStatus(Source, S);
}

void TFeed::Notice(const QString& Text)
{
    if (OnNotice)
        OnNotice(Text);
}

void TFeed::AddListener(TFeedListener* Listener)
{
    // Null and duplicate listeners are ignored, so each listener is told once per event.
    if (Listener && std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TFeed::RemoveListener(TFeedListener* Listener)
{
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

std::optional<TSourceState> TFeed::State(const QString& Id) const
{
    // Nullopt when nothing runs or the panel gives Id no source; otherwise the first source that
    // knows Id answers, and a default TSourceState is returned when none does.
    if (FSources.empty() || !FPanel.Source(Id))
        return std::nullopt;
    for (const std::unique_ptr<TValueSource>& S : FSources)
        if (std::optional<TSourceState> State = S->State(Id))
            return State;
    return TSourceState{};
}

void TFeed::Rebind()
{
    // Values still waiting on the old driver are painted before it is destroyed.
    FDriver->PaintPending();
    FDriver = std::make_unique<TPanelDriver>(FPanel, FInterval);
    const std::vector<TIndicatorDesign> Designs = FPanel.Designs();
    bool Remake = false;
    for (const std::unique_ptr<TValueSource>& S : FSources) {
        QString Error;
        // A source that fails with an empty Error asks to be remade, and then every source is
        // restarted through Start; a failure with a message only becomes a notice.
        if (S->Rebind(Designs, Error))
            continue;
        if (Error.isEmpty())
            Remake = true;
        else
            Notice(Error);
    }
    if (Remake)
        Restart();
    ShowQualities();
    // A fresh driver has no recording until it is handed the writer again.
    if (Recording())
        FDriver->SetRecording(&FRecording);
}

// The sources made anew for the design as it stands, under the same options.
void TFeed::Restart()
{
    QString Error;
    if (!Start(FOptions, Error))
        Notice(Error);
}

void TFeed::ShowQualities()
{
    // Each bound indicator gets a value-less event marked QualityChanged, in the quality its
    // source keeps, or Good when State has none.
    for (const TLiveBinding& B : FDriver->Bindings()) {
        const std::optional<TSourceState> S = State(B.Id);
        // Not driven: as designed, whatever look a source left.
        TLiveEvent E{B.Id, std::nullopt, S ? S->Quality : TValueQuality::Good, true, LiveNowMs(), QString()};
        FDriver->Apply(E);
    }
}

bool TFeed::StartRecording(const QString& FileName, QString& Error, TRecordingWriter::TMode Mode)
{
    // A running recording is closed first; if that close fails, nothing records afterwards.
    if (Recording() && !StopRecording(Error))
        return false;
    if (!FRecording.Open(FileName, Error, Mode))
        return false;
    FDriver->SetRecording(&FRecording);
    return true;
}

bool TFeed::StopRecording(QString& Error)
{
    // Detached first so that no row is written during the close; true when nothing was open.
    FDriver->SetRecording(nullptr);
    return !FRecording.IsOpen() || FRecording.Close(Error);
}
