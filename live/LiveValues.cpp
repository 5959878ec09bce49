/*
 * Keeps the quality, the last good value and the reason for each bound indicator, and turns broker
 * messages, subscription refusals and link changes into TLiveEvent calls on OnEvent. FBindings and
 * FStates are parallel vectors indexed by position, with FById and FByTopic mapping ids and UTF-8
 * topics to those positions, and SetBindings rebuilds all four together. Staleness runs on one
 * single-shot timer: Good arms it for its deadline, ArmSweep only ever moves it earlier, and Sweep
 * marks the values that are overdue as stale, then arms the timer for the earliest deadline left.
 */
#include "live/LiveValues.h"

#include "live/payload/PayloadQuality.h"

#include "live/LiveClock.h"
#include "live/payload/PayloadValue.h"

#include "graphics/Excerpt.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Far enough to mean never, near enough that adding it to a time cannot overflow.
constexpr qint64 NeverMs = qint64(1) << 50;

QString NotReceived()
{
    return QStringLiteral("значение ещё не получено");
}

}  // namespace

QString SubscriptionRefusedText(const QString& Topic)
{
    return QStringLiteral("брокер отказал в подписке на тему «%1»").arg(Excerpt(Topic));
}

TLiveValues::TLiveValues() : FOfflineReason(QStringLiteral("нет связи с брокером"))
{
    // Single-shot: only ArmSweep starts it again.
    FSweep.setSingleShot(true);
    FSweep.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FSweep, &QTimer::timeout, [this] { Sweep(); });
}

bool TLiveValues::SetBindings(const std::vector<TLiveBinding>& Bindings, QString& Error)
{
    // Checking first means a rejected set changes nothing.
    if (!CheckBindings(Bindings, Error))
        return false;
    std::vector<TState> States(Bindings.size());
    for (std::size_t I = 0; I < Bindings.size(); ++I) {
        const auto Old = FById.constFind(Bindings[I].Id);
        // A binding counts as the same only when its id, topic and field all match; a change of
        // staleAfter or QualityField keeps the state.
        const bool Same = Old != FById.cend() && FBindings[std::size_t(*Old)].Topic == Bindings[I].Topic
                       && FBindings[std::size_t(*Old)].Field == Bindings[I].Field;
        States[I] = Same ? FStates[std::size_t(*Old)] : TState{};
        // A new or changed binding starts Offline, with a reason that depends on whether the link
        // is up.
        if (!Same)
            States[I].Reason = FConnected ? NotReceived() : FOfflineReason;
    }
    FBindings = Bindings;
    FStates = std::move(States);
    FById.clear();
    FByTopic.clear();
    for (std::size_t I = 0; I < FBindings.size(); ++I) {
        FById.insert(FBindings[I].Id, int(I));
        FByTopic[FBindings[I].Topic.toUtf8()].push_back(int(I));
    }
    // Old positions mean nothing now, so the timer is dropped and Sweep checks every binding
    // afresh and arms for the new set.
    FSweepAtMs = -1;
    FSweep.stop();
    Sweep();
    return true;
}

QStringList TLiveValues::Topics() const
{
    QStringList Out;
    QSet<QString> Seen;
    for (const TLiveBinding& B : FBindings) {
        if (!Seen.contains(B.Topic)) {
            Seen.insert(B.Topic);
            Out.push_back(B.Topic);
        }
    }
    return Out;
}

const TLiveValues::TState* TLiveValues::State(const QString& Id) const
{
    const auto It = FById.constFind(Id);
    return It == FById.cend() ? nullptr : &FStates[std::size_t(*It)];
}

qint64 TLiveValues::StaleMs(int Index) const
{
    const double Seconds = FBindings[std::size_t(Index)].StaleAfter;
    // 1.5 s gives 1500 ms; 0.0001 s rounds to 0 and is raised to 1; 0, negative values and
    // anything of 2^50 ms or more mean never.
    return Seconds <= 0 || Seconds * 1000 >= double(NeverMs) ? NeverMs
                                                             : std::max<qint64>(1, std::llround(Seconds * 1000));
}

void TLiveValues::Apply(const TMqttMessage& Message)
{
    // Looked up by the raw topic bytes; a message on a topic no binding uses is ignored.
    const auto It = FByTopic.constFind(Message.Topic);
    if (It == FByTopic.cend())
        return;
    // Indicators on one topic often read the same field: the payload is read once for each field.
    QString LastField;
    TPayloadValue Read;
    bool HaveRead = false;
    for (const int Index : *It) {
        const QString& Field = FBindings[std::size_t(Index)].Field;
        // A publisher that states a quality other than good: that quality, the last good value kept.
        const QString& Told = FBindings[std::size_t(Index)].QualityField;
        // A stated quality other than Good wins over any value and keeps the last good one; a
        // stated Good falls through to read the value.
        if (const std::optional<TValueQuality> Q = PayloadQuality(Message.Payload, Told);
            Q && *Q != TValueQuality::Good) {
            Change(Index, *Q, QStringLiteral("Источник сообщил качество «%1»").arg(QualityName(*Q)), Message.TimeMs);
            continue;
        }
        // The cached read holds only while neighbouring indices share a field: fields "/a", "/b",
        // "/a" parse the payload three times.
        if (!HaveRead || Field != LastField) {
            // Checked against Message.Size because Payload is empty when it was too large to take.
            Read = Message.Size > qsizetype(PayloadMaxBytes)
                     ? TPayloadValue{0, TPayloadFault::TooLarge}
                     : ParsePayload(std::string_view(Message.Payload.constData(), std::size_t(Message.Payload.size())),
                                    Field.toStdString());
            LastField = Field;
            HaveRead = true;
        }
        if (Read.Good())
            Good(Index, Read.Value, Message.TimeMs);
        else
            Change(Index, TValueQuality::Bad, PayloadFaultText(Read.Fault, Field), Message.TimeMs);
    }
}

void TLiveValues::Refuse(const QString& Topic)
{
    const auto It = FByTopic.constFind(Topic.toUtf8());
    if (It == FByTopic.cend())
        return;
    // A refusal has no message time, so the clock is read here.
    const QString Reason = SubscriptionRefusedText(Topic);
    const qint64 Now = LiveNowMs();
    for (const int Index : *It)
        Change(Index, TValueQuality::Bad, Reason, Now);
}

void TLiveValues::Good(int Index, double Value, qint64 TimeMs)
{
    TState& S = FStates[std::size_t(Index)];
    TLiveEvent E;
    E.Id = FBindings[std::size_t(Index)].Id;
    E.Value = Value;
    E.Quality = TValueQuality::Good;
    // Every value raises an event, even a repeated one; QualityChanged is set only when the
    // quality was not already Good.
    E.QualityChanged = S.Quality != TValueQuality::Good;
    E.TimeMs = TimeMs;
    S.Quality = TValueQuality::Good;
    S.LastGood = Value;
    S.LastGoodMs = TimeMs;
    S.Reason.clear();
    const qint64 Stale = StaleMs(Index);
    // The sweep is armed only for bindings that can go stale.
    if (Stale != NeverMs)
        ArmSweep(TimeMs + Stale);
    if (OnEvent)
        OnEvent(E);
}

void TLiveValues::Change(int Index, TValueQuality Quality, const QString& Reason, qint64 TimeMs)
{
    TState& S = FStates[std::size_t(Index)];
    // The reason is updated even when the quality stays the same, but then no event is raised: a
    // second, different fault on a Bad indicator only changes Reason.
    S.Reason = Reason;
    if (S.Quality == Quality)
        return;
    S.Quality = Quality;
    if (OnEvent)
        OnEvent(TLiveEvent{FBindings[std::size_t(Index)].Id, std::nullopt, Quality, true, TimeMs, Reason});
}

void TLiveValues::SetLink(const TLinkStatus& Status)
{
    const bool Connected = Status.State == TLinkState::Connected;
    // Repeated Connected statuses are ignored; a repeated down status still refreshes the offline
    // reason on every state without raising events for indicators already Offline.
    if (Connected == FConnected && Connected)
        return;
    FConnected = Connected;
    FOfflineReason = Status.Message.isEmpty() ? QStringLiteral("нет связи с брокером") : Status.Message;
    const qint64 Now = LiveNowMs();
    for (std::size_t I = 0; I < FStates.size(); ++I) {
        // On connecting, qualities stay as they were; Offline indicators only get the
        // not-yet-received reason until a message arrives.
        if (Connected)
            FStates[I].Reason = FStates[I].Quality == TValueQuality::Offline ? NotReceived() : FStates[I].Reason;
        else
            Change(int(I), TValueQuality::Offline, FOfflineReason, Now);
    }
}

void TLiveValues::ArmSweep(qint64 DeadlineMs)
{
    // An armed deadline that is earlier or equal is kept; only a sooner one restarts the timer.
    if (FSweepAtMs >= 0 && FSweepAtMs <= DeadlineMs)
        return;
    FSweepAtMs = DeadlineMs;
    // A deadline already past fires at once; a wait beyond INT_MAX ms is capped, so the early
    // sweep finds nothing due and arms again.
    const qint64 Wait = std::clamp<qint64>(DeadlineMs - LiveNowMs(), 0, INT_MAX);
    FSweep.start(int(Wait));
}

// Marks stale every good value older than its binding allows, and arms the next sweep for the
// earliest of the rest: one timer, however many indicators.
void TLiveValues::Sweep()
{
    // Cleared first so the ArmSweep at the end can arm again.
    FSweepAtMs = -1;
    const qint64 Now = LiveNowMs();
    qint64 Next = NeverMs;
    for (std::size_t I = 0; I < FStates.size(); ++I) {
        const qint64 Stale = StaleMs(int(I));
        // Only Good values can go stale; Stale, Bad and Offline ones wait for a new good value.
        if (FStates[I].Quality != TValueQuality::Good || Stale == NeverMs)
            continue;
        const qint64 Due = FStates[I].LastGoodMs + Stale;
        // LastGoodMs 1000 with a stale time of 5000 gives Due 6000, so at Now 6000 the value turns
        // stale.
        if (Due <= Now)
            Change(int(I), TValueQuality::Stale,
                   QStringLiteral("нет нового значения дольше %1 с").arg(FBindings[I].StaleAfter), Now);
        else
            Next = std::min(Next, Due);
    }
    if (Next != NeverMs)
        ArmSweep(Next);
}
