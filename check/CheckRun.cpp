/*
 * Drives an indicator through a signal one tick at a time and folds each tick into a summary.
 * RunSignalWith installs warning and alarm handlers that count into the tick record. It feeds each
 * value, noise included, through the given setter, decides the zone of the shown value and hands
 * the record to the sink. The earlier handlers are put back on return and on an exception.
 * TCheckSummary::Add counts ticks and first ticks per zone slot, the events, the zone changes and,
 * for a steps signal, each step's settling.
 */
#include "check/CheckRun.h"

#include "check/CheckNumbers.h"
#include "panel/Panel.h"
#include "scopes/ValueNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// The run, each tick's value given to the indicator by Set.
template <class TSet>
void RunSignalWith(TCustomScope& Scope, const TSignal& Signal, const TNoise& Noise, const TTickSink& Sink, TSet&& Set)
{
    TTickRecord R;
    const TScopeValueEvent OldWarning = Scope.OnWarning();
    const TScopeValueEvent OldAlarm = Scope.OnAlarm();
    Scope.SetOnWarning([&R](TCustomScope*, long double) { ++R.Warnings; });
    Scope.SetOnAlarm([&R](TCustomScope*, long double) { ++R.Alarms; });

    // The generator is seeded afresh on every run, so equal seeds give equal noise, which
    // CutFrames relies on.
    std::mt19937 Random(Noise.Seed);
    std::uniform_real_distribution<long double> Uniform{0.0L, 1.0L};

    // A value neither changes the indicator's bounds nor its mode; a held value keeps its zone.
    const TValueControl Mode = Scope.ControlMode();
    const TZoneBounds Bounds = Scope.ZoneBounds();
    bool Decided = false;
    try {
        for (std::uint64_t Tick = 0; Tick < Signal.Count; ++Tick) {
            long double Value = Signal.At(Tick);
            if (Noise.On)
                Value = AddNoise(Value, BelowOne(Uniform(Random)), Noise.Percent);
            R.Tick = Tick;
            R.Input = Value;
            R.Warnings = 0;
            R.Alarms = 0;
            Set(Value);
            // The zone is recomputed only when the shown value's first 10 bytes differ from the
            // previous tick's, compared bitwise rather than with ==.
            const long double Shown = Scope.Value();
            // The decision the indicator paints with, on its own bounds and mode.
            if (!Decided || std::memcmp(&Shown, &R.Shown, 10) != 0) {
                R.Zone = DecideZone(Mode, Bounds, Shown);
                Decided = true;
            }
            R.Shown = Shown;
            Sink(R);
        }
    } catch (...) {
        Scope.SetOnWarning(OldWarning);
        Scope.SetOnAlarm(OldAlarm);
        throw;
    }
    Scope.SetOnWarning(OldWarning);
    Scope.SetOnAlarm(OldAlarm);
}

}  // namespace

void RunSignal(TCustomScope& Scope, const TSignal& Signal, const TNoise& Noise, const TTickSink& Sink)
{
    RunSignalWith(Scope, Signal, Noise, Sink, [&Scope](long double X) { Scope.SetValue(X); });
}

void RunSignal(TPanel& Panel, int Index, const TSignal& Signal, const TNoise& Noise, const TTickSink& Sink)
{
    const QString Id = Panel.IdAt(Index);
    RunSignalWith(Panel.At(Index), Signal, Noise, Sink, [&Panel, &Id](long double X) { Panel.Feed(Id, X); });
}

TCheckSummary::TCheckSummary(const TSignal& Signal, long double Range)
    : Tolerance(std::fabs(Range) / 100),
      FSignal(Signal)
{}

void TCheckSummary::Add(const TTickRecord& R)
{
    ++Ticks;
    const int Slot = ZoneSlot(R.Zone);
    ++ZoneTicks[std::size_t(Slot)];
    if (!FirstTick[std::size_t(Slot)])
        FirstTick[std::size_t(Slot)] = R.Tick;
    Warnings += std::uint64_t(R.Warnings);
    Alarms += std::uint64_t(R.Alarms);
    // FLastSlot starts at -1, so tick 0 always counts as a change.
    if (Slot != FLastSlot) {
        ++ZoneChangeCount;
        if (ZoneChanges.size() < KeepChanges)
            ZoneChanges.push_back(R.Tick);
        FLastSlot = Slot;
    }

    if (FSignal.Kind != TSignalKind::Steps)
        return;
    // On a panel a signal that ended holds its last level while a longer one runs on.
    const std::uint64_t Level = std::min<std::uint64_t>(FSignal.LevelIndex(R.Tick), FSignal.Levels.size() - 1);
    // A step entry opens at the first tick whose level index goes past the entries made so far.
    if (Steps.size() <= Level)
        Steps.push_back({R.Tick, FSignal.Levels[std::size_t(Level)], std::nullopt});
    TStepSettling& S = Steps.back();
    // Settling is set once, at the first tick within Tolerance, with that tick counted: a step
    // starting at tick 20 that is first within Tolerance at tick 24 settles in 5 ticks.
    if (!S.Ticks && std::fabs(R.Shown - S.Value) <= Tolerance)
        S.Ticks = R.Tick - S.StartTick + 1;
}
