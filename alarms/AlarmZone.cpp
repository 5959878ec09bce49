/*
 * Classifies fed zones for the alarms: which are normal or abnormal, how severe each is and what
 * priority it carries. It also gives the tokens the journal stores and the names the operator
 * reads.
 */
#include "alarms/AlarmZone.h"

bool IsAbnormal(TFedZone Zone)
{
    return Zone == TFedZone::Warning || Zone == TFedZone::Alarm || Zone == TFedZone::Off || Zone == TFedZone::Error;
}

bool IsNormal(TFedZone Zone)
{
    return Zone == TFedZone::Positive || Zone == TFedZone::Negative;
}

int ZoneSeverity(TFedZone Zone)
{
    switch (Zone) {
    case TFedZone::Warning: return 1;
    case TFedZone::Alarm:
    case TFedZone::Error: return 2;
    case TFedZone::Off: return 3;
    // Positive, Negative and None all fall here, so severity alone cannot tell normal from None.
    default: return 0;
    }
}

TAlarmPriority ZonePriority(TFedZone Zone)
{
    // Every zone but Warning gives High, the normal zones and None included.
    return Zone == TFedZone::Warning ? TAlarmPriority::Low : TAlarmPriority::High;
}

const char* ZoneToken(TFedZone Zone)
{
    switch (Zone) {
    case TFedZone::Positive: return "positive";
    case TFedZone::Negative: return "negative";
    case TFedZone::Warning: return "warning";
    case TFedZone::Alarm: return "alarm";
    case TFedZone::Off: return "off";
    case TFedZone::Error: return "error";
    case TFedZone::None: break;
    }
    return "";
}

std::optional<TFedZone> ZoneFromToken(QStringView Token)
{
    // None is left out, so the empty token never reads back as a zone.
    for (TFedZone Zone :
         {TFedZone::Positive, TFedZone::Negative, TFedZone::Warning, TFedZone::Alarm, TFedZone::Off, TFedZone::Error})
        if (Token == QLatin1String(ZoneToken(Zone)))
            return Zone;
    return std::nullopt;
}

QString PriorityName(TAlarmPriority Priority)
{
    return Priority == TAlarmPriority::High ? QStringLiteral("Авария") : QStringLiteral("Предупреждение");
}

QString ZoneName(TFedZone Zone)
{
    switch (Zone) {
    case TFedZone::Positive:
    case TFedZone::Negative: return QStringLiteral("норма");
    case TFedZone::Warning: return QStringLiteral("предупреждение");
    case TFedZone::Alarm: return QStringLiteral("авария");
    case TFedZone::Off: return QStringLiteral("вне шкалы");
    case TFedZone::Error: return QStringLiteral("ошибка");
    case TFedZone::None: break;
    }
    // None, or a value outside the enumeration, has no name.
    return {};
}
