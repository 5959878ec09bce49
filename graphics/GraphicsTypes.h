#pragma once

#include <cstdint>

// Colours keep red in the low byte, green in the second and blue in the third.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(int Left, int Top, int Right, int Bottom)
{
    return TRect{Left, Top, Right, Bottom};
}

enum TPenStyle : std::uint8_t { psSolid, psDot, psClear };
enum TPenMode : std::uint8_t { pmCopy, pmNotXor };
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

// Pixel formats a picture file may come in; a bitmap in memory is always pf24bit.
enum TPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
