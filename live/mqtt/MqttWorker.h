#pragma once

#include "live/mqtt/MessageQueue.h"
#include "live/mqtt/MqttOptions.h"

#include <QByteArrayList>

#include <map>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;

// The network side of a link: its own thread owns the client library's handle from creation to
// destruction, connects, runs the network loop, subscribes again on every connect and retries by
// the policy. It never blocks on the UI: messages and statuses go into the queue, and Wake is
// called (on this thread) when the reader needs telling. Internal to the link.
class TMqttWorker {
public:
    TMqttWorker(const TMqttOptions& Options, const QByteArrayList& Topics, TMessageQueue& Queue,
                std::function<void()> Wake);
    // Disconnects, stops the thread and frees the handle; no call to Wake after it returns.
    ~TMqttWorker();
    TMqttWorker(const TMqttWorker&) = delete;
    TMqttWorker& operator=(const TMqttWorker&) = delete;

    // Any thread; the loop subscribes within a tenth of a second.
    void SetTopics(const QByteArrayList& Topics);
    int Attempts() const { return FAttempts.load(); }
    // When the next attempt is due while the link is down (a LiveNowMs() time), 0 while up or trying.
    qint64 NextAttemptMs() const { return FNextAttemptMs.load(); }

private:
    struct TOutcome {
        bool Refused = false;
        QString Reason;
        bool Older = false;  // the broker does not speak MQTT 5: try 3.1.1 at once
    };

    void Run();
    void NoClient();
    bool Setup();
    TOutcome Session();
    int ConnectV5(const QByteArray& Host, int& Errno);
    int Probe(const QByteArray& Host, int& Errno);
    void Loop(TOutcome& Outcome, qint64 Deadline);
    bool HoldBack();
    void AckAtOnce();
    void Connected();
    int Subscribe();
    void Report(const TLinkStatus& Status);
    bool WaitUntil(qint64 WhenMs);
    bool Stopping() const { return FStop.load(); }
    QString Broker() const;
    bool Speak(bool V5);  // the protocol of the next session; false when no client could be made

    static void OnConnect(mosquitto*, void* Self, int Code);
    static void OnMessage(mosquitto*, void* Self, const mosquitto_message* Message);
    static void OnSubscribe(mosquitto*, void* Self, int Mid, int Count, const int* Granted);
    static void OnLog(mosquitto*, void* Self, int Level, const char* Text);

    const TMqttOptions FOptions;
    TMessageQueue& FQueue;
    std::function<void()> FWake;

    mosquitto* FClient = nullptr;  // the thread's alone
    int FConnack = -1;             // the last CONNACK's code; -1 before one came
    bool FConnected = false;       // the session is up and its first subscriptions acknowledged
    int FFirstSubscribe = -1;      // the message id of those subscriptions; -1 before they are sent
    bool FFirstSubscribed = false;
    TLinkStatus FLastStatus;
    bool FV5 = false;                            // the session speaks MQTT 5
    std::map<int, QByteArrayList> FSubscribing;  // message id -> the topics it subscribes to
    QString FTlsLog;                             // the client library's last TLS error this session

    std::mutex FMutex;  // guards what the other threads touch below, and the wait
    std::condition_variable FWakeUp;
    QByteArrayList FTopics;
    QByteArrayList FSubscribed;  // the thread's alone
    bool FTopicsChanged = false;

    std::atomic<bool> FStop{false};
    std::atomic<int> FAttempts{0};
    std::atomic<qint64> FNextAttemptMs{0};
    std::thread FThread;
};
