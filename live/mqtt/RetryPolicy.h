#pragma once

#include <QtGlobal>

// When to try the broker again. After a lost link (or a first attempt that failed) every FastDelayMs
// for the first FastWindowMs, then every SlowDelayMs; a refused login never faster than every
// RefusedDelayMs, since trying the same password again will not help and may lock the account.
struct TRetryPolicy {
    int FastDelayMs = 1000;
    int FastWindowMs = 10000;
    int SlowDelayMs = 5000;
    int RefusedDelayMs = 30000;

    // The wait before the next attempt, SinceLossMs after the link was lost.
    int DelayMs(qint64 SinceLossMs, bool LoginRefused) const;
};

// The attempts of one link: the time of the loss that started the current run of failures, and
// when the next attempt is due. Pure: the caller brings the clock.
class TRetrySchedule {
public:
    explicit TRetrySchedule(const TRetryPolicy& Policy) : FPolicy(Policy) {}

    // A session came up: the next loss starts a fresh fast window.
    void Connected() { FLostAtMs = -1; }
    // An attempt failed or the link was lost at NowMs: when to try next (a NowMs-based time).
    qint64 Failed(qint64 NowMs, bool LoginRefused);

private:
    TRetryPolicy FPolicy;
    qint64 FLostAtMs = -1;
};
