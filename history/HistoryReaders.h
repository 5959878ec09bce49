#pragma once

#include "history/HistoryStore.h"

#include <memory>
#include <mutex>
#include <vector>

// Stores kept open between reads for threads that take turns (a pool's workers): a read takes an idle
// store or opens one, and gives it back when it answered, so a request pays no new connection. A store
// whose read failed is not given back: the next read opens a new one. Thread-safe.
class THistoryReaders {
public:
    explicit THistoryReaders(THistoryOpen Options) : FOptions(std::move(Options)) {}

    const THistoryOpen& Options() const { return FOptions; }
    // Null with a Russian reason naming the store.
    std::unique_ptr<THistoryStore> Take(QString& Error);
    void Give(std::unique_ptr<THistoryStore> Store);

private:
    const THistoryOpen FOptions;
    std::mutex FMutex;
    std::vector<std::unique_ptr<THistoryStore>> FIdle;  // guarded by FMutex
};
