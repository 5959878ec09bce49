/*
 * Relays each connection accepted on the local listening port to its own new connection to the
 * target port, copying bytes each way as they arrive, and can stall every relayed pair open at
 * that moment. Accept builds a pair for each client and opens its broker side. Forward moves
 * bytes, or drops them once the pair is stalled. Close tears a pair down when either side ends,
 * except while it is stalled and its client is still connected. RunStallProxy polls a flag that
 * SIGUSR1 sets, so Stall runs from the event loop and not inside the signal handler.
 */
#include "tools/soak/StallProxy.h"

#include "live/LiveClock.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <csignal>

// One relayed connection, with both sockets owned here; Stall sets Stalled and nothing clears it.
struct TStallProxy::TPair {
    std::unique_ptr<QTcpSocket> Client;
    std::unique_ptr<QTcpSocket> Broker;
    bool Stalled = false;
};

TStallProxy::TStallProxy(int TargetPort, QTextStream& Out)
    : FTargetPort(TargetPort),
      FOut(Out),
      FServer(std::make_unique<QTcpServer>())
{
    connect(FServer.get(), &QTcpServer::newConnection, this, &TStallProxy::Accept);
}

TStallProxy::~TStallProxy() = default;

bool TStallProxy::Listen(int Port)
{
    return FServer->listen(QHostAddress::LocalHost, quint16(Port));
}

void TStallProxy::Accept()
{
    // The loop drains every pending connection, since one newConnection can stand for several.
    while (QTcpSocket* Socket = FServer->nextPendingConnection()) {
        auto Pair = std::make_unique<TPair>();
        Pair->Client.reset(Socket);
        // Taking the socket from the server's ownership leaves the pair's unique_ptr as its only
        // owner.
        Socket->setParent(nullptr);
        Pair->Broker = std::make_unique<QTcpSocket>();
        // P stays valid for the lambdas because std::list never moves its nodes, and Close cuts
        // their connections before erasing the pair.
        TPair* P = Pair.get();
        FPairs.push_back(std::move(Pair));
        connect(P->Client.get(), &QTcpSocket::readyRead, this, [this, P] { Forward(*P, *P->Client, *P->Broker); });
        connect(P->Broker.get(), &QTcpSocket::readyRead, this, [this, P] { Forward(*P, *P->Broker, *P->Client); });
        // Client bytes that came before the broker connected were left unread by Forward, and on
        // connect they are sent across.
        connect(P->Broker.get(), &QTcpSocket::connected, this, [this, P] { Forward(*P, *P->Client, *P->Broker); });
        // Queued: a socket is not deleted inside its own signal.
        connect(
            P->Client.get(), &QTcpSocket::disconnected, this, [this, P] { Close(P); }, Qt::QueuedConnection);
        connect(
            P->Broker.get(), &QTcpSocket::disconnected, this, [this, P] { Close(P); }, Qt::QueuedConnection);
        connect(
            P->Broker.get(), &QTcpSocket::errorOccurred, this, [this, P] { Close(P); }, Qt::QueuedConnection);
        P->Broker->connectToHost(QHostAddress::LocalHost, quint16(FTargetPort));
    }
}

void TStallProxy::Forward(TPair& Pair, QTcpSocket& From, QTcpSocket& To)
{
    if (Pair.Stalled) {
        From.readAll();  // taken and dropped: the peer sees a connection that simply says nothing
        return;
    }
    // While the broker is still connecting, the data stays in From's buffer until the connected
    // signal or the next readyRead.
    if (To.state() != QAbstractSocket::ConnectedState)
        return;  // the client's first bytes wait until the broker is there
    To.write(From.readAll());
}

void TStallProxy::Close(TPair* Pair)
{
    // Close can be queued more than once for one pair; later calls find nothing and return.
    for (auto It = FPairs.begin(); It != FPairs.end(); ++It) {
        if (It->get() != Pair)
            continue;
        // A stalled connection ends only when its client gives up on it.
        if (Pair->Stalled && Pair->Client->state() == QAbstractSocket::ConnectedState)
            return;
        // Cutting the signals first keeps disconnectFromHost and abort below from queueing another
        // Close; deleteLater leaves the deletion to the event loop.
        Pair->Client->disconnect(this);
        Pair->Broker->disconnect(this);
        Pair->Client->disconnectFromHost();
        Pair->Broker->abort();
        Pair->Client.release()->deleteLater();
        Pair->Broker.release()->deleteLater();
        FPairs.erase(It);
        return;
    }
}

void TStallProxy::Stall()
{
    int Count = 0;
    for (const auto& Pair : FPairs) {
        if (Pair->Stalled)
            continue;
        Pair->Stalled = true;
        // The broker's signals are cut before abort so its disconnect never reaches Close. The
        // client's signals stay, so its bytes are still drained and dropped, and its own
        // disconnect still ends the pair.
        Pair->Broker->disconnect(this);
        Pair->Broker->abort();
        ++Count;
    }
    // The line gives the time and how many pairs were newly stalled, e.g. "stall <ms> 2" with two
    // open pairs.
    FOut << "stall " << LiveNowMs() << " " << Count << "\n" << Qt::flush;
}

namespace {

// The handler only sets this atomic flag; the poll timer reads and clears it on the Qt thread.
std::atomic<bool> StallAsked{false};

void OnStallSignal(int)
{
    StallAsked = true;
}

}  // namespace

int RunStallProxy(int ListenPort, int TargetPort, double Seconds, QTextStream& Out)
{
    TStallProxy Proxy(TargetPort, Out);
    if (!Proxy.Listen(ListenPort)) {
        Out << QStringLiteral("Посредник: порт %1 занят.\n").arg(ListenPort) << Qt::flush;
        return 1;
    }
    std::signal(SIGUSR1, OnStallSignal);
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        // exchange clears the flag as it reads it, so several signals between two 5 ms polls lead
        // to one Stall.
        if (StallAsked.exchange(false))
            Proxy.Stall();
    });
    Poll.start(5);
    // Seconds is cut to whole milliseconds; quitting ends exec, and the function returns 0.
    QTimer::singleShot(int(Seconds * 1000), qApp, &QCoreApplication::quit);
    Out << "ready " << LiveNowMs() << "\n" << Qt::flush;
    QCoreApplication::exec();
    return 0;
}
