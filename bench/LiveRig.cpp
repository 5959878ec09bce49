#include "bench/LiveRig.h"

#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"
#include "bench/LiveStream.h"
#include "graphics/TImage.h"
#include "live/LiveValues.h"
#include "live/mqtt/MqttLink.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "support/MosquittoBroker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// A photo-like picture takes seconds to make at 24 MP: each size is made once.
const QImage& Picture(int Width, int Height)
{
    static std::map<std::pair<int, int>, QImage> Made;
    auto It = Made.find({Width, Height});
    if (It == Made.end())
        It = Made.emplace(std::make_pair(Width, Height), MakePhotoPicture(Width, Height, 28)).first;
    return It->second;
}

QString IdOf(int J)
{
    return QStringLiteral("v%1").arg(J);
}

// The topic's or the id's number: "bench/live/12" and "v12" both give 12.
int NumberAfter(const QByteArray& Text, char Separator)
{
    const qsizetype At = Text.lastIndexOf(Separator);
    bool Ok = false;
    const int N = Text.mid(At + 1).toInt(&Ok);
    return Ok ? N : -1;
}

// The panel side: the panel, its driver, the link and the values, wired as a panel program wires
// them, with the bench's two taps: the publish time of each message as it arrives, and the moment
// each paint is over.
class TLiveRig {
public:
    explicit TLiveRig(const TLiveRunPlan& Plan);
    ~TLiveRig() { FLink.Stop(); }
    TLiveRig(const TLiveRig&) = delete;
    TLiveRig& operator=(const TLiveRig&) = delete;

    bool Connect(QString& Error);
    bool Publish(TLiveRunResult& Result, QString& Error);
    void Check(TLiveRunResult& Result);
    void Floor(TLiveRunResult& Result);

private:
    void Arrived(const TMqttMessage& Message);
    void Shown(const QString& Id);
    long long Expected() const { return FRounds * FPlan.Indicators; }

    TLiveRunPlan FPlan;
    long long FRounds;
    TMosquittoBroker FBroker;
    TImage FImage;
    std::unique_ptr<TPanel> FPanel;
    std::unique_ptr<TPanelDriver> FDriver;
    TLiveValues FValues;
    std::vector<std::vector<std::int64_t>> FPending;  // per indicator: publish times not yet shown
    std::vector<double> FLatencyMs;
    std::vector<double> FArrivalMs;
    std::size_t FTimed = 0;  // values timed so far, at the front of FLatencyMs
    long long FApplied = 0;
    long long FShown = 0;
    std::int64_t FLastShowNs = 0;
    double FMaxGapMs = 0;
    TMqttLink FLink;  // last: it goes first, and no handler runs after
};

TLiveRig::TLiveRig(const TLiveRunPlan& Plan)
    : FPlan(Plan),
      FRounds(std::llround(Plan.PerSecond * Plan.Seconds)),
      FPending(std::size_t(Plan.Indicators))
{
    const QImage& P = Picture(Plan.Width, Plan.Height);
    FImage.SetWidth(P.width());
    FImage.SetHeight(P.height());
    FImage.Picture().AssignImage(P);
    FPanel = std::make_unique<TPanel>(FImage);
    for (const TIndicatorDesign& D : DesignGrid(Plan.Indicators, P.width(), P.height()))
        FPanel->Add(D);
    FDriver = std::make_unique<TPanelDriver>(*FPanel);
    FDriver->OnShown = [this](const QString& Id) { Shown(Id); };
    // Written through before the run, so that the resident set the flood figure watches is the
    // panel's own.
    FLatencyMs.assign(std::size_t(Expected()), 0.0);
    FArrivalMs.reserve(std::size_t(Expected()));
    for (std::vector<std::int64_t>& Stamps : FPending)
        Stamps.reserve(64);
    FValues.OnEvent = [this](const TLiveEvent& E) {
        FApplied += E.Value ? 1 : 0;
        FDriver->Apply(E);
    };
    FLink.OnMessage = [this](const TMqttMessage& M) { Arrived(M); };
    FLink.OnStatus = [this](const TLinkStatus& S) { FValues.SetLink(S); };
}

bool TLiveRig::Connect(QString& Error)
{
    TMosquittoBroker::TConfig Config;
    Config.MaxQueued = 0;  // a QoS 1 flood is held for us whole, never cut
    if (!FBroker.Start(Config, Error))
        return false;
    QString Ignored;
    if (!FValues.SetBindings(FDriver->Bindings(), Error))
        return false;
    FDriver->SetOffline();
    TMqttOptions Options;
    Options.Endpoint = *ParseMqttUrl(FBroker.Url(), Ignored);
    Options.Qos = FPlan.Qos;
    FLink.SetTopics(FValues.Topics());
    if (!FLink.Start(Options, Error))
        return false;
    if (!RunUntil([this] { return FLink.Status().State == TLinkState::Connected; }, 10)) {
        Error = QStringLiteral("the link did not connect: %1").arg(FLink.Status().Message);
        return false;
    }
    return true;
}

void TLiveRig::Arrived(const TMqttMessage& Message)
{
    const int J = NumberAfter(Message.Topic, '/');
    const std::int64_t Stamp = livestream::StampOf(Message.Payload);
    if (J >= 0 && J < FPlan.Indicators && Stamp > 0) {
        FPending[std::size_t(J)].push_back(Stamp);
        if (FArrivalMs.size() < FArrivalMs.capacity())
            FArrivalMs.push_back(double(livestream::NowNs() - Stamp) / 1e6);
    }
    FValues.Apply(Message);
}

void TLiveRig::Shown(const QString& Id)
{
    const std::int64_t Now = livestream::NowNs();
    const int J = NumberAfter(Id.toLatin1(), 'v');
    if (J < 0 || J >= FPlan.Indicators)
        return;
    for (const std::int64_t Stamp : FPending[std::size_t(J)])
        if (FTimed < FLatencyMs.size())
            FLatencyMs[FTimed++] = double(Now - Stamp) / 1e6;
    FPending[std::size_t(J)].clear();
    if (FShown++ > 0)
        FMaxGapMs = std::max(FMaxGapMs, double(Now - FLastShowNs) / 1e6);
    FLastShowNs = Now;
}

bool TLiveRig::Publish(TLiveRunResult& Result, QString& Error)
{
    QProcess Publisher;
    Publisher.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString Start = QString::fromStdString(LoadAverage());
    const double ResidentBefore = ResidentMB();
    double ResidentPeak = ResidentBefore;
    const double CpuBefore = ProcessCpuSeconds();
    Publisher.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--live-publish"), QString::number(FBroker.Port()),
                     QString::number(FPlan.Indicators), QString::number(FPlan.PerSecond),
                     QString::number(FPlan.Seconds)});
    // Values the link's queue replaced by later ones (it does when the panel falls far behind)
    // never come; the run is over once every other one has been shown.
    const auto Done = [&] {
        return Publisher.state() == QProcess::NotRunning
            && FApplied + qint64(FLink.Coalesced() + FLink.Dropped()) >= Expected() && FDriver->Waiting() == 0;
    };
    Result.Complete = RunUntil(Done, FPlan.Seconds + 60, [&] { ResidentPeak = std::max(ResidentPeak, ResidentMB()); });
    Result.CpuSeconds = ProcessCpuSeconds() - CpuBefore;
    Result.MemoryGrowthMB = std::max(ResidentPeak, ResidentMB()) - ResidentBefore;
    Result.Load = (Start + QStringLiteral(" → ") + QString::fromStdString(LoadAverage())).toStdString();
    if (Publisher.state() != QProcess::NotRunning) {
        Publisher.kill();
        Publisher.waitForFinished(5000);
    }
    if (Publisher.exitStatus() != QProcess::NormalExit || Publisher.exitCode() != 0) {
        Error = QStringLiteral("the publisher failed");
        return false;
    }
    Result.Published = Expected();
    return true;
}

void TLiveRig::Check(TLiveRunResult& Result)
{
    Result.Applied = FApplied;
    Result.Shown = FShown;
    Result.Lost = FLink.Coalesced() + FLink.Dropped();
    Result.MaxPaintGapMs = FMaxGapMs;
    FLatencyMs.resize(FTimed);
    Result.LatencyMs = std::move(FLatencyMs);
    Result.ArrivalMs = std::move(FArrivalMs);
    // The link's end would take every indicator offline, and the floor would pay for the
    // offline look: the panel stays as the run left it.
    FLink.OnStatus = nullptr;
    FLink.Stop();
    bool Equal = true;
    for (int J = 0; J < FPlan.Indicators && Equal; ++J) {
        const TCustomScope* Scope = FPanel->Find(IdOf(J));
        Equal = Scope && Scope->Value() == livestream::Value(J, FRounds - 1);
    }
    Result.FinalValuesShown = Equal;
}

// The same values, as many and in the same order, through SetValue and the panel's composition
// and nothing else: what the values cost the panel at the least. Once back to back, and once at
// the publisher's pace, sleeping between values as the panel does between arrivals: a value that
// comes alone finds the caches taken by other work and costs about twice as much to paint.
void TLiveRig::Floor(TLiveRunResult& Result)
{
    std::vector<QString> Ids;
    for (int J = 0; J < FPlan.Indicators; ++J)
        Ids.push_back(IdOf(J));
    double CpuBefore = ProcessCpuSeconds();
    for (long long K = 0; K < FRounds; ++K)
        for (int J = 0; J < FPlan.Indicators; ++J)
            FPanel->Feed(Ids[std::size_t(J)], livestream::Value(J, K));
    Result.BackToBackCpuSeconds = ProcessCpuSeconds() - CpuBefore;
    const double StepNs = 1e9 / (FPlan.PerSecond * FPlan.Indicators);
    const std::int64_t Start = livestream::NowNs();
    long long N = 0;
    CpuBefore = ProcessCpuSeconds();
    for (long long K = 0; K < FRounds; ++K)
        for (int J = 0; J < FPlan.Indicators; ++J, ++N) {
            livestream::SleepUntilNs(Start + std::int64_t(double(N) * StepNs));
            FPanel->Feed(Ids[std::size_t(J)], livestream::Value(J, K));
        }
    Result.FloorCpuSeconds = ProcessCpuSeconds() - CpuBefore;
}

}  // namespace

// Runs the event loop until Done holds or Seconds pass; Tick runs every 50 ms meanwhile.
bool RunUntil(const std::function<bool()>& Done, double Seconds, const std::function<void()>& Tick)
{
    QElapsedTimer Clock;
    Clock.start();
    QEventLoop Loop;
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, [&] {
        if (Tick)
            Tick();
        if (Done() || double(Clock.elapsed()) > Seconds * 1000)
            Loop.quit();
    });
    Check.start(50);
    if (!Done())
        Loop.exec();
    return Done();
}

bool RunLive(const TLiveRunPlan& Plan, TLiveRunResult& Result, QString& Error)
{
    TLiveRig Rig(Plan);
    if (!Rig.Connect(Error) || !Rig.Publish(Result, Error))
        return false;
    Rig.Check(Result);
    if (Plan.Floor)
        Rig.Floor(Result);
    return true;
}

double Percentile(std::vector<double> Values, double P)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const auto Rank = std::size_t(std::ceil(P / 100 * double(Values.size())));
    return Values[std::min(Values.size() - 1, Rank > 0 ? Rank - 1 : 0)];
}
