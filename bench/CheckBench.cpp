// The design check's run: ticks of each signal kind through the line indicator with the timeline
// written, against the same values given straight to the indicator (filter and redraw alone).
// A batch of 1000 ticks per iteration, so the file's opening and closing count too.
#include "bench/BenchCommon.h"

#include "check/CheckRun.h"
#include "check/TimelineWriter.h"
#include "graphics/TImage.h"
#include "design/ScopeFromDesign.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <unistd.h>
#include <memory>
#include <stdexcept>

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

void BM_CheckRun(benchmark::State& State, const TCheckKind& Kind)
{
    // As for the codec runs: no dirty pages of an earlier save are left to compete with the
    // timeline's own writing out.
    ::sync();
    TCheckRig Rig(Kind);
    TCheckSummary Summary(Rig.Signal, 200);
    for (auto _ : State) {
        TTimelineWriter Writer;
        QString Error;
        if (!Writer.Open(Rig.Timeline, Error)) {
            State.SkipWithError("cannot write the timeline");
            return;
        }
        RunSignal(*Rig.Scope, Rig.Signal, {}, [&](const TTickRecord& R) {
            Summary.Add(R);
            Writer.Add(R);
        });
        Writer.Close(Error);
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t(Batch));
}

// The floor: the same values straight into SetValue, which filters and redraws.
void BM_SetValues(benchmark::State& State, const TCheckKind& Kind)
{
    ::sync();
    TCheckRig Rig(Kind);
    for (auto _ : State)
        for (std::uint64_t T = 0; T < Rig.Signal.Count; ++T)
            Rig.Scope->SetValue(Rig.Signal.At(T));
    State.SetItemsProcessed(State.iterations() * std::int64_t(Batch));
}

}  // namespace

void RegisterCheckBenchmarks()
{
    for (const TCheckKind& Kind : CheckKinds) {
        const std::string Ours = std::string("Check/") + Kind.Name;
        Figures().push_back({std::string("Check, ") + Kind.Name + ", 1000 ticks with the timeline, vs SetValue alone",
                             Ours, Ours + "/setvalue", "ms", 1.1,
                             [&Kind](benchmark::State& S) { BM_CheckRun(S, Kind); },
                             [&Kind](benchmark::State& S) { BM_SetValues(S, Kind); },
                             [](benchmark::internal::Benchmark* B) {
                                 B->Unit(benchmark::kMillisecond)->MinTime(Options().MinTime)->MeasureProcessCPUTime();
                             }});
    }
}
