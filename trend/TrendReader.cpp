/*
 * The constructor starts a worker thread running Run. Read only overwrites the single waiting slot
 * and wakes that thread, so a request replaced before the thread takes it is never read. Run moves
 * the request out under the mutex and answers it outside the lock, so Read is never held up by a
 * slow store. The result is posted as a queued call to the thread the reader object belongs to.
 * The destructor sets the stop flag under the mutex, then wakes and joins the thread.
 */
#include "trend/TrendReader.h"

#include "history/HistoryOpen.h"

TTrendReader::TTrendReader() : FThread([this] { Run(); }) {}

TTrendReader::~TTrendReader()
{
    {
        const std::lock_guard Lock(FMutex);
        FStopping = true;
    }
    FWake.notify_one();
    // Joining before the members are destroyed keeps the thread from using the mutex, the store or
    // this object once they are gone.
    FThread.join();
}

void TTrendReader::Read(const TTrendRequest& Request)
{
    {
        const std::lock_guard Lock(FMutex);
        FWaiting = Request;
    }
    FWake.notify_one();
}

void TTrendReader::Run()
{
    for (;;) {
        TTrendRequest Request;
        {
            std::unique_lock Lock(FMutex);
            // A stop wins over a waiting request, which is then dropped unread.
            FWake.wait(Lock, [this] { return FStopping || FWaiting; });
            if (FStopping)
                break;
            Request = std::move(*FWaiting);
            FWaiting.reset();
        }
        TTrendData Data = Answer(Request);
        // Dropped by Qt when the reader is gone before the UI thread comes to it.
        QMetaObject::invokeMethod(
            this,
            [this, Data = std::move(Data)] {
                if (OnReady)
                    OnReady(Data);
            },
            Qt::QueuedConnection);
    }
    FStore.reset();
}

TTrendData TTrendReader::Answer(const TTrendRequest& Request)
{
    TTrendData Data;
    Data.Serial = Request.Serial;
    Data.FromMs = Request.FromMs;
    Data.ToMs = Request.ToMs;
    // The key joins target and panel with a newline, so a change to either one closes the store
    // and opens a new one.
    if (!FStore || FStoreTarget != Request.Store.Target + u'\n' + Request.Store.Panel) {
        FStore.reset();
        FStore = OpenHistoryStore(Request.Store, Data.Error);
        if (!FStore)
            return Data;
        FStoreTarget = Request.Store.Target + u'\n' + Request.Store.Panel;
    }
    for (const QString& Id : Request.Ids) {
        TTrend Trend;
        if (!FStore->ReadTrend(Id, Request.FromMs, Request.ToMs, Request.Points, Trend, Data.Error)) {
            // A store that failed is opened afresh next time (a server that went away).
            FStore.reset();
            Data.Trends.clear();
            return Data;
        }
        Data.Trends.push_back(std::move(Trend));
    }
    THistoryQuery Query;
    Query.Panel = Request.Store.Panel;
    Query.Ids = Request.Ids;
    Query.FromMs = Request.FromMs;
    Query.ToMs = Request.ToMs;
    if (!FStore->ReadJournal(Query, Data.Journal, Data.Error))
        Data.Journal.clear();  // the values are still worth drawing
    return Data;
}
