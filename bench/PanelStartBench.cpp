// The panel program's start: scopebench-panel with a design of 100 indicators of every kind on a
// 24-megapixel photo, from its process start to its window's first paint (the composed panel at
// fit), against the workbench opening the same design to its first frame shown (at 100 %). Both
// quit right there and are timed from their start to their exit.
#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"

#include <QDir>

#include <string>

namespace {

// The design, written once beside the codec figures' 24-megapixel JPEG.
const std::string& StartDesign()
{
    static const std::string File = [] {
        const TCodecFiles& Picture = CodecFiles();
        TScopeDesign Design;
        Design.Picture = Picture.Jpeg;
        Design.Indicators = DesignGrid(100, Picture.Width, Picture.Height);
        const QString Name = QDir(Options().DataDir).filePath(QStringLiteral("start-100.scope"));
        TDesignError Error;
        return SaveDesign(Design, Name, Error) ? Name.toStdString() : std::string();
    }();
    return File;
}

void RunStart(benchmark::State& State, const std::string& Program)
{
    const std::string& Design = StartDesign();
    if (Design.empty()) {
        State.SkipWithError("the design could not be written");
        return;
    }
    const std::vector<std::string> Args{Design};
    for (auto _ : State) {
        const double Seconds = RunChildWallSeconds(Program, Args);
        if (Seconds < 0) {
            State.SkipWithError("the program did not start and quit");
            break;
        }
        State.SetIterationTime(Seconds);
    }
}

}  // namespace

void RegisterPanelStartBenchmarks()
{
    // The children inherit this process's environment, offscreen platform included.
    setenv("SCOPEBENCH_EXIT_AFTER_SHOW", "1", 1);
    auto Configure = [](benchmark::internal::Benchmark* B) {
        B->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    Figures().push_back({"Panel program start, 100 on 24 MP vs workbench", "PanelStart/panel program",
                         "PanelStart/workbench", "ms", 1.2,
                         [](benchmark::State& S) { RunStart(S, SCOPEBENCH_PANEL_PROGRAM); },
                         [](benchmark::State& S) { RunStart(S, SCOPEBENCH_PROGRAM); }, Configure, 2, 2});
}
