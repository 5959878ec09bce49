#pragma once

#include <QByteArray>

#include <cstdint>

// What the live figures' publisher sends and the panel side expects: topic J carries its values
// K = 0, 1, ... in turn, each a payload {"v":value,"t":publish time}. The time is CLOCK_MONOTONIC in
// nanoseconds, one clock for every process on the machine.
namespace livestream {

inline QByteArray Topic(int J)
{
    return QByteArray("bench/live/") + QByteArray::number(J);
}

// Quarters from 0 to 89.75: exact in binary, so the value shown can be compared for equality,
// and different from one value to the next, so every paint changes pixels.
inline double Value(int J, long long K)
{
    return double((J * 131 + K * 37) % 360) * 0.25;
}

inline QByteArray Payload(double Value, std::int64_t Nanoseconds)
{
    return QByteArray("{\"v\":") + QByteArray::number(Value, 'f', 2) + QByteArray(",\"t\":")
         + QByteArray::number(qint64(Nanoseconds)) + '}';
}

// The publish time from a payload Payload made; -1 when there is none.
std::int64_t StampOf(const QByteArray& Payload);

std::int64_t NowNs();

// Sleeps until NowNs() reaches When.
void SleepUntilNs(std::int64_t When);

}  // namespace livestream
