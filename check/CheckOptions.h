#pragma once

#include "scopes/ZoneDecision.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// --expect [ID:]VALUE=ZONE
struct TExpectation {
    QString Text;
    QString Id;  // empty: the design's one indicator
    long double Value = 0;
    std::optional<TValueZone> Zone;  // none: off the scale
};

// --expect-alarm ID:ZONE
struct TAlarmExpectation {
    QString Text;
    QString Id;
    QString Zone;  // warning, alarm, off, error
};

// --signal ID=SPEC: one indicator's own signal.
struct TIndicatorSignal {
    QString Id;
    QString Signal;
};

struct TCheckOptions {
    QString Design;
    QString Signal = QStringLiteral("sweep");  // every indicator without a signal of its own
    std::vector<TIndicatorSignal> IndicatorSignals;
    bool Noise = false;
    long double NoisePercent = 10;
    std::optional<std::uint32_t> Seed;
    std::optional<std::uint64_t> Ticks;
    std::uint64_t Hold = 1;
    QString Timeline;
    QString Sheet;
    std::uint64_t Frames = 24;
    std::vector<TExpectation> Expectations;
    QString AlarmLog;                                  // --alarm-log FILE.csv
    std::vector<TAlarmExpectation> AlarmExpectations;  // --expect-alarm
    std::vector<QString> NoAlarmIds;                   // --expect-no-alarm
    bool Help = false;
    bool Version = false;
};

// The command line after the program's name. False with a Russian reason naming the option.
// "--name value" and "--name=value" are both taken. Of several faults the first named is an
// unknown option, then a missing value, an extra argument, a bad value (in the order given), and
// last a missing design.
bool ParseCheckOptions(const QStringList& Args, TCheckOptions& Options, QString& Error);

// The text of --help.
QString CheckHelpText();
