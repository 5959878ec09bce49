#pragma once

#include "scopes/ZoneDecision.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

enum class TSignalKind : std::uint8_t { Steps, Ramp, Sine, Csv, Sweep };

// A scripted test signal: one input value per tick, computed when asked, so a long run
// takes no memory for its values.
struct TSignal {
    TSignalKind Kind = TSignalKind::Steps;
    std::vector<long double> Levels;                    // steps, csv, sweep: the values in order
    std::uint64_t Hold = 1;                             // ticks each level is held (steps, sweep)
    long double From = 0, To = 0, Step = 0;             // ramp
    long double Amplitude = 0, Period = 1, Offset = 0;  // sine
    std::uint64_t Count = 0;                            // ticks to run, the cap included

    long double At(std::uint64_t Tick) const;
    // The level a tick holds, for the signals made of levels (its index in Levels).
    std::uint64_t LevelIndex(std::uint64_t Tick) const { return Tick / Hold; }
};

// Without --ticks no signal may be longer than this.
inline constexpr std::uint64_t MaxSignalTicks = 100'000'000;

struct TSignalRequest {
    QString SignalText;  // "steps:1,2", "ramp:0:10:0.5", "sine:5:40:2", "csv:FILE", "sweep"
    std::uint64_t Hold = 1;
    std::optional<std::uint64_t> Ticks;  // the cap; the length of a sine
    TZoneBounds Bounds;                  // the indicator's, for a sweep
};

// The signal a request describes; none with a Russian reason in Error (the signal text is named).
std::optional<TSignal> MakeSignal(const TSignalRequest& Request, QString& Error);

// The values of a sweep: min and max, each set bound, and each of those moved by
// ±(max - min) * 1e-6, in rising order without repeats.
std::vector<long double> SweepLevels(const TZoneBounds& Bounds);

// The values of a CSV text: one a line, an optional header first, the last column counts.
// Columns are split at ';' or a tab where the file has them, else at ',' unless every line reads
// whole as one number with a decimal comma. None with the line named in Error.
std::optional<std::vector<long double>> ParseCsvValues(const QString& Text, const QString& FileName, QString& Error);
