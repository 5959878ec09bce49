/*
 * Wires a TMqttLink to TLiveValues. Messages go into the values, and statuses update the values
 * before reaching OnStatus. Value events and link notices pass on to the session's handlers when
 * those are set. A refused topic is marked in the values on every refusal, but its notice is given
 * once per topic until the next successful Connect.
 */
#include "live/mqtt/LiveSession.h"

#include "graphics/Excerpt.h"

TLiveSession::TLiveSession()
{
    FValues.OnEvent = [this](const TLiveEvent& E) {
        if (OnEvent)
            OnEvent(E);
    };
    FLink.OnMessage = [this](const TMqttMessage& M) { FValues.Apply(M); };
    FLink.OnStatus = [this](const TLinkStatus& S) {
        FValues.SetLink(S);
        if (OnStatus)
            OnStatus(S);
    };
    FLink.OnNotice = [this](const QString& Text) {
        if (OnNotice)
            OnNotice(Text);
    };
    FLink.OnRefused = [this](const QString& Topic) {
        // Refuse runs on every refusal, including after reconnects; only the notice is
        // deduplicated.
        FValues.Refuse(Topic);
        if (FRefusedTold.contains(Topic))
            return;
        FRefusedTold.insert(Topic);
        if (OnNotice)
            OnNotice(QStringLiteral("Брокер «%1» отказал в подписке на тему «%2»: её индикаторы не получат значений.")
                         .arg(FLink.Broker(), Excerpt(Topic)));
    };
}

TLiveSession::~TLiveSession()
{
    // The handlers above point into this object: none may run while it is taken apart.
    FLink.OnMessage = nullptr;
    FLink.OnStatus = nullptr;
    FLink.OnNotice = nullptr;
    FLink.OnRefused = nullptr;
    // The handlers are cleared before Stop because Stop reports a reset status through OnStatus,
    // which would reach FValues mid-destruction.
    FLink.Stop();
}

bool TLiveSession::SetBindings(const std::vector<TLiveBinding>& Bindings, QString& Error)
{
    if (!FValues.SetBindings(Bindings, Error))
        return false;
    // Topics come from the new bindings, so a running link subscribes to them at once.
    FLink.SetTopics(FValues.Topics());
    return true;
}

bool TLiveSession::Connect(const TMqttOptions& Options, QString& Error)
{
    // Set before Start, so the first connect already subscribes to the current topics.
    FLink.SetTopics(FValues.Topics());
    if (!FLink.Start(Options, Error))
        return false;
    // Cleared only on success: a failed Connect keeps the earlier connection and its record of
    // notices.
    FRefusedTold.clear();
    return true;
}

void TLiveSession::Disconnect()
{
    FLink.Stop();
}
