#pragma once

#include <QtGlobal>

#include <chrono>

// Milliseconds on a clock that never steps back: the time every live event carries.
inline qint64 LiveNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
