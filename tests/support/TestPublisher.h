#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <set>

struct mosquitto;

// Publishes to a test broker over plain MQTT with the client library's own thread. A QoS 1
// publication waits (10 s at most) until the broker has it, so what a test publishes next cannot
// overtake it.
class TTestPublisher {
public:
    TTestPublisher();
    ~TTestPublisher();
    TTestPublisher(const TTestPublisher&) = delete;
    TTestPublisher& operator=(const TTestPublisher&) = delete;

    bool Connect(int Port, QString& Error, const QString& User = QString(), const QString& Password = QString());
    bool Publish(const QByteArray& Topic, const QByteArray& Payload, bool Retain = false, int Qos = 1);
    // Hands a publication to the client library without waiting: for a flood, whose pace waiting
    // for each acknowledgement would set. The library keeps a QoS 1 message until the broker has it.
    bool Post(const QByteArray& Topic, const QByteArray& Payload, int Qos);
    // Waits (Seconds at most) until the broker has acknowledged every QoS 1 message posted.
    bool WaitPosted(int Seconds);

private:
    static void OnPublish(mosquitto*, void* Self, int Mid);

    mosquitto* FClient = nullptr;
    std::mutex FMutex;
    std::condition_variable FDone;
    std::set<int> FAcknowledged;  // those Publish waits for
    std::set<int> FPosted;        // those Post sent and the broker has yet to acknowledge
    bool FLooping = false;
};
