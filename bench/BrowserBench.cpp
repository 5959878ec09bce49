// The browser view with five headless Chromium pages: from a value published to a real mosquitto
// on 127.0.0.1 to each page's pixels showing it (p95; the page, opened with ?probe=1, says so
// over its socket once the frame that shows it is painted), and the panel server's CPU with the
// five pages against none at the same publish rate. The server is the panel program's own run
// (TPanelRun) in this process; the pages are separate chromium processes.
#include "bench/BenchCommon.h"

#include "support/MosquittoBroker.h"
#include "support/TestPublisher.h"
#include "operator/OperatorRun.h"
#include "operator/web/WebViewServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

namespace {

constexpr int PageCount = 5;
constexpr int PublishIntervalMs = 200;  // well apart, so each value's update is told from the next
constexpr double LatencyGoalMs = 150;
constexpr double CpuGoal = 1.5;

struct TBrowserFigures {
    bool Ran = false;
    QString Error;
    double P95Ms = 0;
    int Samples = 0;
    int Missed = 0;
    double CpuNone = 0;   // CPU seconds per second, no pages
    double CpuPages = 0;  // the same with the pages
};

TBrowserFigures& Result()
{
    static TBrowserFigures R;
    return R;
}

// Runs the event loop until Done holds or Ms pass, asleep in between: the CPU figure counts what
// this process spends, so the wait must not spin.
bool Spin(const std::function<bool()>& Done, int Ms)
{
    QElapsedTimer T;
    T.start();
    while (!Done() && T.elapsed() < Ms) {
        QEventLoop Loop;
        QTimer::singleShot(5, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    return Done();
}

quint16 FreePort()
{
    QTcpServer Probe;
    Probe.listen(QHostAddress::LocalHost, 0);
    return Probe.serverPort();
}

// A headless Chromium with one page, closed with the object.
class TChromiumPage {
public:
    explicit TChromiumPage(const QUrl& Url)
    {
        const QStringList Args{QStringLiteral("--headless=new"),
                               QStringLiteral("--no-sandbox"),
                               QStringLiteral("--force-device-scale-factor=1"),
                               QStringLiteral("--window-size=820,500"),
                               QStringLiteral("--user-data-dir=") + FProfile.path(),
                               QStringLiteral("--no-first-run"),
                               QStringLiteral("--no-default-browser-check"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"),
                               QStringLiteral("--disable-extensions"),
                               QStringLiteral("--disable-dev-shm-usage"),
                               QStringLiteral("--mute-audio"),
                               QStringLiteral("--disable-background-timer-throttling"),
                               QStringLiteral("--disable-renderer-backgrounding"),
                               Url.toString()};
        // Its complaints about a missing desktop bus and the like are no figure's business.
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(QStandardPaths::findExecutable(QStringLiteral("chromium")), Args);
    }
    ~TChromiumPage()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
        // Its helper processes may still write to the profile for a moment.
        for (int I = 0; I < 20 && !FProfile.remove(); ++I)
            QThread::msleep(100);
    }
    TChromiumPage(const TChromiumPage&) = delete;
    TChromiumPage& operator=(const TChromiumPage&) = delete;

private:
    QTemporaryDir FProfile;
    QProcess FProcess;
};

// Values published every PublishIntervalMs, and each page's first painted update of a generation
// the server had not reached when the value went out: the first that can show it.
class TLatencyProbe {
public:
    explicit TLatencyProbe(TWebViewServer& Server) : FServer(Server)
    {
        Server.OnPageDrawn = [this](int Page, quint32 Generation) { Drawn(Page, Generation); };
        FClock.start();
    }
    void Published()
    {
        for (auto& [Page, Pending] : FPending)
            Pending.push_back({FClock.elapsed(), FServer.Generation()});
    }
    int Pages() const { return int(FPending.size()); }
    void StartCounting() { FCounting = true; }
    // Values no page ever showed count as shown now: a miss never flatters the figure.
    std::vector<double> Latencies(int& Missed)
    {
        std::vector<double> Out = FLatencies;
        Missed = 0;
        for (auto& [Page, Pending] : FPending)
            for (const TSent& S : Pending) {
                Out.push_back(double(FClock.elapsed() - S.AtMs));
                ++Missed;
            }
        return Out;
    }

private:
    struct TSent {
        qint64 AtMs = 0;
        quint32 Generation = 0;  // the server's when the value went out
    };
    void Drawn(int Page, quint32 Generation)
    {
        auto& Pending = FPending[Page];
        while (!Pending.empty() && Generation > Pending.front().Generation) {
            if (FCounting)
                FLatencies.push_back(double(FClock.elapsed() - Pending.front().AtMs));
            Pending.pop_front();
        }
    }

    TWebViewServer& FServer;
    QElapsedTimer FClock;
    std::map<int, std::deque<TSent>> FPending;
    std::vector<double> FLatencies;
    bool FCounting = false;
};

// The server's CPU seconds per second while values go out for Seconds.
double PublishFor(TTestPublisher& Publisher, double Seconds, TLatencyProbe* Probe)
{
    const double Cpu = ProcessCpuSeconds();
    const double Start = WallSeconds();
    for (int N = 0; WallSeconds() - Start < Seconds; ++N) {
        Publisher.Publish("boiler/pressure", QByteArray::number(10 + N % 80) + ".5", false, 0);
        if (Probe)
            Probe->Published();
        const double Next = Start + (N + 1) * PublishIntervalMs / 1000.0;
        Spin([&] { return WallSeconds() >= Next; }, PublishIntervalMs * 2);
    }
    return (ProcessCpuSeconds() - Cpu) / (WallSeconds() - Start);
}

bool StartPanel(TMosquittoBroker& Broker, quint16 HttpPort, std::unique_ptr<TPanelRun>& Run, QString& Error)
{
    static QString Ignored;
    static QTextStream Out(&Ignored), Err(&Ignored);
    TPanelOptions Options;
    Options.Design = QStringLiteral(SCOPEBENCH_SOURCE_DIR "/examples/panel/boiler.scope");
    Options.Mqtt = Broker.Url();
    Options.Headless = true;
    Options.Http = QStringLiteral("127.0.0.1:%1").arg(HttpPort);
    Run = std::make_unique<TPanelRun>(Options, Out, Err);
    return Run->Start(Error);
}

TBrowserFigures MeasureBrowserView(double Seconds)
{
    TBrowserFigures F;
    F.Ran = true;
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        F.Error = QStringLiteral("chromium is not installed (scripts/deps.sh installs it)");
        return F;
    }
    TMosquittoBroker Broker;
    TTestPublisher Publisher;
    std::unique_ptr<TPanelRun> Run;
    const quint16 HttpPort = FreePort();
    if (!Broker.Start({}, F.Error) || !Publisher.Connect(Broker.Port(), F.Error)
        || !StartPanel(Broker, HttpPort, Run, F.Error))
        return F;
    TWebViewServer& Server = *Run->WebView();
    // The link is up once a value changes the picture.
    const quint32 Before = Server.Generation();
    if (!Spin(
            [&] {
                Publisher.Publish("boiler/pressure", "1.5", false, 0);
                return Spin([&] { return Server.Generation() != Before; }, 200);
            },
            20'000)) {
        F.Error = QStringLiteral("the panel never showed a published value");
        return F;
    }
    F.CpuNone = PublishFor(Publisher, Seconds, nullptr);

    TLatencyProbe Probe(Server);
    std::vector<std::unique_ptr<TChromiumPage>> Pages;
    const QUrl Url(QStringLiteral("http://127.0.0.1:%1/?probe=1&zoom=1").arg(HttpPort));
    for (int I = 0; I < PageCount; ++I)
        Pages.push_back(std::make_unique<TChromiumPage>(Url));
    // Each page has drawn the whole panel, and a first value, before anything counts.
    if (!Spin([&] { return Probe.Pages() == PageCount; }, 60'000)) {
        F.Error = QStringLiteral("only %1 of %2 pages reported a drawn update").arg(Probe.Pages()).arg(PageCount);
        return F;
    }
    PublishFor(Publisher, 2, &Probe);
    Probe.StartCounting();
    F.CpuPages = PublishFor(Publisher, Seconds, &Probe);
    Spin([] { return false; }, 2000);  // the last values' updates arrive
    const std::vector<double> Ms = Probe.Latencies(F.Missed);
    F.Samples = int(Ms.size());
    std::vector<double> Sorted = Ms;
    std::sort(Sorted.begin(), Sorted.end());
    // Nearest rank.
    const auto Rank = size_t(std::ceil(0.95 * double(Sorted.size())));
    F.P95Ms = Sorted.empty() ? 0 : Sorted[std::clamp<size_t>(Rank, 1, Sorted.size()) - 1];
    return F;
}

void BM_BrowserView(benchmark::State& State)
{
    for (auto _ : State) {
        Result() = MeasureBrowserView(Options().Quick ? 3 : 20);
        if (!Result().Error.isEmpty()) {
            State.SkipWithError(Result().Error.toStdString().c_str());
            return;
        }
        State.SetIterationTime(Result().P95Ms / 1000);
    }
    State.counters["p95_ms"] = Result().P95Ms;
    State.counters["cpu_ratio"] = Result().CpuNone > 0 ? Result().CpuPages / Result().CpuNone : 0;
}

// A row in the figures table's columns.
void Row(const char* Title, const QString& Ours, const QString& Ref, double Ratio, double Goal)
{
    const bool Within = Ratio > 0 && Ratio <= Goal;
    std::printf("| %-46s | %11s | %11s | %6.2f | <= %4.2f | %-6s |\n", Title, Ours.toUtf8().constData(),
                Ref.toUtf8().constData(), Ratio, Goal, Within ? "yes" : "NO");
}

}  // namespace

void RegisterBrowserBenchmarks()
{
    benchmark::RegisterBenchmark("Browser/FivePages", BM_BrowserView)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

bool PrintBrowserFigures()
{
    const TBrowserFigures& F = Result();
    if (!F.Ran)
        return true;  // left out by a filter
    if (!F.Error.isEmpty()) {
        std::printf("| %-46s | %11s | %11s | %6s | %7s | %-6s |\n", "Browser view, 5 pages", "error", "error", "-", "-",
                    "FAILED");
        return false;
    }
    Row("Browser view, 5 pages: publish to pixels p95", QStringLiteral("%1 ms").arg(F.P95Ms, 0, 'f', 0),
        QStringLiteral("%1 ms").arg(LatencyGoalMs, 0, 'f', 0), F.P95Ms / LatencyGoalMs, 1);
    Row("Browser view: server CPU, 5 pages vs none", QStringLiteral("%1 %").arg(F.CpuPages * 100, 0, 'f', 1),
        QStringLiteral("%1 %").arg(F.CpuNone * 100, 0, 'f', 1), F.CpuNone > 0 ? F.CpuPages / F.CpuNone : -1, CpuGoal);
    std::printf("Browser view: %d values × pages measured, %d never shown (counted as shown at the end); "
                "values every %d ms.\n",
                F.Samples, F.Missed, PublishIntervalMs);
    return true;
}
