#pragma once

#include "live/FedZone.h"
#include "live/FeedListener.h"
#include "scopes/ZoneDecision.h"

#include <QString>

#include <optional>

// An alarm's priority: high for alarm, off the scale and error, low for warning.
enum class TAlarmPriority { Low, High };

// Warning, alarm, off and error are abnormal; positive and negative are normal; None is neither.
bool IsAbnormal(TFedZone Zone);
bool IsNormal(TFedZone Zone);
// Normal 0, warning 1, alarm and error 2, off the scale 3: how far from normal a zone is.
int ZoneSeverity(TFedZone Zone);
TAlarmPriority ZonePriority(TFedZone Zone);

// The journal's and the check program's tokens: "positive", "negative", "warning", "alarm", "off",
// "error"; empty for None.
const char* ZoneToken(TFedZone Zone);
std::optional<TFedZone> ZoneFromToken(QStringView Token);

// What the operator reads: «Авария», «Предупреждение»; the zone's own name.
QString PriorityName(TAlarmPriority Priority);
QString ZoneName(TFedZone Zone);
