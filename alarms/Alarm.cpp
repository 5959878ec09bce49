/*
 * Free functions over TAlarm: its state as a journal token and as a Russian name, the list's order
 * and its sort, and the counts the status line and the sound use. Shelving overrides the state in
 * both the token and the name.
 */
#include "alarms/Alarm.h"

#include <algorithm>

const char* AlarmStateToken(const TAlarm& Alarm)
{
    if (Alarm.Shelved)
        return "shelved";
    switch (Alarm.State) {
    case TAlarmState::Active: return "active";
    case TAlarmState::Acked: return "acked";
    case TAlarmState::Returned: return "returned";
    case TAlarmState::Normal: break;
    }
    return "";
}

QString AlarmStateName(const TAlarm& Alarm)
{
    if (Alarm.Shelved)
        return QStringLiteral("Отложена");
    switch (Alarm.State) {
    case TAlarmState::Active: return QStringLiteral("Активна");
    case TAlarmState::Acked: return QStringLiteral("Квитирована");
    case TAlarmState::Returned: return QStringLiteral("Вернулась");
    case TAlarmState::Normal: break;
    }
    return QStringLiteral("Норма");
}

bool ListsBefore(const TAlarm& A, const TAlarm& B)
{
    // Each rule decides only where the two alarms differ, so the order is total; for example, an
    // acknowledged high alarm sorts after an unacknowledged low one.
    if (A.Unacked() != B.Unacked())
        return A.Unacked();
    if (A.Priority() != B.Priority())
        return A.Priority() == TAlarmPriority::High;
    // A larger SinceRunMs is a later raise, so the newest comes first; an equal raise time falls
    // back to the id.
    if (A.SinceRunMs != B.SinceRunMs)
        return A.SinceRunMs > B.SinceRunMs;
    return A.Id < B.Id;
}

void SortForList(std::vector<TAlarm>& Alarms)
{
    std::sort(Alarms.begin(), Alarms.end(), ListsBefore);
}

TAlarmCounts CountAlarms(const std::vector<TAlarm>& Alarms)
{
    TAlarmCounts Counts;
    for (const TAlarm& Alarm : Alarms) {
        if (Alarm.Shelved) {
            ++Counts.Shelved;
            continue;
        }
        // A normal alarm that is not shelved is neither listed nor counted.
        if (Alarm.State == TAlarmState::Normal)
            continue;
        ++Counts.Listed;
        if (Alarm.Unacked())
            ++Counts.Unacked;
        // Once High is stored it stays; until then each sounding alarm sets its own priority, so
        // High wins over Low in any order.
        if (Alarm.Sounding() && Counts.Sounding != TAlarmPriority::High)
            Counts.Sounding = Alarm.Priority();
    }
    return Counts;
}

QString AlarmCountsText(const TAlarmCounts& Counts)
{
    return QStringLiteral("Аварий: %1, не квитировано: %2").arg(Counts.Listed).arg(Counts.Unacked);
}
