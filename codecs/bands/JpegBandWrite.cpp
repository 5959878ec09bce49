#include "codecs/bands/JpegBandWrite.h"

#include "codecs/bands/BandProgress.h"
#include "codecs/EarlyWriteback.h"
#include "codecs/bands/JpegBands.h"
#include "codecs/JpegCodec.h"
#include "codecs/bands/JpegMarkers.h"
#include "codecs/bands/JpegSplice.h"
#include "codecs/SystemReason.h"

#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <jerror.h>

namespace {

// Below this a picture encodes in a few tens of milliseconds: threads would not pay.
constexpr std::int64_t MinBandedPixels = std::int64_t(4) << 20;
constexpr int MaxBands = 4;
// The rows of MCUs libjpeg's defaults make for a colour picture (2 x 2 luminance blocks an MCU).
constexpr int GroupRows = 16;

// An encoder's output in memory, grown as needed.
struct TMemoryDestination {
    jpeg_destination_mgr Pub;  // first
    std::vector<JOCTET> Bytes;
    std::size_t Used = 0;
};

void InitMemory(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TMemoryDestination*>(Info->dest);
    Dst->Pub.next_output_byte = Dst->Bytes.data();
    Dst->Pub.free_in_buffer = Dst->Bytes.size();
}

boolean GrowMemory(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TMemoryDestination*>(Info->dest);
    const std::size_t Had = Dst->Bytes.size();
    try {
        Dst->Bytes.resize(Had * 2);
    } catch (const std::bad_alloc&) {
        ERREXIT(Info, JERR_OUT_OF_MEMORY);  // no exception may cross libjpeg's frames
    }
    Dst->Pub.next_output_byte = Dst->Bytes.data() + Had;
    Dst->Pub.free_in_buffer = Dst->Bytes.size() - Had;
    return TRUE;
}

void TermMemory(j_compress_ptr Info)
{
    auto* Dst = reinterpret_cast<TMemoryDestination*>(Info->dest);
    Dst->Used = Dst->Bytes.size() - Dst->Pub.free_in_buffer;
}

// One band: rows [First, End) of the picture, encoded as a picture of their own.
struct TWriteBand {
    int First = 0;
    int End = 0;
    std::atomic<int> Written{0};
    TMemoryDestination Dst;
    bool Failed = false;
    QString Error;
};

struct TBandEncode {
    TCompressor* C;
    TWriteBand* Band;
    const QImage* Image;
    int Quality;
    const std::atomic<bool>* Stop;
    const std::function<bool()>* AfterBatch;  // after each row group; false stops the band
    bool Stopped = false;
};

void EncodeBandStep(void* P)
{
    auto* Ctx = static_cast<TBandEncode*>(P);
    j_compress_ptr Info = &Ctx->C->Info;
    TWriteBand& Band = *Ctx->Band;
    jpeg_create_compress(Info);
    Info->dest = &Band.Dst.Pub;
    Info->image_width = JDIMENSION(Ctx->Image->width());
    Info->image_height = JDIMENSION(Band.End - Band.First);
    Info->input_components = 3;
    Info->in_color_space = JCS_RGB;
    jpeg_set_defaults(Info);
    jpeg_set_quality(Info, Ctx->Quality, TRUE);
    Info->restart_in_rows = 1;
    jpeg_start_compress(Info, TRUE);
    if (Info->max_v_samp_factor * DCTSIZE != GroupRows)
        ERREXIT(Info, JERR_NOT_COMPILED);  // the bands were planned for other row groups
    while (Info->next_scanline < Info->image_height) {
        if (Info->next_scanline % GroupRows == 0
            && (Ctx->Stop->load(std::memory_order_relaxed) || !(*Ctx->AfterBatch)())) {
            Ctx->Stopped = true;
            return;
        }
        // libjpeg only reads the rows it is given.
        JSAMPROW Row = const_cast<JSAMPROW>(Ctx->Image->constScanLine(Band.First + int(Info->next_scanline)));
        jpeg_write_scanlines(Info, &Row, 1);
        Band.Written.store(int(Info->next_scanline), std::memory_order_relaxed);
    }
    jpeg_finish_compress(Info);
}

// Encodes one band; Band.Failed, with an Error unless it was told to stop.
void EncodeBand(TWriteBand& Band, const QImage& Image, int Quality, const std::atomic<bool>& Stop,
                const std::function<bool()>& AfterBatch)
{
    try {
        Band.Dst.Bytes.resize(std::size_t(1) << 20);
    } catch (const std::bad_alloc&) {
        Band.Failed = true;
        Band.Error = QStringLiteral("недостаточно памяти");
        return;
    }
    Band.Dst.Pub.init_destination = InitMemory;
    Band.Dst.Pub.empty_output_buffer = GrowMemory;
    Band.Dst.Pub.term_destination = TermMemory;
    TCompressor C;
    TBandEncode Ctx{&C, &Band, &Image, Quality, &Stop, &AfterBatch};
    if (!RunStep(C.Err, EncodeBandStep, &Ctx)) {
        Band.Failed = true;
        Band.Error = Reason(C.Err);
    } else if (Ctx.Stopped) {
        Band.Failed = true;
    }
}

}  // namespace

int JpegWriteBandCount(int Width, int Height)
{
    // A picture too large for the format is the single encoder's to refuse: bands of it would each
    // be small enough, and the joined header could not hold its height.
    if (std::int64_t(Width) * Height < MinBandedPixels || Width > JPEG_MAX_DIMENSION || Height > JPEG_MAX_DIMENSION)
        return 1;
    return int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, MaxBands));
}

namespace {

using TWriteBands = std::vector<std::unique_ptr<TWriteBand>>;

// Bands start a multiple of eight rows of MCUs apart, so that each one's restart markers run on
// from the band above's.
TWriteBands MakeWriteBands(int Height, int Count)
{
    const std::vector<int> Starts = JpegBandStarts(Height, Count, RestartMarkerCycle * GroupRows, 0.0);
    TWriteBands Bands;
    for (std::size_t K = 0; K < Starts.size(); ++K) {
        auto Band = std::make_unique<TWriteBand>();
        Band->First = Starts[K];
        Band->End = K + 1 < Starts.size() ? Starts[K + 1] : Height;
        Bands.push_back(std::move(Band));
    }
    return Bands;
}

// Encodes every band: all but the first on threads of their own as far as threads are to be had,
// the rest here, the first reporting through Report. Returns once every band has stopped.
void EncodeBands(const TWriteBands& Bands, const QImage& Image, int Quality, std::atomic<bool>& Stop,
                 const std::function<bool()>& Report)
{
    static const std::function<bool()> NoReport = [] { return true; };
    // Joined on every way out.
    std::vector<std::jthread> Threads;
    for (std::size_t K = 1; K < Bands.size(); ++K) {
        TWriteBand* Band = Bands[K].get();
        try {
            Threads.emplace_back([&Image, Quality, &Stop, Band] {
                EncodeBand(*Band, Image, Quality, Stop, NoReport);
                if (Band->Failed)
                    Stop = true;
            });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the band is encoded here after the first
        }
    }
    for (std::size_t K = 0; K < Bands.size(); ++K) {
        if (K > 0 && K <= Threads.size())
            continue;
        if (Stop)
            break;
        EncodeBand(*Bands[K], Image, Quality, Stop, Report);
        if (Bands[K]->Failed)
            Stop = true;
    }
    for (std::jthread& T : Threads)
        T.join();
}

// Size bytes to Device in blocks, each one's writeback started; false when a write fails.
bool PutBytes(QIODevice& Device, TEarlyWriteback* Writeback, const JOCTET* Data, std::size_t Size)
{
    constexpr std::size_t Chunk = std::size_t(1) << 20;
    for (std::size_t At = 0; At < Size; At += Chunk) {
        const qint64 N = qint64(std::min(Chunk, Size - At));
        if (Device.write(reinterpret_cast<const char*>(Data + At), N) != N)
            return false;
        if (Writeback)
            Writeback->Written(N);
    }
    return true;
}

// The first band's header with the whole picture's height, then each band's data after a
// restart marker; only the last band's end marker stays. An empty string, or the reason.
QString JoinBands(QIODevice& Device, TEarlyWriteback* Writeback, const TWriteBands& Bands, int Height)
{
    const QString Unexpected = QStringLiteral("кодировщик записал заголовок неожиданного вида");
    std::vector<JOCTET>& Head = Bands[0]->Dst.Bytes;
    const std::optional<TJpegHeaderPlaces> First = FindJpegHeaderPlaces(Head.data(), Bands[0]->Dst.Used);
    if (!First)
        return Unexpected;
    Head[First->HeightAt] = JOCTET(Height >> 8);
    Head[First->HeightAt + 1] = JOCTET(Height & 0xFF);
    constexpr std::size_t MarkerSize = 2;
    for (std::size_t K = 0; K < Bands.size(); ++K) {
        const TMemoryDestination& Dst = Bands[K]->Dst;
        const std::optional<TJpegHeaderPlaces> Places = FindJpegHeaderPlaces(Dst.Bytes.data(), Dst.Used);
        const bool Last = K + 1 == Bands.size();
        if (!Places || Dst.Used < Places->ScanData + MarkerSize)
            return Unexpected;
        const std::size_t From = K == 0 ? 0 : Places->ScanData;
        const std::size_t To = Last ? Dst.Used : Dst.Used - MarkerSize;  // without the end marker
        if (!PutBytes(Device, Writeback, Dst.Bytes.data() + From, To - From))
            return DeviceErrorText(Device);
        if (Last)
            break;
        // Every band but the first starts a multiple of eight rows of MCUs in: the marker before
        // it is the eighth of its run.
        const int Restart = (Bands[K + 1]->First / GroupRows - 1) % RestartMarkerCycle;
        const JOCTET Marker[MarkerSize] = {MarkerPrefix, JOCTET(MarkerRst0 + Restart)};
        if (!PutBytes(Device, Writeback, Marker, MarkerSize))
            return DeviceErrorText(Device);
    }
    return {};
}

}  // namespace

QString WriteJpegInBands(QIODevice& Device, const QImage& Image, int Quality, int Count, TCodecProgress* Service,
                         TEarlyWriteback* Writeback)
{
    if (Image.width() > JPEG_MAX_DIMENSION || Image.height() > JPEG_MAX_DIMENSION)
        return QStringLiteral("изображение JPEG может быть не больше %1 точек по каждой стороне")
            .arg(JPEG_MAX_DIMENSION);
    const TWriteBands Bands = MakeWriteBands(Image.height(), Count);
    TBandProgress Progress(Service);
    std::atomic<bool> Stop{false};
    // The bar reaches 100 only once every band is through.
    const std::function<bool()> Report = [&] {
        long long Rows = 0;
        for (const auto& B : Bands)
            Rows += B->Written.load(std::memory_order_relaxed);
        if (Progress.Running(int(std::min<long long>(99, Rows * 100 / std::max(1, Image.height())))))
            return true;
        Stop = true;
        return false;
    };
    EncodeBands(Bands, Image, Quality, Stop, Report);
    Progress.RethrowHandlerFailure();
    for (const auto& B : Bands)
        if (B->Failed && !B->Error.isEmpty())
            return B->Error;
    for (const auto& B : Bands)
        if (B->Failed)
            return QStringLiteral("запись прервана");
    const QString Error = JoinBands(Device, Writeback, Bands, Image.height());
    if (!Error.isEmpty())
        return Error;
    Progress.Running(100);
    Progress.RethrowHandlerFailure();
    return {};
}
