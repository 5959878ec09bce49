// History figures: bytes per kept value after 10 million values over 100 indicators, the store's
// write rate, and a 30-day trend of one indicator at a value a second (2.6 million values) read
// through a fresh connection and from a fresh process, beside a plain SELECT of the same raw rows.
#include "PostgresServer.h"
#include "history/HistoryOpen.h"
#include "history/SqliteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QtEndian>

#include <cstring>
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

// A new process opening the store and reading the trend: this program run again with --trend-once.
void TrendInNewProcess(benchmark::State& State, const QString& Target)
{
    for (auto _ : State) {
        QProcess P;
        P.start(QCoreApplication::applicationFilePath(), {"--trend-once", Target});
        if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
            State.SkipWithError("the trend process failed");
            return;
        }
    }
}

void HistoryTrend30DaysNewProcess(benchmark::State& State)
{
    TrendInNewProcess(State, Trend30().File());
}
BENCHMARK(HistoryTrend30DaysNewProcess)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void HistoryPostgresTrend30DaysNewProcess(benchmark::State& State)
{
    TPostgresTrend& P = PostgresTrend();
    if (!P.Server.Problem().isEmpty()) {
        State.SkipWithError(qPrintable(P.Server.Problem()));
        return;
    }
    TrendInNewProcess(State, P.Server.Url());
}
BENCHMARK(HistoryPostgresTrend30DaysNewProcess)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The floor on the server: every raw row of the 30 days through a bare SELECT on a new connection, in binary.
void HistoryPostgresPlainSelect30Days(benchmark::State& State)
{
    TPostgresTrend& P = PostgresTrend();
    if (!P.Server.Problem().isEmpty()) {
        State.SkipWithError(qPrintable(P.Server.Problem()));
        return;
    }
    const QByteArray Url = P.Server.Url().toUtf8();
    for (auto _ : State) {
        PGconn* C = PQconnectdb(Url.constData());
        PGresult* R =
            PQexecParams(C, "SELECT t, v FROM scopebench_sample WHERE n = 1", 0, nullptr, nullptr, nullptr, nullptr, 1);
        double Sum = 0;
        for (int I = 0; I < PQntuples(R); ++I) {
            quint64 Bits = qFromBigEndian<quint64>(PQgetvalue(R, I, 1));
            double V = 0;
            std::memcpy(&V, &Bits, sizeof V);
            Sum += V;
        }
        if (PQntuples(R) != 30 * 86400)
            State.SkipWithError("the rows are not all there");
        benchmark::DoNotOptimize(Sum);
        PQclear(R);
        PQfinish(C);
    }
}
BENCHMARK(HistoryPostgresPlainSelect30Days)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The child of the benchmarks above: opens the store, reads the 30-day trend of 1,000 columns, exits.
int TrendOnce(const QString& Target)
{
    QString Error;
    auto Store = OpenHistoryStore({Target, "bench.scope", true}, Error);
    TTrend Trend;
    if (!Store || !Store->ReadTrend("p", T0, T0 + 30 * DayMs, 1000, Trend, Error) || Trend.Columns.empty()) {
        fprintf(stderr, "%s\n", qPrintable(Error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--trend-once") == 0)
        return TrendOnce(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
