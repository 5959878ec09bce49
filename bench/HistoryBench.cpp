// History figures: bytes per kept value after 10 million values over 100 indicators, the store's
// write rate, and one indicator at a value a second for 30 days (2.6 million values): its 30-day trend
// and its last day's rows, each on SQLite and on PostgreSQL, through a kept connection, a new connection
// and from a fresh process, beside a plain SELECT of the same raw rows.
#include "PostgresServer.h"
#include "history/HistoryOpen.h"
#include "history/SqliteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QtEndian>

#include <cstring>
#include <optional>
#include <random>

#include <time.h>
#include <unistd.h>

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

// The same 30 days on a PostgreSQL server of the benchmark's own, on loopback.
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

enum class TKind { Sqlite, Postgres };

// Where the 30 days are kept in a store of that kind; empty (and the benchmark skipped) without a server.
QString TrendTarget(TKind Kind, benchmark::State& State)
{
    if (Kind == TKind::Sqlite)
        return Trend30().File();
    TPostgresTrend& P = PostgresTrend();
    if (!P.Server.Problem().isEmpty()) {
        State.SkipWithError(qPrintable(P.Server.Problem()));
        return {};
    }
    return P.Server.Url();
}

// CPU seconds of every process named postgres on this machine: the benchmark's server is the only one.
double PostgresCpuSeconds()
{
    double Ticks = 0;
    for (const QFileInfo& Entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Stat(Entry.filePath() + QStringLiteral("/stat"));
        if (!Stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray Line = Stat.readAll();
        const qsizetype Close = Line.lastIndexOf(')');
        if (Close < 0 || !Line.left(Close).contains("(postgres"))
            continue;
        const QList<QByteArray> Fields = Line.mid(Close + 2).split(' ');
        if (Fields.size() > 12)
            Ticks += Fields[11].toDouble() + Fields[12].toDouble();  // utime, stime
    }
    return Ticks / double(sysconf(_SC_CLK_TCK));
}

double ThreadCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

// What keeping 20,000 values a second over 100 indicators costs the machine: 30 seconds' worth of
// values written in batches of the given size, the writing thread's CPU (its system time included)
// and, on PostgreSQL, the server's, per second of values.
void HistoryWriteCost(benchmark::State& State, TKind Kind)
{
    const int BatchRows = int(State.range(0));
    constexpr int PerSecond = 20000, Seconds = 30;
    std::optional<TPostgresServer> Server;
    QTemporaryDir Dir;
    if (Kind == TKind::Postgres && !Server.emplace().Problem().isEmpty()) {
        State.SkipWithError(qPrintable(Server->Problem()));
        return;
    }
    auto Store = Open(Kind == TKind::Postgres ? Server->Url() : Dir.filePath("cost.sqlite"), false);
    THistoryBatch Batch;
    THistoryFault Fault;
    std::vector<double> Walk(100, 50.0);
    const double Cpu = ThreadCpuSeconds(), Server0 = Kind == TKind::Postgres ? PostgresCpuSeconds() : 0;
    for (auto _ : State) {
        for (qint64 I = 0; I < qint64(PerSecond) * Seconds; ++I) {
            const int N = int(I % 100);
            Walk[N] += double(I % 7) * 0.1 - 0.3;
            Batch.Rows.push_back(
                {T0 + I * 1000 / PerSecond, QStringLiteral("i%1").arg(N), Walk[N], TValueQuality::Good, {}});
            if (int(Batch.Rows.size()) == BatchRows) {
                if (!Store->Write(Batch, Fault))
                    qFatal("%s", qPrintable(Fault.Message));
                Batch.Rows.clear();
            }
        }
    }
    const double Runs = double(State.iterations()) * Seconds;
    State.counters["writer_cpu_ms_per_s"] = (ThreadCpuSeconds() - Cpu) * 1000 / Runs;
    if (Kind == TKind::Postgres)
        State.counters["server_cpu_ms_per_s"] = (PostgresCpuSeconds() - Server0) * 1000 / Runs;
}
BENCHMARK_CAPTURE(HistoryWriteCost, sqlite, TKind::Sqlite)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(HistoryWriteCost, postgres, TKind::Postgres)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

std::unique_ptr<THistoryStore> OpenReader(const QString& Target)
{
    QString Error;
    auto Store = OpenHistoryStore({Target, "bench.scope", true}, Error);
    if (!Store)
        qFatal("%s", qPrintable(Error));
    return Store;
}

// The 30-day trend of 1,000 columns; false when it did not come.
bool ReadTrend30(THistoryStore& Store)
{
    TTrend Trend;
    QString Error;
    const bool Read = Store.ReadTrend("p", T0, T0 + 30 * DayMs, 1000, Trend, Error) && !Trend.Columns.empty();
    benchmark::DoNotOptimize(Trend.Columns.data());
    return Read;
}

// The last day's rows at full resolution through ReadRows; false unless all 86,400 came.
bool ReadRows24(THistoryStore& Store)
{
    THistoryQuery Q;
    Q.Ids = {"p"};
    Q.FromMs = T0 + 29 * DayMs;
    Q.ToMs = T0 + 30 * DayMs;
    qint64 Rows = 0;
    double Sum = 0;
    QString Error;
    const bool Read = Store.ReadRows(
        Q,
        [&](const THistoryRow& R) {
            Sum += *R.Value;
            return ++Rows, true;
        },
        Error);
    benchmark::DoNotOptimize(Sum);
    return Read && Rows == 86400;
}

// Kept: one store for every read, as the trend reader and the routes keep theirs. New: a store opened
// for each read, its connection's set-up included.
void Measure(benchmark::State& State, TKind Kind, bool Kept, bool (*Read)(THistoryStore&))
{
    const QString Target = TrendTarget(Kind, State);
    if (Target.isEmpty())
        return;
    std::unique_ptr<THistoryStore> Store = Kept ? OpenReader(Target) : nullptr;
    if (Store && !Read(*Store))  // the first read prepares what the kept store reuses
        State.SkipWithError("the read failed");
    for (auto _ : State) {
        if (!Kept)
            Store = OpenReader(Target);
        if (!Read(*Store)) {
            State.SkipWithError("the read failed");
            return;
        }
    }
}

void HistoryTrend30Days(benchmark::State& State, TKind Kind, bool Kept)
{
    Measure(State, Kind, Kept, ReadTrend30);
}
void HistoryRows24Hours(benchmark::State& State, TKind Kind, bool Kept)
{
    Measure(State, Kind, Kept, ReadRows24);
}
#define HISTORY_READ(Function, Name, Kind, Kept)                                                                       \
    BENCHMARK_CAPTURE(Function, Name, Kind, Kept)                                                                      \
        ->UseRealTime()                                                                                                \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Repetitions(5)                                                                                               \
        ->ReportAggregatesOnly()
HISTORY_READ(HistoryTrend30Days, sqlite_kept, TKind::Sqlite, true);
HISTORY_READ(HistoryTrend30Days, postgres_kept, TKind::Postgres, true);
HISTORY_READ(HistoryTrend30Days, sqlite_new_connection, TKind::Sqlite, false);
HISTORY_READ(HistoryTrend30Days, postgres_new_connection, TKind::Postgres, false);
HISTORY_READ(HistoryRows24Hours, sqlite_kept, TKind::Sqlite, true);
HISTORY_READ(HistoryRows24Hours, postgres_kept, TKind::Postgres, true);
HISTORY_READ(HistoryRows24Hours, sqlite_new_connection, TKind::Sqlite, false);
HISTORY_READ(HistoryRows24Hours, postgres_new_connection, TKind::Postgres, false);

// A new process opening the store and reading: this program run again with --trend-once or --rows-once.
void ReadInNewProcess(benchmark::State& State, TKind Kind, const char* What)
{
    const QString Target = TrendTarget(Kind, State);
    if (Target.isEmpty())
        return;
    for (auto _ : State) {
        QProcess P;
        P.start(QCoreApplication::applicationFilePath(), {What, Target});
        if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
            State.SkipWithError("the reading process failed");
            return;
        }
    }
}
#define HISTORY_PROCESS(Function, Name, Kind, What)                                                                    \
    BENCHMARK_CAPTURE(Function, Name, Kind, What)                                                                      \
        ->UseRealTime()                                                                                                \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Repetitions(5)                                                                                               \
        ->ReportAggregatesOnly()
HISTORY_PROCESS(ReadInNewProcess, trend30_sqlite, TKind::Sqlite, "--trend-once");
HISTORY_PROCESS(ReadInNewProcess, trend30_postgres, TKind::Postgres, "--trend-once");
HISTORY_PROCESS(ReadInNewProcess, rows24_sqlite, TKind::Sqlite, "--rows-once");
HISTORY_PROCESS(ReadInNewProcess, rows24_postgres, TKind::Postgres, "--rows-once");

// The floor: every raw row of the 30 days through a bare SELECT on a connection opened once (SQLite: its
// own statement; PostgreSQL: a plain libpq connection with the server's default settings, in binary).
void HistoryPlainSelect30Days(benchmark::State& State)
{
    auto Store = OpenReader(Trend30().File());
    for (auto _ : State) {
        TSqliteStatement S(static_cast<TSqliteStore&>(*Store).Db(), "SELECT t, v FROM sample WHERE n = 1");
        double Sum = 0;
        qint64 Rows = 0;
        for (; S.Step() == SQLITE_ROW; ++Rows)
            Sum += S.Real(1);
        if (Rows != 30 * 86400)
            State.SkipWithError("the rows are not all there");
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(HistoryPlainSelect30Days)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void HistoryPostgresPlainSelect30Days(benchmark::State& State)
{
    const QString Target = TrendTarget(TKind::Postgres, State);
    if (Target.isEmpty())
        return;
    PGconn* C = PQconnectdb(Target.toUtf8().constData());
    for (auto _ : State) {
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
    }
    PQfinish(C);
}
BENCHMARK(HistoryPostgresPlainSelect30Days)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The child of the benchmarks above: opens the store, reads the 30-day trend or the last day's rows, exits.
int ReadOnce(const char* What, const QString& Target)
{
    QString Error;
    auto Store = OpenHistoryStore({Target, "bench.scope", true}, Error);
    const bool Trend = std::strcmp(What, "--trend-once") == 0;
    if (!Store || !(Trend ? ReadTrend30(*Store) : ReadRows24(*Store))) {
        fprintf(stderr, "%s\n", qPrintable(Error.isEmpty() ? QStringLiteral("the read failed") : Error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc == 3 && (std::strcmp(argv[1], "--trend-once") == 0 || std::strcmp(argv[1], "--rows-once") == 0))
        return ReadOnce(argv[1], QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
