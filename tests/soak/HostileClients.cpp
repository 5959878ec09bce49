/*
 * Holds the silent pages open and starts the slow clients. It then asks /state.json once a second
 * on a fresh connection, while a 50 ms timer feeds the slow clients their bytes. After the run it
 * counts the silent pages the server dropped and closes the slow clients; for long runs with
 * silent pages it then tries a real web socket page. All of this runs on the one event loop,
 * pumped by Turn, so the signal handlers fire only while it turns.
 */
#include "soak/HostileClients.h"

#include "soak/SilentPage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Runs the event loop for Ms, or until Done holds.
void Turn(
    int Ms, const std::function<bool()>& Done = [] { return false; })
{
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < Ms && !Done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One ask of /state.json: whether a whole 200 came within a second, and when the connection and
// the answer came.
class TStateAsk {
public:
    explicit TStateAsk(int Port)
    {
        FClock.start();
        QObject::connect(&FSocket, &QTcpSocket::connected, &FSocket, [this] {
            FConnectedMs = FClock.elapsed();
            FSocket.write("GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        });
        QObject::connect(&FSocket, &QTcpSocket::readyRead, &FSocket, [this] { FReply += FSocket.readAll(); });
        QObject::connect(&FSocket, &QTcpSocket::disconnected, &FSocket, [this] {
            FReply += FSocket.readAll();
            FDone = true;
            FAnsweredMs = FClock.elapsed();
            // An ask counts as in time only when the server closed the connection within a second
            // and the reply begins with a 200 status line.
            FInTime = FReply.startsWith("HTTP/1.1 200") && FAnsweredMs <= 1000;
        });
        FSocket.connectToHost(QStringLiteral("127.0.0.1"), quint16(Port));
    }
    // Also settled after a second without a close, so a stuck ask ends the wait at one second.
    bool Settled() const { return FDone || FClock.elapsed() > 1000; }
    bool InTime() const { return FInTime; }
    // -1: not by the second's end.
    qint64 ConnectedMs() const { return FConnectedMs; }
    qint64 AnsweredMs() const { return FDone ? FAnsweredMs : -1; }

private:
    QTcpSocket FSocket;
    QElapsedTimer FClock;
    QByteArray FReply;
    qint64 FConnectedMs = -1;
    qint64 FAnsweredMs = 0;
    bool FDone = false;
    bool FInTime = false;
};

// A client that sends a head that never ends, a byte at a time, and comes back as soon as the
// server drops it.
class TSlowClient {
public:
    TSlowClient(int Port, long long& Reopened) : FPort(Port), FReopened(Reopened) { Open(); }
    void Dribble(qint64 Now, int ByteMs)
    {
        // Sends at most one byte per ByteMs while connected. After the G sent on connecting, only
        // E follows, so no line break ever ends the head.
        if (FSocket->state() != QAbstractSocket::ConnectedState || Now - FLastByte < ByteMs)
            return;
        FSocket->write("E");
        FLastByte = Now;
    }

private:
    void Open()
    {
        if (FSocket)
            FSocket.release()->deleteLater();  // it may be the one telling
        FSocket = std::make_unique<QTcpSocket>();
        QObject::connect(FSocket.get(), &QTcpSocket::connected, FSocket.get(), [this] { FSocket->write("G"); });
        // Queued: the socket that tells is replaced only once its signal is over. Refused or
        // dropped, it comes back at once.
        QObject::connect(
            FSocket.get(), &QTcpSocket::stateChanged, FSocket.get(),
            [this](QAbstractSocket::SocketState State) {
                if (State != QAbstractSocket::UnconnectedState)
                    return;
                // FReopened is shared by all slow clients and counts every drop or refusal,
                // including reconnections that are refused again.
                ++FReopened;
                Open();
            },
            Qt::QueuedConnection);
        FSocket->connectToHost(QStringLiteral("127.0.0.1"), quint16(FPort));
    }

    int FPort;
    long long& FReopened;
    std::unique_ptr<QTcpSocket> FSocket;
    qint64 FLastByte = 0;
};

bool RealPageGetsIn(int Port)
{
    QWebSocket Page;
    Page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(Port)));
    // Waits up to 5 s for the handshake. abort then closes the page either way.
    Turn(5000, [&] { return Page.state() == QAbstractSocket::ConnectedState; });
    const bool In = Page.state() == QAbstractSocket::ConnectedState;
    Page.abort();
    return In;
}

struct TAsks {
    int Asked = 0;
    int InTime = 0;
    int SlowConnect = 0;        // the connection itself took over half a second
    std::vector<qint64> Times;  // answered ones, ms
};

QString AskFigures(TAsks& A)
{
    if (A.Times.empty())
        return QStringLiteral("ни один не получил ответа");
    // Sorts in place. The median is the middle element: index 2 of 5 times, or the upper of the
    // two middle ones for an even count.
    std::sort(A.Times.begin(), A.Times.end());
    return QStringLiteral("ответы за медиану %1 мс, наибольшее %2 мс; соединение дольше 0,5 с у %3")
        .arg(A.Times[A.Times.size() / 2])
        .arg(A.Times.back())
        .arg(A.SlowConnect);
}

}  // namespace

int RunHostileClients(int Port, double Seconds, const THostileAttack& Attack, QTextStream& Out)
{
    std::vector<std::unique_ptr<TSilentPage>> Silent;
    for (int I = 0; I < Attack.Silent; ++I) {
        auto Page = std::make_unique<TSilentPage>();
        QString Error;
        if (!Page->Open(Port, Error)) {
            Out << Error << "\n";
            return 1;
        }
        Silent.push_back(std::move(Page));
    }
    long long Reopened = 0;
    std::vector<std::unique_ptr<TSlowClient>> Slow;
    for (int I = 0; I < Attack.Slow; ++I)
        Slow.push_back(std::make_unique<TSlowClient>(Port, Reopened));
    QElapsedTimer Run;
    Run.start();
    QTimer Bytes;
    QObject::connect(&Bytes, &QTimer::timeout, [&] {
        for (auto& S : Slow)
            S->Dribble(Run.elapsed(), Attack.ByteMs);
    });
    Bytes.start(50);
    TAsks Asks;
    while (Run.elapsed() < qint64(Seconds * 1000)) {
        // A new ask each round. Its socket lives only in this iteration, so an unsettled one is
        // dropped before the next round.
        TStateAsk Ask(Port);
        Turn(1000, [&] { return Ask.Settled(); });
        ++Asks.Asked;
        Asks.InTime += Ask.InTime() ? 1 : 0;
        Asks.SlowConnect += Ask.ConnectedMs() < 0 || Ask.ConnectedMs() > 500 ? 1 : 0;
        if (Ask.AnsweredMs() >= 0)
            Asks.Times.push_back(Ask.AnsweredMs());
        // Sleeps to the next whole second of the run: at 1340 ms elapsed it turns for 660 ms,
        // which keeps one ask per second.
        Turn(int(1000 - std::min<qint64>(1000, Run.elapsed() % 1000)));
    }
    Bytes.stop();
    int Dropped = 0;
    for (const auto& Page : Silent)
        Dropped += Page->DroppedByServer() ? 1 : 0;
    // Dropped was read while the silent pages are still held. The slow clients are destroyed
    // before the real page is tried.
    Slow.clear();
    // Before the stall time the silent pages still hold their slots: a real page is tried only after.
    const bool Long = Seconds >= 40 && Attack.Silent > 0;
    const bool PageIn = Long && RealPageGetsIn(Port);
    Out << QStringLiteral("атака: %1 медленных клиентов (байт за %2 мс), %3 нечитающих страниц; /state.json "
                          "ответил за 1 с на %4 из %5 (%6); медленных клиентов сброшено и открыто вновь %7; "
                          "нечитающих страниц сброшено %8; живая страница после них: %9\n")
               .arg(Attack.Slow)
               .arg(Attack.ByteMs)
               .arg(Attack.Silent)
               .arg(Asks.InTime)
               .arg(Asks.Asked)
               .arg(AskFigures(Asks))
               .arg(Reopened)
               .arg(Dropped)
               .arg(!Long    ? QStringLiteral("не проверялась (прогон короче 40 с)")
                    : PageIn ? QStringLiteral("открылась")
                             : QStringLiteral("не открылась"));
    // At least 95 % in time, compared in integers: 57 of 60 passes, and 56 does not.
    bool Ok = Asks.Asked > 0 && Asks.InTime * 100 >= Asks.Asked * 95;
    if (Long)
        Ok = Ok && Dropped == Attack.Silent && PageIn;
    return Ok ? 0 : 1;
}
