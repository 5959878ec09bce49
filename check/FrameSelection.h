#pragma once

#include <cstdint>
#include <vector>

// The ticks a contact sheet shows, rising: every zone change first (the earliest ones when there
// are more than Frames), then ticks spread evenly over the ticks left (the first and the last of them included), up to Frames in all
// (or every tick of a shorter run). ZoneChanges rising, each below TickCount.
std::vector<std::uint64_t> SelectFrames(const std::vector<std::uint64_t>& ZoneChanges, std::uint64_t TickCount,
                                        std::uint64_t Frames);
