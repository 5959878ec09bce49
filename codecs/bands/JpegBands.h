#pragma once

#include "codecs/bands/JpegSplice.h"
#include "codecs/PictureFault.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class TCodecProgress;

// A baseline JPEG decoded in horizontal bands on several threads, each band by a decoder of its
// own straight into its rows of the final picture. A band's decoder reaches its first row by
// entropy-decoding the rows above it without building their pixels, so the upper bands are
// made taller to even out that cost.

// The picture the bands fill.
struct TJpegTarget {
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    int Width = 0;
    int Height = 0;
    bool Prefault = false;  // Bits is a page-aligned mapping of our own
};

// Where the first of two bands ends and the second starts, when the second finds its start itself
// (see DecodeJpegInBands): the first band takes its rows a batch at a time, so that the second
// never starts above a row the first has taken, and stops where the second settled.
class TJpegBandSplit {
public:
    TJpegBandSplit(int Height, int Align) : FHeight(Height), FAlign(std::max(1, Align)), FEnd(Height) {}
    // First band: how many of Want rows from Row on it takes (none once it reached the split).
    int Claim(int Row, int Want);
    // Second band: settles at Row if Row is below every row taken and Balanced (told the rows taken)
    // says so; false otherwise.
    bool TrySettle(int Row, const std::function<bool(int Taken)>& Balanced);
    // Second band: settles at Row, or at the first aligned row below those taken; the row it settled
    // at (Height: nothing left for it).
    int Settle(int Row);

private:
    std::mutex FLock;
    int FHeight;
    int FAlign;
    int FEnd;        // the first band's end once settled, the height before
    int FTaken = 0;  // rows the first band has taken
    bool FSettled = false;
};

// One band's rows [First, End) and what became of it. The counters are read by the thread
// that reports progress while the band runs.
struct TJpegBand {
    int First = 0;
    int End = 0;
    std::atomic<int> Skipped{0};  // rows passed over on the way to First
    std::atomic<int> Decoded{0};  // rows written
    bool Failed = false;          // Error says why, unless the band was told to stop
    // Of two bands that split where the second finds it; First (of the second) is then only where
    // it starts when it cannot find its start by itself.
    TJpegBandSplit* Split = nullptr;
    TPictureFault Fault = TPictureFault::Damaged;
    QString Error;
};

// Decodes Band's rows of FileName into Target (defined with the rest of the decoder). Runs on any
// thread. Stops early, with Failed set and no Error, once Stop is set or AfterBatch (called on
// this thread after each batch of rows) returns false.
void DecodeJpegBand(const QString& FileName, const TJpegTarget& Target, TJpegBand& Band, const std::atomic<bool>& Stop,
                    const std::function<bool()>& AfterBatch);

// A file's stream from the row group above Row on (see JpegSplice.h), with what the decoder
// read from the header; FromRow is the picture's row of the stream's first. Nothing when the file
// is not one of a single baseline Huffman-coded scan without restart markers, its codes cannot be
// walked that far, or Going (told the rows passed so far) returns false.
struct TJpegFileSplice {
    TJpegSplice Splice;
    int Width = 0;
    int Height = 0;
    int FromRow = 0;
    int GroupRows = 0;
};
// What is known of the scan below the splice when codes were added to its tables. Walked: the
// rest of the scan is walked too, and a code no table has there refuses the splice, so that a
// stream given always decodes to the file's rows. Trusted: not walked, as the band decoder does:
// walking a band's rows costs a third of decoding them, and only a damaged file, which the
// decoder may take without a word, can read otherwise there.
enum class TSpliceBelow { Walked, Trusted };
std::optional<TJpegFileSplice> SpliceJpegFile(const std::uint8_t* Data, std::size_t Size, int Row,
                                              const std::function<bool(int)>& Going,
                                              TSpliceBelow Below = TSpliceBelow::Walked);

// As SpliceJpegFile, where the row the stream's band starts at is chosen on the way: Choose is told
// each row a band could start at, in order, with the byte of the file where the decoder's stream
// would start, and answers whether to go on, take that row or give up; when it took none, it is
// told the picture's height last.
using TSpliceChooser = std::function<TWalkStep(int Row, std::size_t Byte)>;
std::optional<TJpegFileSplice> SpliceJpegFileWhere(const std::uint8_t* Data, std::size_t Size,
                                                   const TSpliceChooser& Choose,
                                                   TSpliceBelow Below = TSpliceBelow::Walked);

// What decoding Rows rows of Width pixels that take Bytes of the file costs, in nanoseconds of one
// core: pixels and compressed bits each have their price.
double JpegDecodeCost(std::int64_t Rows, std::int64_t Width, std::int64_t Bytes);

// How many bands a picture is worth: 1 (no threads) for a small one or one of several scans
// (progressive, or components in scans of their own).
int JpegBandCount(std::int64_t Width, std::int64_t Height, bool MultipleScans);

// Row ranges of Count bands over Height rows, each starting on a multiple of RowAlign (the
// decoder's row group), balanced for a skipped row costing SkipCost of a decoded one.
std::vector<int> JpegBandStarts(int Height, int Count, int RowAlign, double SkipCost);

// How a band's decoder gets to its first row: the decoder's own skipping, which entropy-decodes
// the rows above; walking their codes (a baseline file of one Huffman-coded scan); starting
// right after a restart marker (such a file with them), which passes over next to nothing.
enum class TJpegSkip { Decoded, Walked, Restarts };

// What passing over a row costs against decoding it, from the compressed bits per pixel.
double JpegSkipCost(std::int64_t FileBytes, std::int64_t Width, std::int64_t Height, TJpegSkip How);

// What became of a banded decode: an empty Error on success, else the first failing band's
// reason and its class; the rows are then undefined.
struct TJpegBandsResult {
    QString Error;
    TPictureFault Fault = TPictureFault::Damaged;
};

// Decodes FileName into Target in Count bands: the first on this thread, which also reports
// progress to Service (if any) from start to end, the rest on threads of their own. Two bands split
// where the second finds its start: it walks the codes (or finds the restart markers) and takes the
// first row group from which what is left below costs no more than what the first band has still
// to decode above it, counting rows and compressed bytes; SkipCost then only places the split for
// a file whose codes cannot be walked. An exception
// from Service's handler is passed on after every band has stopped.
TJpegBandsResult DecodeJpegInBands(const QString& FileName, const TJpegTarget& Target, int Count, int RowAlign,
                                   double SkipCost, TCodecProgress* Service);
