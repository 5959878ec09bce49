// Opening a trend: from the pane asked for one indicator's 30 days (2.6 million values, a value a
// second) to the trend drawn, each time with a fresh pane, reader thread and store connection, as
// the first click after the window opened has them. Offscreen.
#include "history/HistoryOpen.h"
#include "trend/TrendPane.h"
#include "trend/TrendRanges.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Start of the stored span in milliseconds; each row is one second after the last, so 30 days make
// 2,592,000 rows.
constexpr qint64 T0 = 1765000000000;
constexpr qint64 Days = 30;

class TThirtyDays {
public:
    TThirtyDays()
    {
        QString Error;
        auto Store = OpenHistoryStore({File(), "bench.scope", false}, Error);
        if (!Store)
            qFatal("%s", qPrintable(Error));
        THistoryBatch Batch;
        THistoryFault Fault;
        double V = 50;
        for (qint64 S = 0; S < Days * 86400; ++S) {
            // S % 17 adds -0.08 to +0.08, summing to zero over each 17 seconds, so the value
            // wanders without drifting away.
            V += double(S % 17) * 0.01 - 0.08;
            Batch.Rows.push_back({T0 + S * 1000, "p", V, TValueQuality::Good, {}});
            // Writes every 50,000 rows; the second test flushes the last 42,000.
            if (Batch.Rows.size() == 50000 || S + 1 == Days * 86400) {
                if (!Store->Write(Batch, Fault))
                    qFatal("%s", qPrintable(Fault.Message));
                Batch.Rows.clear();
            }
        }
    }
    QString File() const { return FDir.filePath("trend.sqlite"); }

private:
    QTemporaryDir FDir;
};

void TrendOpen30Days(benchmark::State& State)
{
    // Static: the store is built once, on the first call, before the timed loop.
    static const TThirtyDays Data;
    const TTrendIndicator Indicator{"p", "Давление", "бар", vcThreshold, {-100, 200, -50, -80, 100, 150}};
    for (auto _ : State) {
        // Pane creation, showing and its first events stay out of the timing; Now is pinned to the
        // end of the stored data.
        State.PauseTiming();
        TTrendPane Pane;
        Pane.Now = [] { return T0 + Days * 86400 * 1000; };
        Pane.resize(700, 400);
        Pane.show();
        Pane.SetStore({Data.File(), "bench.scope", true});
        Pane.SetRange(TrendRanges().back().Ms);
        QApplication::processEvents();
        bool Drawn = false;
        // Set only after the setup events ran, so only a draw started by Open counts.
        Pane.OnDrawn = [&] { Drawn = true; };
        State.ResumeTiming();
        Pane.Open(Indicator, false);
        QElapsedTimer Limit;
        Limit.start();
        // Polls in slices of at most 5 ms until the pane reports the trend drawn, giving up after
        // 10 s.
        while (!Drawn && Limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!Drawn)
            State.SkipWithError("the trend was not drawn within 10 s");
    }
}
// Ten opens per repetition, three repetitions; only their aggregates are reported.
BENCHMARK(TrendOpen30Days)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
