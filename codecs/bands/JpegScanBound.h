#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// Bounds what a multi-scan JPEG file can make the decoder do. Each scan is a pass over the blocks
// of its components, and a scan of nothing but end-of-block runs costs a few bytes, so a short
// file could ask for thousands of passes. A scan that codes again what an earlier scan coded in
// full is refused as damaged; past that, the passes over the picture's blocks are counted against
// a budget that every progression a real encoder writes stays far inside.
class TJpegScanBound {
public:
    // Passes over every block of the picture allowed in all: more than 200 scans of one grey
    // component, and four times the scans of any encoder's scan script we know.
    static constexpr std::int64_t PassesPerBlock = 256;
    // Block passes allowed whatever the picture's size: a small picture costs nothing to decode.
    static constexpr std::int64_t FloorBlockPasses = std::int64_t(1) << 22;

    // After the header is read.
    void Start(j_decompress_ptr Info);

    enum TVerdict : std::uint8_t { vOk, vRepeated, vTooMuchWork };
    // At each call of the progress monitor: judges a scan the first time it is seen, before its
    // data is decoded. Reason receives the detail (UTF-8) when the verdict is not vOk.
    TVerdict Check(j_decompress_ptr Info, char* Reason, std::size_t ReasonSize);

private:
    int FLastScan = 0;
    std::int64_t FWork = 0;
    std::int64_t FBudget = 0;
    std::int8_t FCoded[MAX_COMPONENTS][DCTSIZE2];  // -1, or the last scan's low bit position
};
