/*
 * Presents one broker's MQTT session as a value source. The constructor routes the session's
 * events, statuses and notices into this object. Start installs the bindings, resets the run's
 * flags and start time, then connects. Event stamps each value with run time and wall time before
 * passing it on. Status records whether the broker was ever reached or refused, which Failure
 * reads.
 */
#include "live/mqtt/MqttSource.h"

#include "live/LiveClock.h"

#include <QDateTime>

TMqttSource::TMqttSource(const TMqttOptions& Options, std::vector<TLiveBinding> Bindings)
    : FOptions(Options),
      FBindings(std::move(Bindings))
{
    // The lambdas capture this, so the destructor must clear them before the session can outlive
    // or call back into a dying object.
    FSession.OnEvent = [this](const TLiveEvent& E) { Event(E); };
    FSession.OnStatus = [this](const TLinkStatus& S) { Status(S); };
    FSession.OnNotice = [this](const QString& Text) {
        if (OnNotice)
            OnNotice(Text);
    };
}

TMqttSource::~TMqttSource()
{
    // The session's handlers point into this object.
    FSession.OnEvent = nullptr;
    FSession.OnStatus = nullptr;
    FSession.OnNotice = nullptr;
    // Handlers are cleared first, so nothing the session reports while disconnecting reaches this
    // object.
    FSession.Disconnect();
}

QString TMqttSource::Name() const
{
    const QString& Host = FOptions.Endpoint.Host;
    // An IPv6 host contains ':' and is bracketed so the port stays readable. For example, "::1"
    // with port 1883 gives "[::1]:1883".
    return (Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host) + QLatin1Char(':')
         + QString::number(FOptions.Endpoint.Port);
}

bool TMqttSource::Start(QString& Error)
{
    // A bad binding fails Start before any connection is tried. The flags are reset so Failure
    // speaks only of this run.
    if (!FSession.SetBindings(FBindings, Error))
        return false;
    FReached = false;
    FRefused = false;
    FStartMs = LiveNowMs();
    return FSession.Connect(FOptions, Error);
}

void TMqttSource::Stop()
{
    FSession.Disconnect();
}

void TMqttSource::Event(const TLiveEvent& E)
{
    if (!OnEvent)
        return;
    TLiveEvent Timed = E;
    // RunMs counts from Start. For example, a start at 1000 and an event at 4500 give 3500.
    Timed.RunMs = E.TimeMs - FStartMs;
    // Moves the current wall clock back by the event's age on the live clock. For example, live
    // now 5000 and event 4500 give the wall time minus 500.
    Timed.WallMs = QDateTime::currentMSecsSinceEpoch() - (LiveNowMs() - E.TimeMs);
    OnEvent(Timed);
}

void TMqttSource::Status(const TLinkStatus& S)
{
    // Both flags latch: once set, they stay true until the next Start.
    FReached = FReached || S.State == TLinkState::Connected;
    FRefused = FRefused || S.State == TLinkState::Refused;
    if (OnStatus)
        OnStatus(S);
}

std::optional<TSourceState> TMqttSource::State(const QString& Id) const
{
    const TLiveValues::TState* S = FSession.Values().State(Id);
    if (!S)
        return std::nullopt;
    return TSourceState{S->Quality, S->LastGood, S->Reason};
}

bool TMqttSource::Rebind(const std::vector<TIndicatorDesign>& Designs, QString& Error)
{
    std::vector<TLiveBinding> Bindings = MqttBindings(Designs);
    if (!FSession.SetBindings(Bindings, Error))
        return false;
    // FBindings is replaced only when the session accepted the new set.
    FBindings = std::move(Bindings);
    return true;
}

QString TMqttSource::Failure() const
{
    if (!Running())
        return QString();
    // A refusal outranks never having been reached. A run that connected and was never refused
    // reports nothing.
    if (FRefused)
        return QStringLiteral("Брокер %1 отказал во входе.").arg(FOptions.Endpoint.Text());
    if (!FReached)
        return QStringLiteral("Брокер %1 так и не стал доступен за время работы.").arg(FOptions.Endpoint.Text());
    return QString();
}

std::vector<TLiveBinding> MqttBindings(const std::vector<TIndicatorDesign>& Designs)
{
    std::vector<TLiveBinding> Result;
    // Only designs with an MQTT source are kept, in their input order.
    for (const TIndicatorDesign& D : Designs)
        if (D.Source && D.Source->Kind == TSourceProtocol::Mqtt)
            Result.push_back(
                {D.Id, D.Source->Topic, D.Source->Field, double(D.Source->StaleAfter), D.Source->QualityField});
    return Result;
}

bool MakeMqttSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options,
                     std::vector<std::unique_ptr<TValueSource>>& Sources, QString& Error)
{
    Error.clear();
    // Sources is appended to, not cleared. The result is always true with an empty Error.
    if (Options.Mqtt)
        Sources.push_back(std::make_unique<TMqttSource>(*Options.Mqtt, MqttBindings(Designs)));
    return true;
}
