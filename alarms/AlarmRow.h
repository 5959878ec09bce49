#pragma once

#include <QString>

#include <optional>

// What a journal row records.
enum class TAlarmEvent { Raise, Change, Return, Ack, Shelve, Unshelve, Normal };

// One row of the journal: time_ms,indicator,event,zone,value,user,note.
struct TAlarmRow {
    qint64 TimeMs = 0;  // epoch ms live; the recording's time_ms in a replay and in the check
    QString Indicator;  // the alarm's id
    TAlarmEvent Event = TAlarmEvent::Raise;
    QString Zone;                      // the zone's token after the event
    std::optional<long double> Value;  // the filtered value that caused it; none for an operator's
    QString User;                      // empty for the program's own events
    QString Note;                      // the shelving reason

    bool operator==(const TAlarmRow&) const = default;
};

// "raise", "change", "return", "ack", "shelve", "unshelve", "normal".
const char* AlarmEventToken(TAlarmEvent Event);
std::optional<TAlarmEvent> AlarmEventFromToken(QStringView Token);

// The value's cell: the shortest text that reads back as the same double.
QString AlarmValueText(long double Value);
