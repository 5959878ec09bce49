/*
 * Computes reconnect times: a fast delay early after a loss, a slow one later.
 */
#include "live/mqtt/RetryPolicy.h"

#include <algorithm>

int TRetryPolicy::DelayMs(qint64 SinceLossMs, bool LoginRefused) const
{
    const int Delay = SinceLossMs < FastWindowMs ? FastDelayMs : SlowDelayMs;
    // After a login refusal, the delay is at least RefusedDelayMs.
    return LoginRefused ? std::max(Delay, RefusedDelayMs) : Delay;
}

qint64 TRetrySchedule::Failed(qint64 NowMs, bool LoginRefused)
{
    // The window counts from the first failure recorded.
    if (FLostAtMs < 0)
        FLostAtMs = NowMs;
    return NowMs + FPolicy.DelayMs(NowMs - FLostAtMs, LoginRefused);
}
