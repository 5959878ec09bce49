// The flood: 20,000 values a second over 100 topics for 10 s at QoS 1, on the 24-megapixel panel
// of the live figures. The panel must keep its memory, keep painting, take every value through
// the filter and end on the values published last. A quick run floods 2,000 a second for a second.
#include "bench/BenchCommon.h"
#include "bench/LiveRig.h"

#include <cstdio>

namespace {

std::string Text(const char* Format, double V)
{
    char Buf[48];
    std::snprintf(Buf, sizeof Buf, Format, V);
    return Buf;
}

void AddFloodFigures(const TLiveRunResult& R)
{
    const std::string& L = R.Load;
    RunFigures().push_back({"Flood 20,000/s: memory growth", Text("%.1f MB", R.MemoryGrowthMB), "limit", -1, "<= 10 MB",
                            R.MemoryGrowthMB <= 10, L});
    RunFigures().push_back({"Flood 20,000/s: longest paint gap", Text("%.1f ms", R.MaxPaintGapMs), "limit", -1,
                            "<= 100 ms", R.Shown > 0 && R.MaxPaintGapMs <= 100, L});
    RunFigures().push_back({"Flood 20,000/s: final values shown", R.FinalValuesShown ? "last" : "other", "last", -1,
                            "equal", R.FinalValuesShown, L});
    const bool All = R.Applied == R.Published && R.Lost == 0;
    RunFigures().push_back({"Flood 20,000/s: values through the filter", Text("%.0f", double(R.Applied)),
                            Text("%.0f", double(R.Published)), -1, "all", All, L});
}

void BM_LiveFlood(benchmark::State& State)
{
    TLiveRunPlan S;
    S.Indicators = 100;
    S.Width = Options().Quick ? 2400 : 6000;
    S.Height = Options().Quick ? 1600 : 4000;
    S.PerSecond = Options().Quick ? 20 : 200;  // per topic: 2,000 or 20,000 a second in all
    S.Seconds = Options().Quick ? 1 : 10;
    S.Qos = 1;
    S.Floor = false;
    for (auto _ : State) {
        TLiveRunResult R;
        QString Error;
        if (!RunLive(S, R, Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return;
        }
        State.SetIterationTime(R.CpuSeconds);
        State.counters["values"] = double(R.Published);
        State.counters["paints"] = double(R.Shown);
        State.counters["max_gap_ms"] = R.MaxPaintGapMs;
        State.counters["applied"] = double(R.Applied);
        State.counters["replaced"] = double(R.Lost);
        State.counters["growth_mb"] = R.MemoryGrowthMB;
        AddFloodFigures(R);
    }
}

}  // namespace

void RegisterLiveFloodBenchmark()
{
    benchmark::RegisterBenchmark("Live/flood", BM_LiveFlood)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(1);
}
