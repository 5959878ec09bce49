#include "codecs/bands/JpegBands.h"

#include "codecs/bands/BandProgress.h"
#include "codecs/CodecProgress.h"
#include "codecs/SystemReason.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Below this a picture decodes in a few tens of milliseconds: threads would not pay.
constexpr std::int64_t MinBandedPixels = std::int64_t(4) << 20;
// Each further band skips more rows than the last; beyond four they gain little.
constexpr int MaxBands = 4;

// The other bands' threads, joined on every way out.
struct TBandThreads {
    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable Changed;
    int Running = 0;

    ~TBandThreads()
    {
        for (std::thread& T : Threads)
            if (T.joinable())
                T.join();
    }
    void Finished()
    {
        {
            std::lock_guard<std::mutex> Guard(Lock);
            --Running;
        }
        Changed.notify_all();
    }
};

}  // namespace

int TJpegBandSplit::Claim(int Row, int Want)
{
    std::lock_guard<std::mutex> Guard(FLock);
    const int Rows = std::clamp(FEnd - Row, 0, std::max(0, Want));
    FTaken = std::max(FTaken, Row + Rows);
    return Rows;
}

bool TJpegBandSplit::TrySettle(int Row, const std::function<bool(int Taken)>& Balanced)
{
    std::lock_guard<std::mutex> Guard(FLock);
    if (FSettled || Row < FTaken || Row >= FHeight || !Balanced(FTaken))
        return false;
    FEnd = Row;
    FSettled = true;
    return true;
}

int TJpegBandSplit::Settle(int Row)
{
    std::lock_guard<std::mutex> Guard(FLock);
    if (!FSettled) {
        const int Below = (FTaken + FAlign - 1) / FAlign * FAlign;
        FEnd = std::min(FHeight, std::max(Row, Below));
        FSettled = true;
    }
    return FEnd;
}

double JpegDecodeCost(std::int64_t Rows, std::int64_t Width, std::int64_t Bytes)
{
    // The prices JpegSkipCost gives for a decoded row: per pixel and per compressed bit.
    return 2.1 * double(Rows) * double(Width) + 1.3 * 8.0 * double(Bytes);
}

int JpegBandCount(std::int64_t Width, std::int64_t Height, bool MultipleScans)
{
    // A file of several scans is decoded from a whole-picture store of coefficients, which each
    // band would have to hold and fill from the whole file again.
    if (MultipleScans || Width * Height < MinBandedPixels)
        return 1;
    const unsigned Cores = std::thread::hardware_concurrency();
    return int(std::clamp<unsigned>(Cores, 1, MaxBands));
}

double JpegSkipCost(std::int64_t FileBytes, std::int64_t Width, std::int64_t Height, TJpegSkip How)
{
    // Measured with libjpeg-turbo on a 24 MP photo: about 2.1 ns a pixel for the inverse
    // transform, upsampling, colour conversion and the row's fresh memory, about 1.3 ns a
    // compressed bit for the entropy decoding; walking the codes alone takes about 0.62 ns a bit.
    const double BitsPerPixel = double(FileBytes) * 8.0 / double(std::max<std::int64_t>(1, Width * Height));
    const double Entropy = 1.3 * BitsPerPixel;  // as in JpegDecodeCost
    // From a restart marker only a few groups are passed over, whatever the band's start.
    const double Skip = How == TJpegSkip::Walked ? 0.62 * BitsPerPixel : How == TJpegSkip::Restarts ? 0.0 : Entropy;
    return std::clamp(Skip / (2.1 + Entropy), 0.05, 0.95);
}

std::vector<int> JpegBandStarts(int Height, int Count, int RowAlign, double SkipCost)
{
    // Band k takes T = SkipCost * First_k + (First_k+1 - First_k) for every k: the starts grow
    // by a factor (1 - SkipCost) each, T * (1 + q + ... + q^(k-1)) with q = 1 - SkipCost.
    const double Q = 1.0 - std::clamp(SkipCost, 0.0, 0.99);
    double Sum = 0;
    for (int K = 0; K < Count; ++K)
        Sum += std::pow(Q, K);
    const double T = Height / Sum;
    std::vector<int> Starts{0};
    double Partial = 0;
    const int Align = std::max(1, RowAlign);
    for (int K = 1; K < Count; ++K) {
        Partial += std::pow(Q, K - 1);
        const int Start = int(std::lround(T * Partial / Align)) * Align;
        if (Start > Starts.back() && Start < Height)
            Starts.push_back(Start);
    }
    return Starts;
}

namespace {

using TBandList = std::vector<std::unique_ptr<TJpegBand>>;

// The bands from their starts, and the work they make: a skipped row costs SkipCost of a decoded one.
TBandList MakeBands(const std::vector<int>& Starts, int Height, double SkipCost, double& TotalWork)
{
    TBandList Bands;
    TotalWork = 0;
    for (std::size_t K = 0; K < Starts.size(); ++K) {
        auto Band = std::make_unique<TJpegBand>();
        Band->First = Starts[K];
        Band->End = K + 1 < Starts.size() ? Starts[K + 1] : Height;
        TotalWork += SkipCost * Band->First + (Band->End - Band->First);
        Bands.push_back(std::move(Band));
    }
    return Bands;
}

// Decodes one band on a thread of its own, which stops the others when it fails.
void DecodeOnThread(const QString& FileName, const TJpegTarget& Target, TJpegBand& Band, std::atomic<bool>& Stop,
                    TBandThreads& Threads)
{
    static const std::function<bool()> NoCheck = [] { return true; };
    try {
        DecodeJpegBand(FileName, Target, Band, Stop, NoCheck);
    } catch (const std::exception& Error) {
        Band.Failed = true;
        Band.Error = ExceptionText(Error);
    } catch (...) {
        Band.Failed = true;
        Band.Error = QStringLiteral("неизвестная ошибка");
    }
    if (Band.Failed)
        Stop = true;
    Threads.Finished();
}

// Every band but the first on a thread of its own, as far as threads are to be had; how many.
std::size_t StartThreads(const QString& FileName, const TJpegTarget& Target, const TBandList& Bands,
                         std::atomic<bool>& Stop, TBandThreads& Threads)
{
    for (std::size_t K = 1; K < Bands.size(); ++K) {
        TJpegBand* Band = Bands[K].get();
        {
            std::lock_guard<std::mutex> Guard(Threads.Lock);
            ++Threads.Running;
        }
        try {
            Threads.Threads.emplace_back([&FileName, &Target, &Stop, &Threads, Band] {
                DecodeOnThread(FileName, Target, *Band, Stop, Threads);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this band and the rest are decoded here after the first.
            std::lock_guard<std::mutex> Guard(Threads.Lock);
            --Threads.Running;
            break;
        }
    }
    return Threads.Threads.size();
}

// Reports progress while the threads finish.
void WaitForThreads(TBandThreads& Threads, const std::function<bool()>& ReportProgress)
{
    std::unique_lock<std::mutex> Guard(Threads.Lock);
    while (Threads.Running > 0) {
        Threads.Changed.wait_for(Guard, std::chrono::milliseconds(20));
        Guard.unlock();
        ReportProgress();
        Guard.lock();
    }
}

// The first failing band's reason, or one for a stop with none.
std::optional<TJpegBandsResult> Failure(const TBandList& Bands)
{
    for (const auto& B : Bands)
        if (B->Failed && !B->Error.isEmpty())
            return TJpegBandsResult{B->Error, B->Fault};
    for (const auto& B : Bands)
        if (B->Failed)
            return TJpegBandsResult{QStringLiteral("чтение прервано"), TPictureFault::Damaged};
    return std::nullopt;
}

}  // namespace

TJpegBandsResult DecodeJpegInBands(const QString& FileName, const TJpegTarget& Target, int Count, int RowAlign,
                                   double SkipCost, TCodecProgress* Service)
{
    double TotalWork = 0;
    const TBandList Bands =
        MakeBands(JpegBandStarts(Target.Height, Count, RowAlign, SkipCost), Target.Height, SkipCost, TotalWork);
    // Two bands find their split as they go.
    TJpegBandSplit Split(Target.Height, RowAlign);
    if (Bands.size() == 2) {
        for (const auto& B : Bands)
            B->Split = &Split;
        Bands[0]->End = Target.Height;  // as far as it may take rows
    }
    TBandProgress Progress(Service);
    std::atomic<bool> Stop{false};
    auto ReportProgress = [&] {
        double Done = 0;
        for (const auto& B : Bands)
            Done += SkipCost * B->Skipped.load(std::memory_order_relaxed) + B->Decoded.load(std::memory_order_relaxed);
        // 100 only once every band is through.
        const bool Ok = Progress.Running(std::min(99, int(Done * 100.0 / TotalWork)));
        if (!Ok)
            Stop = true;
        return Ok;
    };
    {
        TBandThreads Threads;
        const std::size_t Threaded = StartThreads(FileName, Target, Bands, Stop, Threads);
        // Without a thread for the second band the first one takes every row.
        if (Bands.size() == 2 && Threaded == 0)
            Bands[1]->First = Split.Settle(Target.Height);
        DecodeJpegBand(FileName, Target, *Bands[0], Stop, ReportProgress);
        if (Bands[0]->Failed)
            Stop = true;
        for (std::size_t K = 1 + Threaded; K < Bands.size() && !Stop; ++K) {
            DecodeJpegBand(FileName, Target, *Bands[K], Stop, ReportProgress);
            if (Bands[K]->Failed)
                Stop = true;
        }
        WaitForThreads(Threads, ReportProgress);
    }
    Progress.RethrowHandlerFailure();
    if (const std::optional<TJpegBandsResult> Failed = Failure(Bands))
        return *Failed;
    Progress.Running(100);
    Progress.RethrowHandlerFailure();
    return {};
}
