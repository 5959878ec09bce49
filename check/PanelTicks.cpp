#include "check/PanelTicks.h"

#include "check/TimelineWriter.h"
#include "live/Feed.h"
#include "live/LiveClock.h"
#include "scopes/ValueNoise.h"

#include <QDateTime>

#include <algorithm>
#include <random>

namespace {

// Counts each indicator's events into its record while it lives, then puts the old handlers back.
class TPanelEvents {
public:
    TPanelEvents(TPanel& Panel, TPanelTick& Tick) : FPanel(Panel)
    {
        Tick.Records.assign(std::size_t(Panel.Count()), TTickRecord());
        for (int I = 0; I < Panel.Count(); ++I) {
            TCustomScope& Scope = Panel.At(I);
            FOld.push_back({Scope.OnWarning(), Scope.OnAlarm()});
            TTickRecord* R = &Tick.Records[std::size_t(I)];
            Scope.SetOnWarning([R](TCustomScope*, long double) { ++R->Warnings; });
            Scope.SetOnAlarm([R](TCustomScope*, long double) { ++R->Alarms; });
        }
    }
    ~TPanelEvents()
    {
        for (int I = 0; I < FPanel.Count(); ++I) {
            FPanel.At(I).SetOnWarning(FOld[std::size_t(I)].first);
            FPanel.At(I).SetOnAlarm(FOld[std::size_t(I)].second);
        }
    }
    TPanelEvents(const TPanelEvents&) = delete;
    TPanelEvents& operator=(const TPanelEvents&) = delete;

private:
    TPanel& FPanel;
    std::vector<std::pair<TScopeValueEvent, TScopeValueEvent>> FOld;
};

// A row as a replay hands it on, its quality told but not turned into the panel's look.
TLiveEvent RowEvent(const TRecordingRow& R)
{
    TLiveEvent E;
    E.Id = R.Id;
    E.Value = R.Value;
    E.Quality = R.Quality;
    E.TimeMs = LiveNowMs();
    E.WallMs = QDateTime::currentMSecsSinceEpoch();
    E.RunMs = R.TimeMs;
    return E;
}

void StartTick(TPanelTick& T, std::uint64_t Tick, std::uint64_t TimeMs)
{
    T.Tick = Tick;
    T.TimeMs = TimeMs;
    for (TTickRecord& R : T.Records) {
        R.Tick = Tick;
        R.Warnings = 0;
        R.Alarms = 0;
    }
}

// What each indicator shows after the tick, and the zone its value control paints that in.
void FinishTick(const TPanel& Panel, TPanelTick& T)
{
    for (int I = 0; I < Panel.Count(); ++I) {
        const TCustomScope& Scope = Panel.At(I);
        TTickRecord& R = T.Records[std::size_t(I)];
        R.Shown = Scope.Value();
        R.Zone = DecideZone(Scope.ControlMode(), Scope.ZoneBounds(), R.Shown);
    }
}

}  // namespace

void RunPanelSignals(TPanel& Panel, const std::vector<TSignal>& Signals, const TNoise& Noise, std::uint64_t Count,
                     const TPanelSink& Sink)
{
    TPanelTick T;
    const TPanelEvents Events(Panel, T);
    std::mt19937 Random(Noise.Seed);
    std::uniform_real_distribution<long double> Uniform{0.0L, 1.0L};
    for (std::uint64_t Tick = 0; Tick < Count; ++Tick) {
        StartTick(T, Tick, Tick * TTimelineWriter::TickMs);
        for (int I = 0; I < Panel.Count(); ++I) {
            const TSignal& S = Signals[std::size_t(I)];
            long double Value = S.At(std::min(Tick, S.Count - 1));
            if (Noise.On)
                Value = AddNoise(Value, BelowOne(Uniform(Random)), Noise.Percent);
            T.Records[std::size_t(I)].Input = Value;
            Panel.Feed(Panel.IdAt(I), Value);
        }
        FinishTick(Panel, T);
        Sink(T);
    }
}

void RunPanelReplay(TPanel& Panel, const std::vector<TRecordingRow>& Rows, std::uint64_t Count, const TPanelSink& Sink,
                    const std::vector<TFeedListener*>& Listeners)
{
    TPanelTick T;
    const TPanelEvents Events(Panel, T);
    // The rows go through a feed, as a replay's do, to every indicator they name; each value is
    // shown at once. The panel keeps its look: a check judges the indicators' own drawing, and a
    // quality row changes no value (its listeners still hear it).
    TFeed Feed(Panel);
    Feed.Driver().DriveAll();
    for (TFeedListener* L : Listeners)
        Feed.AddListener(L);
    // Before its first value an indicator's input is what it shows.
    for (int I = 0; I < Panel.Count(); ++I)
        T.Records[std::size_t(I)].Input = Panel.At(I).Value();
    const std::size_t N = std::size_t(std::min<std::uint64_t>(Count, Rows.size()));
    for (std::size_t Row = 0; Row < N; ++Row) {
        const TRecordingRow& R = Rows[Row];
        StartTick(T, Row, std::uint64_t(std::max<qint64>(R.TimeMs, 0)));
        if (const int I = Panel.IndexOf(R.Id); R.Value && I >= 0)
            T.Records[std::size_t(I)].Input = *R.Value;
        Feed.Play(RowEvent(R));
        Feed.PaintPending();
        FinishTick(Panel, T);
        Sink(T);
    }
}

std::optional<std::size_t> UnknownRecordingId(const TPanel& Panel, const std::vector<TRecordingRow>& Rows)
{
    for (std::size_t I = 0; I < Rows.size(); ++I)
        if (Panel.IndexOf(Rows[I].Id) < 0)
            return I;
    return std::nullopt;
}
