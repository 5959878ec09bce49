#include "history/HistoryReaders.h"

#include "history/HistoryOpen.h"

std::unique_ptr<THistoryStore> THistoryReaders::Take(QString& Error)
{
    {
        const std::lock_guard Lock(FMutex);
        if (!FIdle.empty()) {
            std::unique_ptr<THistoryStore> Store = std::move(FIdle.back());
            FIdle.pop_back();
            return Store;
        }
    }
    // Opened outside the lock: a server that is slow to answer holds up no other reader.
    return OpenHistoryStore(FOptions, Error);
}

void THistoryReaders::Give(std::unique_ptr<THistoryStore> Store)
{
    const std::lock_guard Lock(FMutex);
    FIdle.push_back(std::move(Store));
}
