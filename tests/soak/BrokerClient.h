#pragma once

#include <QByteArray>

#include <cstdint>

struct mosquitto;

// A publisher's connection to a broker on 127.0.0.1 that comes back by itself: a broker killed
// and started again is connected to anew a tenth of a second later. Single-threaded: Pump runs
// the network between publications. Publications while there is no connection are dropped and
// counted, never queued.
class TBrokerClient {
public:
    explicit TBrokerClient(int Port);
    ~TBrokerClient();
    TBrokerClient(const TBrokerClient&) = delete;
    TBrokerClient& operator=(const TBrokerClient&) = delete;

    // Reads and writes what is due; connects again when the connection is gone.
    void Pump();
    // QoS 0. False when there is no connection now.
    bool Publish(const char* Topic, const QByteArray& Payload);
    // The socket still holds unsent bytes: a publisher at full speed waits for them.
    bool Busy() const;
    bool Connected() const { return FConnected; }

    std::int64_t Sent = 0;
    std::int64_t Dropped = 0;
    std::int64_t Connects = 0;

private:
    void Reconnect();

    mosquitto* FClient = nullptr;
    int FPort = 0;
    bool FConnected = false;
    long long FNextAttemptMs = 0;
};
