#pragma once

#include <cstdint>

// The indicator kinds the workbench knows. The values are stored and passed around as numbers,
// so a new kind takes the next one and none is ever renumbered.
enum TScopeKind : std::uint8_t { skLine = 0, skRing = 1, skSwitch = 2 };
