/*
 * Maps an indicator's filtered value to the zone its alarm sees. A switch checks only the range,
 * while other kinds pass the scope's control mode and zone bounds to DecideZone.
 */
#include "live/FedZone.h"

#include "scopes/CustomScope01.h"

TFedZone FedZoneOf(const TCustomScope& Scope, long double X)
{
    if (Scope.Kind() == skSwitch)
        return X < 0 || X > Scope.MaxValue() ? TFedZone::Error : TFedZone::Positive;
    if (Scope.ControlMode() == vcOff)
        return TFedZone::None;
    return FedZoneOf(DecideZone(Scope.ControlMode(), Scope.ZoneBounds(), X));
}

TFedZone FedZoneOf(std::optional<TValueZone> Zone)
{
    if (!Zone)
        return TFedZone::Off;
    switch (*Zone) {
    case vzPositive: return TFedZone::Positive;
    case vzNegative: return TFedZone::Negative;
    case vzWarning: return TFedZone::Warning;
    case vzAlarm: return TFedZone::Alarm;
    }
    // Reached only for a value outside the four listed zones.
    return TFedZone::Off;
}
