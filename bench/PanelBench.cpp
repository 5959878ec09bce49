// The panel's costs: a value change of an indicator that overlaps no other, on a panel of 100,
// against the same change of that indicator alone; and the whole panel composed again on a
// 24-megapixel picture, against the plain copy of that picture every redraw starts with.
#include "bench/BenchCommon.h"

#include "graphics/TCanvas.h"
#include "panel/Panel.h"
#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int PanelSize = 100;

// A new value each time, as a noisy signal gives.
long double NthValue(long long N)
{
    const long double F = N * 0.6180339887498948482L - std::floor(N * 0.6180339887498948482L);
    return -95 + F * 190;
}

void FillPicture(TImage& Image, int Width, int Height)
{
    Image.SetWidth(Width);
    Image.SetHeight(Height);
    Image.Picture().SetSize(Width, Height);
    QImage& P = Image.Picture().Image();
    for (int Y = 0; Y < P.height(); ++Y)
        std::memset(P.scanLine(Y), (Y * 7) & 255, size_t(P.bytesPerLine()));
}

// One hundred line scales in a grid, none touching another.
void BM_PanelValue(benchmark::State& State)
{
    TImage Image;
    FillPicture(Image, 2300, 700);
    TPanel Panel(Image);
    for (int I = 0; I < PanelSize; ++I)
        Panel.Add(QStringLiteral("p%1").arg(I),
                  std::make_unique<TLineScope>(&Image, 10 + (I % 10) * 225, 10 + (I / 10) * 68));
    const QString Id = QStringLiteral("p55");
    long long N = 0;
    for (auto _ : State)
        Panel.Feed(Id, NthValue(++N));
}

void BM_AloneValue(benchmark::State& State)
{
    TImage Image;
    FillPicture(Image, 2300, 700);
    TLineScope Scope(&Image, 10 + 5 * 225, 10 + 5 * 68);
    long long N = 0;
    for (auto _ : State)
        Scope.SetValue(NthValue(++N));
}

// One hundred indicators over a 6000 × 4000 picture, rings and scales in pairs that overlap.
struct TBigPanel {
    TImage Image;
    std::unique_ptr<TPanel> Panel;

    TBigPanel()
    {
        FillPicture(Image, 6000, 4000);
        Panel = std::make_unique<TPanel>(Image);
        for (int I = 0; I < PanelSize / 2; ++I) {
            const int X = 100 + (I % 10) * 580, Y = 100 + (I / 10) * 780;
            Panel->Add(QStringLiteral("ring%1").arg(I), std::make_unique<TRingScope>(&Image, X, Y));
            Panel->Add(QStringLiteral("line%1").arg(I), std::make_unique<TLineScope>(&Image, X + 60, Y + 80));
        }
    }
};

void BM_PanelRedraw(benchmark::State& State)
{
    TBigPanel Rig;
    for (auto _ : State)
        Rig.Panel->Redraw();
}

void BM_PictureCopy(benchmark::State& State)
{
    TBigPanel Rig;
    const TRect All = Rect(0, 0, Rig.Image.Width(), Rig.Image.Height());
    TBitmap Base;
    Base.Assign(Rig.Panel->Base());
    for (auto _ : State) {
        Rig.Image.Canvas().CopyRect(All, Base.Canvas(), All);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterPanelBenchmarks()
{
    const auto Micro = [](benchmark::internal::Benchmark* B) {
        B->Unit(benchmark::kMicrosecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
    };
    Figures().push_back({"Lone indicator's value, panel of 100 vs alone", "Panel/value", "Panel/value/alone", "us", 1.2,
                         BM_PanelValue, BM_AloneValue, Micro});
    Figures().push_back({"Panel of 100 redrawn, 24 MP vs picture copy", "Panel/redraw24MP", "Panel/copy24MP", "ms", 0,
                         BM_PanelRedraw, BM_PictureCopy, [](benchmark::internal::Benchmark* B) {
                             B->Unit(benchmark::kMillisecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
                         }});
}
