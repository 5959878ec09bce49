/*
 * A mutex-guarded deque between the network-thread writer and the UI-thread reader. FHead and
 * FWaiting number each queued message, so that a topic's waiting message is found at
 * FItems[sequence - FHead] and can be overwritten in place. The Push calls return true only for
 * the first item after the reader has emptied the queue. Take wakes writers blocked in WaitForRoom
 * once the queue drops below half its bounds.
 */
#include "live/mqtt/MessageQueue.h"

#include <chrono>

TMessageQueue::TMessageQueue(qsizetype MaxMessages, qsizetype MaxBytes) : FMaxMessages(MaxMessages), FMaxBytes(MaxBytes)
{}

bool TMessageQueue::Wake()
{
    // True once per idle spell: FReaderTold stays set until Take empties the queue or Clear runs.
    const bool Tell = !FReaderTold;
    FReaderTold = true;
    return Tell;
}

bool TMessageQueue::Push(TMqttMessage Message)
{
    const std::lock_guard Lock(FMutex);
    const qsizetype Bytes = Message.Payload.size() + Message.Topic.size();
    // With the defaults, the soft bound is 10000 items or 8 MiB.
    const bool Over = qsizetype(FItems.size()) >= FMaxMessages || FBytes + Bytes > FMaxBytes;
    if (Over) {
        if (const auto It = FWaiting.constFind(Message.Topic); It != FWaiting.cend()) {
            // For example, with FHead 100 and a waiting sequence number of 103, the old message is
            // FItems[3]. The topic is the same, so only the payload size changes the byte count.
            TMqttMessage& Old = *FItems[std::size_t(*It - FHead)].Message;
            FBytes += Message.Payload.size() - Old.Payload.size();
            Old = std::move(Message);
            ++FCoalesced;
            return Wake();
        }
        // A topic with nothing waiting is still accepted up to twice the bounds, for example 20000
        // items.
        if (qsizetype(FItems.size()) >= 2 * FMaxMessages || FBytes + Bytes > 2 * FMaxBytes) {
            ++FDropped;
            return Wake();
        }
    }
    // The sequence number is the position this message is about to take.
    FWaiting.insert(Message.Topic, FHead + FItems.size());
    FBytes += Bytes;
    FItems.push_back(TItem{std::move(Message), std::nullopt, std::nullopt});
    return Wake();
}

bool TMessageQueue::Push(const TLinkStatus& Status)
{
    const std::lock_guard Lock(FMutex);
    FItems.push_back(TItem{std::nullopt, Status, std::nullopt});
    return Wake();
}

bool TMessageQueue::PushRefused(const QByteArray& Topic)
{
    const std::lock_guard Lock(FMutex);
    FItems.push_back(TItem{std::nullopt, std::nullopt, Topic});
    return Wake();
}

std::vector<TMessageQueue::TItem> TMessageQueue::Take(std::size_t Max, bool& More)
{
    const std::lock_guard Lock(FMutex);
    std::vector<TItem> Out;
    const std::size_t N = std::min(Max, FItems.size());
    Out.reserve(N);
    for (std::size_t I = 0; I < N; ++I, ++FHead) {
        TItem& Item = FItems.front();
        if (Item.Message) {
            FBytes -= Item.Message->Payload.size() + Item.Message->Topic.size();
            // A later push on the same topic may have repointed the entry at a newer message; only
            // an entry naming this item is removed.
            if (const auto It = FWaiting.constFind(Item.Message->Topic); It != FWaiting.cend() && *It == FHead)
                FWaiting.erase(It);
        }
        Out.push_back(std::move(Item));
        FItems.pop_front();
    }
    More = !FItems.empty();
    if (!More) {
        // The queue is empty, so the next push must wake the reader again.
        FReaderTold = false;
    }
    if (!FullLocked())
        FRoom.notify_all();
    return Out;
}

bool TMessageQueue::FullLocked() const
{
    // Integer halves: with the defaults, 5000 items or 4 MiB.
    return qsizetype(FItems.size()) >= FMaxMessages / 2 || FBytes >= FMaxBytes / 2;
}

bool TMessageQueue::Full() const
{
    const std::lock_guard Lock(FMutex);
    return FullLocked();
}

bool TMessageQueue::WaitForRoom(int Ms)
{
    std::unique_lock Lock(FMutex);
    // The predicate guards against spurious wakeups; false means Ms passed while the queue was
    // still full.
    return FRoom.wait_for(Lock, std::chrono::milliseconds(Ms), [this] { return !FullLocked(); });
}

void TMessageQueue::Clear()
{
    const std::lock_guard Lock(FMutex);
    FItems.clear();
    FWaiting.clear();
    FHead = 0;
    FBytes = 0;
    FReaderTold = false;
    // Writers waiting for room are released; Coalesced and Dropped keep their counts.
    FRoom.notify_all();
}

quint64 TMessageQueue::Coalesced() const
{
    const std::lock_guard Lock(FMutex);
    return FCoalesced;
}

quint64 TMessageQueue::Dropped() const
{
    const std::lock_guard Lock(FMutex);
    return FDropped;
}
