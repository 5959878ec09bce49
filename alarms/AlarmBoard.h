#pragma once

#include "alarms/Alarm.h"
#include "alarms/AlarmPoint.h"
#include "alarms/AlarmRow.h"
#include "live/FeedListener.h"

#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// Which clock a journal row's time_ms is on: the wall clock (live), or the values' own run time
// (a replay and the check program, so that any speed writes the same journal).
enum class TAlarmTimeBase { Wall, Run };

// The alarms of a feed: each indicator's states (active, acknowledged, returned, normal), its
// delays and deadband, shelving, and one link alarm per source lost for LinkAlarmAfterMs. Every
// change of state is handed to the row handlers as a journal row, in the order it happened.
// Time-based rules run on the events' RunMs: what falls due between two events fires at its own
// time when the later one comes (or at AdvanceTo / Tick). Called on the UI thread only.
class TAlarmBoard final : public TFeedListener {
public:
    static constexpr qint64 LinkAlarmAfterMs = 10000;
    static constexpr int ShelveReasonMax = 200;

    explicit TAlarmBoard(const std::vector<TAlarmPoint>& Points, TAlarmTimeBase Base = TAlarmTimeBase::Wall);
    TAlarmBoard(const TAlarmBoard&) = delete;
    TAlarmBoard& operator=(const TAlarmBoard&) = delete;

    // An event of an indicator that is none of the points is ignored: it has no alarm. A value that
    // is not good raises and clears nothing.
    void Taken(const TFedEvent& E) override;
    // Lost or refused for LinkAlarmAfterMs raises "link:" + Source; connected again returns it.
    void LinkChanged(const QString& Source, const TLinkStatus& Status) override;

    // Fires what falls due up to RunMs: delays, shelving's end, link alarms.
    void AdvanceTo(qint64 RunMs);
    // AdvanceTo the run time now, estimated from the last event and the steady clock: for live
    // sources, from a timer. A replay must not tick (its time runs at its own speed).
    void Tick();

    // The operator's acts. User is written to the journal as it stands. False: no alarm by that id
    // is listed or shelved (or, for Acknowledge, it needs none and nothing was written).
    bool Acknowledge(const QString& Id, const QString& User);
    // Every listed unacknowledged alarm that is not shelved; how many.
    int AcknowledgeAll(const QString& User);
    static bool IsShelveMinutes(int Minutes);  // 15, 60, 480
    // False with a Russian reason (an unknown id, a bad time, a reason missing, too long or with
    // control characters), and nothing changed.
    bool Shelve(const QString& Id, int Minutes, const QString& Reason, const QString& User, QString& Error);
    bool Unshelve(const QString& Id, const QString& User);

    bool Has(const QString& Id) const;  // listed or shelved
    std::optional<TAlarm> Find(const QString& Id) const;
    std::vector<TAlarm> Alarms() const;  // listed and shelved, in the list's order
    TAlarmCounts Counts() const;
    // Grows with every change, a value's or a quality's too: a view redraws when it moved.
    quint64 Revision() const { return FRevision; }

    void AddRowHandler(std::function<void(const TAlarmRow&)> Handler);
    // A state changed (not merely a value).
    void AddChangeHandler(std::function<void()> Handler);

    // The clocks, replaceable in tests: steady milliseconds (LiveNowMs) and epoch milliseconds.
    std::function<qint64()> SteadyNow;
    std::function<qint64()> WallNow;

private:
    struct TStamp {
        qint64 Run = 0;
        qint64 Wall = 0;
    };
    struct TPoint {
        TAlarmPoint Setup;
        TAlarm Alarm;
        TFedZone Confirmed = TFedZone::Positive;  // the zone the alarm stands on
        std::optional<TFedZone> Pending;          // a zone waiting out its delay
        qint64 PendingDueRun = 0;
    };

    TPoint& PointFor(const QString& Id);
    void Note(const TLiveEvent& Event);
    TStamp Now();
    TStamp At(qint64 Run) const;
    void Value(TPoint& P, TFedZone Raw, long double X, TStamp When);
    void Wait(TPoint& P, TFedZone Zone, long double DelaySeconds, TStamp When);
    void Confirm(TPoint& P, TFedZone Zone, TStamp When);
    void Raise(TPoint& P, TFedZone Zone, TStamp When);
    void Return(TPoint& P, TFedZone Zone, TStamp When);
    void Row(const TPoint& P, TAlarmEvent Event, TFedZone Zone, TStamp When, const QString& User = {},
             const QString& Note = {});
    void EndShelving(TPoint& P, TStamp When, const QString& User);
    void Due(qint64 Run);
    void Changed();

    std::map<QString, TPoint> FPoints;
    TAlarmTimeBase FBase;
    bool FSeen = false;   // an event came: FLastRun and FOffset hold
    qint64 FLastRun = 0;  // the latest run time seen
    qint64 FLastSteady = 0;
    bool FBorn = false;
    qint64 FBornSteady = 0;
    qint64 FOffset = 0;  // wall minus run, from the latest event
    qint64 FNextDue = std::numeric_limits<qint64>::max();
    quint64 FRevision = 0;
    std::vector<std::function<void(const TAlarmRow&)>> FRowHandlers;
    std::vector<std::function<void()>> FChangeHandlers;
};
