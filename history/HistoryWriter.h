#pragma once

#include "history/HistoryStore.h"
#include "live/FeedListener.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Keeps a feed's values in a store: every value as received, every change of quality and the rows
// the alarm journal adds. The UI thread only queues; a thread of the writer's own commits what waits
// at least every second and removes what is older than the retention in small steps. What it has to
// say reaches the UI thread through queued calls.
class THistoryWriter : public QObject, public TFeedListener {
public:
    struct TOptions {
        int KeepDays = 30;                 // 0: keep everything
        int BatchMs = 250;                 // the longest a row waits before its commit starts
        int RetryMs = 1000;                // after a commit that failed
        std::size_t MaxWaiting = 1000000;  // rows held while the store cannot take them
        int PruneStep = 5000;              // rows removed by one retention step
        int PruneEveryMs = 60000;
    };

    THistoryWriter(std::unique_ptr<THistoryStore> Store, TOptions Options);
    ~THistoryWriter() override;
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    void Taken(const TFedEvent& E) override;
    void LinkChanged(const QString& Source, const TLinkStatus& Status) override;
    // One row of the alarm journal; kept with the next batch.
    void AddJournal(const THistoryJournalRow& Row);

    // Commits what waits (one try) and ends the thread. Called by the destructor too.
    void Stop();

    QString StoreName() const { return FStoreName; }

    // On the UI thread. OnFault: history is not being kept, and why (Russian, naming the store);
    // after a fatal one nothing more is written. OnResumed: a commit succeeded after a fault.
    std::function<void(const QString&)> OnFault;
    std::function<void()> OnResumed;
    // Rows committed so far, after each commit.
    std::function<void(qint64)> OnCommitted;

private:
    void Run();
    void Commit(THistoryBatch& Batch);
    void Spare(THistoryBatch& Batch);
    void Prune();
    void Bound();
    void Tell(std::function<void()> Call);

    std::unique_ptr<THistoryStore> FStore;
    TOptions FOptions;
    QString FStoreName;
    std::mutex FMutex;
    std::condition_variable FWake;
    THistoryBatch FWaiting;   // guarded by FMutex
    bool FStopping = false;   // guarded by FMutex
    bool FFatalSeen = false;  // guarded by FMutex: a fatal fault, nothing more is queued
    qint64 FDropped = 0;      // guarded by FMutex: rows dropped past MaxWaiting, not yet journaled
    // The writer thread's own.
    THistoryBatch FFailed;  // a batch whose commit failed, tried again first
    THistoryBatch FSpare;   // empty, its memory kept for the rows queued next
    bool FInFault = false;
    bool FFatal = false;
    qint64 FCommitted = 0;
    qint64 FNextPruneMs = 0;
    std::thread FThread;
};
