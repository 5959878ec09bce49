#pragma once

#include "alarms/AlarmZone.h"
#include "live/ValueQuality.h"

#include <QString>

#include <optional>
#include <vector>

// Where an alarm stands. Normal alarms are not listed.
enum class TAlarmState { Normal, Active, Acked, Returned };

// One alarm as the list, the frames and the page show it.
struct TAlarm {
    QString Id;    // the indicator's id, or "link:host:port"
    QString Name;  // the indicator's name (or its id), or «Нет связи: host:port»
    QString Units;
    bool Link = false;
    TAlarmState State = TAlarmState::Normal;
    // The abnormal zone it is in; for a returned alarm the one it left, for a shelved normal one the
    // last it had.
    TFedZone Zone = TFedZone::Alarm;
    qint64 SinceWallMs = 0;            // when it was raised (epoch ms)
    qint64 SinceRunMs = 0;             // the same on the values' own time
    std::optional<long double> Value;  // the last filtered value
    TValueQuality Quality = TValueQuality::Good;
    bool Shelved = false;
    qint64 ShelvedUntilRunMs = 0;
    QString ShelveReason;
    QString ShelvedBy;

    TAlarmPriority Priority() const { return ZonePriority(Zone); }
    bool Unacked() const { return State == TAlarmState::Active || State == TAlarmState::Returned; }
    // Sounds and blinks: unacknowledged and not shelved (a returned one blinks but is silent).
    bool Sounding() const { return !Shelved && State == TAlarmState::Active; }
    bool Blinking() const { return !Shelved && Unacked(); }
};

// The page's and the journal's token: "active", "acked", "returned", "shelved" (a shelved alarm
// whatever its state); empty for a normal one that is not shelved.
const char* AlarmStateToken(const TAlarm& Alarm);
// «Активна», «Квитирована», «Вернулась», «Отложена».
QString AlarmStateName(const TAlarm& Alarm);

// The list's order: unacknowledged first, then high before low priority, then newest first.
bool ListsBefore(const TAlarm& A, const TAlarm& B);
void SortForList(std::vector<TAlarm>& Alarms);

// What the status line and the sound need.
struct TAlarmCounts {
    int Listed = 0;   // not shelved
    int Unacked = 0;  // of those, not acknowledged
    int Shelved = 0;
    std::optional<TAlarmPriority> Sounding;  // the highest priority that sounds, none when silent
};
TAlarmCounts CountAlarms(const std::vector<TAlarm>& Alarms);
// «Аварий: N, не квитировано: M».
QString AlarmCountsText(const TAlarmCounts& Counts);
