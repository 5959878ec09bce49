#pragma once

#include "live/LiveClock.h"

#include <chrono>
#include <thread>

// The helpers stamp everything on the panel's own clock (LiveNowMs), so their logs and the
// recording's rows compare directly.
inline void SleepUntilMs(qint64 WhenMs)
{
    const qint64 Left = WhenMs - LiveNowMs();
    if (Left > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Left));
}
