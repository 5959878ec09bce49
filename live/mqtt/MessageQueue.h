#pragma once

#include "live/LinkStatus.h"

#include <QHash>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// The handoff from the network thread to the UI thread: messages and link statuses in the order
// they happened. Every message is kept while the queue holds fewer than MaxMessages and
// MaxBytes; beyond that a message replaces the one still waiting on its topic (the latest value
// wins and Coalesced counts the values lost), and a message on a topic with none waiting is
// dropped past twice the bounds. Statuses are never merged or dropped. A writer that must lose
// nothing stops taking messages in while the queue is Full and waits for room.
class TMessageQueue {
public:
    struct TItem {
        std::optional<TMqttMessage> Message;
        std::optional<TLinkStatus> Status;
        std::optional<QByteArray> Refused;  // a topic whose subscription the broker refused
    };

    // The bytes' bound holds 32 of the largest payloads read (PayloadMaxBytes).
    explicit TMessageQueue(qsizetype MaxMessages = 10000, qsizetype MaxBytes = 8 << 20);

    // True when the reader was idle and needs telling.
    bool Push(TMqttMessage Message);
    bool Push(const TLinkStatus& Status);
    // Kept like a status: never merged or dropped.
    bool PushRefused(const QByteArray& Topic);
    // Up to Max items from the front. More is true when some are left: the reader comes back for
    // them without being woken again.
    std::vector<TItem> Take(std::size_t Max, bool& More);
    void Clear();

    // Half the bounds reached: a writer that must lose nothing stops here, well before any
    // message would be replaced.
    bool Full() const;
    // Waits until the queue is no longer Full, or Ms pass. True when there is room.
    bool WaitForRoom(int Ms);

    quint64 Coalesced() const;
    quint64 Dropped() const;

private:
    bool Wake();

    bool FullLocked() const;

    mutable std::mutex FMutex;
    std::condition_variable FRoom;
    std::deque<TItem> FItems;
    QHash<QByteArray, quint64> FWaiting;  // topic -> sequence number of its message still queued
    quint64 FHead = 0;                    // sequence number of FItems.front()
    qsizetype FBytes = 0;
    qsizetype FMaxMessages;
    qsizetype FMaxBytes;
    quint64 FCoalesced = 0;
    quint64 FDropped = 0;
    bool FReaderTold = false;
};
