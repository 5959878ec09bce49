/*
 * Picks the design's indicators that take part in alarms and decides the zone an alarm sees,
 * holding that zone back by the deadband on the way back towards normal.
 */
#include "alarms/AlarmPoint.h"

std::vector<TAlarmPoint> AlarmPoints(const TScopeDesign& Design)
{
    std::vector<TAlarmPoint> Points;
    for (const TIndicatorDesign& Indicator : Design.Indicators) {
        // An indicator with no alarm settings takes the defaults of TAlarmDesign.
        const TAlarmDesign Settings = Indicator.Alarm.value_or(TAlarmDesign{});
        const bool Switch = Indicator.Kind == skSwitch;
        if (!Indicator.Source || !Settings.Enabled || (!Switch && Indicator.Mode == vcOff))
            continue;
        Points.push_back(TAlarmPoint{Indicator.Id, Indicator.Name, Indicator.Units, Switch, Indicator.Mode,
                                     Indicator.Range, Settings});
    }
    return Points;
}

TFedZone ZoneWithDeadband(const TAlarmPoint& Point, TFedZone Current, TFedZone Raw, long double X)
{
    const long double Band = Point.Settings.Deadband;
    if (Point.Switch || !(Band > 0) || !IsAbnormal(Current) || ZoneSeverity(Raw) >= ZoneSeverity(Current))
        return Raw;
    TFedZone Worst = Raw;
    for (const long double Probe : {X - Band, X + Band}) {
        const TFedZone Zone = FedZoneOf(DecideZone(Point.Mode, Point.Bounds, Probe));
        // The scale's end is a bound only for a value that was off the scale.
        if (Zone == TFedZone::Off && Current != TFedZone::Off)
            continue;
        if (ZoneSeverity(Zone) > ZoneSeverity(Worst))
            Worst = Zone;
    }
    // With Current alarm and Raw warning, a probe still in alarm keeps the alarm; only when both
    // probes are less severe does the worst of them count.
    return ZoneSeverity(Worst) >= ZoneSeverity(Current) ? Current : Worst;
}
