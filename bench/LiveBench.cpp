// The live path's figures: values published to a real broker, through the link and the throttled
// driver, until the composed picture holds them. 100 indicators of every kind at 10 values a
// second each on a 24-megapixel picture and on a 1-megapixel one, and 1,000 indicators at one a
// second, each for a minute. A quick run takes small pictures and a second and a half.
#include "bench/BenchCommon.h"
#include "bench/LiveRig.h"

#include <cstdio>
#include <optional>

namespace {

std::string Ms(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, V < 10 ? "%.2f ms" : "%.1f ms", V);
    return Buf;
}

// Takes seconds and prints microseconds, so 0.0000123 gives "12.3 us".
std::string Us(double Seconds)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.1f us", Seconds * 1e6);
    return Buf;
}

// PerSecond is per indicator, so 100 indicators at 10 each make the 1,000 values a second named in
// the figure titles.
TLiveRunPlan Plan(int Indicators, bool Large, double PerSecond)
{
    TLiveRunPlan S;
    S.Indicators = Indicators;
    // 6000 x 4000 and 1224 x 816, both 3:2; a quick run's large picture is 2400 x 1600.
    S.Width = Large ? (Options().Quick ? 2400 : 6000) : 1224;
    S.Height = Large ? (Options().Quick ? 1600 : 4000) : 816;
    S.PerSecond = PerSecond;
    S.Seconds = Options().Quick ? 1.5 : 60;
    return S;
}

// Gives zero when nothing was published, so a failed run never divides by zero.
double CpuPerValue(const TLiveRunResult& R)
{
    return R.Published > 0 ? R.CpuSeconds / double(R.Published) : 0;
}

double FloorPerValue(const TLiveRunResult& R)
{
    return R.Published > 0 ? R.FloorCpuSeconds / double(R.Published) : 0;
}

// Passes when Value is at most Limit. The reference column reads "limit", and -1 stands where no
// ratio applies.
void AddLimit(const std::string& Title, double Value, double Limit, const std::string& Load)
{
    char Goal[32];
    std::snprintf(Goal, sizeof Goal, "<= %.0f ms", Limit);
    RunFigures().push_back({Title, Ms(Value), "limit", -1, Goal, Value <= Limit, Load});
}

void AddRatio(const std::string& Title, double Ours, double Reference, double Goal, const std::string& Load)
{
    // A reference that is not positive gives -1, which always fails the goal. For example, ours at
    // 15 us against a reference of 10 us gives 1.5, which passes a goal of 1.5.
    const double Ratio = Reference > 0 ? Ours / Reference : -1;
    char GoalText[32];
    std::snprintf(GoalText, sizeof GoalText, "<= %.2f", Goal);
    RunFigures().push_back({Title, Us(Ours), Us(Reference), Ratio, GoalText, Ratio >= 0 && Ratio <= Goal, Load});
}

// Runs one plan inside a benchmark; the result, or none when it failed (the benchmark says why).
std::optional<TLiveRunResult> RunInBenchmark(benchmark::State& State, const TLiveRunPlan& S)
{
    std::optional<TLiveRunResult> Result;
    // Registered with Iterations(1), so this body runs once and Result holds that single run.
    for (auto _ : State) {
        TLiveRunResult R;
        QString Error;
        if (!RunLive(S, R, Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return std::nullopt;
        }
        if (!R.Complete) {
            State.SkipWithError(QStringLiteral("only %1 of %2 values reached the panel in time")
                                    .arg(R.Applied)
                                    .arg(R.Published)
                                    .toUtf8()
                                    .constData());
            return std::nullopt;
        }
        // Every published value must be either timed to the picture or counted as replaced by the
        // link. Any other gap means a value vanished.
        if (R.LatencyMs.size() + R.Lost != std::size_t(R.Published)) {
            State.SkipWithError("some values were never shown");
            return std::nullopt;
        }
        // The benchmark's manual time is the process's CPU seconds over the run, not wall time.
        State.SetIterationTime(R.CpuSeconds);
        Result = std::move(R);
    }
    if (Result) {
        State.counters["p50_ms"] = Percentile(Result->LatencyMs, 50);
        State.counters["p95_ms"] = Percentile(Result->LatencyMs, 95);
        State.counters["arrival_p50_ms"] = Percentile(Result->ArrivalMs, 50);
        State.counters["arrival_p95_ms"] = Percentile(Result->ArrivalMs, 95);
        State.counters["p99_ms"] = Percentile(Result->LatencyMs, 99);
        State.counters["values"] = double(Result->Published);
        State.counters["paints"] = double(Result->Shown);
        State.counters["replaced"] = double(Result->Lost);
        State.counters["cpu_us_per_value"] = CpuPerValue(*Result) * 1e6;
        State.counters["floor_us_per_value"] = FloorPerValue(*Result) * 1e6;
        // Back-to-back cost is computed inline here because only this counter and BM_Live100Large
        // use it.
        State.counters["back_to_back_us_per_value"] =
            Result->Published > 0 ? Result->BackToBackCpuSeconds / double(Result->Published) * 1e6 : 0;
    }
    return Result;
}

// Shared between the two 100-indicator benchmarks: the large run stores its result here so that
// the small run can compare against it.
std::optional<TLiveRunResult>& Large100()
{
    static std::optional<TLiveRunResult> R;
    return R;
}

void BM_Live100Large(benchmark::State& State)
{
    // Assigned even on failure, so a failed large run leaves nullopt and the small run then adds
    // no comparisons.
    Large100() = RunInBenchmark(State, Plan(100, true, 10));
    if (!Large100())
        return;
    const TLiveRunResult& R = *Large100();
    AddLimit("Live 100 on 24 MP, 1,000/s: p95 to picture", Percentile(R.LatencyMs, 95), 20, R.Load);
    AddLimit("Live 100 on 24 MP, 1,000/s: p99 to picture", Percentile(R.LatencyMs, 99), 50, R.Load);
    AddRatio("Live 100 on 24 MP: CPU per value vs floor", CpuPerValue(R), FloorPerValue(R), 1.5, R.Load);
    // Values that meet in one paint interval cost one paint: under load, per value flatters.
    const double PerPaint = R.Shown > 0 ? R.CpuSeconds / double(R.Shown) : 0;
    // The reference is the floor per value, so this ratio shows how much a paint costs when it
    // carries several values. It is reported, never judged.
    RunFigures().push_back({"Live 100 on 24 MP: CPU per paint vs floor", Us(PerPaint), Us(FloorPerValue(R)),
                            FloorPerValue(R) > 0 ? PerPaint / FloorPerValue(R) : -1, "report", true, R.Load});
    const double BackToBack = R.Published > 0 ? R.BackToBackCpuSeconds / double(R.Published) : 0;
    // Compares the paced CPU per value against feeding the same values with no sleeps between
    // them.
    RunFigures().push_back({"Live 100 on 24 MP: CPU per value vs floor back to back", Us(CpuPerValue(R)),
                            Us(BackToBack), BackToBack > 0 ? CpuPerValue(R) / BackToBack : -1, "report", true, R.Load});
}

void BM_Live100Small(benchmark::State& State)
{
    const std::optional<TLiveRunResult> R = RunInBenchmark(State, Plan(100, false, 10));
    // Needs both runs, and the large one must already have run in this process.
    if (!R || !Large100())
        return;
    const TLiveRunResult& L = *Large100();
    // 1.1 allows the 24 MP picture at most 10% more CPU per value than the 1 MP one. Both load
    // readings are kept.
    AddRatio("Live 100: CPU per value, 24 MP vs 1 MP", CpuPerValue(L), CpuPerValue(*R), 1.1, L.Load + ", " + R->Load);
    RunFigures().push_back({"Live 100: floor per value, 24 MP vs 1 MP", Us(FloorPerValue(L)), Us(FloorPerValue(*R)),
                            FloorPerValue(*R) > 0 ? FloorPerValue(L) / FloorPerValue(*R) : -1, "report", true,
                            R->Load});
    RunFigures().push_back({"Live 100: p95 to picture, 24 MP vs 1 MP", Ms(Percentile(L.LatencyMs, 95)),
                            Ms(Percentile(R->LatencyMs, 95)),
                            Percentile(L.LatencyMs, 95) / Percentile(R->LatencyMs, 95), "report", true, R->Load});
}

void BM_Live1000(benchmark::State& State)
{
    const std::optional<TLiveRunResult> R = RunInBenchmark(State, [] {
        // A quick run's picture holds 300 apart.
        TLiveRunPlan S = Plan(Options().Quick ? 300 : 1000, true, 1);
        // No floor pass here: only the latency limit below is reported, and the floor fields stay
        // unset.
        S.Floor = false;
        return S;
    }());
    if (R)
        AddLimit("Live 1,000 on 24 MP, 1/s each: p95 to picture", Percentile(R->LatencyMs, 95), 50, R->Load);
}

}  // namespace

void RegisterLiveBenchmarks()
{
    const auto Once = [](benchmark::internal::Benchmark* B) {
        // Manual time with one iteration and one repetition, because each full run already lasts a
        // minute.
        B->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
    };
    // Benchmarks run in registration order, which puts the large run ahead of the small one that
    // reads its result.
    Once(benchmark::RegisterBenchmark("Live/100 on 24 MP", BM_Live100Large));
    Once(benchmark::RegisterBenchmark("Live/100 on 1 MP", BM_Live100Small));
    Once(benchmark::RegisterBenchmark("Live/1000 on 24 MP", BM_Live1000));
}
