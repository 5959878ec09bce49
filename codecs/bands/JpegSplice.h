#pragma once

#include "codecs/bands/JpegHuffmanWalk.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A baseline JPEG that starts at a row group of another, so that a decoder of its own can begin
// there without reading the rows above. It is the file's header with the picture's height cut,
// then the scan's data from that row group on: the group's first two MCUs coded anew, because
// each component's first DC difference there counts from a prediction the rows above left, and
// then the file's own bytes to its end. To keep those bytes as they stand, the new MCUs must end
// at the same place within a byte as the old ones did; extra codes for DC difference symbols, of
// lengths the tables leave free, make that so.
//
// Those codes take room the file's tables left free, where the file itself has no code. A file
// whose scan below the splice holds such a code (a damaged one, which the decoder may pass over
// without a word) would have it read as one of the added codes: the stream then gives other rows
// than the file. The stream is exact for a scan of codes its tables define.

// Where a baseline 8-bit JPEG's header holds what a splice changes: the frame's height (then its
// width), the scan's header and the scan's data. Nothing for another kind of frame or a header
// that breaks off.
struct TJpegHeaderPlaces {
    std::size_t HeightAt = 0;
    std::size_t ScanHeaderAt = 0;
    std::size_t ScanData = 0;
};
std::optional<TJpegHeaderPlaces> FindJpegHeaderPlaces(const std::uint8_t* Data, std::size_t Size);

// What is known of the file: its bytes, where its only scan's data starts, that scan's layout and
// for each of the scan's components the DHT slot (0..3) of its DC table.
struct TJpegSpliceSource {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t ScanStart = 0;
    int Width = 0;
    int Height = 0;
    TScanLayout Layout;
    std::vector<int> DcSlots;
};

struct TJpegSplice {
    std::vector<std::uint8_t> Head;  // the header and the new first MCU
    std::size_t TailFrom = 0;        // then Data[TailFrom..Size)
    int Height = 0;                  // of the picture it holds
    bool CodesAdded = false;         // Head redefines DC tables with codes of its own
};

// A file with restart markers needs none of that at a marker: the predictions start from zero
// there, so the stream is the header with the height cut and the file's bytes after the marker.

// The stream from the row group whose first MCU is At, GroupRows picture rows a group; At comes
// from walking the scan over Groups rows of MCUs. Nothing when the header is not one this can
// rewrite or the tables leave no room for the codes needed.
std::optional<TJpegSplice> SpliceJpeg(const TJpegSpliceSource& Source, std::int64_t Groups, int GroupRows,
                                      const TScanPoint& At);

// Where the data after the Count-th restart marker of the scan starting at Data[Start] begins.
// Nothing when another marker comes first, the data ends or a marker is out of its turn.
std::optional<std::size_t> FindRestart(const std::uint8_t* Data, std::size_t Size, std::size_t Start,
                                       std::int64_t Count);

// The stream from row group Groups of a file with restart markers, whose data after a marker
// starts at Data[TailFrom]; the marker before must be a multiple of eight markers into the scan, so
// that the decoder finds them numbered as it expects.
std::optional<TJpegSplice> SpliceJpegAtRestart(const TJpegSpliceSource& Source, std::int64_t Groups, int GroupRows,
                                               std::size_t TailFrom);
