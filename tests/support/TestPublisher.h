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

private:
    static void OnPublish(mosquitto*, void* Self, int Mid);

    mosquitto* FClient = nullptr;
    std::mutex FMutex;
    std::condition_variable FDone;
    std::set<int> FAcknowledged;
    bool FLooping = false;
};
