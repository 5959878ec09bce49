/*
 * The operator's acts on the board: acknowledge one alarm or all of them, shelve with a checked
 * time and reason, and unshelve. Each accepted act takes its stamp from Now, writes a journal row
 * naming the user, updates the alarm and calls Changed. A rejected act writes nothing and changes
 * nothing.
 */
#include "alarms/AlarmBoard.h"

#include <algorithm>

bool TAlarmBoard::Acknowledge(const QString& Id, const QString& User)
{
    auto It = FPoints.find(Id);
    // Only an active or returned alarm can be acknowledged; this path accepts a shelved one too,
    // while AcknowledgeAll skips shelved alarms.
    if (It == FPoints.end() || !It->second.Alarm.Unacked())
        return false;
    TPoint& P = It->second;
    const TStamp When = Now();
    // The Ack row is written before the state changes; a returned alarm then gets a Normal row
    // with its confirmed zone, since its value is already back.
    Row(P, TAlarmEvent::Ack, P.Alarm.Zone, When, User);
    if (P.Alarm.State == TAlarmState::Returned) {
        P.Alarm.State = TAlarmState::Normal;
        Row(P, TAlarmEvent::Normal, P.Confirmed, When);
    } else {
        P.Alarm.State = TAlarmState::Acked;
    }
    Changed();
    return true;
}

int TAlarmBoard::AcknowledgeAll(const QString& User)
{
    std::vector<QString> Ids;
    // The ids are gathered first, so the count returned is of the alarms that needed an
    // acknowledgement when the call began.
    for (const TAlarm& Alarm : Alarms())
        if (!Alarm.Shelved && Alarm.Unacked())
            Ids.push_back(Alarm.Id);
    for (const QString& Id : Ids)
        Acknowledge(Id, User);
    return int(Ids.size());
}

bool TAlarmBoard::IsShelveMinutes(int Minutes)
{
    return Minutes == 15 || Minutes == 60 || Minutes == 480;
}

namespace {
QString ShelveProblem(int Minutes, const QString& Reason)
{
    if (!TAlarmBoard::IsShelveMinutes(Minutes))
        return QStringLiteral("срок отложения может быть 15, 60 или 480 минут");
    if (Reason.trimmed().isEmpty())
        return QStringLiteral("причина отложения обязательна");
    // The length is counted in UTF-16 code units.
    if (Reason.size() > TAlarmBoard::ShelveReasonMax)
        return QStringLiteral("причина отложения длиннее %1 символов").arg(TAlarmBoard::ShelveReasonMax);
    // Any control character, tab and newline included, is refused.
    if (std::any_of(Reason.begin(), Reason.end(), [](QChar C) { return C.category() == QChar::Other_Control; }))
        return QStringLiteral("в причине отложения есть управляющие символы");
    return {};
}
}  // namespace

bool TAlarmBoard::Shelve(const QString& Id, int Minutes, const QString& Reason, const QString& User, QString& Error)
{
    auto It = FPoints.find(Id);
    // Only an alarm that is not normal can be shelved; shelving one that is already shelved renews
    // its end time, reason and user.
    if (It == FPoints.end() || It->second.Alarm.State == TAlarmState::Normal) {
        Error = QStringLiteral("Нет аварии «%1»").arg(Id);
        return false;
    }
    if (const QString Problem = ShelveProblem(Minutes, Reason); !Problem.isEmpty()) {
        Error = QStringLiteral("Аварию «%1» нельзя отложить: %2").arg(Id, Problem);
        return false;
    }
    TPoint& P = It->second;
    const TStamp When = Now();
    P.Alarm.Shelved = true;
    // Example: 60 minutes at run 1000 ends at 3601000. FNextDue is pulled in so that the end fires
    // when that time is reached.
    P.Alarm.ShelvedUntilRunMs = When.Run + qint64(Minutes) * 60000;
    P.Alarm.ShelveReason = Reason;
    P.Alarm.ShelvedBy = User;
    FNextDue = std::min(FNextDue, P.Alarm.ShelvedUntilRunMs);
    Row(P, TAlarmEvent::Shelve, P.Alarm.Zone, When, User, Reason);
    Changed();
    return true;
}

bool TAlarmBoard::Unshelve(const QString& Id, const QString& User)
{
    auto It = FPoints.find(Id);
    if (It == FPoints.end() || !It->second.Alarm.Shelved)
        return false;
    EndShelving(It->second, Now(), User);
    return true;
}

void TAlarmBoard::EndShelving(TPoint& P, TStamp When, const QString& User)
{
    P.Alarm.Shelved = false;
    // Reason and user are cleared so that they no longer appear in the list's tooltip; the
    // Unshelve row records the zone the alarm has now.
    P.Alarm.ShelveReason.clear();
    P.Alarm.ShelvedBy.clear();
    Row(P, TAlarmEvent::Unshelve, P.Alarm.Zone, When, User);
    Changed();
}
