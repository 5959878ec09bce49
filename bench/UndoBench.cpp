// Undo and redo of a one-indicator edit on the workbench's panel of 100 indicators over a
// 24-megapixel picture, against the whole panel composed again on that picture. A step brings
// back only what its edit touched, so it must cost far less than the redraw (at most 2 ms).
#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"

#include "app/window/IndicatorList.h"
#include "app/window/Main.h"
#include "panel/Panel.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr int PanelSize = 100;

// The window with a 6000 x 4000 picture (a quick run: 2400 x 1600), 100 indicators of every kind
// and one edit done through its button: the style of the indicator in the middle.
struct TUndoRig {
    TScriptedPrompt Prompt;
    std::unique_ptr<TForm1> Form;

    TUndoRig()
    {
        const int Width = Options().Quick ? 2400 : 6000, Height = Options().Quick ? 1600 : 4000;
        Form = std::make_unique<TForm1>(Prompt);
        Form->Timer1->stop();
        Form->show();
        QImage Picture(Width, Height, QImage::Format_RGB888);
        for (int Y = 0; Y < Height; ++Y)
            std::memset(Picture.scanLine(Y), (Y * 7) & 255, std::size_t(Picture.bytesPerLine()));
        Form->Panel().SetBase(Picture);
        for (const TIndicatorDesign& Design : DesignGrid(PanelSize, Width, Height))
            if (!Form->Panel().Add(Design, TRangeEntry::Exact))
                throw std::runtime_error("an indicator of the grid was refused");
        Form->Panel().BlinkTimer().stop();
        Form->IndicatorList->OnSelect(Form->Panel().IdAt(PanelSize / 2));
        Form->bttStyle->click();
        if (!Form->actUndo->isEnabled())
            throw std::runtime_error("the edit made no step to undo");
        QApplication::processEvents();
    }
};

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::nth_element(Values.begin(), Values.begin() + std::ptrdiff_t(Values.size() / 2), Values.end());
    return Values[Values.size() / 2];
}

// Each iteration one step, undone and redone in turns; the median is a counter of its own.
void BM_UndoOne(benchmark::State& State)
{
    TUndoRig Rig;
    std::vector<double> Seconds;
    bool Undo = true;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        if (Undo)
            Rig.Form->UndoClick();
        else
            Rig.Form->RedoClick();
        const double Took = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        State.SetIterationTime(Took);
        Seconds.push_back(Took);
        Undo = !Undo;
        QApplication::processEvents();
    }
    State.counters["median_ms"] = Median(Seconds) * 1e3;
}

void BM_UndoRedrawAll(benchmark::State& State)
{
    TUndoRig Rig;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Rig.Form->Panel().Redraw();
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
        QApplication::processEvents();
    }
}

}  // namespace

void RegisterUndoBenchmarks()
{
    Figures().push_back({"Undo of a one-indicator edit, 100 on 24 MP vs redraw", "Undo/one of 100",
                         "Undo/redraw of 100", "ms", 0, BM_UndoOne, BM_UndoRedrawAll,
                         [](benchmark::internal::Benchmark* B) {
                             B->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(Options().MinTime);
                         }});
}
