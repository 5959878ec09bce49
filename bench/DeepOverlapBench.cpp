// A heavily overlapping design: 1,000 indicators of every kind at random places on an 800 x 480
// picture, about a hundred deep, each bound to a topic whose retained value comes at once when
// the panel starts. Measured in this process as the panel program runs it (panel, driver and the
// browser view's server on the UI thread): the start, from an empty picture to every value
// shown, and, all along the start and a second of values after it, how long /state.json takes
// to answer a client on another thread asking every 20 ms.
#include "bench/BenchCommon.h"
#include "support/DeepDesign.h"

#include "graphics/TImage.h"
#include "live/LiveClock.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "scopes/ScopeKinds.h"
#include "operator/OperatorRun.h"
#include "operator/PanelState.h"
#include "operator/web/WebViewServer.h"
#include "design/ScopeFromDesign.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr int Width = 800;
constexpr int Height = 480;

// The shared deep design, and how deep it is: how many indicators lie over a pixel, on average over the pixels
// any lies over.
std::vector<TIndicatorDesign> DeepDesign(int Count, double& Depth)
{
    std::vector<TIndicatorDesign> List;
    std::vector<int> Cover(std::size_t(Width) * Height, 0);
    for (TDeepIndicator& Deep : DeepIndicators(Count, Width, Height)) {
        const TIndicatorDesign& D = Deep.Design;
        for (int Y = D.Top; Y < std::min(Height, D.Top + Deep.Size.height()); ++Y)
            for (int X = D.Left; X < std::min(Width, D.Left + Deep.Size.width()); ++X)
                ++Cover[std::size_t(Y) * Width + std::size_t(X)];
        List.push_back(std::move(Deep.Design));
    }
    double Sum = 0, Covered = 0;
    for (int N : Cover) {
        Sum += N;
        Covered += N > 0 ? 1 : 0;
    }
    Depth = Covered > 0 ? Sum / Covered : 0;
    return List;
}

// Asks for /state.json every 20 ms until told to stop; the longest answer in milliseconds
// (a refused or cut answer counts as never answered: infinity).
class TStatePoller {
public:
    explicit TStatePoller(quint16 Port) : FPort(Port), FThread([this] { Run(); }) {}
    ~TStatePoller() { Stop(); }
    // The server answers on this thread: its loop turns until the last ask is done.
    void Stop()
    {
        FStop = true;
        while (!FDone)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (FThread.joinable())
            FThread.join();
    }
    double LongestMs() const { return FLongest; }
    int Answers() const { return FAnswers; }

private:
    bool Ask()
    {
        const int S = socket(AF_INET, SOCK_STREAM, 0);
        if (S < 0)
            return false;
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_port = htons(FPort);
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval Limit{10, 0};  // a bounded wait: ten seconds is failure enough
        setsockopt(S, SOL_SOCKET, SO_RCVTIMEO, &Limit, sizeof Limit);
        bool Ok = connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
        static const char Head[] = "GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        Ok = Ok && send(S, Head, sizeof Head - 1, 0) == ssize_t(sizeof Head - 1);
        std::string Reply;
        char Buf[65536];
        for (ssize_t N; Ok && (N = recv(S, Buf, sizeof Buf, 0)) > 0;)
            Reply.append(Buf, std::size_t(N));
        close(S);
        return Ok && Reply.rfind("HTTP/1.1 200", 0) == 0;
    }
    void Run()
    {
        while (!FStop) {
            const auto Start = std::chrono::steady_clock::now();
            const bool Ok = Ask();
            const double Ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
            FLongest = std::max(FLongest.load(), Ok ? Ms : 1e9);
            FAnswers += Ok ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FDone = true;
    }

    quint16 FPort;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<double> FLongest{0};
    std::atomic<int> FAnswers{0};
    std::thread FThread;
};

TLiveEvent Value(int I, double V)
{
    TLiveEvent E;
    E.Id = QStringLiteral("v%1").arg(I);
    E.Value = V;
    E.Quality = TValueQuality::Good;
    E.QualityChanged = true;
    E.TimeMs = LiveNowMs();
    return E;
}

void RunEvents(int Ms)
{
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_DeepOverlap(benchmark::State& State)
{
    // The smoke run only checks that the row runs: a fifth of the design.
    const int Count = Options().Quick ? 200 : 1000;
    double Depth = 0;
    const std::vector<TIndicatorDesign> Designs = DeepDesign(Count, Depth);
    for (auto _ : State) {
        const std::string Load = LoadAverage();
        TImage Image;
        QImage Base(Width, Height, QImage::Format_RGB888);
        Base.fill(QColor(40, 90, 140));
        Image.Picture().AssignImage(Base);
        Image.SetWidth(Width);
        Image.SetHeight(Height);
        QElapsedTimer Start;
        Start.start();
        TPanel Panel(Image);
        Panel.SetSliceMs(OperatorSliceMs);
        for (const TIndicatorDesign& D : Designs)
            Panel.Add(D);
        // As the program: the driver binds the panel's indicators, which go offline until the
        // link speaks; the server answers from then on.
        TPanelDriver Driver(Panel);
        TPanelFrameSource Source(Panel, Driver);
        TWebViewServer Server(Source, TWebViewOptions{});
        QString Error;
        if (!Server.Listen(Error)) {
            State.SkipWithError(Error.toStdString().c_str());
            return;
        }
        TStatePoller Poller(Server.Port());
        Driver.SetOffline();
        // The retained values, all at once, as the broker hands them over on subscribing.
        for (int I = 0; I < Count; ++I)
            Driver.Apply(Value(I, I % 97));
        while (Driver.Waiting() > 0 && Start.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double StartMs = double(Start.elapsed());
        // A second of live values after the start: a thousand a second.
        std::mt19937 Gen(5);
        for (int Tick = 0; Tick < 100; ++Tick) {
            for (int K = 0; K < 10; ++K)
                Driver.Apply(Value(int(Gen() % Count), double(Gen() % 100)));
            RunEvents(10);
        }
        Poller.Stop();
        State.SetIterationTime(StartMs / 1000);
        State.counters["depth"] = Depth;
        State.counters["bound"] = double(Driver.Bindings().size());
        State.counters["start_ms"] = StartMs;
        State.counters["state_longest_ms"] = Poller.LongestMs();
        State.counters["state_answers"] = Poller.Answers();
        char Text[48];
        std::snprintf(Text, sizeof Text, "%.0f ms", StartMs);
        const std::string Name = "Deep overlap " + std::to_string(Count) + " on 800x480";
        RunFigures().push_back({Name + ": start", Text, "limit", -1, "<= 2000 ms", StartMs <= 2000, Load});
        std::snprintf(Text, sizeof Text, "%.1f ms", Poller.LongestMs());
        RunFigures().push_back({Name + ": longest /state.json", Text, "limit", -1, "<= 100 ms",
                                Poller.Answers() > 0 && Poller.LongestMs() <= 100, Load});
    }
}

}  // namespace

void RegisterDeepOverlapBenchmark()
{
    benchmark::RegisterBenchmark("Live/deep overlap", BM_DeepOverlap)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(1);
}
