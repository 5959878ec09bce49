#pragma once

#include "live/ValueQuality.h"

#include <QString>

#include <functional>
#include <optional>

// One thing that happened to an indicator: a value applied to it, or a change of its quality.
// A value always leaves the quality good; when it also turns the quality good, the one event
// carries both (QualityChanged is then true). Live values and a replayed recording arrive the same
// way, on the UI thread, in the order they happened.
struct TLiveEvent {
    QString Id;
    std::optional<double> Value;                     // set when a value was applied
    TValueQuality Quality = TValueQuality::Offline;  // the quality after the event
    bool QualityChanged = false;
    qint64 TimeMs = 0;  // LiveNowMs() when it happened
    QString Reason;     // why the quality is not good, in Russian; empty when good or unknown
    // The wall clock (epoch milliseconds) when it happened: what history and journals keep.
    qint64 WallMs = 0;
    // The source's own time: milliseconds since a live source started, or the recording's time_ms
    // in a replay. Delays and stale times run on it, so a replay at any speed decides alike.
    qint64 RunMs = 0;
};

using TLiveEventHandler = std::function<void(const TLiveEvent&)>;
