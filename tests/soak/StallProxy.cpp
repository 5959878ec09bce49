/*
 * A loopback TCP relay in front of a broker. Each accepted connection gets a TPair holding two
 * blocking Pump threads, one for each direction. RunStallProxy's loop polls the listener every 5
 * ms, accepts, and applies a stall once SIGUSR1 has set the flag. It then frees pairs whose two
 * threads have both ended. A stall marks each live pair and shuts its broker socket: the upward
 * pump then reads and drops the client's bytes, while the downward one ends without closing the
 * client.
 */
#include "soak/StallProxy.h"

#include "live/LiveClock.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Bytes taken in one read.
constexpr std::size_t ChunkBytes = 256 * 1024;

// The signal handler only sets this flag; the main loop clears it with exchange, so a signal is
// served once.
std::atomic<bool> StallAsked{false};

void OnStallSignal(int)
{
    StallAsked = true;
}

// One client's connection and its own to the broker.
struct TPair {
    int Client = -1;
    int Broker = -1;
    // Read by both pumps. Running counts live pumps from 2 down to 0: Stall skips a pair once any
    // pump has ended, and Reap frees it at 0.
    std::atomic<bool> Stalled{false};
    std::atomic<int> Running{2};
    std::thread Up, Down;

    // Shutting both sockets first makes any blocked read or send in the pumps return, so the joins
    // finish. Only then are the descriptors closed, never while a thread may still use them.
    ~TPair()
    {
        shutdown(Client, SHUT_RDWR);
        shutdown(Broker, SHUT_RDWR);
        if (Up.joinable())
            Up.join();
        if (Down.joinable())
            Down.join();
        close(Client);
        close(Broker);
    }
};

// Repeats send until every byte is out or the socket fails; EINTR is retried. MSG_NOSIGNAL turns a
// closed peer into an error instead of SIGPIPE.
bool SendAll(int Socket, const char* Data, ssize_t Size)
{
    while (Size > 0) {
        const ssize_t N = send(Socket, Data, std::size_t(Size), MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Data += N;
        Size -= N;
    }
    return true;
}

// Passes one direction on until it ends. Once stalled, the client's bytes are taken and dropped
// (its peer sees a connection that simply says nothing) and the broker's side is gone.
void Pump(TPair& P, bool Up)
{
    const int From = Up ? P.Client : P.Broker;
    const int To = Up ? P.Broker : P.Client;
    std::vector<char> Buffer(ChunkBytes);
    for (;;) {
        const ssize_t N = read(From, Buffer.data(), Buffer.size());
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        // Once stalled, the upward pump keeps reading the client and throws the bytes away; the
        // downward one stops.
        if (P.Stalled) {
            if (Up)
                continue;
            break;
        }
        // A failed send ends the pump, except upward on a stalled pair, where the broker socket
        // was shut on purpose.
        if (!SendAll(To, Buffer.data(), N) && !(Up && P.Stalled))
            break;
    }
    // A stalled connection ends only when its client gives up on it.
    if (Up || !P.Stalled) {
        shutdown(P.Client, SHUT_RDWR);
        shutdown(P.Broker, SHUT_RDWR);
    }
    // Last step, so Reap only frees a pair after this thread is done with it.
    --P.Running;
}

int ConnectTo(int Port)
{
    const int S = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(quint16(Port));
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (S < 0 || connect(S, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0) {
        if (S >= 0)
            close(S);
        return -1;
    }
    return S;
}

int ListenOn(int Port)
{
    // The listener is non-blocking so Accept's loop ends as soon as accept4 has nothing waiting.
    // Accepted sockets get no SOCK_NONBLOCK and stay blocking.
    const int S = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int On = 1;
    // Lets the port be bound again right after an earlier run.
    setsockopt(S, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(quint16(Port));
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (S < 0 || bind(S, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0 || listen(S, 16) != 0) {
        if (S >= 0)
            close(S);
        return -1;
    }
    return S;
}

// Small writes go out at once instead of waiting for Nagle coalescing.
void NoDelay(int Socket)
{
    const int On = 1;
    setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
}

class TStallProxy {
public:
    TStallProxy(int Listener, int TargetPort, QTextStream& Out) : FListener(Listener), FTarget(TargetPort), FOut(Out) {}
    ~TStallProxy() { close(FListener); }

    void Accept();
    void Stall();
    void Reap();

private:
    int FListener;
    int FTarget;
    QTextStream& FOut;
    // Pairs live on the heap behind unique_ptr because their threads hold references to them.
    std::list<std::unique_ptr<TPair>> FPairs;
};

void TStallProxy::Accept()
{
    for (;;) {
        const int Client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Client < 0)
            return;
        // The client's first bytes wait in its socket until the broker is there.
        const int Broker = ConnectTo(FTarget);
        // If the broker cannot be reached, the client is closed and the next pending connection is
        // tried.
        if (Broker < 0) {
            close(Client);
            continue;
        }
        NoDelay(Client);
        NoDelay(Broker);
        auto P = std::make_unique<TPair>();
        P->Client = Client;
        P->Broker = Broker;
        TPair& Pair = *P;
        // Each thread captures a reference to the heap TPair. The reference holds until Reap
        // erases the pair, which happens only after both pumps have ended.
        P->Up = std::thread([&Pair] { Pump(Pair, true); });
        P->Down = std::thread([&Pair] { Pump(Pair, false); });
        FPairs.push_back(std::move(P));
    }
}

void TStallProxy::Stall()
{
    int Count = 0;
    for (const auto& P : FPairs) {
        // Already stalled pairs, and pairs with a pump that has ended, are left alone and not
        // counted.
        if (P->Stalled || P->Running < 2)
            continue;
        P->Stalled = true;
        // The downward pump's read then returns and it ends without closing the client. The upward
        // pump's failing sends are ignored.
        shutdown(P->Broker, SHUT_RDWR);
        ++Count;
    }
    FOut << "stall " << LiveNowMs() << " " << Count << "\n" << Qt::flush;
}

void TStallProxy::Reap()
{
    FPairs.remove_if([](const std::unique_ptr<TPair>& P) { return P->Running == 0; });
}

}  // namespace

// Returns 1 when the port cannot be bound. On return, each TPair's destructor shuts its connection
// and joins its threads.
int RunStallProxy(int ListenPort, int TargetPort, double Seconds, QTextStream& Out)
{
    const int Listener = ListenOn(ListenPort);
    if (Listener < 0) {
        Out << QStringLiteral("Посредник: порт %1 занят.\n").arg(ListenPort) << Qt::flush;
        return 1;
    }
    TStallProxy Proxy(Listener, TargetPort, Out);
    std::signal(SIGUSR1, OnStallSignal);
    const qint64 End = LiveNowMs() + qint64(Seconds * 1000);
    // The "ready" line tells the caller that connections can be made now.
    Out << "ready " << LiveNowMs() << "\n" << Qt::flush;
    while (LiveNowMs() < End) {
        pollfd P{Listener, POLLIN, 0};
        // The 5 ms timeout keeps the loop checking the stall flag and reaping even when no
        // connection comes.
        if (poll(&P, 1, 5) > 0)
            Proxy.Accept();
        if (StallAsked.exchange(false))
            Proxy.Stall();
        Proxy.Reap();
    }
    return 0;
}
