/*
 * Maps journal events to and from their tokens and formats a value cell.
 */
#include "alarms/AlarmRow.h"

#include <QLocale>

namespace {
// Lists every event, so AlarmEventFromToken can invert AlarmEventToken by trying each one.
constexpr TAlarmEvent AllEvents[] = {TAlarmEvent::Raise,  TAlarmEvent::Change,   TAlarmEvent::Return, TAlarmEvent::Ack,
                                     TAlarmEvent::Shelve, TAlarmEvent::Unshelve, TAlarmEvent::Normal};
}  // namespace

const char* AlarmEventToken(TAlarmEvent Event)
{
    switch (Event) {
    case TAlarmEvent::Raise: return "raise";
    case TAlarmEvent::Change: return "change";
    case TAlarmEvent::Return: return "return";
    case TAlarmEvent::Ack: return "ack";
    case TAlarmEvent::Shelve: return "shelve";
    case TAlarmEvent::Unshelve: return "unshelve";
    case TAlarmEvent::Normal: return "normal";
    }
    // Reached only for a value outside the enumeration; no event has the empty token, so it never
    // reads back.
    return "";
}

// Case-sensitive: "Raise" is not a token.
std::optional<TAlarmEvent> AlarmEventFromToken(QStringView Token)
{
    for (TAlarmEvent Event : AllEvents)
        if (Token == QLatin1String(AlarmEventToken(Event)))
            return Event;
    return std::nullopt;
}

QString AlarmValueText(long double Value)
{
    // QString::number never uses the process's locale: a point, never a comma.
    return QString::number(double(Value), 'g', QLocale::FloatingPointShortest);
}
