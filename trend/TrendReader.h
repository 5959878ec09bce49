#pragma once

#include "history/HistoryStore.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What a trend asks the store for: the trends of its indicators over [FromMs, ToMs) in about
// Points columns, and their journal rows of that time.
struct TTrendRequest {
    quint64 Serial = 0;
    THistoryOpen Store;
    QStringList Ids;
    qint64 FromMs = 0;
    qint64 ToMs = 0;
    int Points = 0;
};

struct TTrendData {
    quint64 Serial = 0;
    qint64 FromMs = 0;
    qint64 ToMs = 0;
    std::vector<TTrend> Trends;  // in the request's order of Ids
    std::vector<THistoryJournalRow> Journal;
    QString Error;  // Russian, naming the store; the rest is empty then
};

// Reads trends on a thread of its own, never on the UI thread: only the newest request that waits
// is read (a drag asks many times), and each answer reaches OnReady on the reader's own thread
// through a queued call. The store stays open between requests for the same target.
class TTrendReader : public QObject {
public:
    TTrendReader();
    ~TTrendReader() override;
    TTrendReader(const TTrendReader&) = delete;
    TTrendReader& operator=(const TTrendReader&) = delete;

    void Read(const TTrendRequest& Request);
    std::function<void(const TTrendData&)> OnReady;

private:
    void Run();
    TTrendData Answer(const TTrendRequest& Request);

    std::mutex FMutex;
    std::condition_variable FWake;
    std::optional<TTrendRequest> FWaiting;  // guarded by FMutex
    bool FStopping = false;                 // guarded by FMutex
    // The thread's own.
    std::unique_ptr<THistoryStore> FStore;
    QString FStoreTarget;
    std::thread FThread;
};
