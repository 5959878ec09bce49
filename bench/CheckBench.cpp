// The design check's run: ticks of each signal kind through the line indicator with the timeline
// written, against the same values given straight to the indicator (filter and redraw alone).
// A batch of 1000 ticks per run, so the file's opening and closing count too. The two are run in
// turns, a batch each, and the medians of their CPU seconds make the figure.
#include "bench/BenchCommon.h"

#include "check/CheckRun.h"
#include "check/TimelineWriter.h"
#include "graphics/TImage.h"
#include "design/ScopeFromDesign.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Batch = 1000;

struct TCheckKind {
    const char* Name;
    const char* SignalText;
    std::uint64_t Hold;
};

const TCheckKind CheckKinds[] = {
    {"steps", nullptr, 1},  // a thousand different values, made below
    {"ramp", "ramp:-95:95:0.19", 1}, {"sine", "sine:95:1000", 1}, {"csv", nullptr, 1},
    {"sweep", "sweep", 56},  // 18 edges held: few redraws, most ticks keep the value
};

QString ValueList(const QString& Separator)
{
    QStringList Values;
    for (std::uint64_t I = 0; I < Batch; ++I) {
        const long double F = I * 0.6180339887498948482L - (std::uint64_t)(I * 0.6180339887498948482L);
        Values << QString::number(double(-95 + 190 * F), 'g', 17);
    }
    return Values.join(Separator);
}

struct TCheckRig {
    TImage Image{640, 480};
    std::unique_ptr<TCustomScope> Scope;
    TSignal Signal;
    QString Timeline;

    explicit TCheckRig(const TCheckKind& Kind)
    {
        Image.Picture().SetSize(640, 480);
        QImage& P = Image.Picture().Image();
        for (int Y = 0; Y < P.height(); ++Y)
            std::memset(P.scanLine(Y), (Y * 7) & 255, size_t(P.bytesPerLine()));
        TIndicatorDesign D;
        D.Kind = skLine;
        D.Left = 170;
        D.Top = 100;
        D.Name = QStringLiteral("Давление");
        D.Range.Min = -100;
        D.Range.Max = 100;
        D.Range.EndPos = 90;
        D.Range.BegPos = 70;
        D.Range.EndNeg = -90;
        D.Range.BegNeg = -70;
        D.Mode = vcThreshold;
        D.Filter = 5;
        Scope = CreateScope(D, &Image);

        QDir().mkpath(Options().DataDir);
        Timeline = QDir(Options().DataDir).filePath(QStringLiteral("timeline.csv"));
        QString SignalText = QString::fromLatin1(Kind.SignalText ? Kind.SignalText : "");
        if (std::strcmp(Kind.Name, "steps") == 0)
            SignalText = QStringLiteral("steps:") + ValueList(QStringLiteral(","));
        if (std::strcmp(Kind.Name, "csv") == 0) {
            const QString File = QDir(Options().DataDir).filePath(QStringLiteral("signal.csv"));
            QFile F(File);
            if (!F.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the signal file");
            F.write(("value\n" + ValueList(QStringLiteral("\n")) + "\n").toUtf8());
            SignalText = QStringLiteral("csv:") + File;
        }
        QString Error;
        const std::optional<TSignal> S = MakeSignal({SignalText, Kind.Hold, Batch, Scope->ZoneBounds()}, Error);
        if (!S)
            throw std::runtime_error(Error.toStdString());
        Signal = *S;
    }
};

// One check run: the timeline opened, 1000 ticks summed up and written, the timeline replaced.
bool CheckOnce(TCheckRig& Rig)
{
    TTimelineWriter Writer;
    QString Error;
    if (!Writer.Open(Rig.Timeline, Error))
        return false;
    TCheckSummary Summary(Rig.Signal, 200);
    RunSignal(*Rig.Scope, Rig.Signal, {}, [&](const TTickRecord& R) {
        Summary.Add(R);
        Writer.Add(R);
    });
    return Writer.Close(Error);
}

// The floor: the same values straight into SetValue, which filters and redraws.
void SetValuesOnce(TCheckRig& Rig)
{
    for (std::uint64_t T = 0; T < Rig.Signal.Count; ++T)
        Rig.Scope->SetValue(Rig.Signal.At(T));
}

// Where a check run's time goes besides SetValue: the timeline alone, the same rows written through
// the same writer to a file that replaces the last (open, rows, flush to disk, rename), without the
// indicator. The check's figure cannot be below 1 plus this one's ratio.
bool TimelineOnce(TCheckRig& Rig, const std::vector<TTickRecord>& Records)
{
    TTimelineWriter Writer;
    QString Error;
    if (!Writer.Open(Rig.Timeline, Error))
        return false;
    for (const TTickRecord& R : Records)
        Writer.Add(R);
    return Writer.Close(Error);
}

// Medians of the process's CPU seconds for each of the three, by kind.
struct TCheckMedians {
    double Check = 0, SetValues = 0, Timeline = 0;
};
std::map<std::string, TCheckMedians>& Medians()
{
    static std::map<std::string, TCheckMedians> M;
    return M;
}

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

template <class TRun> double CpuSecondsOf(TRun&& Run)
{
    const double Start = ProcessCpuSeconds();
    Run();
    return ProcessCpuSeconds() - Start;
}

// The three in turns, a batch of each a round, for ten times --min-time and at least 15 rounds (one for a quick run): a
// burst of load from elsewhere falls on all three alike. Reports the check run's median.
void BM_CheckInTurns(benchmark::State& State, const TCheckKind& Kind)
{
    // As for the codec runs: no dirty pages of an earlier save are left to compete with the
    // timeline's own writing out.
    ::sync();
    TCheckRig Ours(Kind), Reference(Kind), Alone(Kind);
    std::vector<TTickRecord> Records;
    RunSignal(*Alone.Scope, Alone.Signal, {}, [&](const TTickRecord& R) { Records.push_back(R); });
    std::vector<double> Check, SetValues, Timeline;
    bool Written = true;
    for (auto _ : State) {
        const double Until = WallSeconds() + 10 * Options().MinTime;
        const std::size_t MinRounds = Options().Quick ? 1 : 15;
        while (Written && (Check.size() < MinRounds || WallSeconds() < Until)) {
            Check.push_back(CpuSecondsOf([&] { Written = CheckOnce(Ours); }));
            SetValues.push_back(CpuSecondsOf([&] { SetValuesOnce(Reference); }));
            Timeline.push_back(CpuSecondsOf([&] { Written = TimelineOnce(Alone, Records) && Written; }));
        }
        if (!Written) {
            State.SkipWithError("cannot write the timeline");
            return;
        }
        Medians()[Kind.Name] = {Median(Check), Median(SetValues), Median(Timeline)};
        State.SetIterationTime(Medians()[Kind.Name].Check);
    }
    State.counters["rounds"] = double(Check.size());
}

// A median BM_CheckInTurns measured: Which picks it.
void BM_Measured(benchmark::State& State, const TCheckKind& Kind, double TCheckMedians::*Which)
{
    const auto Found = Medians().find(Kind.Name);
    for (auto _ : State) {
        if (Found == Medians().end()) {
            State.SkipWithError("the check was not measured");
            return;
        }
        State.SetIterationTime(Found->second.*Which);
    }
}

}  // namespace

void RegisterCheckBenchmarks()
{
    // Manual time: the process's CPU seconds the runs measured, medians of one run each.
    auto Configure = [](benchmark::internal::Benchmark* B) {
        B->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    for (const TCheckKind& Kind : CheckKinds) {
        const std::string Ours = std::string("Check/") + Kind.Name;
        TFigure Run{std::string("Check, ") + Kind.Name + ", 1000 ticks with the timeline, vs SetValue alone",
                    Ours,
                    Ours + "/setvalue",
                    "ms",
                    1.1,
                    [&Kind](benchmark::State& S) { BM_CheckInTurns(S, Kind); },
                    [&Kind](benchmark::State& S) { BM_Measured(S, Kind, &TCheckMedians::SetValues); },
                    Configure};
        Run.Once = true;
        Figures().push_back(Run);
    }
    // Report only, against the SetValue runs above.
    for (const TCheckKind& Kind : CheckKinds) {
        const std::string Ours = std::string("Check/") + Kind.Name;
        TFigure Alone{std::string("Check, ") + Kind.Name + ": the timeline alone (file replaced), vs SetValue",
                      Ours + "/timeline alone",
                      Ours + "/setvalue",
                      "ms",
                      0,
                      [&Kind](benchmark::State& S) { BM_Measured(S, Kind, &TCheckMedians::Timeline); },
                      nullptr,
                      Configure};
        Alone.Once = true;
        Figures().push_back(Alone);
    }
}
