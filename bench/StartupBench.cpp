// Start-up: from the workbench's process start to its window shown with the default picture,
// against a bare Qt program showing an empty window of the same size. Both quit right after
// their first paint and are timed from their start to their exit.
#include "bench/BenchCommon.h"

#include "app/window/Main.h"
#include "support/ScriptedPrompt.h"

#include <string>

namespace {

// The window's size as the workbench opens it.
const std::vector<std::string>& WindowSize()
{
    static const std::vector<std::string> Size = [] {
        TScriptedPrompt Prompt;
        TForm1 Window(Prompt);
        return std::vector<std::string>{std::to_string(Window.width()), std::to_string(Window.height())};
    }();
    return Size;
}

void RunStartup(benchmark::State& State, const std::string& Program, const std::vector<std::string>& Args)
{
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

void RegisterStartupBenchmarks()
{
    // The children inherit this process's environment, offscreen platform included.
    setenv("SCOPEBENCH_EXIT_AFTER_SHOW", "1", 1);
    auto Configure = [](benchmark::internal::Benchmark* B) {
        B->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    Figures().push_back({"Start-up to window shown vs a bare Qt window", "Startup/ours", "Startup/bare Qt window", "ms",
                         0, [](benchmark::State& S) { RunStartup(S, SCOPEBENCH_PROGRAM, {}); },
                         [](benchmark::State& S) { RunStartup(S, SCOPEBENCH_BARE_WINDOW, WindowSize()); }, Configure, 2,
                         2});
}
