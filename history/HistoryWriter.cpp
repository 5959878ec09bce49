#include "history/HistoryWriter.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qint64 DayMs = 24LL * 60 * 60 * 1000;
constexpr int WriterNice = 10;  // the writer's thread, below the panel's 0

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Rows dropped at once when the waiting rows pass their bound, so that a long fault costs a cut now
// and then rather than one on every value.
template <class T> std::size_t DropOldest(std::vector<T>& Rows, std::size_t Bound)
{
    if (Rows.size() <= Bound)
        return 0;
    const std::size_t Count = std::min(Rows.size(), Rows.size() - Bound + Bound / 10);
    Rows.erase(Rows.begin(), Rows.begin() + std::ptrdiff_t(Count));
    return Count;
}

}  // namespace

THistoryWriter::THistoryWriter(std::unique_ptr<THistoryStore> Store, TOptions Options)
    : FStore(std::move(Store)),
      FOptions(Options),
      FStoreName(FStore->Name())
{
    FThread = std::thread([this] { Run(); });
}

THistoryWriter::~THistoryWriter()
{
    Stop();
}

void THistoryWriter::Taken(const TFedEvent& E)
{
    const TLiveEvent& Event = E.Event;
    if (!Event.Value && !Event.QualityChanged)
        return;
    THistoryRow Row;
    Row.TimeMs = Event.WallMs != 0 ? Event.WallMs : NowMs();
    Row.Id = Event.Id;
    std::lock_guard Lock(FMutex);
    if (FStopping || FFatalSeen)
        return;
    // A value leaves the quality good: a change to good is kept as the value itself.
    if (Event.QualityChanged && Event.Quality != TValueQuality::Good) {
        Row.Quality = Event.Quality;
        Row.Reason = Event.Reason;
        FWaiting.Rows.push_back(Row);
    }
    if (Event.Value) {
        Row.Value = Event.Value;
        Row.Quality = TValueQuality::Good;
        Row.Reason.clear();
        FWaiting.Rows.push_back(std::move(Row));
    }
    Bound();
}

void THistoryWriter::LinkChanged(const QString&, const TLinkStatus&)
{
    // The link's effect on each indicator arrives as that indicator's change of quality.
}

void THistoryWriter::AddJournal(const THistoryJournalRow& Row)
{
    std::lock_guard Lock(FMutex);
    if (FStopping || FFatalSeen)
        return;
    FWaiting.Journal.push_back(Row);
    Bound();
}

void THistoryWriter::Bound()
{
    FDropped += qint64(DropOldest(FWaiting.Rows, FOptions.MaxWaiting));
    FDropped += qint64(DropOldest(FWaiting.Journal, FOptions.MaxWaiting));
}

void THistoryWriter::Stop()
{
    {
        std::lock_guard Lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void THistoryWriter::Tell(std::function<void()> Call)
{
    QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
}

void THistoryWriter::Run()
{
    // Keeping history must never take a core from the values being shown: on a busy machine the
    // writer waits its turn (its rows wait in memory, within the bound), the picture does not.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WriterNice);
    // The store is tried at once, so that one that cannot take rows yet (a server that is away) is
    // told before any value comes.
    THistoryBatch First;
    Commit(First);
    std::unique_lock Lock(FMutex);
    for (;;) {
        FWake.wait_for(Lock, std::chrono::milliseconds(FInFault ? FOptions.RetryMs : FOptions.BatchMs),
                       [this] { return FStopping; });
        // The rows queued next go into the batch written last, cleared: the UI thread's queue grows
        // into memory it already has instead of allocating (and the writer freeing) afresh each time.
        THistoryBatch Batch = std::move(FSpare);
        std::swap(Batch, FWaiting);
        const qint64 Dropped = std::exchange(FDropped, 0);
        const bool Stopping = FStopping;
        Lock.unlock();
        if (Dropped > 0)
            Batch.Journal.push_back(
                {NowMs(), QString(), QStringLiteral("lost"), QString(), double(Dropped), QString(),
                 QStringLiteral("История: отброшено %1 строк, пока хранилище их не принимало.").arg(Dropped)});
        if (!Batch.Empty() && !FFatal)
            Commit(Batch);
        Spare(Batch);
        if (!Stopping && !FInFault && !FFatal)
            Prune();
        Lock.lock();
        if (Stopping)
            return;
    }
}

void THistoryWriter::Commit(THistoryBatch& Batch)
{
    THistoryFault Fault;
    if (FStore->Write(Batch, Fault)) {
        FCommitted += qint64(Batch.Size());
        const qint64 Committed = FCommitted;
        Tell([this, Committed] {
            if (OnCommitted)
                OnCommitted(Committed);
        });
        if (std::exchange(FInFault, false))
            Tell([this] {
                if (OnResumed)
                    OnResumed();
            });
        return;
    }
    FInFault = true;
    FFatal = Fault.Fatal;
    Tell([this, Text = Fault.Message] {
        if (OnFault)
            OnFault(Text);
    });
    std::lock_guard Lock(FMutex);
    if (FFatal) {
        FFatalSeen = true;
        FWaiting = {};
        return;
    }
    // Tried again first, before what came meanwhile.
    Batch.Rows.insert(Batch.Rows.end(), std::make_move_iterator(FWaiting.Rows.begin()),
                      std::make_move_iterator(FWaiting.Rows.end()));
    Batch.Journal.insert(Batch.Journal.end(), std::make_move_iterator(FWaiting.Journal.begin()),
                         std::make_move_iterator(FWaiting.Journal.end()));
    FWaiting = std::move(Batch);
    Bound();
}

void THistoryWriter::Spare(THistoryBatch& Batch)
{
    // A batch grown large while the store could not take rows gives its memory back.
    constexpr std::size_t KeptRows = 65536;
    if (Batch.Rows.capacity() > KeptRows || Batch.Journal.capacity() > KeptRows)
        Batch = {};
    Batch.Rows.clear();
    Batch.Journal.clear();
    FSpare = std::move(Batch);
}

void THistoryWriter::Prune()
{
    const qint64 Now = NowMs();
    if (FOptions.KeepDays <= 0 || Now < FNextPruneMs)
        return;
    qint64 Removed = 0;
    THistoryFault Fault;
    FStore->Prune(Now - FOptions.KeepDays * DayMs, FOptions.PruneStep, Removed, Fault);
    // A full step means more is due: the next one follows the next batch.
    FNextPruneMs = Removed >= FOptions.PruneStep ? Now : Now + FOptions.PruneEveryMs;
}
