#pragma once

#include <cstdint>

// The JPEG markers the band code finds and writes: each is 0xFF and the byte named here. In
// entropy-coded data a 0xFF that is data is followed by a zero byte.
inline constexpr std::uint8_t MarkerPrefix = 0xFF;
inline constexpr std::uint8_t MarkerStuffing = 0x00;  // after a data 0xFF
inline constexpr std::uint8_t MarkerTem = 0x01;       // stands alone, no length
inline constexpr std::uint8_t MarkerSof0 = 0xC0;      // baseline frame
inline constexpr std::uint8_t MarkerSof1 = 0xC1;      // extended sequential Huffman frame
inline constexpr std::uint8_t MarkerSofLast = 0xCF;   // frames run from SOF0 to here,
inline constexpr std::uint8_t MarkerDht = 0xC4;       // but for these three
inline constexpr std::uint8_t MarkerJpg = 0xC8;
inline constexpr std::uint8_t MarkerDac = 0xCC;
inline constexpr std::uint8_t MarkerRst0 = 0xD0;  // restart markers RST0..RST7, numbered in turn
inline constexpr std::uint8_t MarkerRst7 = 0xD7;
inline constexpr std::uint8_t MarkerSoi = 0xD8;
inline constexpr std::uint8_t MarkerEoi = 0xD9;
inline constexpr std::uint8_t MarkerSos = 0xDA;

// A restart marker's number runs RST0..RST7 and round again.
inline constexpr int RestartMarkerCycle = 8;

// The precision of a baseline frame's samples.
inline constexpr std::uint8_t BaselinePrecision = 8;
