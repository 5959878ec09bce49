// The Modbus figures: 1,000 registers over 10 devices (pymodbus servers on 127.0.0.1) read every
// 100 ms, 10 of them changing each cycle, on a 1-megapixel picture with no history: the panel's
// CPU, the value age from the server's change to the composed picture, and the reads each device
// served per cycle against the plan; then one device stops answering and the others' value age
// must not move. Half a minute each; a quick run (three devices, a second and a half each) is
// the smoke's, not figures.
#include "bench/BenchCommon.h"
#include "bench/LiveRig.h"
#include "bench/ModbusRig.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Text(const char* Format, double V)
{
    char Buf[48];
    std::snprintf(Buf, sizeof Buf, Format, V);
    return Buf;
}

void AddFigures(const TModbusRunPlan& Plan, const TModbusRunResult& R)
{
    const double Age95 = Percentile(R.AgeMs, 95);
    const double AgeLimit = Plan.PeriodMs + 20;
    const std::string Run = "Modbus " + std::to_string(Plan.Devices * Plan.Registers) + " over "
                          + std::to_string(Plan.Devices) + " at " + std::to_string(Plan.PeriodMs) + " ms, "
                          + (Plan.Width * Plan.Height > 2'000'000 ? "24 MP" : "1 MP");
    RunFigures().push_back({Run + ": panel CPU", Text("%.1f %%", R.CpuPercent), "limit", -1, "<= 5 %",
                            R.CpuPercent >= 0 && R.CpuPercent <= 5, R.Load});
    RunFigures().push_back({Run + ": value age p95", Text("%.1f ms", Age95), "limit", -1, Text("<= %.0f ms", AgeLimit),
                            Age95 <= AgeLimit, R.Load});
    RunFigures().push_back({Run + ": reads/cycle/device", Text("%.2f", R.ReadsPerCycle),
                            Text("%.0f planned", R.PlannedPerCycle), -1, "<= plan",
                            R.ReadsPerCycle <= R.PlannedPerCycle * (R.Cycles + 1) / R.Cycles, R.Load});
    // (A cycle may begin at either end of the servers' time: one more is allowed.)
    // The others' age with one device stalled against theirs with every device answering.
    const double Before = Percentile(R.OthersAgeMs, 95), During = Percentile(R.StalledAgeMs, 95);
    const double Allowed = std::max(1.1 * Before, Before + 5);
    RunFigures().push_back({Run + ", one stalled: others' age p95", Text("%.1f ms", During), Text("%.1f ms", Before),
                            Before > 0 ? During / Before : -1, Text("<= %.1f ms", Allowed),
                            !R.StalledAgeMs.empty() && During <= Allowed, R.Load});
}

void BM_Modbus1000(benchmark::State& State, bool Large)
{
    TModbusRunPlan Plan;
    // On 1 MP a plant panel's small lamps and line scales side by side (1,000 of any default size
    // would stand about seven deep there); on 24 MP every kind at its default size, apart.
    if (Large) {
        Plan.Plant = false;
        Plan.Width = 6000;
        Plan.Height = 4000;
    }
    // The smoke's form: three devices (their servers start one after another), a short run.
    if (Options().Quick) {
        Plan.Devices = 3;
        Plan.NormalSeconds = Plan.StalledSeconds = 1.5;
        Plan.WarmupSeconds = 1;
    }
    for (auto _ : State) {
        TModbusRunResult R;
        QString Error;
        if (!RunModbus(Plan, R, Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return;
        }
        State.SetIterationTime(Plan.NormalSeconds + Plan.StalledSeconds);
        State.counters["cpu_percent"] = R.CpuPercent;
        State.counters["age_p50_ms"] = Percentile(R.AgeMs, 50);
        State.counters["age_p95_ms"] = Percentile(R.AgeMs, 95);
        State.counters["others_p95_ms"] = Percentile(R.OthersAgeMs, 95);
        State.counters["stalled_others_p95_ms"] = Percentile(R.StalledAgeMs, 95);
        State.counters["reads_per_cycle"] = R.ReadsPerCycle;
        State.counters["changes"] = double(R.Changes);
        State.counters["others_lost"] = double(R.OthersLost);
        State.counters["shown"] = double(R.Shown);  // a panel too slow shows few: a result, not an error
        AddFigures(Plan, R);
    }
}

}  // namespace

void RegisterModbusBenchmarks()
{
    for (const bool Large : {false, true}) {
        if (Large && Options().Quick)
            break;
        benchmark::RegisterBenchmark(Large ? "Modbus/1000 over 10 devices on 24 MP"
                                           : "Modbus/1000 over 10 devices on 1 MP",
                                     [Large](benchmark::State& State) { BM_Modbus1000(State, Large); })
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->Repetitions(1);
    }
}
