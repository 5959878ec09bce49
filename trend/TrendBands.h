#pragma once

#include "scopes/ZoneDecision.h"

#include <QString>

#include <vector>

// How a trend shows a value: in its normal zone, in a warning or in an alarm.
enum class TTrendZone { Normal, Warning, Alarm };

// A stretch of the value axis in one zone.
struct TTrendBand {
    double Lo = 0;
    double Hi = 0;
    TTrendZone Zone = TTrendZone::Normal;
    bool operator==(const TTrendBand&) const = default;
};

// What a trend needs to know of an indicator.
struct TTrendIndicator {
    QString Id;
    QString Name;  // as designed; may be empty (the id is shown then)
    QString Units;
    TValueControl Mode = vcOff;
    TZoneBounds Bounds;
};

// The zone of X as the indicator's control decides it; a value off the scale counts as normal
// (the trend clips it at the scale's edge).
TTrendZone TrendZoneOf(TValueControl Mode, const TZoneBounds& Bounds, double X);

// The scale from its bottom to its top cut into the zones the control decides, neighbours of one
// zone merged. No scale (Min >= Max): none.
std::vector<TTrendBand> TrendBands(TValueControl Mode, const TZoneBounds& Bounds);
