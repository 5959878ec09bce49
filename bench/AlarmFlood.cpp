// The alarm flood: 1,000 indicators on the 24-megapixel picture enter alarm within one second, in
// the operator's window. Each must be in the alarm list within 100 ms of its value, the view's
// paint stays within 16 ms at the 95th percentile while the frames blink and change, and the
// journal has exactly one raise a indicator. The paint is timed on the UI thread's CPU clock: on a
// shared machine the wall clock mostly measures the other processes (it is shown beside it). A
// quick run floods 200 on a smaller picture.
#include "alarms/AlarmBoard.h"
#include "alarms/AlarmPoint.h"
#include "alarmlist/AlarmListModel.h"
#include "alarmlist/AlarmPane.h"
#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"
#include "bench/LiveRig.h"
#include "design/DesignFile.h"
#include "live/LiveClock.h"
#include "pictureview/ImageView.h"
#include "operator/OperatorRun.h"
#include "operator/window/PanelWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <set>
#include <time.h>

namespace {

std::string Text(const char* Format, double V)
{
    char Buf[48];
    std::snprintf(Buf, sizeof Buf, Format, V);
    return Buf;
}

struct TFloodResult {
    std::vector<double> ListedMs;     // per indicator: its value to its row in the list
    std::vector<double> PaintMs;      // the view's whole repaint, during the flood (the UI thread's CPU)
    std::vector<double> PaintWallMs;  // the same on the clock, which a shared machine stretches
    std::vector<double> QuietMs;      // the same before it, with no alarm: the picture's own cost
    int Raised = 0;                   // raise rows of the journal
    int Listed = 0;
};

// A design of Count indicators under threshold control on the codec figures' picture.
bool WriteFloodDesign(const QString& File, int Count)
{
    const TCodecFiles& Picture = CodecFiles();
    TScopeDesign D;
    D.Picture = Picture.Jpeg;
    D.Indicators = DesignGrid(Count, Picture.Width, Picture.Height);
    for (TIndicatorDesign& I : D.Indicators)
        I.Mode = vcThreshold;
    TDesignError Error;
    return SaveDesign(D, File, Error);
}

std::vector<TAlarmPoint> FloodPoints(const QString& File)
{
    TDesignError Error;
    const std::optional<TScopeDesign> D = LoadDesign(File, Error);
    return D ? AlarmPoints(*D) : std::vector<TAlarmPoint>();
}

double ThreadCpuMs()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// The view's whole repaint, timed: the UI thread's CPU time, as on a machine of its own, and the
// clock's time beside it when Wall is given.
double RepaintMs(TPanelWindow& W, std::vector<double>* Wall = nullptr)
{
    QElapsedTimer Paint;
    Paint.start();
    const double Cpu = ThreadCpuMs();
    W.View().repaint();
    if (Wall)
        Wall->push_back(double(Paint.nsecsElapsed()) / 1e6);
    return ThreadCpuMs() - Cpu;
}

// Feeds one value in alarm to each indicator, spread evenly over a second, as the feed would tell
// the board; the window refreshes at its own pace.
bool Flood(TPanelWindow& W, const std::vector<TAlarmPoint>& Points, TFloodResult& R)
{
    const int Count = int(Points.size());
    TAlarmBoard& Board = *W.Run()->Alarms();
    Board.AddRowHandler([&R](const TAlarmRow& Row) { R.Raised += Row.Event == TAlarmEvent::Raise; });
    std::vector<qint64> FedNs(std::size_t(Count), 0);
    std::set<int> Waiting;
    QElapsedTimer Clock;
    Clock.start();
    const auto Listed = [&] {
        for (auto It = Waiting.begin(); It != Waiting.end();) {
            if (W.AlarmPane().Listed().RowOf(Points[std::size_t(*It)].Id) < 0) {
                ++It;
                continue;
            }
            R.ListedMs.push_back(double(Clock.nsecsElapsed() - FedNs[std::size_t(*It)]) / 1e6);
            It = Waiting.erase(It);
        }
    };
    int Next = 0;
    qint64 LastPaint = 0;
    while ((Next < Count || !Waiting.empty()) && Clock.elapsed() < 10000) {
        // Every value due by now: a slow turn of the loop does not slow the flood.
        while (Next < Count && Clock.nsecsElapsed() >= qint64(Next) * 1000000000LL / Count) {
            TLiveEvent E;
            const TAlarmPoint& P = Points[std::size_t(Next)];
            E.Id = P.Id;
            E.Value = 95;
            E.Quality = TValueQuality::Good;
            E.WallMs = QDateTime::currentMSecsSinceEpoch();
            E.TimeMs = E.RunMs = LiveNowMs();  // the clock the board's own ticks run on
            FedNs[std::size_t(Next)] = Clock.nsecsElapsed();
            Waiting.insert(Next);
            // A switch's alarm is its error state.
            Board.Taken(TFedEvent{E, 95, P.Switch ? TFedZone::Error : TFedZone::Alarm});
            ++Next;
        }
        QCoreApplication::processEvents();
        Listed();
        if (Clock.elapsed() - LastPaint >= 16) {
            LastPaint = Clock.elapsed();
            R.PaintMs.push_back(RepaintMs(W, &R.PaintWallMs));
        }
    }
    R.Listed = W.AlarmPane().Listed().rowCount();
    return Waiting.empty();
}

void AddFloodFigures(const TFloodResult& R, int Count, const std::string& Load)
{
    const std::string Name = "Alarm flood " + std::to_string(Count) + ": ";
    const double Slowest = R.ListedMs.empty() ? 0 : *std::max_element(R.ListedMs.begin(), R.ListedMs.end());
    RunFigures().push_back({Name + "value to its row, slowest", Text("%.1f ms", Slowest), "limit", -1, "<= 100 ms",
                            int(R.ListedMs.size()) == Count && Slowest <= 100, Load});
    const double Paint = Percentile(R.PaintMs, 95);
    const std::string Quiet = "no alarm " + Text("%.1f ms", Percentile(R.QuietMs, 95)) + ", wall "
                            + Text("%.1f ms", Percentile(R.PaintWallMs, 95));
    RunFigures().push_back({Name + "window paint p95, CPU", Text("%.1f ms", Paint), Quiet, -1, "<= 16 ms",
                            !R.PaintMs.empty() && Paint <= 16, Load});
    RunFigures().push_back({Name + "raise rows", Text("%.0f", R.Raised), Text("%.0f", Count), -1, "equal",
                            R.Raised == Count && R.Listed == Count, Load});
}

void BM_AlarmFlood(benchmark::State& State)
{
    const int Count = Options().Quick ? 200 : 1000;
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("flood.scope"));
    const std::vector<TAlarmPoint> Points =
        WriteFloodDesign(File, Count) ? FloodPoints(File) : std::vector<TAlarmPoint>();
    if (int(Points.size()) != Count) {
        State.SkipWithError("the flood's design was not written");
        return;
    }
    for (auto _ : State) {
        TPanelOptions O;
        O.Design = File;
        O.NoSound = true;
        QString OutText, ErrText;
        QTextStream Out(&OutText), Err(&ErrText);
        TPanelWindow W(O, Out, Err);
        QString Error;
        if (!W.OpenDesign(File, Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return;
        }
        W.resize(1280, 800);
        W.show();
        QCoreApplication::processEvents();
        const std::string Start = LoadAverage();
        TFloodResult R;
        for (int K = 0; K < 40; ++K)
            R.QuietMs.push_back(RepaintMs(W));
        const double Cpu = ProcessCpuSeconds();
        Flood(W, Points, R);
        State.SetIterationTime(ProcessCpuSeconds() - Cpu);
        State.counters["listed"] = R.Listed;
        State.counters["paints"] = double(R.PaintMs.size());
        AddFloodFigures(R, Count, Start + " → " + LoadAverage());
    }
}

}  // namespace

void RegisterAlarmFloodBenchmark()
{
    benchmark::RegisterBenchmark("Alarms/flood", BM_AlarmFlood)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(1);
}
