// The redraw of one indicator on its own, for each kind and look, against the two plain pixel
// copies every redraw has to make of its area (saved background to work bitmap, work bitmap to
// the picture). What lies above that floor is the drawing itself.
#include "bench/BenchCommon.h"

#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct TRedrawKind {
    const char* Name;
    std::function<std::unique_ptr<TCustomScope>(TImage*)> Make;
    long double Low, High;  // values are spread over this range
};

// A new value for every redraw, its text too, as a noisy signal gives: steps of an
// irrational fraction of the range never repeat a value.
long double NthValue(const TRedrawKind& Kind, long long N)
{
    const long double Step = 0.6180339887498948482L;
    const long double F = N * Step - std::floor(N * Step);
    return Kind.Low + F * (Kind.High - Kind.Low);
}

const std::vector<TRedrawKind>& RedrawKinds()
{
    static const std::vector<TRedrawKind> Kinds = {
        {"Ring2",
         [](TImage* I) {
             auto S = std::make_unique<TRingScope>(I, 170, 100);
             S->SetStyle(rsArc);
             return std::unique_ptr<TCustomScope>(std::move(S));
         },
         -95, 95},
        {"Ring3",
         [](TImage* I) {
             auto S = std::make_unique<TRingScope>(I, 170, 100);
             S->SetStyle(rsSector);
             return std::unique_ptr<TCustomScope>(std::move(S));
         },
         -95, 95},
        {"Line", [](TImage* I) { return std::unique_ptr<TCustomScope>(std::make_unique<TLineScope>(I, 170, 100)); },
         -95, 95},
        {"LineCompact",
         [](TImage* I) {
             auto S = std::make_unique<TLineScope>(I, 170, 100);
             S->SetCompact(true);
             return std::unique_ptr<TCustomScope>(std::move(S));
         },
         -95, 95},
        // Inside 0..1 only: outside the range the switch starts blinking on its own timer.
        {"Switch", [](TImage* I) { return std::unique_ptr<TCustomScope>(std::make_unique<TSwitchScope>(I, 170, 100)); },
         0, 1},
    };
    return Kinds;
}

struct TRedrawRig {
    TImage Image{640, 480};
    std::unique_ptr<TCustomScope> Scope;

    explicit TRedrawRig(const TRedrawKind& Kind)
    {
        Image.Picture().SetSize(640, 480);
        QImage& P = Image.Picture().Image();
        for (int Y = 0; Y < P.height(); ++Y)
            std::memset(P.scanLine(Y), (Y * 7) & 255, size_t(P.bytesPerLine()));
        Scope = Kind.Make(&Image);
        // The workbench's zones, so colours come from the threshold rules.
        Scope->SetControlMode(vcThreshold);
        Scope->SetEndPosBound(Scope->MaxValue() * 0.9L);
        Scope->SetBegPosBound(Scope->MaxValue() * 0.7L);
        Scope->SetEndNegBound(Scope->MinValue() * 0.9L);
        Scope->SetBegNegBound(Scope->MinValue() * 0.7L);
    }
};

void BM_Redraw(benchmark::State& State, const TRedrawKind& Kind)
{
    TRedrawRig Rig(Kind);
    long long N = 0;
    for (auto _ : State)
        Rig.Scope->SetValue(NthValue(Kind, ++N));
    State.counters["w"] = Rig.Scope->Width();
    State.counters["h"] = Rig.Scope->Height();
}

// The two copies alone: the saved background (one pixel larger each way) into the work bitmap,
// then the covered area of the work bitmap into the picture.
void BM_Copies(benchmark::State& State, const TRedrawKind& Kind)
{
    TRedrawRig Rig(Kind);
    const int W = Rig.Scope->Width(), H = Rig.Scope->Height();
    const int Left = Rig.Scope->Left(), Top = Rig.Scope->Top();
    const size_t Row = size_t(W + 1) * 3;
    std::vector<uchar> Background(Row * size_t(H + 1), 90), Work(Row * size_t(H + 1));
    QImage& Picture = Rig.Image.Picture().Image();
    for (auto _ : State) {
        std::memcpy(Work.data(), Background.data(), Work.size());
        benchmark::ClobberMemory();
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Picture.scanLine(Top + Y) + size_t(Left) * 3, Work.data() + size_t(Y) * Row, size_t(W) * 3);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterRedrawBenchmarks()
{
    for (const TRedrawKind& Kind : RedrawKinds()) {
        const std::string Ours = std::string("Redraw/") + Kind.Name;
        Figures().push_back({std::string("Redraw ") + Kind.Name + " vs its two pixel copies", Ours, Ours + "/copies",
                             "us", 0, [&Kind](benchmark::State& S) { BM_Redraw(S, Kind); },
                             [&Kind](benchmark::State& S) { BM_Copies(S, Kind); },
                             [](benchmark::internal::Benchmark* B) {
                                 B->Unit(benchmark::kMicrosecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
                             }});
    }
}
