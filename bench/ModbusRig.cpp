#include "bench/ModbusRig.h"

#include "bench/BenchCommon.h"
#include "bench/DesignGrid.h"
#include "bench/LiveStream.h"
#include "bench/PlantGrid.h"
#include "graphics/TImage.h"
#include "live/modbus/ModbusSource.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// Runs the event loop until Done holds or Ms pass, looking every 50 ms; the loop sleeps between
// events, as the panel program's does.
void RunUntil(const std::function<bool()>& Done, double Ms)
{
    QElapsedTimer Clock;
    Clock.start();
    QEventLoop Loop;
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, [&] {
        if (Done() || double(Clock.elapsed()) > Ms)
            Loop.quit();
    });
    Check.start(50);
    if (!Done())
        Loop.exec();
}

// A plant panel's small indicators side by side (PlantGrid), or the live figures' grid of default
// sizes when the picture holds them apart; empty when neither fits.
std::vector<TIndicatorDesign> Designs(const TModbusRunPlan& Plan, int Width, int Height)
{
    const int Count = Plan.Devices * Plan.Registers;
    return Plan.Plant ? PlantGrid(Count, Width, Height) : DesignGrid(Count, Width, Height);
}

// One change's age once shown: indicator J showed the cycle number K at ShownNs.
struct TShow {
    int J;
    int K;
    std::int64_t ShownNs;
};

class TModbusRig {
public:
    explicit TModbusRig(const TModbusRunPlan& Plan);
    ~TModbusRig();
    TModbusRig(const TModbusRig&) = delete;
    TModbusRig& operator=(const TModbusRig&) = delete;

    bool Run(TModbusRunResult& Result, QString& Error);

private:
    bool StartServers(QString& Error);
    void StartSources();
    void Drain();
    void Line(const QByteArray& Text);
    void Finish(TModbusRunResult& Result);
    // The first second's changes are not timed: the panel still settles after its first paint.
    int Warm() const { return 1000 / FPlan.PeriodMs; }

    TModbusRunPlan FPlan;
    TImage FImage;
    std::unique_ptr<TPanel> FPanel;
    std::unique_ptr<TPanelDriver> FDriver;
    QProcess FServers;
    QByteArray FOut;
    std::vector<int> FPorts;
    std::vector<std::unique_ptr<TModbusSource>> FSources;
    std::vector<std::vector<int>> FPending;  // per indicator: cycle numbers taken, not yet shown
    std::vector<TShow> FShows;
    std::map<std::pair<int, int>, std::int64_t> FChanged;  // (device, K) → when the server was told
    std::map<int, long long> FReads;                       // per device
    std::int64_t FStallNs = 0, FReadyNs = 0, FEndNs = 0;
    long long FOthersLost = 0;
    double FCpuStart = -1, FCpuStall = -1;
    std::int64_t FCpuStartNs = 0, FCpuStallNs = 0;
};

TModbusRig::TModbusRig(const TModbusRunPlan& Plan) : FPlan(Plan), FPending(std::size_t(Plan.Devices * Plan.Registers))
{
    const QImage P = MakePhotoPicture(Plan.Width, Plan.Height, 28);
    FImage.SetWidth(P.width());
    FImage.SetHeight(P.height());
    FImage.Picture().AssignImage(P);
    FPanel = std::make_unique<TPanel>(FImage);
    for (TIndicatorDesign& D : Designs(Plan, P.width(), P.height())) {
        TSourceDesign Source;
        Source.Kind = TSourceProtocol::Modbus;
        const int J = D.Id.mid(1).toInt();
        Source.Modbus.Device = QStringLiteral("dev%1").arg(J / Plan.Registers);
        Source.Modbus.Address = J % Plan.Registers;
        D.Source = Source;
        // The registers count the cycles up: a range that holds them, so that no switch blinks
        // out an error the plant would not have.
        D.Range.Max = std::max<long double>(D.Range.Max, 65535);
        FPanel->Add(D);
    }
    FDriver = std::make_unique<TPanelDriver>(*FPanel);
    FDriver->OnShown = [this](const QString& Id) {
        const std::int64_t Now = livestream::NowNs();
        const int J = Id.mid(1).toInt();
        if (J < 0 || std::size_t(J) >= FPending.size())
            return;
        for (int K : FPending[std::size_t(J)])
            FShows.push_back({J, K, Now});
        FPending[std::size_t(J)].clear();
    };
    FShows.reserve(std::size_t(Plan.Devices)
                   * std::size_t((Plan.NormalSeconds + Plan.StalledSeconds) * 1000 / Plan.PeriodMs + 10));
}

TModbusRig::~TModbusRig()
{
    FSources.clear();
    if (FServers.state() != QProcess::NotRunning) {
        FServers.kill();
        FServers.waitForFinished(5000);
    }
}

bool TModbusRig::StartServers(QString& Error)
{
    QObject::connect(&FServers, &QProcess::readyReadStandardOutput, [this] { Drain(); });
    FServers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServers.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--modbus-serve"), QString::number(FPlan.Devices), QString::number(FPlan.Registers),
                    QString::number(FPlan.PeriodMs), QString::number(FPlan.NormalSeconds),
                    QString::number(FPlan.StalledSeconds), QString::number(FPlan.WarmupSeconds)});
    RunUntil([this] { return FReadyNs != 0 || FServers.state() == QProcess::NotRunning; }, 60'000);
    if (FReadyNs == 0 || int(FPorts.size()) != FPlan.Devices) {
        Error = QStringLiteral("the Modbus servers did not start");
        return false;
    }
    return true;
}

void TModbusRig::Drain()
{
    FOut += FServers.readAllStandardOutput();
    qsizetype At = 0;
    while ((At = FOut.indexOf('\n')) >= 0) {
        Line(FOut.left(At));
        FOut.remove(0, At + 1);
    }
}

void TModbusRig::Line(const QByteArray& Text)
{
    const QList<QByteArray> F = Text.split(' ');
    const std::int64_t Now = livestream::NowNs();
    if (F.size() == 2 && F[0] == "port") {
        FPorts.push_back(F[1].toInt());
    } else if (F.size() == 1 && F[0] == "ready") {
        FReadyNs = Now;
    } else if (F.size() == 2 && F[0] == "stall") {
        FStallNs = F[1].toLongLong();
        FCpuStall = ProcessCpuSeconds();
        FCpuStallNs = Now;
    } else if (F.size() == 3 && F[0] == "reads") {
        FReads[F[1].toInt()] = F[2].toLongLong();
        FEndNs = FEndNs ? FEndNs : Now;
    } else if (F.size() == 3) {
        FChanged[{F[1].toInt(), F[0].toInt()}] = F[2].toLongLong();
        if (FCpuStart < 0 && F[0].toInt() > Warm()) {
            FCpuStart = ProcessCpuSeconds();
            FCpuStartNs = Now;
        }
    }
}

void TModbusRig::StartSources()
{
    for (int D = 0; D < FPlan.Devices; ++D) {
        TDeviceDesign Device;
        Device.Id = QStringLiteral("dev%1").arg(D);
        Device.Url = QStringLiteral("modbus+tcp://127.0.0.1:%1").arg(FPorts[std::size_t(D)]);
        Device.Period = FPlan.PeriodMs;
        Device.Timeout = FPlan.TimeoutMs;
        std::vector<TModbusBinding> Bindings;
        for (int R = 0; R < FPlan.Registers; ++R) {
            TModbusPoint P;
            P.Table = TModbusTable::Holding;
            P.Address = R;
            P.Type = TModbusType::Uint16;
            Bindings.push_back({QStringLiteral("v%1").arg(D * FPlan.Registers + R), P, 0});
        }
        auto Source = std::make_unique<TModbusSource>(Device, std::move(Bindings));
        Source->OnEvent = [this](const TLiveEvent& E) {
            const int J = E.Id.mid(1).toInt();
            if (E.Value && *E.Value > 0 && J >= 0 && std::size_t(J) < FPending.size())
                FPending[std::size_t(J)].push_back(int(*E.Value));
            FDriver->Apply(E);
        };
        // A device that is never stalled and still loses its link (a timeout under load) delays
        // its values by a reconnection: counted, so that the figures say so. At the run's end the
        // servers exit and every link drops: those are not counted.
        if (D != 0)
            Source->OnStatus = [this](const TLinkStatus& S) {
                FOthersLost += S.State == TLinkState::Lost && FEndNs == 0 ? 1 : 0;
            };
        QString Ignored;
        Source->Start(Ignored);
        FSources.push_back(std::move(Source));
    }
}

bool TModbusRig::Run(TModbusRunResult& Result, QString& Error)
{
    if (FPanel->Count() != FPlan.Devices * FPlan.Registers) {
        Error = QStringLiteral("the indicators do not fit on the picture");
        return false;
    }
    const std::string LoadStart = LoadAverage();
    FDriver->SetOffline();
    if (!StartServers(Error))
        return false;
    StartSources();
    RunUntil([this] { return FServers.state() == QProcess::NotRunning; },
             (FPlan.WarmupSeconds + FPlan.NormalSeconds + FPlan.StalledSeconds + 60) * 1000);
    for (const auto& Source : FSources)
        Result.PlannedPerCycle = std::max(Result.PlannedPerCycle, double(Source->Reads().size()));
    FSources.clear();
    Drain();  // what the servers said last, after the event loop's last turn
    if (FServers.state() != QProcess::NotRunning || FServers.exitCode() != 0 || int(FReads.size()) != FPlan.Devices
        || FStallNs == 0) {
        Error = QStringLiteral("the Modbus servers' run failed (exit %1, %2 read counts, stall at %3)")
                    .arg(FServers.exitCode())
                    .arg(FReads.size())
                    .arg(FStallNs);
        return false;
    }
    Result.Load = LoadStart + " → " + LoadAverage();
    Finish(Result);
    return true;
}

void TModbusRig::Finish(TModbusRunResult& Result)
{
    for (const TShow& S : FShows) {
        const int D = S.J / FPlan.Registers;
        const auto It = FChanged.find({D, S.K});
        if (It == FChanged.end() || S.K <= Warm())
            continue;
        const double Age = double(S.ShownNs - It->second) / 1e6;
        // The stalled device's last changes before its stop wait for its end: not an age.
        if (D == 0 && S.ShownNs >= FStallNs)
            continue;
        if (It->second < FStallNs) {
            Result.AgeMs.push_back(Age);
            if (D != 0)
                Result.OthersAgeMs.push_back(Age);
        } else if (D != 0) {
            Result.StalledAgeMs.push_back(Age);
        }
    }
    Result.Changes = (long long)FChanged.size();
    Result.Shown = (long long)FShows.size();
    Result.OthersLost = FOthersLost;
    Result.CpuPercent =
        FCpuStallNs > FCpuStartNs ? 100 * (FCpuStall - FCpuStart) / (double(FCpuStallNs - FCpuStartNs) / 1e9) : -1;
    // The servers count from their start; the sources started after it and poll no more often
    // than the period, so the cycles since the start bound the reads from above.
    Result.Cycles = double(FEndNs - FReadyNs) / 1e6 / FPlan.PeriodMs;
    for (int D = 1; D < FPlan.Devices; ++D)
        Result.ReadsPerCycle = std::max(Result.ReadsPerCycle, double(FReads[D]) / Result.Cycles);
}

}  // namespace

bool RunModbus(const TModbusRunPlan& Plan, TModbusRunResult& Result, QString& Error)
{
    TModbusRig Rig(Plan);
    return Rig.Run(Result, Error);
}
