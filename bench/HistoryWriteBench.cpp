// Writing history while the panel shows the values: 20,000 values a second over 100 indicators on
// the 1-megapixel panel of the live figures, for 10 minutes each with no history, into a SQLite file
// in a temporary folder, and into a PostgreSQL server of the bench's own on 127.0.0.1, taken in ten
// blocks of a minute in turns. Each block counts the values the feed took from the broker and the rows in the store once the writer's
// last commit is over, times every value from its publish to the composed picture holding it, and
// watches the resident set. A quick run takes 2,000 values a second for 2 s.
//
//   scopebench_bench --history-publish PORT TOPICS PER_SECOND SECONDS RING
// is the publisher, a process of its own: before each value it writes its number and publish time
// into a ring of RingSlots slots in the file RING, which the panel side maps as well, so that a
// value's time is known when it arrives without the panel's memory growing with the run.
#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"
#include "bench/LiveRig.h"
#include "bench/LiveStream.h"
#include "graphics/TImage.h"
#include "history/HistoryOpen.h"
#include "history/HistoryWriter.h"
#include "live/Feed.h"
#include "live/mqtt/MqttUrl.h"
#include "panel/Panel.h"
#include "PostgresServer.h"
#include "support/MosquittoBroker.h"
#include "support/TestPublisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A value's number N (round * topics + topic) and its publish time, in slot N % RingSlots. About
// 7 minutes of values at 20,000 a second, so that a panel far behind still finds its values' times.
struct TStampSlot {
    std::int64_t Number;
    std::int64_t Ns;
};
constexpr std::size_t RingSlots = std::size_t(1) << 23;
constexpr std::size_t RingBytes = RingSlots * sizeof(TStampSlot);

// The ring, mapped shared from a file both processes open.
class TStampRing {
public:
    TStampRing() = default;
    ~TStampRing()
    {
        if (FSlots)
            munmap(FSlots, RingBytes);
    }
    TStampRing(const TStampRing&) = delete;
    TStampRing& operator=(const TStampRing&) = delete;

    bool Map(const char* File, bool Create)
    {
        const int Fd = open(File, Create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
        if (Fd < 0)
            return false;
        const bool Sized = !Create || ftruncate(Fd, off_t(RingBytes)) == 0;
        void* At = Sized ? mmap(nullptr, RingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0) : MAP_FAILED;
        close(Fd);
        if (At == MAP_FAILED)
            return false;
        FSlots = static_cast<TStampSlot*>(At);
        if (Create)  // every page resident before the run, so that the ring is no growth of it
            for (std::size_t I = 0; I < RingSlots; ++I)
                Put(std::int64_t(I) - std::int64_t(RingSlots), 0);
        return true;
    }
    void Put(std::int64_t Number, std::int64_t Ns)
    {
        TStampSlot& S = FSlots[std::size_t(Number) % RingSlots];
        std::atomic_ref(S.Ns).store(Ns, std::memory_order_relaxed);
        std::atomic_ref(S.Number).store(Number, std::memory_order_release);
    }
    // The publish time of value Number; -1 when its slot holds another.
    std::int64_t Get(std::int64_t Number) const
    {
        TStampSlot& S = FSlots[std::size_t(Number) % RingSlots];
        if (std::atomic_ref(S.Number).load(std::memory_order_acquire) != Number)
            return -1;
        return std::atomic_ref(S.Ns).load(std::memory_order_relaxed);
    }

private:
    TStampSlot* FSlots = nullptr;
};

// Latencies in 10 us bins up to 1 s, then 1 ms bins up to 1,000 s: the percentiles of millions of
// values in a fixed memory, and a panel far behind still measured.
class TLatencyBins {
public:
    TLatencyBins() : FBins(FineBins + 999000, 0) {}
    void Add(double Ms)
    {
        const double At = std::max(0.0, Ms);
        const auto Bin = At < 1000 ? std::size_t(At * 100) : FineBins + std::size_t(At - 1000);
        ++FBins[std::min(Bin, FBins.size() - 1)];
        ++FCount;
    }
    long long Count() const { return FCount; }
    void Merge(const TLatencyBins& Other)
    {
        for (std::size_t I = 0; I < FBins.size(); ++I)
            FBins[I] += Other.FBins[I];
        FCount += Other.FCount;
    }
    // The P-th percentile, nearest rank, to the bin's upper edge.
    double Percentile(double P) const
    {
        const auto Rank = std::max(1LL, (long long)std::ceil(P / 100 * double(FCount)));
        long long Seen = 0;
        for (std::size_t I = 0; I < FBins.size(); ++I)
            if ((Seen += FBins[I]) >= Rank)
                return I < FineBins ? double(I + 1) / 100 : 1000 + double(I + 1 - FineBins);
        return 0;
    }

private:
    static constexpr std::size_t FineBins = 100000;
    std::vector<std::uint32_t> FBins;
    long long FCount = 0;
};

// The live figures' 1-megapixel panel: on the 24-megapixel one this machine's panel alone does not
// keep up with 20,000 values a second (it falls seconds behind with or without history), and a
// panel behind measures its backlog, not what history adds.
struct TWritePlan {
    int Indicators = 100;
    int Width = 1224;
    int Height = 816;
    double PerSecond = 200;  // on each indicator
    double Seconds = 600;
    QString Target;  // the store; empty: no history
};

struct TWriteRun {
    TLatencyBins Latency;
    TLatencyBins Arrival;  // publish to the value's arrival at the feed: the broker's and the link's part
    long long Published = 0;
    long long Delivered = 0;  // values the feed took from the broker
    long long Unstamped = 0;  // values whose publish time was overwritten before they came
    long long Stored = -1;    // values in the store after the last commit; -1 with no history
    double StopSeconds = 0;   // the writer's last commit, after the last value was shown
    double ResidentStartMB = 0;
    double ResidentPeakMB = 0;
    double ResidentEndMB = 0;
    bool Complete = false;
    QString Fault;  // what the writer said went wrong
    std::string Load;
};

int IdNumber(const QString& Id)
{
    bool Ok = false;
    const int N = Id.mid(1).toInt(&Ok);
    return Id.startsWith(QLatin1Char('v')) && Ok ? N : -1;
}

// The panel side as the panel program wires it: the panel, the feed over a real broker, and the
// history writer as the feed's listener. Two taps: each value's publish time as the source hands
// it to the feed, and the end of each paint.
class TWriteRig {
public:
    explicit TWriteRig(const TWritePlan& Plan);
    bool Run(TWriteRun& Result, QString& Error);

private:
    bool Connect(QString& Error);
    bool Publish(TWriteRun& Result, QString& Error);
    void Count(TWriteRun& Result);
    void Arrived(const TLiveEvent& E, TWriteRun& Result);
    void Shown(const QString& Id, TWriteRun& Result);
    long long Expected() const { return FRounds * FPlan.Indicators; }

    TWritePlan FPlan;
    long long FRounds;
    QTemporaryDir FDir;  // the ring's, in memory where the system has it
    TStampRing FRing;
    TMosquittoBroker FBroker;
    TImage FImage;
    std::unique_ptr<TPanel> FPanel;
    std::vector<long long> FArrived;                  // per indicator: values so far
    std::vector<std::vector<std::int64_t>> FPending;  // per indicator: publish times not yet shown
    std::unique_ptr<THistoryWriter> FWriter;
    std::unique_ptr<TFeed> FFeed;  // after the writer: it goes first
};

TWriteRig::TWriteRig(const TWritePlan& Plan)
    : FPlan(Plan),
      FRounds(std::llround(Plan.PerSecond * Plan.Seconds)),
      FDir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
               ? QStringLiteral("/dev/shm/scopebench-ring-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/scopebench-ring-XXXXXX")),
      FArrived(std::size_t(Plan.Indicators), 0),
      FPending(std::size_t(Plan.Indicators))
{
    const QImage P = MakePhotoPicture(Plan.Width, Plan.Height, 28);
    FImage.SetWidth(P.width());
    FImage.SetHeight(P.height());
    FImage.Picture().AssignImage(P);
    FPanel = std::make_unique<TPanel>(FImage);
    for (const TIndicatorDesign& D : DesignGrid(Plan.Indicators, P.width(), P.height()))
        FPanel->Add(D);
    // Written through now, so that the resident set the run watches is the panel's own.
    for (std::vector<std::int64_t>& Stamps : FPending) {
        Stamps.resize(4096);
        Stamps.clear();
    }
    FFeed = std::make_unique<TFeed>(*FPanel);
}

bool TWriteRig::Connect(QString& Error)
{
    if (!FRing.Map(qPrintable(FDir.filePath(QStringLiteral("stamps.ring"))), true)) {
        Error = QStringLiteral("the stamp ring could not be mapped");
        return false;
    }
    TMosquittoBroker::TConfig Config;
    Config.MaxQueued = 0;  // a QoS 1 flood is held for us whole, never cut
    if (!FBroker.Start(Config, Error))
        return false;
    if (!FPlan.Target.isEmpty()) {
        std::unique_ptr<THistoryStore> Store = OpenHistoryStore({FPlan.Target, QStringLiteral("bench"), false}, Error);
        if (!Store)
            return false;
        FWriter = std::make_unique<THistoryWriter>(std::move(Store), THistoryWriter::TOptions{});
        FFeed->AddListener(FWriter.get());
    }
    bool Connected = false;
    FFeed->OnStatus = [&Connected](const QString&, const TLinkStatus& S) {
        Connected = Connected || S.State == TLinkState::Connected;
    };
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(FBroker.Url(), Error);
    if (!Endpoint)
        return false;
    TFeedOptions Options;
    Options.Mqtt = TMqttOptions{};
    Options.Mqtt->Endpoint = *Endpoint;
    Options.Mqtt->Qos = 1;  // the link never replaces a value: every one reaches the panel
    if (!FFeed->Start(Options, Error))
        return false;
    const bool Ok = RunUntil([&Connected] { return Connected; }, 10);
    FFeed->OnStatus = nullptr;
    if (!Ok) {
        Error = QStringLiteral("the feed did not connect");
        return false;
    }
    RunUntil([] { return false; }, 0.3);  // the subscriptions settle before the first value
    return true;
}

void TWriteRig::Arrived(const TLiveEvent& E, TWriteRun& Result)
{
    const int J = IdNumber(E.Id);
    if (!E.Value || J < 0 || J >= FPlan.Indicators)
        return;
    ++Result.Delivered;
    const std::int64_t Number = FArrived[std::size_t(J)]++ * FPlan.Indicators + J;
    const std::int64_t Stamp = FRing.Get(Number);
    if (Stamp < 0)
        ++Result.Unstamped;
    else {
        FPending[std::size_t(J)].push_back(Stamp);
        Result.Arrival.Add(double(livestream::NowNs() - Stamp) / 1e6);
    }
}

void TWriteRig::Shown(const QString& Id, TWriteRun& Result)
{
    const std::int64_t Now = livestream::NowNs();
    const int J = IdNumber(Id);
    if (J < 0 || J >= FPlan.Indicators)
        return;
    for (const std::int64_t Stamp : FPending[std::size_t(J)])
        Result.Latency.Add(double(Now - Stamp) / 1e6);
    FPending[std::size_t(J)].clear();
}

bool TWriteRig::Publish(TWriteRun& Result, QString& Error)
{
    // The tap goes before the feed: a value may be painted before the feed's own handler returns.
    for (const std::unique_ptr<TValueSource>& Source : FFeed->Sources()) {
        TLiveEventHandler Feed = Source->OnEvent;
        Source->OnEvent = [this, &Result, Feed](const TLiveEvent& E) {
            Arrived(E, Result);
            Feed(E);
        };
    }
    FFeed->Driver().OnShown = [this, &Result](const QString& Id) { Shown(Id, Result); };
    if (FWriter)
        FWriter->OnFault = [&Result](const QString& Text) { Result.Fault = Text; };
    QProcess Publisher;
    Publisher.setProcessChannelMode(QProcess::ForwardedChannels);
    const std::string Start = LoadAverage();
    Result.ResidentStartMB = Result.ResidentPeakMB = ResidentMB();
    Publisher.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--history-publish"), QString::number(FBroker.Port()),
                     QString::number(FPlan.Indicators), QString::number(FPlan.PerSecond),
                     QString::number(FPlan.Seconds), FDir.filePath(QStringLiteral("stamps.ring"))});
    const auto Done = [&] {
        return Publisher.state() == QProcess::NotRunning && Result.Delivered >= Expected()
            && FFeed->Driver().Waiting() == 0;
    };
    const auto Watch = [&Result] { Result.ResidentPeakMB = std::max(Result.ResidentPeakMB, ResidentMB()); };
    Result.Complete = RunUntil(Done, FPlan.Seconds * 1.5 + 60, Watch);
    Watch();
    Result.ResidentEndMB = ResidentMB();
    Result.Load = Start + " → " + LoadAverage();
    if (Publisher.state() != QProcess::NotRunning) {
        Publisher.kill();
        Publisher.waitForFinished(5000);
    }
    Result.Published = Expected();
    if (Publisher.exitStatus() != QProcess::NormalExit || Publisher.exitCode() != 0) {
        Error = QStringLiteral("the publisher failed");
        return false;
    }
    return true;
}

// Waits for the writer's last commit, then counts the store's values with a connection of its own.
void TWriteRig::Count(TWriteRun& Result)
{
    if (!FWriter)
        return;
    QElapsedTimer Clock;
    Clock.start();
    FWriter->Stop();
    Result.StopSeconds = double(Clock.nsecsElapsed()) / 1e9;
    QCoreApplication::processEvents();  // the writer's last words
    QString Error;
    std::unique_ptr<THistoryStore> Store = OpenHistoryStore({FPlan.Target, QStringLiteral("bench"), true}, Error);
    std::vector<THistoryCounts> Counts;
    QStringList Problems;
    if (!Store || !Store->Check(Counts, Problems, Error)) {
        Result.Fault = Error;
        return;
    }
    if (!Problems.isEmpty())
        Result.Fault = Problems.join(QStringLiteral("; "));
    Result.Stored = 0;
    for (const THistoryCounts& C : Counts)
        Result.Stored += C.Values;
}

bool TWriteRig::Run(TWriteRun& Result, QString& Error)
{
    if (!FDir.isValid()) {
        Error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!Connect(Error) || !Publish(Result, Error))
        return false;
    FFeed->Stop();
    Count(Result);
    return true;
}

std::string Ms(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, V < 10 ? "%.2f ms" : "%.1f ms", V);
    return Buf;
}

std::string Text(const char* Format, double V)
{
    char Buf[48];
    std::snprintf(Buf, sizeof Buf, Format, V);
    return Buf;
}

// The store's figures against the run without history.
void AddStoreFigures(const std::string& Name, const TWriteRun& R, const TWriteRun& None)
{
    const std::string& L = R.Load;
    const bool AllKept = R.Stored == R.Delivered && R.Delivered == R.Published && R.Fault.isEmpty();
    RunFigures().push_back({Name + ": values in the store vs delivered", Text("%.0f", double(R.Stored)),
                            Text("%.0f", double(R.Delivered)), -1, "all", AllKept, L});
    const double P95 = R.Latency.Percentile(95), Base = None.Latency.Percentile(95);
    const double Limit = std::max(Base * 1.1, Base + 2);
    RunFigures().push_back({Name + ": p95 publish to picture vs --history none", Ms(P95), Ms(Base),
                            Base > 0 ? P95 / Base : -1, "<= " + Ms(Limit), R.Complete && None.Complete && P95 <= Limit,
                            L});
    const double Growth = R.ResidentPeakMB - R.ResidentStartMB;
    RunFigures().push_back({Name + ": RSS growth (peak above start)", Text("%.1f MB", Growth),
                            Text("none: %.1f MB", None.ResidentPeakMB - None.ResidentStartMB), -1, "<= 20 MB",
                            Growth <= 20, L});
}

void Counters(benchmark::State& State, const std::string& Prefix, const TWriteRun& R)
{
    State.counters[Prefix + "_delivered"] = double(R.Delivered);
    State.counters[Prefix + "_stored"] = double(R.Stored);
    State.counters[Prefix + "_p50_ms"] = R.Latency.Percentile(50);
    State.counters[Prefix + "_p95_ms"] = R.Latency.Percentile(95);
    State.counters[Prefix + "_p99_ms"] = R.Latency.Percentile(99);
    State.counters[Prefix + "_arrival_p95_ms"] = R.Arrival.Percentile(95);
    State.counters[Prefix + "_rss_growth_mb"] = R.ResidentPeakMB - R.ResidentStartMB;
    State.counters[Prefix + "_rss_end_mb"] = R.ResidentEndMB - R.ResidentStartMB;
    State.counters[Prefix + "_last_commit_s"] = R.StopSeconds;
}

void Print(const QString& Target, const TWriteRun& R)
{
    std::printf("  history %s: %lld delivered, %lld stored, p50 %.2f p95 %.2f ms (arrival p95 %.2f), RSS +%.1f MB (end "
                "+%.1f), load %s%s%s\n",
                Target.isEmpty() ? "none" : qPrintable(Target), R.Delivered, R.Stored, R.Latency.Percentile(50),
                R.Latency.Percentile(95), R.Arrival.Percentile(95), R.ResidentPeakMB - R.ResidentStartMB,
                R.ResidentEndMB - R.ResidentStartMB, R.Load.c_str(),
                R.Fault.isEmpty() ? "" : ", fault: ", qPrintable(R.Fault));
    std::fflush(stdout);
}

// One run; false when it failed (the benchmark says why).
bool RunOne(benchmark::State& State, const TWritePlan& Plan, TWriteRun& R)
{
    TWriteRig Rig(Plan);
    QString Error;
    if (!Rig.Run(R, Error)) {
        State.SkipWithError(Error.toStdString().c_str());
        return false;
    }
    // A panel that fell behind is a result: its figures are printed, and judged not met.
    if (!R.Complete || R.Unstamped > 0 || R.Latency.Count() != R.Delivered) {
        std::printf(
            "  history %s: %lld of %lld values reached the panel in time, %lld without their time, %lld timed\n",
            Plan.Target.isEmpty() ? "none" : qPrintable(Plan.Target), R.Delivered, R.Published, R.Unstamped,
            R.Latency.Count());
        R.Complete = false;
    }
    Print(Plan.Target, R);
    return true;
}

// One store's blocks added up: every value timed, counted and kept over all of them; the resident
// set's largest growth within a block (each block is a new panel); the load from the first block's
// start to the last one's end.
void Merge(TWriteRun& All, const TWriteRun& Block, bool First)
{
    All.Latency.Merge(Block.Latency);
    All.Arrival.Merge(Block.Arrival);
    All.Published += Block.Published;
    All.Delivered += Block.Delivered;
    All.Unstamped += Block.Unstamped;
    All.Stored = Block.Stored;  // the store's count after the block: it holds every block's values
    All.StopSeconds = std::max(All.StopSeconds, Block.StopSeconds);
    if (First || Block.ResidentPeakMB - Block.ResidentStartMB > All.ResidentPeakMB - All.ResidentStartMB) {
        All.ResidentStartMB = Block.ResidentStartMB;
        All.ResidentPeakMB = Block.ResidentPeakMB;
        All.ResidentEndMB = Block.ResidentEndMB;
    }
    All.Complete = (First || All.Complete) && Block.Complete;
    if (All.Fault.isEmpty())
        All.Fault = Block.Fault;
    const auto Arrow = Block.Load.find(" → ");
    All.Load = First ? Block.Load : All.Load.substr(0, All.Load.find(" → ")) + Block.Load.substr(Arrow);
}

// The three runs are taken in blocks, in turns (none, SQLite, PostgreSQL, then the other way round),
// each store kept from block to block, so that every run sees the same stretches of the machine's
// time: the panel paints at the machine's limit at 20,000 values a second, and how far behind it runs
// moves by several times between runs of ten minutes taken one after the other, with or without
// history. SCOPEBENCH_WRITE_BLOCKS=1 takes each run whole instead.
void BM_HistoryWriting(benchmark::State& State)
{
    TWritePlan Plan;
    Plan.PerSecond = Options().Quick ? 20 : 200;  // per indicator: 2,000 or 20,000 a second in all
    Plan.Seconds = Options().Quick ? 2 : 600;
    // A shorter full run, to look at one change: SCOPEBENCH_WRITE_SECONDS.
    if (const int Asked = qEnvironmentVariableIntValue("SCOPEBENCH_WRITE_SECONDS"); Asked > 0 && !Options().Quick)
        Plan.Seconds = Asked;
    int Blocks = Options().Quick ? 1 : 10;
    if (const int Asked = qEnvironmentVariableIntValue("SCOPEBENCH_WRITE_BLOCKS"); Asked > 0 && !Options().Quick)
        Blocks = Asked;
    TWritePlan Block = Plan;
    Block.Seconds = Plan.Seconds / Blocks;
    for (auto _ : State) {
        std::array<TWriteRun, 3> Runs;
        QTemporaryDir Dir;
        TPostgresServer Server;
        if (!Server.Problem().isEmpty()) {
            State.SkipWithError(Server.Problem().toStdString().c_str());
            return;
        }
        const QString Targets[3] = {QString(), Dir.filePath(QStringLiteral("bench.sqlite")), Server.Url()};
        for (int B = 0; B < Blocks; ++B)
            for (int K = 0; K < 3; ++K) {
                const int Run = B % 2 == 0 ? K : 2 - K;
                Block.Target = Targets[Run];
                TWriteRun One;
                if (!RunOne(State, Block, One))
                    return;
                Merge(Runs[std::size_t(Run)], One, B == 0);
            }
        const auto& [None, Sqlite, Postgres] = Runs;
        std::printf("  in all, %d block(s) of %.0f s each:\n", Blocks, Block.Seconds);
        for (int Run = 0; Run < 3; ++Run)
            Print(Targets[Run], Runs[std::size_t(Run)]);
        State.SetIterationTime(Plan.Seconds * 3);
        Counters(State, "none", None);
        Counters(State, "sqlite", Sqlite);
        Counters(State, "pg", Postgres);
        AddStoreFigures("History 20,000/s into SQLite", Sqlite, None);
        AddStoreFigures("History 20,000/s into PostgreSQL", Postgres, None);
    }
}

// Value N, stamped in the ring just before it goes.
bool Post(TTestPublisher& Publisher, TStampRing& Ring, long long N, int Topics)
{
    const int J = int(N % Topics);
    const std::int64_t Now = livestream::NowNs();
    Ring.Put(N, Now);
    return Publisher.Post(livestream::Topic(J), livestream::Payload(livestream::Value(J, N / Topics), Now), 1);
}

}  // namespace

int HistoryPublisherChild(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "--history-publish PORT TOPICS PER_SECOND SECONDS RING\n");
        return 2;
    }
    const int Port = std::atoi(argv[2]), Topics = std::atoi(argv[3]);
    const double PerSecond = std::atof(argv[4]), Seconds = std::atof(argv[5]);
    const long long Rounds = std::llround(PerSecond * Seconds);
    prctl(PR_SET_TIMERSLACK, 1UL);
    TStampRing Ring;
    TTestPublisher Publisher;
    QString Error;
    if (Topics <= 0 || Rounds <= 0 || !Ring.Map(argv[6], false) || !Publisher.Connect(Port, Error)) {
        std::fprintf(stderr, "history publisher: %s\n", qPrintable(Error));
        return 1;
    }
    // Every millisecond, the values due by then: a wake-up per value would take the publisher a core.
    const double StepNs = 1e9 / (PerSecond * Topics);
    const long long Total = Rounds * Topics;
    const std::int64_t Start = livestream::NowNs();
    for (long long N = 0, Tick = 1; N < Total; ++Tick) {
        const long long Due = std::min(Total, (long long)(double(livestream::NowNs() - Start) / StepNs) + 1);
        for (; N < Due; ++N)
            if (!Post(Publisher, Ring, N, Topics)) {
                std::fprintf(stderr, "history publisher: the client library refused value %lld\n", N);
                return 1;
            }
        livestream::SleepUntilNs(Start + Tick * 1000000);
    }
    if (!Publisher.WaitPosted(60)) {
        std::fprintf(stderr, "history publisher: the broker did not acknowledge every value\n");
        return 1;
    }
    return 0;
}

void RegisterHistoryWritingBenchmark()
{
    benchmark::RegisterBenchmark("History/writing while shown", BM_HistoryWriting)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(1);
}
