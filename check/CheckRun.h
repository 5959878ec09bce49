#pragma once

#include "check/CheckSignal.h"
#include "scopes/CustomScope01.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TPanel;

// What one tick did: the value given to the indicator (noise included), the value it shows after
// its filter, the zone its value control puts that in (none: off the scale) and the events its
// drawing fired.
struct TTickRecord {
    std::uint64_t Tick = 0;
    long double Input = 0;
    long double Shown = 0;
    std::optional<TValueZone> Zone;
    int Warnings = 0;
    int Alarms = 0;
};

// Noise as the workbench's noise box makes it, scaled: the input times a factor uniform in
// [1 - p/2, 1 + p/2), p = Percent / 100 (the box's own is 10 %), from a Mersenne twister.
struct TNoise {
    bool On = false;
    long double Percent = 10;
    std::uint32_t Seed = 0;
};

using TTickSink = std::function<void(const TTickRecord&)>;

// Drives Scope with Signal, tick by tick, the way the workbench's 200 ms timer does: the value
// (with noise when on) goes to SetValue, which filters and redraws. The indicator's warning and
// alarm events are hooked for the run and put back afterwards.
void RunSignal(TCustomScope& Scope, const TSignal& Signal, const TNoise& Noise, const TTickSink& Sink);
// The same for the panel's indicator at Index, each value through the panel's Feed.
void RunSignal(TPanel& Panel, int Index, const TSignal& Signal, const TNoise& Noise, const TTickSink& Sink);

// The settling of a step: ticks from its first tick until the value shown is within Tolerance
// of the step's value, that tick counted; none when the step ended first.
struct TStepSettling {
    std::uint64_t StartTick = 0;
    long double Value = 0;
    std::optional<std::uint64_t> Ticks;
};

// The run's summary, gathered tick by tick.
class TCheckSummary {
public:
    // Signal: settling is followed for a steps signal; Tolerance is 1 % of the scale's range.
    TCheckSummary(const TSignal& Signal, long double Range);
    void Add(const TTickRecord& R);

    std::uint64_t Ticks = 0;
    std::array<std::uint64_t, 5> ZoneTicks{};  // by ZoneSlot
    std::array<std::optional<std::uint64_t>, 5> FirstTick{};
    std::uint64_t Warnings = 0;
    std::uint64_t Alarms = 0;
    std::vector<TStepSettling> Steps;  // steps signals only
    long double Tolerance = 0;
    // Ticks where the zone differs from the tick before; tick 0 is the first. The first
    // KeepChanges of them are kept, the rest only counted.
    std::vector<std::uint64_t> ZoneChanges;
    std::uint64_t ZoneChangeCount = 0;
    std::size_t KeepChanges = 1 << 16;

private:
    const TSignal& FSignal;
    int FLastSlot = -1;
};
