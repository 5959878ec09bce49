// Runs every benchmark, then prints each figure: our measurement, its reference from the same
// run, their ratio and the goal.
//
// Options of our own (the rest go to Google Benchmark):
//   --data-dir=DIR        generated pictures and saved files (default: ./bench-data)
//   --min-time=SECONDS    per run of the short benchmarks (default 0.5)
//   --repetitions=N       runs of each benchmark, in turns; the best counts (default 5)
//   --quick               a small codec picture: a smoke run, not figures
//   --peak-load FILE      (internal) the child process of the memory figure
//   --live-publish ...    (internal) the publisher of the live figures
//   --modbus-serve ...    (internal) the Modbus figures' servers
//   --alarm-publish ...   (internal) the publisher of the alarm figure
//   --history-publish ... (internal) the publisher of the history writing figure
#include "bench/BenchCommon.h"

#include "graphics/Fonts.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>

namespace {

// Shows every run and keeps the best of each benchmark for the table.
class TFigureReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Seconds;  // per iteration, by benchmark name
    std::map<std::string, std::string> Errors;

    void ReportRuns(const std::vector<Run>& Reports) override
    {
        for (const Run& R : Reports) {
            const std::string Name = R.run_name.function_name;
            if (R.error_occurred) {
                Errors[Name] = R.error_message;
                continue;
            }
            if (R.run_type != Run::RT_Iteration || R.iterations <= 0)
                continue;
            const double Total =
                R.run_name.time_type == "manual_time" ? R.real_accumulated_time : R.cpu_accumulated_time;
            const double PerIteration = Total / double(R.iterations);
            const auto Known = Seconds.find(Name);
            if (Known == Seconds.end() || PerIteration < Known->second)
                Seconds[Name] = PerIteration;
        }
        ConsoleReporter::ReportRuns(Reports);
    }
};

bool TakeOption(const char* Arg, const char* Name, std::string& Value)
{
    const size_t Len = std::strlen(Name);
    if (std::strncmp(Arg, Name, Len) != 0 || Arg[Len] != '=')
        return false;
    Value = Arg + Len + 1;
    return true;
}

std::string Format(double V, const std::string& Unit)
{
    char Buf[64];
    const double Scaled = Unit == "us" ? V * 1e6 : V * 1e3;
    std::snprintf(Buf, sizeof Buf,
                  Scaled < 10    ? "%.2f %s"
                  : Scaled < 100 ? "%.1f %s"
                                 : "%.0f %s",
                  Scaled, Unit.c_str());
    return Buf;
}

void PrintRow(const std::string& Title, const std::string& Ours, const std::string& Ref, double Ratio, double Goal)
{
    char RatioText[32], GoalText[32];
    std::snprintf(RatioText, sizeof RatioText, Ratio > 0 ? "%.2f" : "-", Ratio);
    // A goal of 1 means ahead of the peer.
    const bool Ahead = Goal == 1.0;
    std::snprintf(GoalText, sizeof GoalText, Goal <= 0 ? "report" : Ahead ? "< %.2f" : "<= %.2f", Goal);
    const bool Within = Ahead ? Ratio < Goal : Ratio <= Goal;
    const char* Met = Goal <= 0 ? "-" : Ratio <= 0 ? "FAILED" : Within ? "yes" : "NO";
    std::printf("| %-46s | %11s | %11s | %6s | %7s | %-6s |\n", Title.c_str(), Ours.c_str(), Ref.c_str(), RatioText,
                GoalText, Met);
}

// The bench's own options are taken out; what is left goes to the benchmark library.
std::vector<char*> TakeBenchOptions(int argc, char** argv, TBenchOptions& Opt)
{
    Opt.DataDir = QDir::current().filePath(QStringLiteral("bench-data"));
    std::vector<char*> Rest{argv[0]};
    for (int I = 1; I < argc; ++I) {
        std::string Value;
        if (TakeOption(argv[I], "--data-dir", Value))
            Opt.DataDir = QString::fromLocal8Bit(Value.c_str());
        else if (TakeOption(argv[I], "--min-time", Value))
            Opt.MinTime = std::atof(Value.c_str());
        else if (TakeOption(argv[I], "--repetitions", Value))
            Opt.Repetitions = std::max(1, std::atoi(Value.c_str()));
        else if (std::strcmp(argv[I], "--quick") == 0)
            Opt.Quick = true;
        else
            Rest.push_back(argv[I]);
    }
    return Rest;
}

// The figures' table; false when a figure's run failed.
bool PrintFigures(const TFigureReporter& Reporter)
{
    std::printf("\n| %-46s | %11s | %11s | %6s | %7s | %-6s |\n", "Figure", "Ours", "Reference", "Ratio", "Goal",
                "Met");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(13, '-').c_str(),
                std::string(13, '-').c_str(), std::string(8, '-').c_str(), std::string(9, '-').c_str(),
                std::string(8, '-').c_str());
    bool Failed = false;
    for (const TFigure& F : Figures()) {
        // A run that failed (its reason was shown above) spoils the figure.
        if (Reporter.Errors.count(F.Ours) || Reporter.Errors.count(F.Reference)) {
            PrintRow(F.Title, "error", "error", -1, F.Goal);
            Failed = true;
            continue;
        }
        const auto Ours = Reporter.Seconds.find(F.Ours), Ref = Reporter.Seconds.find(F.Reference);
        if (Ours == Reporter.Seconds.end() || Ref == Reporter.Seconds.end())
            continue;  // left out by a filter
        const double Ratio = Ref->second > 0 ? Ours->second / Ref->second : -1;
        PrintRow(F.Title, Format(Ours->second, F.Unit), Format(Ref->second, F.Unit), Ratio, F.Goal);
    }
    return !Failed;
}

// The figures of the long live runs, each from one run, with the load it ran under; false when
// one of those runs failed (its reason was shown above).
bool PrintRunFigures(const TFigureReporter& Reporter)
{
    for (const TRunFigure& F : RunFigures()) {
        char RatioText[32];
        std::snprintf(RatioText, sizeof RatioText, F.Ratio >= 0 ? "%.2f" : "-", F.Ratio);
        std::printf("| %-46s | %11s | %11s | %6s | %7s | %-6s |\n", F.Title.c_str(), F.Ours.c_str(),
                    F.Reference.c_str(), RatioText, F.Goal.c_str(),
                    F.Goal == "report" ? "-"
                    : F.Met            ? "yes"
                                       : "NO");
    }
    for (const TRunFigure& F : RunFigures())
        std::printf("Load during \"%s\": %s\n", F.Title.c_str(), F.Load.c_str());
    for (const auto& [Name, Error] : Reporter.Errors)
        if (Name.rfind("Live/", 0) == 0)
            return false;
    return true;
}

// Peak memory of a load, in a fresh process, when the load figures ran; false when it failed.
bool PrintPeakMemory(const TFigureReporter& Reporter)
{
    if (!Reporter.Seconds.count("Load/JPEG/ours"))
        return true;
    const TCodecFiles& Files = CodecFiles();
    const double PictureMB = double(Files.Width) * Files.Height * 3 / 1e6;
    const double PeakMB = MeasurePeakLoadMB(QCoreApplication::applicationFilePath(), Files.Jpeg);
    char Ours[32], Ref[32];
    std::snprintf(Ours, sizeof Ours, "%.1f MB", PeakMB);
    std::snprintf(Ref, sizeof Ref, "%.1f MB", PictureMB);
    PrintRow("Peak memory of the JPEG load vs 24-bit picture", PeakMB < 0 ? "error" : Ours, Ref,
             PeakMB < 0 ? -1 : PeakMB / PictureMB, 1.3);
    return PeakMB >= 0;
}

// The benchmark as one of its own child processes; -1 when the arguments name none.
int RunChild(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-load") == 0)
        return PeakLoadChild(QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "--live-publish") == 0)
        return LivePublisherChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--modbus-serve") == 0)
        return ModbusServeChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--alarm-publish") == 0)
        return AlarmPublisherChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--history-publish") == 0)
        return HistoryPublisherChild(argc, argv);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int Child = RunChild(argc, argv); Child >= 0)
        return Child;

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    TBenchOptions& Opt = Options();
    std::vector<char*> Rest = TakeBenchOptions(argc, argv, Opt);
    int RestCount = int(Rest.size());
    Rest.push_back(nullptr);
    QApplication App(RestCount, Rest.data());
    std::setlocale(LC_NUMERIC, "C");
    RegisterApplicationFonts();

    benchmark::Initialize(&RestCount, Rest.data());
    if (benchmark::ReportUnrecognizedArguments(RestCount, Rest.data()))
        return 2;

    TFigureReporter Reporter;
    try {
        RegisterTickBenchmarks();
        RegisterRedrawBenchmarks();
        RegisterPanelBenchmarks();
        RegisterCodecBenchmarks();
        RegisterCheckBenchmarks();
        RegisterStartupBenchmarks();
        RegisterZoomBenchmarks();
        RegisterPanelStartBenchmarks();
        RegisterUndoBenchmarks();
        RegisterBrowserBenchmarks();
        RegisterFigureRuns();
        RegisterLiveBenchmarks();
        RegisterLiveFloodBenchmark();
        RegisterModbusBenchmarks();
        RegisterAlarmFloodBenchmark();
        RegisterAlarmLatencyBenchmark();
        RegisterHistoryWritingBenchmark();
        RegisterDeepOverlapBenchmark();
        benchmark::RunSpecifiedBenchmarks(&Reporter);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "benchmark failed: %s\n", Error.what());
        return 1;
    }
    benchmark::Shutdown();

    const bool FiguresRan = PrintFigures(Reporter);
    const bool PeakRan = PrintPeakMemory(Reporter);
    const bool LiveRan = PrintRunFigures(Reporter);
    const bool BrowserRan = PrintBrowserFigures();
    const bool Failed = !FiguresRan || !PeakRan || !LiveRan || !BrowserRan;
    std::printf("\nTimes are the best of %d runs taken in turns with the reference: CPU time per operation for "
                "ticks and redraws, wall time for loads, saves and start-up (a tool's from its start to its "
                "exit).\n",
                Opt.Repetitions);
    std::printf("The JPEG photo set and the check rows are medians of runs taken in turns, within one run.\n");
    if (Opt.Quick)
        std::printf("Quick run: the codec picture is small, so its figures are not comparable.\n");
    // A missed goal is a figure, not a failure; a benchmark that could not run is one.
    return Failed ? 1 : 0;
}
