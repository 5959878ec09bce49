#pragma once

#include <cmath>

// The workbench's noise box: the value times a factor uniform in [1 - p/2, 1 + p/2) (its top
// reachable by rounding), p = Percent / 100. The window and the check program draw their noise
// through here, so a seeded check run adds what the window would.
inline constexpr long double WorkbenchNoisePercent = 10;

// A draw of a uniform [0, 1) long double distribution can round up to 1; kept below it.
inline long double BelowOne(long double U)
{
    return U < 1.0L ? U : std::nextafter(1.0L, 0.0L);
}

// Value with noise from U in [0, 1).
inline long double AddNoise(long double Value, long double U, long double Percent = WorkbenchNoisePercent)
{
    const long double P = Percent / 100;
    return (U * P - P / 2 + 1.0L) * Value;
}
