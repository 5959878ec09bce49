#pragma once

#include "live/LiveValues.h"
#include "live/mqtt/MqttLink.h"

#include <QSet>

// A broker link and the values it feeds, wired together: what a panel program holds. Events and
// statuses arrive on the UI thread.
class TLiveSession {
public:
    TLiveSession();
    ~TLiveSession();
    TLiveSession(const TLiveSession&) = delete;
    TLiveSession& operator=(const TLiveSession&) = delete;

    // False with a Russian reason naming the indicator, and the bindings stay as they were.
    bool SetBindings(const std::vector<TLiveBinding>& Bindings, QString& Error);
    // False with a Russian reason; the earlier connection, if any, stays up then.
    bool Connect(const TMqttOptions& Options, QString& Error);
    void Disconnect();

    const TLiveValues& Values() const { return FValues; }
    const TMqttLink& Link() const { return FLink; }

    TLiveEventHandler OnEvent;
    std::function<void(const TLinkStatus&)> OnStatus;
    std::function<void(const QString&)> OnNotice;

private:
    TLiveValues FValues;
    TMqttLink FLink;
    QSet<QString> FRefusedTold;  // topics whose refusal the status line has had, since Connect
};
