#pragma once

#include "live/FeedListener.h"
#include "scopes/CustomScope01.h"

// The zone an indicator's alarm sees for the value it holds now: a switch's error state is Error;
// a line or ring without a control mode has no alarm (None); else the zone its control decides.
TFedZone AlarmZoneOfScope(const TCustomScope& Scope);
