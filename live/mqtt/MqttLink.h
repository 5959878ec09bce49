#pragma once

#include "live/LinkStatus.h"
#include "live/mqtt/MessageQueue.h"
#include "live/mqtt/MqttOptions.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TMqttWorker;

// A link to one MQTT broker, owned and used on the UI thread. Its network loop runs on a thread
// of its own; messages and statuses come back through a bounded queue and are handed out here,
// on the UI thread, in the order they happened, a batch per turn of the event loop.
class TMqttLink : public QObject {
public:
    explicit TMqttLink(QObject* Parent = nullptr);
    // Stops first: no handler runs after it.
    ~TMqttLink() override;

    // Checks the options and starts connecting; false with a Russian reason. A running link is
    // stopped first.
    bool Start(const TMqttOptions& Options, QString& Error);
    // Disconnects and joins the network thread; nothing queued is handed out afterwards.
    void Stop();
    bool Running() const { return FWorker != nullptr; }

    // The topics to subscribe to, now and on every connect.
    void SetTopics(const QStringList& Topics);

    const TLinkStatus& Status() const { return FStatus; }
    int Attempts() const;                              // connection attempts since Start
    const QString& Broker() const { return FBroker; }  // host:port as the user wrote it
    // When the next attempt is due (LiveNowMs()), 0 while connected or trying. Status() tells it
    // only for the first of retries that fail the same way, which are told once.
    qint64 NextAttemptMs() const;
    quint64 Coalesced() const { return FQueue.Coalesced(); }  // values replaced by a later one
    quint64 Dropped() const { return FQueue.Dropped(); }

    std::function<void(const TMqttMessage&)> OnMessage;
    std::function<void(const TLinkStatus&)> OnStatus;
    // Told once each time the UI falls so far behind that values are lost, and once per Start when
    // a message larger than the payload limit came (Russian).
    std::function<void(const QString&)> OnNotice;
    // The broker refused the subscription to the topic (an ACL, a failed SUBACK); told again after
    // every reconnect that is refused again.
    std::function<void(const QString& Topic)> OnRefused;

    static constexpr std::size_t BatchSize = 512;  // items handed out per turn of the event loop

private:
    void Drain(quint64 Generation);
    void CheckOverflow(bool More);
    void CheckSize(const TMqttMessage& Message);

    TMessageQueue FQueue;
    std::unique_ptr<TMqttWorker> FWorker;
    QByteArrayList FTopics;
    TLinkStatus FStatus;
    quint64 FGeneration = 0;  // a drain posted before a Stop finds it changed and does nothing
    quint64 FLostSeen = 0;
    bool FFlooding = false;
    bool FOversizeTold = false;
    QString FBroker;
};
