/*
 * Runs each point's alarm from the feed's filtered values. Taken records the event's clocks and
 * fires what fell due; Value then judges the zone, Wait times the on or off delay, and Confirm
 * chooses between Raise, a zone change and Return. Each change writes journal rows through Row to
 * every row handler, and Changed then bumps the revision and calls the change handlers. Time is
 * run time (the values' own clock) paired with wall time: Now estimates it between events from the
 * steady clock, and At maps a past run time to wall time through the latest offset.
 */
#include "alarms/AlarmBoard.h"

#include "live/LiveClock.h"

#include <QDateTime>

#include <algorithm>

TAlarmBoard::TAlarmBoard(const std::vector<TAlarmPoint>& Points, TAlarmTimeBase Base)
    : SteadyNow(LiveNowMs),
      WallNow([] { return QDateTime::currentMSecsSinceEpoch(); }),
      FBase(Base)
{
    for (const TAlarmPoint& Setup : Points) {
        // Every configured point starts in state Normal with quality Offline until its first event
        // arrives.
        TPoint& P = FPoints[Setup.Id];
        P.Setup = Setup;
        P.Alarm.Id = Setup.Id;
        P.Alarm.Name = Setup.Name.isEmpty() ? Setup.Id : Setup.Name;
        P.Alarm.Units = Setup.Units;
        P.Alarm.Quality = TValueQuality::Offline;
    }
}

TAlarmBoard::TPoint& TAlarmBoard::PointFor(const QString& Id)
{
    auto It = FPoints.find(Id);
    if (It != FPoints.end())
        return It->second;
    // An id outside the setup gets a point with default settings, named by the id itself.
    TPoint& P = FPoints[Id];
    P.Setup.Id = Id;
    P.Alarm.Id = Id;
    P.Alarm.Name = Id;
    return P;
}

void TAlarmBoard::Note(const TLiveEvent& Event)
{
    FSeen = true;
    // Run time never steps back when events arrive out of order, while the offset always follows
    // the latest event.
    FLastRun = std::max(FLastRun, Event.RunMs);
    FLastSteady = SteadyNow();
    FOffset = Event.WallMs - Event.RunMs;
}

TAlarmBoard::TStamp TAlarmBoard::Now()
{
    const qint64 Steady = SteadyNow();
    if (!FBorn) {
        // Before any event, run time counts from the first time the board needed the clock.
        FBorn = true;
        FBornSteady = Steady;
    }
    // Example: the last event was at run 5000 with steady 100000; at steady 102500 the estimate is
    // run 7500. A steady reading below FLastSteady adds nothing.
    const qint64 Run = FSeen ? FLastRun + std::max<qint64>(0, Steady - FLastSteady) : Steady - FBornSteady;
    if (!FSeen)
        FOffset = WallNow() - Run;
    return TStamp{Run, WallNow()};
}

TAlarmBoard::TStamp TAlarmBoard::At(qint64 Run) const
{
    return TStamp{Run, Run + FOffset};
}

void TAlarmBoard::Taken(const TFedEvent& E)
{
    const TLiveEvent& Event = E.Event;
    auto It = FPoints.find(Event.Id);
    // Link alarms take no values.
    if (It == FPoints.end() || It->second.Alarm.Link)
        return;
    Note(Event);
    // Whatever fell due before this event fires first, so the journal rows stay in time order.
    AdvanceTo(Event.RunMs);
    TPoint& P = It->second;
    // The revision moves on every event taken, even one that changes no state, so that views
    // redraw values and quality.
    ++FRevision;
    P.Alarm.Quality = Event.Quality;
    if (Event.Quality != TValueQuality::Good || !E.Filtered || E.Zone == TFedZone::None) {
        // Not good: the alarm keeps its state, and a delay under way is forgotten.
        P.Pending.reset();
        return;
    }
    P.Alarm.Value = E.Filtered;
    Value(P, E.Zone, *E.Filtered, TStamp{Event.RunMs, Event.WallMs});
}

void TAlarmBoard::Value(TPoint& P, TFedZone Raw, long double X, TStamp When)
{
    // ZoneWithDeadband also gets the confirmed zone, so the zone it returns can depend on the side
    // the alarm stands on.
    const TFedZone Zone = ZoneWithDeadband(P.Setup, P.Confirmed, Raw, X);
    // A move within the same side (normal to normal, or one abnormal zone to another) needs no
    // delay: it is confirmed at once, and any delay running toward the other side is dropped.
    if (IsAbnormal(Zone) == IsAbnormal(P.Confirmed)) {
        P.Pending.reset();
        if (Zone != P.Confirmed)
            Confirm(P, Zone, When);
        return;
    }
    const TAlarmDesign& S = P.Setup.Settings;
    // Crossing sides waits DelayOn to become abnormal, and DelayOff to go back to normal.
    Wait(P, Zone, IsAbnormal(Zone) ? S.DelayOn : S.DelayOff, When);
}

void TAlarmBoard::Wait(TPoint& P, TFedZone Zone, long double DelaySeconds, TStamp When)
{
    // A zero, negative or NaN delay confirms at once; the negated comparison catches NaN too.
    if (!(DelaySeconds > 0)) {
        P.Pending.reset();
        Confirm(P, Zone, When);
        return;
    }
    // The delay runs from the first value across; a value within the same side keeps it running.
    if (!P.Pending || IsAbnormal(*P.Pending) != IsAbnormal(Zone)) {
        // Rounded to the nearest millisecond: 2.5 s from run 10000 is due at 12500. FNextDue only
        // ever moves earlier here.
        P.PendingDueRun = When.Run + qint64(DelaySeconds * 1000 + 0.5L);
        FNextDue = std::min(FNextDue, P.PendingDueRun);
    }
    // A later zone on the same side replaces the pending zone but keeps its due time.
    P.Pending = Zone;
}

void TAlarmBoard::Confirm(TPoint& P, TFedZone Zone, TStamp When)
{
    const TFedZone Was = P.Confirmed;
    P.Confirmed = Zone;
    TAlarm& A = P.Alarm;
    if (IsAbnormal(Zone)) {
        // A normal or returned alarm is raised anew, with a new since time.
        if (A.State == TAlarmState::Normal || A.State == TAlarmState::Returned) {
            Raise(P, Zone, When);
            return;
        }
        if (Zone == A.Zone)
            return;
        // Only a move from low to high counts as higher: an acknowledged alarm that rises becomes
        // active again, while a move from high to low keeps its state.
        const bool Higher = ZonePriority(Zone) == TAlarmPriority::High && A.Priority() == TAlarmPriority::Low;
        A.Zone = Zone;
        if (Higher && A.State == TAlarmState::Acked)
            A.State = TAlarmState::Active;
        Row(P, TAlarmEvent::Change, Zone, When);
        Changed();
    } else if (IsAbnormal(Was)) {
        Return(P, Zone, When);
    }
}

void TAlarmBoard::Raise(TPoint& P, TFedZone Zone, TStamp When)
{
    TAlarm& A = P.Alarm;
    A.State = TAlarmState::Active;
    A.Zone = Zone;
    A.SinceRunMs = When.Run;
    A.SinceWallMs = When.Wall;
    Row(P, TAlarmEvent::Raise, Zone, When);
    Changed();
}

void TAlarmBoard::Return(TPoint& P, TFedZone Zone, TStamp When)
{
    TAlarm& A = P.Alarm;
    Row(P, TAlarmEvent::Return, Zone, When);
    // An acknowledged alarm that returns goes straight to Normal and writes both a Return row and
    // a Normal row; an unacknowledged one stays Returned until it is acknowledged.
    if (A.State == TAlarmState::Acked) {
        A.State = TAlarmState::Normal;
        Row(P, TAlarmEvent::Normal, Zone, When);
    } else {
        A.State = TAlarmState::Returned;
    }
    Changed();
}

void TAlarmBoard::Row(const TPoint& P, TAlarmEvent Event, TFedZone Zone, TStamp When, const QString& User,
                      const QString& Note)
{
    TAlarmRow R;
    // FBase chooses which half of the stamp goes into the journal.
    R.TimeMs = FBase == TAlarmTimeBase::Wall ? When.Wall : When.Run;
    R.Indicator = P.Alarm.Id;
    R.Event = Event;
    R.Zone = QLatin1String(ZoneToken(Zone));
    const bool Operator = Event == TAlarmEvent::Ack || Event == TAlarmEvent::Shelve || Event == TAlarmEvent::Unshelve;
    // Operator rows never carry a value, and link alarm rows never do either.
    if (!Operator && !P.Alarm.Link)
        R.Value = P.Alarm.Value;
    R.User = User;
    R.Note = Note;
    // The handlers run in the order they were added, one after another, before Row returns.
    for (const auto& Handler : FRowHandlers)
        Handler(R);
}

void TAlarmBoard::Changed()
{
    ++FRevision;
    for (const auto& Handler : FChangeHandlers)
        Handler();
}

void TAlarmBoard::AddRowHandler(std::function<void(const TAlarmRow&)> Handler)
{
    FRowHandlers.push_back(std::move(Handler));
}

void TAlarmBoard::AddChangeHandler(std::function<void()> Handler)
{
    FChangeHandlers.push_back(std::move(Handler));
}

bool TAlarmBoard::Has(const QString& Id) const
{
    auto It = FPoints.find(Id);
    // A shelved alarm counts as present even after it has gone back to normal.
    return It != FPoints.end() && (It->second.Alarm.State != TAlarmState::Normal || It->second.Alarm.Shelved);
}

std::optional<TAlarm> TAlarmBoard::Find(const QString& Id) const
{
    if (!Has(Id))
        return std::nullopt;
    return FPoints.at(Id).Alarm;
}

std::vector<TAlarm> TAlarmBoard::Alarms() const
{
    std::vector<TAlarm> List;
    for (const auto& [Id, P] : FPoints)
        if (P.Alarm.State != TAlarmState::Normal || P.Alarm.Shelved)
            List.push_back(P.Alarm);
    // FPoints is ordered by id, so the list is re-sorted into the list's order.
    SortForList(List);
    return List;
}

TAlarmCounts TAlarmBoard::Counts() const
{
    return CountAlarms(Alarms());
}
