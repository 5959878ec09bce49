/*
 * Gives the zone an indicator's alarm sees now; for a switch, any value outside 0 to its maximum,
 * NaN included, is Error.
 */
#include "alarms/ScopeZone.h"

#include "alarms/AlarmZone.h"

TFedZone AlarmZoneOfScope(const TCustomScope& Scope)
{
    const long double X = Scope.Value();
    if (Scope.Kind() == skSwitch)
        return X >= 0 && X <= Scope.MaxValue() ? TFedZone::Positive : TFedZone::Error;
    if (Scope.ControlMode() == vcOff)
        return TFedZone::None;
    return FedZoneOf(DecideZone(Scope.ControlMode(), Scope.ZoneBounds(), X));
}
