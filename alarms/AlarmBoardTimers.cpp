/*
 * Fires an alarm board's timed work: the delays before a lost link counts as an alarm, and the
 * ends of shelving. FNextDue caches the earliest deadline among all points, so AdvanceTo and Tick
 * skip the scan until it is reached. Due fires what is due and recomputes it, and LinkChanged
 * lowers it when it starts a delay. LinkChanged advances the clock first, so timers that fell due
 * earlier fire before the new link state acts.
 */
#include "alarms/AlarmBoard.h"

#include <algorithm>
#include <tuple>

namespace {
bool IsLost(TLinkState State)
{
    return State == TLinkState::Lost || State == TLinkState::Refused;
}
}  // namespace

void TAlarmBoard::AdvanceTo(qint64 RunMs)
{
    if (RunMs < FNextDue)
        return;
    Due(RunMs);
}

void TAlarmBoard::Tick()
{
    AdvanceTo(Now().Run);
}

// Fires everything due by Run in the order it fell due (then by id), and finds the next.
void TAlarmBoard::Due(qint64 Run)
{
    enum TWhat { Delay, ShelfEnd };
    std::vector<std::tuple<qint64, QString, TWhat>> Fire;
    for (const auto& [Id, P] : FPoints) {
        if (P.Pending && P.PendingDueRun <= Run)
            Fire.emplace_back(P.PendingDueRun, Id, Delay);
        if (P.Alarm.Shelved && P.Alarm.ShelvedUntilRunMs <= Run)
            Fire.emplace_back(P.Alarm.ShelvedUntilRunMs, Id, ShelfEnd);
    }
    // Tuples sort by time, then id, then kind, so at the same moment a point's delay fires before
    // its shelving ends.
    std::sort(Fire.begin(), Fire.end());
    for (const auto& [When, Id, What] : Fire) {
        TPoint& P = FPoints.at(Id);
        if (What == ShelfEnd) {
            EndShelving(P, At(When), {});
            continue;
        }
        const TFedZone Zone = *P.Pending;
        P.Pending.reset();
        Confirm(P, Zone, At(When));
    }
    FNextDue = std::numeric_limits<qint64>::max();
    for (const auto& [Id, P] : FPoints) {
        if (P.Pending)
            FNextDue = std::min(FNextDue, P.PendingDueRun);
        if (P.Alarm.Shelved)
            FNextDue = std::min(FNextDue, P.Alarm.ShelvedUntilRunMs);
    }
}

void TAlarmBoard::LinkChanged(const QString& Source, const TLinkStatus& Status)
{
    const TStamp When = Now();
    AdvanceTo(When.Run);
    const QString Id = QStringLiteral("link:") + Source;
    TPoint& P = PointFor(Id);
    P.Alarm.Link = true;
    P.Alarm.Name = QStringLiteral("Нет связи: ") + Source;
    if (IsLost(Status.State)) {
        // A repeated loss neither restarts a running delay nor raises again an alarm that already
        // stands.
        if (!P.Pending && !IsAbnormal(P.Confirmed)) {
            P.Pending = TFedZone::Alarm;
            P.PendingDueRun = When.Run + LinkAlarmAfterMs;
            FNextDue = std::min(FNextDue, P.PendingDueRun);
        }
        return;
    }
    if (Status.State != TLinkState::Connected)
        return;
    P.Pending.reset();
    if (IsAbnormal(P.Confirmed))
        Confirm(P, TFedZone::Positive, When);
}
