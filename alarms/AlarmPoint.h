#pragma once

#include "alarms/AlarmZone.h"
#include "design/DesignFile.h"

#include <QString>

#include <vector>

// One indicator that has an alarm, with what its alarm needs to know of it.
struct TAlarmPoint {
    QString Id;
    QString Name;  // as designed; may be empty (the list then shows the id)
    QString Units;
    bool Switch = false;  // its alarm is its error state: no bounds, no deadband
    TValueControl Mode = vcOff;
    TZoneBounds Bounds;
    TAlarmDesign Settings;
};

// The design's indicators that have an alarm: those with a source whose alarm is not switched off,
// line and ring indicators with a control mode, and switches.
std::vector<TAlarmPoint> AlarmPoints(const TScopeDesign& Design);

// The zone X counts in while the alarm stands in Current: a value that moved to a less severe zone
// counts there only once it is the deadband past the bound it crossed; until then it stays in the
// most severe zone within the deadband (never above Current). Raw is the control's own zone for X.
TFedZone ZoneWithDeadband(const TAlarmPoint& Point, TFedZone Current, TFedZone Raw, long double X);
