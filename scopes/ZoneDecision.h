#pragma once

#include "scopes/ScopeRange.h"

#include <cstdint>
#include <optional>

enum TValueControl : std::uint8_t { vcOff = 0, vcThreshold = 1, vcTolerance = 2 };
enum TValueZone : std::uint8_t { vzPositive = 0, vzNegative = 1, vzWarning = 2, vzAlarm = 3 };

// The range and the four control bounds a value is classified against.
using TZoneBounds = TScopeRange;

// The zone a value is shown in under a control mode, or none for a value off the scale.
// Nothing but the arguments is read and nothing fires: the indicator's events are the caller's.
std::optional<TValueZone> DecideZone(TValueControl Mode, const TZoneBounds& Bounds, long double X);
