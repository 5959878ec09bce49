#include "codecs/JpegFile.h"

#include "codecs/AtomicFile.h"
#include "codecs/CmykToRgb.h"
#include "codecs/EarlyWriteback.h"
#include "codecs/ExifOrientation.h"
#include "codecs/CodecError.h"
#include "codecs/CodecProgress.h"
#include "codecs/bands/JpegBandWrite.h"
#include "codecs/bands/JpegBands.h"
#include "codecs/JpegCodec.h"
#include "codecs/bands/JpegMarkers.h"
#include "codecs/bands/JpegScanBound.h"
#include "codecs/bands/JpegSplice.h"
#include "codecs/PictureFault.h"
#include "codecs/SystemReason.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

[[noreturn]] void Refuse(const QString& FileName, TPictureFault Fault, const QString& Detail)
{
    FailPicture(FileName, Fault, QStringLiteral("JPEG"), Detail);
}

// ---- reading ---------------------------------------------------------------------------------

struct TSource {
    jpeg_source_mgr Pub;  // first
    QIODevice* Device;
    JOCTET Buffer[BufferSize];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr Info)
{
    auto* Src = reinterpret_cast<TSource*>(Info->src);
    const qint64 Count = Src->Device->read(reinterpret_cast<char*>(Src->Buffer), qint64(BufferSize));
    if (Count < 0)
        ERREXIT(Info, JERR_FILE_READ);
    // libjpeg would pad a short file with a made-up end marker and go on; a cut file is an error.
    if (Count == 0)
        ERREXIT(Info, JERR_INPUT_EOF);
    Src->Pub.next_input_byte = Src->Buffer;
    Src->Pub.bytes_in_buffer = std::size_t(Count);
    return TRUE;
}

// Any of our sources: the bytes it holds, then what its own fill brings.
void SkipInputData(j_decompress_ptr Info, long Count)
{
    jpeg_source_mgr* Src = Info->src;
    if (Count <= 0)
        return;
    while (std::size_t(Count) > Src->bytes_in_buffer) {
        Count -= long(Src->bytes_in_buffer);
        (*Src->fill_input_buffer)(Info);
    }
    Src->next_input_byte += Count;
    Src->bytes_in_buffer -= std::size_t(Count);
}

std::unique_ptr<TSource> NewSource(QIODevice& Device)
{
    auto Src = std::make_unique<TSource>();
    Src->Device = &Device;
    Src->Pub.init_source = InitSource;
    Src->Pub.fill_input_buffer = FillInputBuffer;
    Src->Pub.skip_input_data = SkipInputData;
    Src->Pub.resync_to_restart = jpeg_resync_to_restart;
    Src->Pub.term_source = TermSource;
    Src->Pub.bytes_in_buffer = 0;
    Src->Pub.next_input_byte = nullptr;
    return Src;
}

struct TReadContext {
    TDecompressor* D;
    jpeg_source_mgr* Src;
    uchar* Bits;
    qsizetype Stride;
    bool Prefault = false;     // Bits is a page-aligned mapping of our own
    qsizetype Prefaulted = 0;  // bytes from Bits whose pages are already in place
};

// Asks the kernel for the pages of the rows the decoder is about to write, a few megabytes at a
// time: one call instead of a fault per page, and never for rows a broken file does not reach.
void PrefaultRows(TReadContext* Ctx, JDIMENSION EndRow, JDIMENSION Height)
{
#ifdef MADV_POPULATE_WRITE
    constexpr qsizetype Chunk = qsizetype(4) << 20;
    const qsizetype Need = qsizetype(EndRow) * Ctx->Stride;
    if (!Ctx->Prefault || Need <= Ctx->Prefaulted)
        return;
    const qsizetype Page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype Total = (qsizetype(Height) * Ctx->Stride + Page - 1) / Page * Page;
    const qsizetype End = std::min(Total, (std::max(Need, Ctx->Prefaulted + Chunk) + Page - 1) / Page * Page);
    // A kernel without this advice answers EINVAL; the pages then simply fault in one by one.
    if (madvise(Ctx->Bits + Ctx->Prefaulted, std::size_t(End - Ctx->Prefaulted), MADV_POPULATE_WRITE) != 0)
        Ctx->Prefault = false;
    Ctx->Prefaulted = End;
#else
    (void)Ctx;
    (void)EndRow;
    (void)Height;
#endif
}

void CreateDecompressStep(void* C)
{
    auto* Ctx = static_cast<TReadContext*>(C);
    jpeg_create_decompress(&Ctx->D->Info);
}

void ReadHeaderStep(void* C)
{
    auto* Ctx = static_cast<TReadContext*>(C);
    j_decompress_ptr Info = &Ctx->D->Info;
    Info->src = Ctx->Src;
    jpeg_save_markers(Info, JPEG_APP0 + 1, 0xFFFF);  // Exif: the orientation
    jpeg_read_header(Info, TRUE);
    // Grey files are widened; CMYK ones are converted row by row.
    const bool Cmyk = Info->jpeg_color_space == JCS_CMYK || Info->jpeg_color_space == JCS_YCCK;
    Info->out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(Info);
}

// CMYK rows through a buffer of the decoder's own memory, freed with the decoder.
void DecodeCmykRows(TReadContext* Ctx)
{
    j_decompress_ptr Info = &Ctx->D->Info;
    JSAMPARRAY Row =
        (*Info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(Info), JPOOL_IMAGE, Info->output_width * 4, 1);
    while (Info->output_scanline < Info->output_height) {
        const JDIMENSION Y = Info->output_scanline;
        PrefaultRows(Ctx, Y + 1, Info->output_height);
        jpeg_read_scanlines(Info, Row, 1);
        CmykRowToRgb(Row[0], Ctx->Bits + qsizetype(Y) * Ctx->Stride, int(Info->output_width));
    }
    jpeg_finish_decompress(Info);
}

void DecodeStep(void* C)
{
    auto* Ctx = static_cast<TReadContext*>(C);
    j_decompress_ptr Info = &Ctx->D->Info;
    jpeg_start_decompress(Info);
    if (Info->output_components == 4) {
        DecodeCmykRows(Ctx);
        return;
    }
    if (Info->output_components != 3)
        ERREXIT(Info, JERR_CONVERSION_NOTIMPL);
    // Rows go straight into the final image.
    constexpr int Batch = 16;
    JSAMPROW Rows[Batch];
    while (Info->output_scanline < Info->output_height) {
        const JDIMENSION First = Info->output_scanline;
        const int Count = int(std::min<JDIMENSION>(Batch, Info->output_height - First));
        PrefaultRows(Ctx, First + JDIMENSION(Count), Info->output_height);
        for (int I = 0; I < Count; ++I)
            Rows[I] = Ctx->Bits + qsizetype(First + JDIMENSION(I)) * Ctx->Stride;
        jpeg_read_scanlines(Info, Rows, JDIMENSION(Count));
    }
    jpeg_finish_decompress(Info);
}

// ---- one band of a picture decoded in bands (JpegBands.cpp) ----------------------------------

struct TBandContext {
    TReadContext Read;
    TJpegBand* Band;
    const std::atomic<bool>* Stop;
    const std::function<bool()>* AfterBatch;
    JDIMENSION First;  // the band's rows as this decoder counts them
    JDIMENSION End;
    JDIMENSION Offset;  // the picture's row of this decoder's first
    JDIMENSION Height;  // the picture's
    bool Stopped = false;
    TJpegBandSplit* Claims = nullptr;  // the first of two bands takes its rows through it
};

// Skips to the band's first row a few row groups at a time, so that progress shows and a stop is
// seen, then decodes its rows. The last band reads the file on to its end marker. Holds nothing
// that needs destroying: a libjpeg error leaves this frame by longjmp.
void BandStep(void* C)
{
    auto* Ctx = static_cast<TBandContext*>(C);
    j_decompress_ptr Info = &Ctx->Read.D->Info;
    TJpegBand& Band = *Ctx->Band;
    jpeg_start_decompress(Info);
    if (Info->output_components != 3)
        ERREXIT(Info, JERR_CONVERSION_NOTIMPL);
    const JDIMENSION First = Ctx->First;
    const JDIMENSION End = std::min(Ctx->End, Info->output_height);
    constexpr JDIMENSION SkipChunk = 256;
    while (Info->output_scanline < First) {
        if (Ctx->Stop->load(std::memory_order_relaxed) || !(*Ctx->AfterBatch)()) {
            Ctx->Stopped = true;
            return;
        }
        jpeg_skip_scanlines(Info, std::min(SkipChunk, First - Info->output_scanline));
        Band.Skipped.store(int(Ctx->Offset + Info->output_scanline), std::memory_order_relaxed);
    }
    constexpr int Batch = 16;
    JSAMPROW Rows[Batch];
    while (Info->output_scanline < End) {
        if (Ctx->Stop->load(std::memory_order_relaxed) || !(*Ctx->AfterBatch)()) {
            Ctx->Stopped = true;
            return;
        }
        const JDIMENSION Row = Info->output_scanline + Ctx->Offset;
        int Count = int(std::min<JDIMENSION>(Batch, End - Info->output_scanline));
        if (Ctx->Claims && (Count = Ctx->Claims->Claim(int(Row), Count)) == 0)
            return;  // the band below starts here
        PrefaultRows(&Ctx->Read, Row + JDIMENSION(Count), Ctx->Height);
        for (int I = 0; I < Count; ++I)
            Rows[I] = Ctx->Read.Bits + qsizetype(Row + JDIMENSION(I)) * Ctx->Read.Stride;
        jpeg_read_scanlines(Info, Rows, JDIMENSION(Count));
        Band.Decoded.store(int(Info->output_scanline - First), std::memory_order_relaxed);
    }
    if (End == Info->output_height)
        jpeg_finish_decompress(Info);
}

// ---- a band whose decoder starts at its own row group ----------------------------------------

// The spliced stream: its head from memory, then the rest of the mapped file.
struct TSpliceSource {
    jpeg_source_mgr Pub;  // first
    const JOCTET* Tail;
    std::size_t TailSize;
    bool TailGiven = false;
};

boolean FillSplice(j_decompress_ptr Info)
{
    auto* Src = reinterpret_cast<TSpliceSource*>(Info->src);
    // As with the file itself: a scan cut short is an error, not an end marker made up.
    if (Src->TailGiven || Src->TailSize == 0)
        ERREXIT(Info, JERR_INPUT_EOF);
    Src->TailGiven = true;
    Src->Pub.next_input_byte = Src->Tail;
    Src->Pub.bytes_in_buffer = Src->TailSize;
    return TRUE;
}

struct THeaderOnly {
    TDecompressor* D;
    const JOCTET* Data;
    unsigned long Size;
};

void ReadMemoryHeaderStep(void* C)
{
    auto* Ctx = static_cast<THeaderOnly*>(C);
    j_decompress_ptr Info = &Ctx->D->Info;
    jpeg_create_decompress(Info);
    jpeg_mem_src(Info, Ctx->Data, Ctx->Size);
    jpeg_read_header(Info, TRUE);
}

void ReadSplicedHeaderStep(void* C)
{
    auto* Ctx = static_cast<TReadContext*>(C);
    j_decompress_ptr Info = &Ctx->D->Info;
    jpeg_create_decompress(Info);
    Info->src = Ctx->Src;
    jpeg_read_header(Info, TRUE);
    Info->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(Info);
}

// How a band of this file reaches its first row: from a restart marker, by walking the codes
// above, or by the decoder's own skipping when the file is not one of a single baseline
// Huffman-coded scan.
TJpegSkip SkipOf(const jpeg_decompress_struct& Info)
{
    if (Info.progressive_mode || Info.arith_code || Info.data_precision != 8
        || Info.comps_in_scan != Info.num_components)
        return TJpegSkip::Decoded;
    return Info.restart_interval != 0 ? TJpegSkip::Restarts : TJpegSkip::Walked;
}

THuffmanTable HuffmanTableOf(const JHUFF_TBL& Table)
{
    THuffmanTable Huffman;
    std::size_t Count = 0;
    for (int L = 1; L <= 16; ++L) {
        Huffman.Counts[std::size_t(L)] = Table.bits[L];
        Count += Table.bits[L];
    }
    Huffman.Symbols.assign(Table.huffval, Table.huffval + std::min<std::size_t>(Count, 256));
    return Huffman;
}

// The scan's layout as the decoder read it from the header, for a file of one baseline
// Huffman-coded scan without restart markers; McuRows: rows of MCUs a row group.
std::optional<TJpegSpliceSource> SpliceSourceOf(const jpeg_decompress_struct& Info, const JOCTET* Data,
                                                std::size_t Size, int& McuRows)
{
    if (SkipOf(Info) == TJpegSkip::Decoded || Info.comps_in_scan < 1 || Info.comps_in_scan > 4)
        return std::nullopt;
    TJpegSpliceSource S;
    S.Data = Data;
    S.Size = Size;
    S.ScanStart = std::size_t(Info.src->next_input_byte - Data);
    S.Width = int(Info.image_width);
    S.Height = int(Info.image_height);
    for (int I = 0; I < Info.comps_in_scan; ++I) {
        const jpeg_component_info* C = Info.cur_comp_info[I];
        // The header states table numbers the decoder checks only when it starts.
        if (C->dc_tbl_no < 0 || C->dc_tbl_no >= NUM_HUFF_TBLS || C->ac_tbl_no < 0 || C->ac_tbl_no >= NUM_HUFF_TBLS)
            return std::nullopt;
        const JHUFF_TBL* Dc = Info.dc_huff_tbl_ptrs[C->dc_tbl_no];
        const JHUFF_TBL* Ac = Info.ac_huff_tbl_ptrs[C->ac_tbl_no];
        if (!Dc || !Ac)
            return std::nullopt;
        S.Layout.Dc.push_back(HuffmanTableOf(*Dc));
        S.Layout.Ac.push_back(HuffmanTableOf(*Ac));
        S.DcSlots.push_back(C->dc_tbl_no);
        const int Blocks = Info.comps_in_scan == 1 ? 1 : C->h_samp_factor * C->v_samp_factor;
        for (int B = 0; B < Blocks; ++B)
            S.Layout.McuBlocks.push_back({I});
    }
    if (S.Layout.McuBlocks.size() > 10)
        return std::nullopt;
    if (Info.comps_in_scan == 1) {
        S.Layout.McusPerRow = Info.cur_comp_info[0]->width_in_blocks;
        McuRows = Info.cur_comp_info[0]->v_samp_factor;
    } else {
        const std::int64_t McuWidth = std::int64_t(Info.max_h_samp_factor) * DCTSIZE;
        S.Layout.McusPerRow = (std::int64_t(Info.image_width) + McuWidth - 1) / McuWidth;
        McuRows = 1;
    }
    return S;
}

// Rows of MCUs in the whole scan, as WalkScanRows counts them.
std::int64_t ScanMcuRows(const jpeg_decompress_struct& Info)
{
    if (Info.comps_in_scan == 1)
        return Info.cur_comp_info[0]->height_in_blocks;
    const std::int64_t GroupRows = std::int64_t(Info.max_v_samp_factor) * DCTSIZE;
    return (std::int64_t(Info.image_height) + GroupRows - 1) / GroupRows;
}

enum TSpliceOutcome { soDone, soStopped, soNotHere };

// The file in memory, read rather than mapped: a file cut short by another program while it is
// read is then an error, not a bus error. Nothing when it cannot be had.
std::unique_ptr<std::uint8_t[]> ReadWholeFile(QFile& File, qint64 FileSize)
{
    std::unique_ptr<std::uint8_t[]> Bytes;
    try {
        Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(FileSize));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (File.read(reinterpret_cast<char*>(Bytes.get()), FileSize) != FileSize)
        return nullptr;
    return Bytes;
}

// The spliced stream as the decoder's source: its head, then the file's bytes from TailFrom.
TSpliceSource SpliceSourceFor(const TJpegSplice& Splice, const std::uint8_t* Data, std::size_t Size)
{
    TSpliceSource Src{};
    Src.Pub.next_input_byte = Splice.Head.data();
    Src.Pub.bytes_in_buffer = Splice.Head.size();
    Src.Pub.init_source = InitSource;
    Src.Pub.fill_input_buffer = FillSplice;
    Src.Pub.skip_input_data = SkipInputData;
    Src.Pub.resync_to_restart = jpeg_resync_to_restart;
    Src.Pub.term_source = TermSource;
    Src.Tail = Data + Splice.TailFrom;
    Src.TailSize = Size - Splice.TailFrom;
    return Src;
}

// Marks Band failed with the decoder's reason.
void BandFailed(TJpegBand& Band, const TDecompressor& D)
{
    Band.Failed = true;
    Band.Fault = D.Err.Fault;
    Band.Error = Reason(D.Err);
}

// The second of two bands: the splice at the first row group from which what is left below costs
// no more than what the first band has still to decode above it (JpegDecodeCost), settled with the
// first band; Band.First becomes that row. Nothing when no such row is found before the end: the
// split is then settled at the picture's end when rows were offered, and the first band decodes
// every row.
std::optional<TJpegFileSplice> SpliceWhereBalanced(const std::uint8_t* Data, std::size_t Size,
                                                   const TJpegTarget& Target, TJpegBand& Band,
                                                   const std::function<bool(int)>& Going)
{
    // The rows a band could start at so far and their bytes, for the first band's place.
    std::vector<std::pair<int, std::size_t>> Seen{{0, 0}};
    bool Bottom = false;
    const auto Choose = [&](int Row, std::size_t Byte) {
        if (!Going(Row))
            return TWalkStep::Abort;
        if (Row >= Target.Height) {
            Bottom = true;
            return TWalkStep::Abort;
        }
        Seen.emplace_back(Row, Byte);
        const auto Balanced = [&](int Taken) {
            const auto Above = std::upper_bound(Seen.begin(), Seen.end(), std::make_pair(Taken, std::size_t(-1)));
            const std::size_t TakenByte = std::prev(Above)->second;
            return JpegDecodeCost(Row - Taken, Target.Width, std::int64_t(Byte - TakenByte))
                >= JpegDecodeCost(Target.Height - Row, Target.Width, std::int64_t(Size - Byte));
        };
        if (!Band.Split->TrySettle(Row, Balanced))
            return TWalkStep::Go;
        Band.First = Row;
        return TWalkStep::Here;
    };
    std::optional<TJpegFileSplice> Found = SpliceJpegFileWhere(Data, Size, Choose, TSpliceBelow::Trusted);
    // A file with restart markers may offer no row at all: then the band starts where it was planned.
    if (!Found && Bottom && Seen.size() > 1)
        Band.First = Band.Split->Settle(Target.Height);
    return Found;
}

// Decodes the band with a decoder that starts one row group above it, from a stream spliced
// together after walking the scan's codes to that group: the decoder needs that group's rows
// for the band's first rows, and none above. soNotHere when the file is not one this can do or
// its codes could not be walked; the decoder's own skipping then has to do.
TSpliceOutcome DecodeSplicedBand(QFile& File, const TJpegTarget& Target, TJpegBand& Band, const std::atomic<bool>& Stop,
                                 const std::function<bool()>& AfterBatch)
{
    const qint64 FileSize = File.size();
    if (FileSize <= 0 || Band.First == 0)
        return soNotHere;
    const std::unique_ptr<std::uint8_t[]> Bytes = ReadWholeFile(File, FileSize);
    if (!Bytes)
        return soNotHere;
    const std::size_t Size = std::size_t(FileSize);
    auto Going = [&](int Rows) {
        Band.Skipped.store(Rows, std::memory_order_relaxed);
        return !Stop.load(std::memory_order_relaxed) && AfterBatch();
    };
    // Trusted below: see TSpliceBelow.
    const std::optional<TJpegFileSplice> Found =
        Band.Split ? SpliceWhereBalanced(Bytes.get(), Size, Target, Band, Going)
                   : SpliceJpegFile(Bytes.get(), Size, Band.First, Going, TSpliceBelow::Trusted);
    if (Stop.load(std::memory_order_relaxed))
        return soStopped;
    if (!Found || Found->Width != Target.Width || Found->Height != Target.Height)
        return soNotHere;

    TSpliceSource Src = SpliceSourceFor(Found->Splice, Bytes.get(), Size);
    TDecompressor D;
    const qsizetype Page = qsizetype(sysconf(_SC_PAGESIZE));
    const JDIMENSION Offset = JDIMENSION(Found->FromRow);
    TBandContext Ctx{{&D, &Src.Pub, Target.Bits, Target.Stride, Target.Prefault,
                      qsizetype(Band.First) * Target.Stride / Page * Page},
                     &Band,
                     &Stop,
                     &AfterBatch,
                     JDIMENSION(Band.First) - Offset,
                     JDIMENSION(Band.End) - Offset,
                     Offset,
                     JDIMENSION(Target.Height)};
    if (!RunStep(D.Err, ReadSplicedHeaderStep, &Ctx.Read)) {
        BandFailed(Band, D);
        return soDone;
    }
    if (D.Info.output_width != JDIMENSION(Target.Width) || D.Info.output_height != JDIMENSION(Found->Splice.Height))
        return soNotHere;
    if (!RunStep(D.Err, BandStep, &Ctx))
        BandFailed(Band, D);
    else if (Ctx.Stopped)
        Band.Failed = true;
    return soDone;
}

// ---- writing ---------------------------------------------------------------------------------

struct TDestination {
    jpeg_destination_mgr Pub;  // first
    QIODevice* Device;
    TEarlyWriteback* Writeback;
    JOCTET Buffer[BufferSize];
};

void InitDestination(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TDestination*>(Info->dest);
    Dst->Pub.next_output_byte = Dst->Buffer;
    Dst->Pub.free_in_buffer = BufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TDestination*>(Info->dest);
    if (Dst->Device->write(reinterpret_cast<const char*>(Dst->Buffer), qint64(BufferSize)) != qint64(BufferSize))
        ERREXIT(Info, JERR_FILE_WRITE);
    Dst->Writeback->Written(qint64(BufferSize));
    Dst->Pub.next_output_byte = Dst->Buffer;
    Dst->Pub.free_in_buffer = BufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TDestination*>(Info->dest);
    const qint64 Count = qint64(BufferSize - Dst->Pub.free_in_buffer);
    if (Count > 0 && Dst->Device->write(reinterpret_cast<const char*>(Dst->Buffer), Count) != Count)
        ERREXIT(Info, JERR_FILE_WRITE);
}

struct TWriteContext {
    TCompressor* C;
    TDestination* Dst;
    const QImage* Image;
    int Quality;
    bool Progressive;
};

void CreateCompressStep(void* C)
{
    auto* Ctx = static_cast<TWriteContext*>(C);
    jpeg_create_compress(&Ctx->C->Info);
}

void EncodeStep(void* C)
{
    auto* Ctx = static_cast<TWriteContext*>(C);
    j_compress_ptr Info = &Ctx->C->Info;
    Info->dest = &Ctx->Dst->Pub;
    Info->image_width = JDIMENSION(Ctx->Image->width());
    Info->image_height = JDIMENSION(Ctx->Image->height());
    Info->input_components = 3;
    Info->in_color_space = JCS_RGB;
    jpeg_set_defaults(Info);
    jpeg_set_quality(Info, Ctx->Quality, TRUE);
    if (Ctx->Progressive)
        jpeg_simple_progression(Info);
    jpeg_start_compress(Info, TRUE);
    // libjpeg only reads the rows it is given.
    while (Info->next_scanline < Info->image_height) {
        JSAMPROW Row = const_cast<JSAMPROW>(Ctx->Image->constScanLine(int(Info->next_scanline)));
        jpeg_write_scanlines(Info, &Row, 1);
    }
    jpeg_finish_compress(Info);
}

// ---- the picture's memory ---------------------------------------------------------------------

#ifdef MAP_POPULATE
struct TMapping {
    void* Address;
    std::size_t Length;
};

void Unmap(void* Info)
{
    auto* M = static_cast<TMapping*>(Info);
    munmap(M->Address, M->Length);
    delete M;
}
#endif

// A Format_RGB888 image for the decoder to fill. A large one is a mapping of our own, whose pages
// the decoder asks for ahead of its rows (PrefaultRows): one fault per page costs a big picture a
// sixth of its decode time. Mapped is set when that is so.
QImage NewPicture(int Width, int Height, bool& Mapped)
{
    Mapped = false;
#ifdef MAP_POPULATE
    const qsizetype Stride = (qsizetype(Width) * 3 + 3) & ~qsizetype(3);
    const std::size_t Length = std::size_t(Stride) * std::size_t(Height);
    if (Length >= (std::size_t(4) << 20)) {
        // On a boundary of the kernel's large pages, which it may then use: a fault and a page
        // table entry per 2 MB instead of per 4 KB, a tenth of the time it takes to hand the
        // picture its memory.
        constexpr std::size_t Large = std::size_t(2) << 20;
        const std::size_t Reserved = Length + Large;
        void* Address = mmap(nullptr, Reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Address != MAP_FAILED) {
            auto* Info = new TMapping{Address, Reserved};
            auto* Bits =
                reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(Address) + Large - 1) & ~(Large - 1));
#ifdef MADV_HUGEPAGE
            madvise(Bits, Length, MADV_HUGEPAGE);  // a hint; without it the pages are small
#endif
            QImage Image(Bits, Width, Height, Stride, QImage::Format_RGB888, Unmap, Info);
            if (!Image.isNull()) {
                Mapped = true;
                return Image;
            }
            Unmap(Info);
        }
    }
#endif
    return QImage(Width, Height, QImage::Format_RGB888);
}

// The orientation the first Exif segment states. The saved segments go with the decoder's image
// memory when the decode finishes, so this is asked right after the header.
int OrientationOf(const jpeg_decompress_struct& Info)
{
    for (jpeg_saved_marker_ptr M = Info.marker_list; M; M = M->next)
        if (M->marker == JPEG_APP0 + 1 && M->data_length >= 6 && std::memcmp(M->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(M->data, M->data_length);
    return 1;
}

// The picture as a photo viewer shows it.
QImage Upright(QImage Image, int Orientation, const QString& FileName)
{
    if (Orientation == 1)
        return Image;
    try {
        return OrientedPicture(Image, Orientation);
    } catch (const std::bad_alloc&) {
        Refuse(FileName, TPictureFault::TooLarge,
               QStringLiteral("недостаточно памяти, чтобы повернуть изображение %1 x %2 точек")
                   .arg(Image.width())
                   .arg(Image.height()));
    }
}

}  // namespace

std::optional<TJpegFileSplice> SpliceJpegFile(const std::uint8_t* Data, std::size_t Size, int Row,
                                              const std::function<bool(int)>& Going, TSpliceBelow Below)
{
    TDecompressor Header;
    THeaderOnly HeaderCtx{&Header, Data, static_cast<unsigned long>(Size)};
    if (!RunStep(Header.Err, ReadMemoryHeaderStep, &HeaderCtx))
        return std::nullopt;
    int McuRows = 1;
    const std::optional<TJpegSpliceSource> Source = SpliceSourceOf(Header.Info, Data, Size, McuRows);
    const int GroupRows = Header.Info.max_v_samp_factor * DCTSIZE;
    if (!Source || Row % GroupRows != 0)
        return std::nullopt;
    // The group above Row: its rows' first need that group's last.
    std::int64_t Groups = Row / GroupRows - 1;
    if (Groups < 1)
        return std::nullopt;
    auto Found = [&](std::optional<TJpegSplice> Splice) -> std::optional<TJpegFileSplice> {
        if (!Splice)
            return std::nullopt;
        return TJpegFileSplice{std::move(*Splice), int(Header.Info.image_width), int(Header.Info.image_height),
                               int(Groups * GroupRows), GroupRows};
    };
    if (Header.Info.restart_interval != 0) {
        // The nearest group above that starts right after a restart marker a multiple of eight
        // markers in; the decoder passes over the groups between.
        const std::int64_t McusPerGroup = Source->Layout.McusPerRow * McuRows;
        const std::int64_t Interval = Header.Info.restart_interval;
        while (Groups >= 1 && (Groups * McusPerGroup) % (8 * Interval) != 0)
            --Groups;
        if (Groups < 1)
            return std::nullopt;
        const std::optional<std::size_t> After =
            FindRestart(Data, Size, Source->ScanStart, Groups * McusPerGroup / Interval);
        if (!After || (Going && !Going(int(Groups * GroupRows))))
            return std::nullopt;
        return Found(SpliceJpegAtRestart(*Source, Groups, GroupRows, *After));
    }
    const std::optional<TScanPoint> At =
        WalkScanRows(Data, Size, Source->ScanStart, Source->Layout, Groups * McuRows,
                     [&](std::int64_t Rows) { return !Going || Going(int(Rows / McuRows * GroupRows)); });
    if (!At)
        return std::nullopt;
    std::optional<TJpegFileSplice> Spliced = Found(SpliceJpeg(*Source, Groups, GroupRows, *At));
    // The codes added must not meet a code no table has below: the whole scan walks, or no splice.
    if (Spliced && Spliced->Splice.CodesAdded && Below == TSpliceBelow::Walked
        && !WalkScanRows(Data, Size, Source->ScanStart, Source->Layout, ScanMcuRows(Header.Info), nullptr))
        return std::nullopt;
    return Spliced;
}

namespace {

// The restart markers' places a multiple of eight markers in that fall on a row group, from the top
// down, offered to Choose until it takes one; the decoder passes over next to nothing from there.
std::optional<TJpegSplice> ChooseRestart(const TJpegSpliceSource& Source, const jpeg_decompress_struct& Info,
                                         int McuRows, const TSpliceChooser& Choose, std::int64_t& Groups)
{
    const int GroupRows = Info.max_v_samp_factor * DCTSIZE;
    const std::int64_t McusPerGroup = Source.Layout.McusPerRow * McuRows;
    const std::int64_t Cycle = std::int64_t(RestartMarkerCycle) * Info.restart_interval;
    const std::int64_t Step = Cycle / std::gcd(McusPerGroup, Cycle);  // groups between such places
    std::size_t At = Source.ScanStart;
    for (Groups = Step;; Groups += Step) {
        const std::int64_t Row = (Groups + 1) * GroupRows;
        if (Row >= std::int64_t(Info.image_height)) {
            Choose(int(Info.image_height), Source.Size);  // none taken: told of the end
            return std::nullopt;
        }
        const std::optional<std::size_t> After =
            FindRestart(Source.Data, Source.Size, At, Step * McusPerGroup / Info.restart_interval);
        if (!After)
            return std::nullopt;
        At = *After;
        const TWalkStep Answer = Choose(int(Row), At);
        if (Answer == TWalkStep::Abort)
            return std::nullopt;
        if (Answer == TWalkStep::Here)
            return SpliceJpegAtRestart(Source, Groups, GroupRows, At);
    }
}

}  // namespace

std::optional<TJpegFileSplice> SpliceJpegFileWhere(const std::uint8_t* Data, std::size_t Size,
                                                   const TSpliceChooser& Choose, TSpliceBelow Below)
{
    TDecompressor Header;
    THeaderOnly HeaderCtx{&Header, Data, static_cast<unsigned long>(Size)};
    if (!RunStep(Header.Err, ReadMemoryHeaderStep, &HeaderCtx))
        return std::nullopt;
    int McuRows = 1;
    const std::optional<TJpegSpliceSource> Source = SpliceSourceOf(Header.Info, Data, Size, McuRows);
    if (!Source)
        return std::nullopt;
    const jpeg_decompress_struct& Info = Header.Info;
    const int GroupRows = Info.max_v_samp_factor * DCTSIZE;
    std::int64_t Groups = 0;
    std::optional<TJpegSplice> Splice;
    if (Info.restart_interval != 0) {
        Splice = ChooseRestart(*Source, Info, McuRows, Choose, Groups);
    } else {
        // The stream starts one group above the band: its rows' first need that group's last.
        const auto Step = [&](std::int64_t Rows, std::size_t Byte) {
            if (Rows % McuRows != 0 || Rows < McuRows)
                return TWalkStep::Go;
            Groups = Rows / McuRows;
            const std::int64_t Row = (Groups + 1) * GroupRows;
            if (Row < std::int64_t(Info.image_height))
                return Choose(int(Row), Byte);
            Choose(int(Info.image_height), Size);  // none taken: told of the end
            return TWalkStep::Abort;
        };
        const std::optional<TScanPoint> At =
            WalkScanUntil(Data, Size, Source->ScanStart, Source->Layout, ScanMcuRows(Info), Step);
        if (At)
            Splice = SpliceJpeg(*Source, Groups, GroupRows, *At);
        if (Splice && Splice->CodesAdded && Below == TSpliceBelow::Walked
            && !WalkScanRows(Data, Size, Source->ScanStart, Source->Layout, ScanMcuRows(Info), nullptr))
            return std::nullopt;
    }
    if (!Splice)
        return std::nullopt;
    return TJpegFileSplice{std::move(*Splice), int(Info.image_width), int(Info.image_height), int(Groups * GroupRows),
                           GroupRows};
}

void DecodeJpegBand(const QString& FileName, const TJpegTarget& Target, TJpegBand& Band, const std::atomic<bool>& Stop,
                    const std::function<bool()>& AfterBatch)
{
    if (Band.First >= Target.Height)
        return;  // the band above took every row
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Band.Failed = true;
        Band.Fault = TPictureFault::Unreadable;
        Band.Error = DeviceErrorText(File);
        return;
    }
    switch (DecodeSplicedBand(File, Target, Band, Stop, AfterBatch)) {
    case soDone: return;
    case soStopped: Band.Failed = true; return;
    case soNotHere:
        // The second of two bands starts where it can, below every row the first has taken.
        if (Band.Split && Band.First > 0)
            Band.First = Band.Split->Settle(Band.First);
        if (Band.First >= Target.Height)
            return;
        if (!File.seek(0)) {
            Band.Failed = true;
            Band.Fault = TPictureFault::Unreadable;
            Band.Error = DeviceErrorText(File);
            return;
        }
        break;
    }
    TDecompressor D;
    const std::unique_ptr<TSource> Src = NewSource(File);
    // Pages before the band's first row are the band above's to ask for.
    const qsizetype Page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype Prefaulted = qsizetype(Band.First) * Target.Stride / Page * Page;
    TBandContext Ctx{{&D, &Src->Pub, Target.Bits, Target.Stride, Target.Prefault, Prefaulted},
                     &Band,
                     &Stop,
                     &AfterBatch,
                     JDIMENSION(Band.First),
                     JDIMENSION(Band.End),
                     0,
                     JDIMENSION(Target.Height)};
    if (Band.Split && Band.First == 0)
        Ctx.Claims = Band.Split;
    if (!RunStep(D.Err, CreateDecompressStep, &Ctx.Read) || !RunStep(D.Err, ReadHeaderStep, &Ctx.Read)) {
        BandFailed(Band, D);
        return;
    }
    if (D.Info.output_width != JDIMENSION(Target.Width) || D.Info.output_height != JDIMENSION(Target.Height)) {
        Band.Failed = true;
        Band.Fault = TPictureFault::Damaged;
        Band.Error = QStringLiteral("файл изменился во время чтения");
        return;
    }
    if (!RunStep(D.Err, BandStep, &Ctx))
        BandFailed(Band, D);
    else if (Ctx.Stopped)
        Band.Failed = true;
}

QImage ReadJpegFile(const QString& FileName, TCodecProgress* Service)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        Refuse(FileName, TPictureFault::Unreadable, DeviceErrorText(File));

    TDecompressor D;
    const std::unique_ptr<TSource> Src = NewSource(File);

    TReadContext Ctx{&D, &Src->Pub, nullptr, 0};
    if (!RunStep(D.Err, CreateDecompressStep, &Ctx) || !RunStep(D.Err, ReadHeaderStep, &Ctx))
        Refuse(FileName, D.Err.Fault, Reason(D.Err));

    const int Orientation = OrientationOf(D.Info);
    const std::int64_t Width = D.Info.output_width;
    const std::int64_t Height = D.Info.output_height;
    if (Width * Height > MaxPicturePixels)
        Refuse(
            FileName, TPictureFault::TooLarge,
            QStringLiteral("%1 x %2 точек, допустимо не больше %3 точек").arg(Width).arg(Height).arg(MaxPicturePixels));

    QImage Image;
    bool Mapped = false;
    try {
        Image = NewPicture(int(Width), int(Height), Mapped);
    } catch (const std::bad_alloc&) {
        Image = QImage();
    }
    if (Image.isNull())
        Refuse(FileName, TPictureFault::TooLarge,
               QStringLiteral("недостаточно памяти для изображения %1 x %2 точек").arg(Width).arg(Height));
    Ctx.Bits = Image.bits();
    Ctx.Stride = Image.bytesPerLine();
    Ctx.Prefault = Mapped;

    // A large picture is decoded in bands, one per core; a file of several scans is read into a
    // store of the whole picture's coefficients first, which each band would need whole.
    const int Bands =
        D.Info.out_color_space == JCS_RGB ? JpegBandCount(Width, Height, jpeg_has_multiple_scans(&D.Info) != FALSE) : 1;
    if (Bands > 1) {
        const TJpegTarget Target{Ctx.Bits, Ctx.Stride, int(Width), int(Height), Mapped};
        const TJpegBandsResult Result =
            DecodeJpegInBands(FileName, Target, Bands, D.Info.max_v_samp_factor * DCTSIZE,
                              JpegSkipCost(File.size(), Width, Height, SkipOf(D.Info)), Service);
        if (!Result.Error.isEmpty())
            Refuse(FileName, Result.Fault, Result.Error);
        return Upright(std::move(Image), Orientation, FileName);
    }

    TJpegScanBound Bound;
    Bound.Start(&D.Info);
    TProgressScope Progress(reinterpret_cast<j_common_ptr>(&D.Info), Service, &Bound);
    const bool Ok = RunStep(D.Err, DecodeStep, &Ctx);
    Progress.RethrowHandlerFailure();
    if (!Ok)
        Refuse(FileName, D.Err.Fault, Reason(D.Err));
    Progress.Finished();
    return Upright(std::move(Image), Orientation, FileName);
}

void WriteJpegFile(const QString& FileName, const QImage& Image, int Quality, bool Progressive, TCodecProgress* Service)
{
    if (Image.format() != QImage::Format_RGB888)
        Fail(FileName, QStringLiteral("изображение не 24-битное"));

    TAtomicFile File(FileName);
    if (!File.Open())
        Fail(FileName, File.ErrorString());

    // A JPEG is a tenth of the picture's size or less: its bytes go to the disk a few megabytes
    // at a time.
    TEarlyWriteback Writeback(File.Device(), qint64(2) << 20);
    const int Bands = Progressive ? 1 : JpegWriteBandCount(Image.width(), Image.height());
    if (Bands > 1) {
        const QString Error =
            WriteJpegInBands(File.Device(), Image, std::clamp(Quality, 1, 100), Bands, Service, &Writeback);
        if (!Error.isEmpty())
            Fail(FileName, Error);
        if (!File.Commit())
            Fail(FileName, File.ErrorString());
        return;
    }

    TCompressor C;
    auto Dst = std::make_unique<TDestination>();
    Dst->Device = &File.Device();
    Dst->Writeback = &Writeback;
    Dst->Pub.init_destination = InitDestination;
    Dst->Pub.empty_output_buffer = EmptyOutputBuffer;
    Dst->Pub.term_destination = TermDestination;

    TWriteContext Ctx{&C, Dst.get(), &Image, std::clamp(Quality, 1, 100), Progressive};
    if (!RunStep(C.Err, CreateCompressStep, &Ctx))
        Fail(FileName, Reason(C.Err));
    {
        TProgressScope Progress(reinterpret_cast<j_common_ptr>(&C.Info), Service);
        const bool Ok = RunStep(C.Err, EncodeStep, &Ctx);
        Progress.RethrowHandlerFailure();
        if (!Ok) {
            // The temporary file goes with File, uncommitted.
            const QString Detail = File.Failed() ? File.ErrorString() : QString();
            Fail(FileName,
                 Detail.isEmpty() ? Reason(C.Err) : Reason(C.Err) + QStringLiteral(" (") + Detail + QLatin1Char(')'));
        }
        Progress.Finished();
    }
    if (!File.Commit())
        Fail(FileName, File.ErrorString());
}
