/*
 * Reads the publish time back out of a live payload and gives the CLOCK_MONOTONIC time in
 * nanoseconds, with an absolute sleep on that clock, so stamps from different processes compare.
 */
#include "bench/LiveStream.h"

#include <cerrno>

#include <time.h>

namespace livestream {

std::int64_t StampOf(const QByteArray& Payload)
{
    const qsizetype At = Payload.indexOf("\"t\":");
    if (At < 0 || !Payload.endsWith('}'))
        return -1;
    bool Ok = false;
    // Takes the text between the four-character key and the closing brace; anything there but an
    // integer fails toLongLong and yields -1.
    const qint64 Value = Payload.mid(At + 4, Payload.size() - At - 5).toLongLong(&Ok);
    return Ok ? Value : -1;
}

std::int64_t NowNs()
{
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return std::int64_t(T.tv_sec) * 1000000000 + T.tv_nsec;
}

void SleepUntilNs(std::int64_t When)
{
    const timespec T{time_t(When / 1000000000), long(When % 1000000000)};
    // The deadline is absolute, so a wait cut short by a signal restarts without drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &T, nullptr) == EINTR) {}
}

}  // namespace livestream
