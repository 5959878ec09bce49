#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Reading the Huffman codes of a baseline JPEG scan without building any coefficients: enough to
// find where a row of MCUs starts in the file and what the DC predictions are there. It does a
// fraction of the work of the decoder's own skipping, which also fills in every coefficient.

// One Huffman table as a DHT segment states it: code counts by length 1..16, then the symbols.
struct THuffmanTable {
    std::array<std::uint8_t, 17> Counts{};  // Counts[L]: codes of L bits; Counts[0] unused
    std::vector<std::uint8_t> Symbols;
};

// How the scan's data is laid out: the blocks of one MCU (each naming its component's place in the
// scan) and how many MCUs make a row of them.
struct TScanLayout {
    struct TBlock {
        int Component;  // index into Dc/Ac and the DC predictions
    };
    std::vector<TBlock> McuBlocks;
    std::vector<THuffmanTable> Dc;  // per component of the scan
    std::vector<THuffmanTable> Ac;
    std::int64_t McusPerRow = 0;
};

// Where a row of MCUs starts: the byte holding its first bit (an offset into the file, stuffed
// bytes counted), how many high bits of that byte belong to the rows above, and the DC
// predictions of each component at that point.
struct TScanPoint {
    std::size_t Byte = 0;
    int Bit = 0;
    std::array<int, 4> Dc{};
};

// Walks the scan whose data starts at Data[Start] over Rows rows of MCUs and says where the next
// row starts. Nothing when the data breaks off, holds a marker or a code no table has before
// that (the decoder itself then has to say what is wrong), or once Going, told the rows walked
// after each row, returns false.
std::optional<TScanPoint> WalkScanRows(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                       const TScanLayout& Layout, std::int64_t Rows,
                                       const std::function<bool(std::int64_t)>& Going);

// As WalkScanRows, but where to stop is chosen on the way: after each row, Choose is told the rows
// walked so far and the byte the next row starts in, and answers whether to go on, stop there or
// give up. Nothing when the walk gives up, breaks off or reaches MaxRows without stopping.
enum class TWalkStep { Go, Here, Abort };
std::optional<TScanPoint> WalkScanUntil(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                        const TScanLayout& Layout, std::int64_t MaxRows,
                                        const std::function<TWalkStep(std::int64_t Rows, std::size_t Byte)>& Choose);

// The codes of a few MCUs, bit by bit: where each block's DC code and extra bits lie, so that the DC
// difference of a block can be coded anew and the rest copied as it stands.
struct TMcuCodes {
    struct TBlock {
        int Component = 0;
        std::size_t DcAt = 0;  // first bit of the DC code in Bits
        int DcLength = 0;      // bits of the DC code
        int DcSize = 0;        // extra bits after it
        int DcDiff = 0;        // the difference they state
        std::size_t End = 0;   // one past the block's last bit
    };
    std::vector<TBlock> Blocks;
    std::vector<bool> Bits;  // from the first MCU's first bit, stuffing taken out
};

// Reads Count MCUs starting at At (At.Dc is not used). Nothing when the codes break off or make
// no sense.
std::optional<TMcuCodes> ReadMcuCodes(const std::uint8_t* Data, std::size_t Size, const TScanPoint& At,
                                      const TScanLayout& Layout, int Count);

// The code of each symbol of a table, in the order of its Symbols: (code, length).
std::vector<std::pair<std::uint32_t, int>> CanonicalCodes(const THuffmanTable& Huffman);
