#pragma once

#include "live/FeedListener.h"
#include "scopes/ZoneDecision.h"

#include <optional>

class TCustomScope;

// The zone an indicator's alarm sees for a filtered value X. A line or ring: the zone its value
// control paints X in, Off for X off the scale, None when its control mode is off. A switch uses
// no control mode: Error in its ERROR state, Positive otherwise.
TFedZone FedZoneOf(const TCustomScope& Scope, long double X);
// The zone for a value control's decision: Off for none (a value off the scale).
TFedZone FedZoneOf(std::optional<TValueZone> Zone);
