// Publish to the alarm's state changed: values published to a real broker reach the feed as in the
// panel program, and the alarm board, a listener of the feed, changes an alarm's state. Each
// indicator's values go normal, abnormal, normal, ... so that every value after the first changes
// its alarm (raise, return, raise anew). Timed from the publish to the board's row for it, which
// is when the list and the frames learn of it. 100 indicators on a 24-megapixel picture at 10
// values a second each for a minute; a quick run takes a small picture and a second and a half.
//
//   scopebench_bench --alarm-publish PORT TOPICS PER_SECOND SECONDS VALUES STAMPS
// is the publisher, a process of its own: VALUES holds each topic's normal and abnormal value on
// a line, STAMPS gets each value's publish time (int64 ns, in publish order).
#include "alarms/AlarmBoard.h"
#include "alarms/AlarmPoint.h"
#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"
#include "bench/LiveRig.h"
#include "bench/LiveStream.h"
#include "graphics/TImage.h"
#include "live/Feed.h"
#include "live/FedZone.h"
#include "live/mqtt/MqttUrl.h"
#include "panel/Panel.h"
#include "scopes/ZoneDecision.h"
#include "support/MosquittoBroker.h"
#include "support/TestPublisher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/prctl.h>

namespace {

struct TAlarmPlan {
    int Indicators = 100;
    int Width = 6000;
    int Height = 4000;
    double PerSecond = 10;  // on each indicator
    double Seconds = 60;
};

struct TAlarmRun {
    std::vector<double> LatencyMs;  // per alarm change: its value's publish to the board's row
    long long Expected = 0;         // changes the values make
    long long Rows = 0;             // rows the board wrote
    long long Mismatched = 0;       // rows whose value is not the one expected next
    double CpuSeconds = 0;
    std::string Load;
};

// One row the board wrote: whose, when, and the value that caused it.
struct TSeenRow {
    int Indicator = 0;
    std::int64_t AtNs = 0;
    long double Value = 0;
};

int IdNumber(const QString& Id)
{
    bool Ok = false;
    const int N = Id.mid(1).toInt(&Ok);
    return Id.startsWith(QLatin1Char('v')) && Ok ? N : -1;
}

// A normal value and an abnormal one for the point: within its scale where its bounds allow,
// else off the scale (which counts as an alarm too; a switch's error).
std::pair<double, double> NormalAndAbnormal(const TAlarmPoint& P)
{
    double Normal = 1, Abnormal = 95;
    if (P.Switch)
        return {Normal, Abnormal};
    bool HaveNormal = false, HaveAlarm = false;
    for (double X = 0; X <= 90; X += 0.25) {
        const TFedZone Z = FedZoneOf(DecideZone(P.Mode, P.Bounds, X));
        if (!HaveNormal && (Z == TFedZone::Positive || Z == TFedZone::Negative)) {
            Normal = X;
            HaveNormal = true;
        }
        if (!HaveAlarm && Z == TFedZone::Alarm) {
            Abnormal = X;
            HaveAlarm = true;
        }
    }
    return {Normal, Abnormal};
}

double ValueOf(const std::pair<double, double>& Pair, long long K)
{
    return K % 2 == 0 ? Pair.first : Pair.second;
}

// Runs the event loop until Done holds or Seconds pass.
bool LoopUntil(const std::function<bool()>& Done, double Seconds)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && double(Clock.elapsed()) < Seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return Done();
}

// The panel side as the panel program wires it: a panel, the feed over a real broker, the board.
class TAlarmRig {
public:
    explicit TAlarmRig(const TAlarmPlan& Plan);
    bool Run(TAlarmRun& Result, QString& Error);

private:
    bool Connect(QString& Error);
    bool Publish(TAlarmRun& Result, QString& Error);
    void Judge(TAlarmRun& Result, const std::vector<std::int64_t>& Stamps);

    TAlarmPlan FPlan;
    long long FRounds;
    QTemporaryDir FDir;
    TMosquittoBroker FBroker;
    TImage FImage;
    std::unique_ptr<TPanel> FPanel;
    std::vector<TAlarmPoint> FPoints;
    std::vector<std::pair<double, double>> FValues;  // per indicator: normal, abnormal
    std::vector<TSeenRow> FSeen;
    std::unique_ptr<TAlarmBoard> FBoard;
    std::unique_ptr<TFeed> FFeed;  // after the board: it goes first
};

TAlarmRig::TAlarmRig(const TAlarmPlan& Plan) : FPlan(Plan), FRounds(std::llround(Plan.PerSecond * Plan.Seconds))
{
    const QImage P = MakePhotoPicture(Plan.Width, Plan.Height, 28);
    FImage.SetWidth(P.width());
    FImage.SetHeight(P.height());
    FImage.Picture().AssignImage(P);
    FPanel = std::make_unique<TPanel>(FImage);
    TScopeDesign Design;
    Design.Indicators = DesignGrid(Plan.Indicators, P.width(), P.height());
    for (TIndicatorDesign& D : Design.Indicators) {
        // Warning from 60, alarm from 80 of the scale's 0 to 90.
        D.Mode = vcThreshold;
        D.Range.BegPos = 60;
        D.Range.EndPos = 80;
        D.Filter = 0;
        FPanel->Add(D);
    }
    FPoints = AlarmPoints(Design);
    FValues.assign(std::size_t(Plan.Indicators), {1, 1});  // no alarm: any value
    for (const TAlarmPoint& Point : FPoints)
        FValues[std::size_t(IdNumber(Point.Id))] = NormalAndAbnormal(Point);
    FSeen.reserve(std::size_t(FRounds) * FPoints.size());
    FBoard = std::make_unique<TAlarmBoard>(FPoints, TAlarmTimeBase::Wall);
    FBoard->AddRowHandler([this](const TAlarmRow& Row) {
        FSeen.push_back({IdNumber(Row.Indicator), livestream::NowNs(), Row.Value.value_or(-1)});
    });
    FFeed = std::make_unique<TFeed>(*FPanel);
    FFeed->AddListener(FBoard.get());
}

bool TAlarmRig::Connect(QString& Error)
{
    TMosquittoBroker::TConfig Config;
    Config.MaxQueued = 0;
    if (!FBroker.Start(Config, Error))
        return false;
    bool Connected = false;
    FFeed->OnStatus = [&Connected](const QString&, const TLinkStatus& S) {
        Connected = Connected || S.State == TLinkState::Connected;
    };
    TFeedOptions Options;
    const std::optional<TMqttEndpoint> Endpoint = ParseMqttUrl(FBroker.Url(), Error);
    if (!Endpoint)
        return false;
    Options.Mqtt = TMqttOptions{};
    Options.Mqtt->Endpoint = *Endpoint;
    if (!FFeed->Start(Options, Error))
        return false;
    const bool Ok = LoopUntil([&Connected] { return Connected; }, 10);
    FFeed->OnStatus = nullptr;
    if (!Ok) {
        Error = QStringLiteral("the feed did not connect");
        return false;
    }
    // The subscriptions settle before the first value.
    LoopUntil([] { return false; }, 0.3);
    return true;
}

bool TAlarmRig::Publish(TAlarmRun& Result, QString& Error)
{
    const QString ValuesFile = FDir.filePath(QStringLiteral("values.txt"));
    const QString StampsFile = FDir.filePath(QStringLiteral("stamps.bin"));
    {
        std::ofstream Out(ValuesFile.toStdString());
        for (const auto& [Normal, Abnormal] : FValues)
            Out << Normal << ' ' << Abnormal << '\n';
    }
    Result.Expected = (FRounds - 1) * (long long)FPoints.size();
    QProcess Publisher;
    Publisher.setProcessChannelMode(QProcess::ForwardedChannels);
    const std::string Start = LoadAverage();
    const double CpuBefore = ProcessCpuSeconds();
    Publisher.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--alarm-publish"), QString::number(FBroker.Port()),
                     QString::number(FPlan.Indicators), QString::number(FPlan.PerSecond),
                     QString::number(FPlan.Seconds), ValuesFile, StampsFile});
    LoopUntil([&] { return Publisher.state() == QProcess::NotRunning && (long long)FSeen.size() >= Result.Expected; },
              FPlan.Seconds + 60);
    Result.CpuSeconds = ProcessCpuSeconds() - CpuBefore;
    Result.Load = Start + " → " + LoadAverage();
    if (Publisher.state() != QProcess::NotRunning) {
        Publisher.kill();
        Publisher.waitForFinished(5000);
    }
    if (Publisher.exitStatus() != QProcess::NormalExit || Publisher.exitCode() != 0) {
        Error = QStringLiteral("the publisher failed");
        return false;
    }
    QFile File(StampsFile);
    const qint64 Want = FRounds * FPlan.Indicators * qint64(sizeof(std::int64_t));
    if (!File.open(QIODevice::ReadOnly) || File.size() != Want) {
        Error = QStringLiteral("the publisher's stamps are missing");
        return false;
    }
    std::vector<std::int64_t> Stamps(std::size_t(FRounds * FPlan.Indicators));
    File.read(reinterpret_cast<char*>(Stamps.data()), Want);
    Judge(Result, Stamps);
    return true;
}

// The r-th row of indicator J is the change value K = r + 1 made (value 0 is normal, found so).
void TAlarmRig::Judge(TAlarmRun& Result, const std::vector<std::int64_t>& Stamps)
{
    std::vector<long long> RowsOf(std::size_t(FPlan.Indicators), 0);
    Result.Rows = (long long)FSeen.size();
    Result.LatencyMs.reserve(FSeen.size());
    for (const TSeenRow& Row : FSeen) {
        if (Row.Indicator < 0 || Row.Indicator >= FPlan.Indicators) {
            ++Result.Mismatched;
            continue;
        }
        const long long K = ++RowsOf[std::size_t(Row.Indicator)];
        if (K >= FRounds || Row.Value != ValueOf(FValues[std::size_t(Row.Indicator)], K)) {
            ++Result.Mismatched;
            continue;
        }
        const std::int64_t Stamp = Stamps[std::size_t(K * FPlan.Indicators + Row.Indicator)];
        Result.LatencyMs.push_back(double(Row.AtNs - Stamp) / 1e6);
    }
}

bool TAlarmRig::Run(TAlarmRun& Result, QString& Error)
{
    if (FPoints.empty()) {
        Error = QStringLiteral("the design has no alarm");
        return false;
    }
    return Connect(Error) && Publish(Result, Error);
}

std::string Ms(double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, V < 10 ? "%.2f ms" : "%.1f ms", V);
    return Buf;
}

void AddLimit(const std::string& Title, double Value, double Limit, const std::string& Load)
{
    char Goal[32];
    std::snprintf(Goal, sizeof Goal, "<= %.0f ms", Limit);
    RunFigures().push_back({Title, Ms(Value), "limit", -1, Goal, Value <= Limit, Load});
}

void BM_AlarmLatency(benchmark::State& State)
{
    TAlarmPlan Plan;
    Plan.Width = Options().Quick ? 2400 : 6000;
    Plan.Height = Options().Quick ? 1600 : 4000;
    Plan.Seconds = Options().Quick ? 1.5 : 60;
    for (auto _ : State) {
        TAlarmRig Rig(Plan);
        TAlarmRun R;
        QString Error;
        if (!Rig.Run(R, Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return;
        }
        State.SetIterationTime(R.CpuSeconds);
        State.counters["changes"] = double(R.Expected);
        State.counters["rows"] = double(R.Rows);
        State.counters["p50_ms"] = Percentile(R.LatencyMs, 50);
        State.counters["p95_ms"] = Percentile(R.LatencyMs, 95);
        State.counters["p99_ms"] = Percentile(R.LatencyMs, 99);
        if (R.Rows != R.Expected || R.Mismatched > 0 || (long long)R.LatencyMs.size() != R.Expected) {
            State.SkipWithError(QStringLiteral("%1 of %2 alarm changes seen, %3 out of order")
                                    .arg(R.Rows)
                                    .arg(R.Expected)
                                    .arg(R.Mismatched)
                                    .toUtf8()
                                    .constData());
            return;
        }
        const std::string Name = "Alarms 100 on 24 MP, 1,000/s: ";
        AddLimit(Name + "p95 publish to state change", Percentile(R.LatencyMs, 95), 5, R.Load);
        AddLimit(Name + "p99 publish to state change", Percentile(R.LatencyMs, 99), 20, R.Load);
    }
}

}  // namespace

int AlarmPublisherChild(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "--alarm-publish PORT TOPICS PER_SECOND SECONDS VALUES STAMPS\n");
        return 2;
    }
    const int Port = std::atoi(argv[2]), Topics = std::atoi(argv[3]);
    const double PerSecond = std::atof(argv[4]), Seconds = std::atof(argv[5]);
    const long long Rounds = std::llround(PerSecond * Seconds);
    std::vector<std::pair<double, double>> Values;
    std::ifstream In(argv[6]);
    for (double A = 0, B = 0; int(Values.size()) < Topics && In >> A >> B;)
        Values.emplace_back(A, B);
    prctl(PR_SET_TIMERSLACK, 1UL);
    TTestPublisher Publisher;
    QString Error;
    if (int(Values.size()) != Topics || Rounds <= 0 || !Publisher.Connect(Port, Error)) {
        std::fprintf(stderr, "alarm publisher: %s\n", qPrintable(Error));
        return 1;
    }
    std::vector<std::int64_t> Stamps(std::size_t(Rounds * Topics));
    const double StepNs = 1e9 / (PerSecond * Topics);
    const std::int64_t Start = livestream::NowNs() + 1000000;
    for (long long N = 0; N < Rounds * Topics; ++N) {
        livestream::SleepUntilNs(Start + std::int64_t(double(N) * StepNs));
        const int J = int(N % Topics);
        const std::int64_t Now = livestream::NowNs();
        Stamps[std::size_t(N)] = Now;
        if (!Publisher.Post(livestream::Topic(J), livestream::Payload(ValueOf(Values[std::size_t(J)], N / Topics), Now),
                            1)) {
            std::fprintf(stderr, "alarm publisher: the client library refused value %lld\n", N);
            return 1;
        }
    }
    std::ofstream Out(argv[7], std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Stamps.data()), std::streamsize(Stamps.size() * sizeof(std::int64_t)));
    if (!Out || !Publisher.WaitPosted(60)) {
        std::fprintf(stderr, "alarm publisher: the stamps were not written or not every value acknowledged\n");
        return 1;
    }
    return 0;
}

void RegisterAlarmLatencyBenchmark()
{
    benchmark::RegisterBenchmark("Alarms/publish to state change", BM_AlarmLatency)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(1);
}
