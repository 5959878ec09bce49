// History figures: bytes per kept value after 10 million values over 100 indicators, the store's
// write rate, and a 30-day trend of one indicator at a value a second (2.6 million values) read
// through a fresh connection, beside a plain SELECT of the same raw rows.
#include "PostgresServer.h"
#include "history/HistoryOpen.h"
#include "history/SqliteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr qint64 T0 = 1765000000000;
constexpr qint64 DayMs = 86400000;

std::unique_ptr<THistoryStore> Open(const QString& File, bool Read)
{
    QString Error;
    auto Store = OpenHistoryStore({File, "bench.scope", Read}, Error);
    if (!Store)
        qFatal("%s", qPrintable(Error));
    return Store;
}

void Checkpoint(THistoryStore& Store)
{
    sqlite3_exec(static_cast<TSqliteStore&>(Store).Db(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

// 10 million values over 100 indicators, a random walk of doubles, one a millisecond per indicator.
void HistorySize(benchmark::State& State)
{
    const qint64 Values = State.range(0);
    for (auto _ : State) {
        QTemporaryDir Dir;
        const QString File = Dir.filePath("size.sqlite");
        auto Store = Open(File, false);
        std::mt19937_64 Random(7);
        std::normal_distribution<double> Step(0, 1);
        std::vector<double> Walk(100, 50.0);
        THistoryBatch Batch;
        THistoryFault Fault;
        QElapsedTimer Timer;
        Timer.start();
        for (qint64 I = 0; I < Values; ++I) {
            const int N = int(I % 100);
            Walk[N] += Step(Random);
            Batch.Rows.push_back({T0 + I / 100, QStringLiteral("i%1").arg(N), Walk[N], TValueQuality::Good, {}});
            if (Batch.Rows.size() == 20000 || I + 1 == Values) {
                if (!Store->Write(Batch, Fault))
                    qFatal("%s", qPrintable(Fault.Message));
                Batch.Rows.clear();
            }
        }
        Checkpoint(*Store);
        const double Seconds = double(Timer.nsecsElapsed()) / 1e9;
        State.counters["bytes_per_value"] = double(QFileInfo(File).size()) / double(Values);
        State.counters["values_per_s"] = double(Values) / Seconds;
    }
}
BENCHMARK(HistorySize)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);

// One indicator's 30 days at a value a second, written to a store.
void WriteThirtyDays(THistoryStore& Store)
{
    THistoryBatch Batch;
    THistoryFault Fault;
    double V = 0;
    for (qint64 S = 0; S < 30 * 86400; ++S) {
        V += double(S % 17) * 0.01 - 0.08;
        Batch.Rows.push_back({T0 + S * 1000, "p", V, TValueQuality::Good, {}});
        if (Batch.Rows.size() == 50000 || S + 1 == 30 * 86400) {
            if (!Store.Write(Batch, Fault))
                qFatal("%s", qPrintable(Fault.Message));
            Batch.Rows.clear();
        }
    }
}

// One indicator, 30 days at a value a second.
class TrendFile {
public:
    TrendFile()
    {
        auto Store = Open(File(), false);
        WriteThirtyDays(*Store);
        Checkpoint(*Store);
    }
    QString File() const { return FDir.filePath("trend.sqlite"); }

private:
    QTemporaryDir FDir;
};

const TrendFile& Trend30()
{
    static const TrendFile F;
    return F;
}

void HistoryTrend30Days(benchmark::State& State)
{
    const QString File = Trend30().File();
    for (auto _ : State) {
        auto Store = Open(File, true);  // a connection of its own each time, as a new reader has
        TTrend Trend;
        QString Error;
        Store->ReadTrend("p", T0, T0 + 30 * DayMs, 1000, Trend, Error);
        benchmark::DoNotOptimize(Trend.Columns.data());
    }
}
BENCHMARK(HistoryTrend30Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void HistoryRows24Hours(benchmark::State& State)
{
    const QString File = Trend30().File();
    for (auto _ : State) {
        auto Store = Open(File, true);
        THistoryQuery Q;
        Q.Ids = {"p"};
        Q.FromMs = T0 + 29 * DayMs;
        Q.ToMs = T0 + 30 * DayMs;
        qint64 Rows = 0;
        QString Error;
        Store->ReadRows(
            Q, [&](const THistoryRow&) { return ++Rows, true; }, Error);
        benchmark::DoNotOptimize(Rows);
    }
}
BENCHMARK(HistoryRows24Hours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The floor: every raw row of the 30 days through a bare SELECT.
void HistoryPlainSelect30Days(benchmark::State& State)
{
    const QString File = Trend30().File();
    for (auto _ : State) {
        auto Store = Open(File, true);
        TSqliteStatement S(static_cast<TSqliteStore&>(*Store).Db(), "SELECT t, v FROM sample WHERE n = 1");
        double Sum = 0;
        while (S.Step() == SQLITE_ROW)
            Sum += S.Real(1);
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(HistoryPlainSelect30Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The same trend and rows on a PostgreSQL server of the benchmark's own, on loopback.
struct TPostgresTrend {
    TPostgresServer Server;
    TPostgresTrend()
    {
        if (!Server.Problem().isEmpty())
            return;
        QString Error;
        auto Store = OpenHistoryStore({Server.Url(), "bench.scope", false}, Error);
        if (!Store)
            qFatal("%s", qPrintable(Error));
        WriteThirtyDays(*Store);
    }
};

TPostgresTrend& PostgresTrend()
{
    static TPostgresTrend P;
    return P;
}

void HistoryPostgresTrend30Days(benchmark::State& State)
{
    TPostgresTrend& P = PostgresTrend();
    if (!P.Server.Problem().isEmpty()) {
        State.SkipWithError(qPrintable(P.Server.Problem()));
        return;
    }
    for (auto _ : State) {
        QString Error;
        auto Store = OpenHistoryStore({P.Server.Url(), "bench.scope", true}, Error);
        TTrend Trend;
        Store->ReadTrend("p", T0, T0 + 30 * DayMs, 1000, Trend, Error);
        benchmark::DoNotOptimize(Trend.Columns.data());
    }
}
BENCHMARK(HistoryPostgresTrend30Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void HistoryPostgresRows24Hours(benchmark::State& State)
{
    TPostgresTrend& P = PostgresTrend();
    if (!P.Server.Problem().isEmpty()) {
        State.SkipWithError(qPrintable(P.Server.Problem()));
        return;
    }
    for (auto _ : State) {
        QString Error;
        auto Store = OpenHistoryStore({P.Server.Url(), "bench.scope", true}, Error);
        THistoryQuery Q;
        Q.Ids = {"p"};
        Q.FromMs = T0 + 29 * DayMs;
        Q.ToMs = T0 + 30 * DayMs;
        qint64 Rows = 0;
        Store->ReadRows(
            Q, [&](const THistoryRow&) { return ++Rows, true; }, Error);
        benchmark::DoNotOptimize(Rows);
    }
}
BENCHMARK(HistoryPostgresRows24Hours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
