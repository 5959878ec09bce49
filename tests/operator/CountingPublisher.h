#pragma once

#include "support/TestPublisher.h"

#include <QString>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// Publishes rounds of values to a broker on a thread of its own: round k sends k to each of Count
// topics "Prefix<i>" at QoS 1, Rounds a second. Each indicator's values are therefore its running
// count, and what a store holds can be told against what was sent.
class TCountingPublisher {
public:
    TCountingPublisher() = default;
    ~TCountingPublisher();
    TCountingPublisher(const TCountingPublisher&) = delete;
    TCountingPublisher& operator=(const TCountingPublisher&) = delete;

    bool Start(int Port, const QString& Prefix, int Count, int RoundsPerSecond, QString& Error);
    void Stop();
    // Rounds handed to the client library by the epoch time Ms: values 0 .. n-1 of every topic.
    qint64 SentBy(qint64 Ms) const;
    qint64 Sent() const { return SentBy(std::numeric_limits<qint64>::max()); }
    // When round Round had been handed over (epoch ms); 0 when it has not been yet.
    qint64 SentAt(qint64 Round) const;
    // Whether the client library refused a value (then the run is void).
    bool Failed() const { return FFailed; }

private:
    void Run(QString Prefix, int Count, int RoundsPerSecond);

    TTestPublisher FPublisher;
    std::thread FThread;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FFailed{false};
    mutable std::mutex FMutex;
    std::vector<qint64> FRoundMs;  // guarded by FMutex: when each round had been handed over
};
