#pragma once

#include "live/LinkStatus.h"
#include "live/LiveEvent.h"

#include <QString>

#include <optional>

// The zone an indicator's alarm sees for one filtered value: the colour its value control decides,
// Off for a value off the scale, Error for a switch in its error state. None: the indicator has no
// alarm (no control mode, or no source).
enum class TFedZone { None, Positive, Negative, Warning, Alarm, Off, Error };

// One event as the feed's panel took it, with what the indicator made of its value.
struct TFedEvent {
    const TLiveEvent& Event;              // as the source handed it: Value is the raw value
    std::optional<long double> Filtered;  // the indicator's filtered value, when Event.Value was taken
    TFedZone Zone = TFedZone::None;       // decided for Filtered (every one, painted or not)
};

// A part that follows a feed's values (the alarms, the history writer), told on the UI thread after
// the panel was driven. It never touches an indicator or the picture.
class TFeedListener {
public:
    virtual ~TFeedListener() = default;
    virtual void Taken(const TFedEvent& E) = 0;
    // Source is the source's Name().
    virtual void LinkChanged(const QString& Source, const TLinkStatus& Status) = 0;
};
