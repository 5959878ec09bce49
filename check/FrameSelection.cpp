#include "check/FrameSelection.h"

#include <algorithm>

std::vector<std::uint64_t> SelectFrames(const std::vector<std::uint64_t>& ZoneChanges, std::uint64_t TickCount,
                                        std::uint64_t Frames)
{
    std::vector<std::uint64_t> Chosen;
    for (const std::uint64_t T : ZoneChanges) {
        if (Chosen.size() >= Frames)
            break;
        if (T < TickCount && (Chosen.empty() || T > Chosen.back()))
            Chosen.push_back(T);
    }
    const std::uint64_t Free = TickCount - Chosen.size();
    const std::uint64_t Room = std::min(Frames - Chosen.size(), Free);
    if (Room == 0)
        return Chosen;

    // Evenly spaced places among the ticks not yet chosen, first and last included (a single one
    // in the middle), each mapped to its tick by stepping over the chosen ones below it.
    std::vector<std::uint64_t> Spread;
    Spread.reserve(Room);
    for (std::uint64_t I = 0; I < Room; ++I) {
        const std::uint64_t Place = Room == 1 ? (Free - 1) / 2 : (unsigned __int128)I * (Free - 1) / (Room - 1);
        std::uint64_t Tick = Place;
        for (const std::uint64_t C : Chosen)
            if (C <= Tick)
                ++Tick;
        Spread.push_back(Tick);
    }
    Chosen.insert(Chosen.end(), Spread.begin(), Spread.end());
    std::sort(Chosen.begin(), Chosen.end());
    return Chosen;
}
