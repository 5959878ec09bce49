#pragma once

// An indicator's range and its four control bounds, in the order a design file keeps them.
struct TScopeRange {
    long double Min = 0;
    long double Max = 0;
    long double BegNeg = 0;
    long double EndNeg = 0;
    long double BegPos = 0;
    long double EndPos = 0;

    // Equal values; a bitwise comparison of the reals is the caller's (0 == -0 here).
    bool operator==(const TScopeRange&) const = default;
};
