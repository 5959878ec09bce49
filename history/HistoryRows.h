#pragma once

#include "live/ValueQuality.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

// One thing the history keeps for an indicator, at its wall-clock time (epoch milliseconds): a
// value as received (Value set, the quality good) or a change of its quality (Value empty).
struct THistoryRow {
    qint64 TimeMs = 0;
    QString Id;
    std::optional<double> Value;
    TValueQuality Quality = TValueQuality::Good;
    QString Reason;  // why the quality is not good; empty for a value
    bool operator==(const THistoryRow&) const = default;
};

// One row of the alarm journal, in the alarm log's columns: time_ms,indicator,event,zone,value,user,note.
struct THistoryJournalRow {
    qint64 TimeMs = 0;
    QString Indicator;
    QString Event;
    QString Zone;
    std::optional<double> Value;
    QString User;
    QString Note;
    bool operator==(const THistoryJournalRow&) const = default;
};

// What a read asks for: the rows of one panel (every panel when empty) whose time is in
// [FromMs, ToMs), of the indicators named (all when empty).
struct THistoryQuery {
    QString Panel;
    QStringList Ids;
    qint64 FromMs = std::numeric_limits<qint64>::min();
    qint64 ToMs = std::numeric_limits<qint64>::max();
};

// One column of a trend: the values of [FromMs, FromMs + the trend's step). Min and Max are exact,
// so a spike within the column is never lost.
struct TTrendColumn {
    qint64 FromMs = 0;
    double Min = 0;
    double Max = 0;
    qint64 Count = 0;
};

// A stretch of time when the indicator's quality was not good, drawn as a gap.
struct TTrendGap {
    qint64 FromMs = 0;
    qint64 ToMs = 0;  // the first good value after it, or the trend's end
    TValueQuality Quality = TValueQuality::Offline;
};

struct TTrend {
    qint64 FromMs = 0;
    qint64 ToMs = 0;
    qint64 StepMs = 1;
    std::vector<TTrendColumn> Columns;  // in time order, empty columns left out
    std::vector<TTrendGap> Gaps;
};

// What a store holds for one panel, for the check.
struct THistoryCounts {
    QString Panel;
    qint64 Indicators = 0;
    qint64 Values = 0;
    qint64 Qualities = 0;
    qint64 JournalRows = 0;
    std::optional<qint64> FirstMs;
    std::optional<qint64> LastMs;
};
