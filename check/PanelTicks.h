#pragma once

#include "check/CheckRun.h"
#include "live/FeedListener.h"
#include "live/recording/RecordingFormat.h"
#include "panel/Panel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One tick of a panel run: a record per indicator in painting order (all with the tick's
// number) and the tick's time.
struct TPanelTick {
    std::uint64_t Tick = 0;
    std::uint64_t TimeMs = 0;
    std::vector<TTickRecord> Records;
};

using TPanelSink = std::function<void(const TPanelTick&)>;

// Drives every indicator of Panel with its signal (Signals by painting index), tick by tick, each
// tick the indicators in painting order, through the panel's Feed, so the picture stays the exact
// composition. The run is Count ticks; a signal that ends sooner holds its last value. Noise draws
// from one generator, in painting order. Events are hooked for the run and put back afterwards.
void RunPanelSignals(TPanel& Panel, const std::vector<TSignal>& Signals, const TNoise& Noise, std::uint64_t Count,
                     const TPanelSink& Sink);

// Plays a recording's rows on Panel through a feed, one row a tick (at most Count of them): a
// value row feeds its indicator's filter, a quality row changes no value. Indicators not fed hold
// what they show. The tick's time is the row's. Every row's id must be on the panel (see
// UnknownRecordingId). Listeners hear every row as the feed took it.
void RunPanelReplay(TPanel& Panel, const std::vector<TRecordingRow>& Rows, std::uint64_t Count, const TPanelSink& Sink,
                    const std::vector<TFeedListener*>& Listeners = {});

// The index of the first row whose id is not on Panel, or none.
std::optional<std::size_t> UnknownRecordingId(const TPanel& Panel, const std::vector<TRecordingRow>& Rows);
