#include "soak/HostileClients.h"

#include "soak/SilentPage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <memory>
#include <vector>

namespace {

constexpr int SlowClients = 300;
constexpr int SilentPages = 64;

// Runs the event loop for Ms, or until Done holds.
void Turn(
    int Ms, const std::function<bool()>& Done = [] { return false; })
{
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < Ms && !Done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One ask of /state.json: whether a whole 200 came within a second.
class TStateAsk {
public:
    explicit TStateAsk(int Port)
    {
        FClock.start();
        QObject::connect(&FSocket, &QTcpSocket::connected, &FSocket,
                         [this] { FSocket.write("GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
        QObject::connect(&FSocket, &QTcpSocket::readyRead, &FSocket, [this] { FReply += FSocket.readAll(); });
        QObject::connect(&FSocket, &QTcpSocket::disconnected, &FSocket, [this] {
            FReply += FSocket.readAll();
            FDone = true;
            FInTime = FReply.startsWith("HTTP/1.1 200") && FClock.elapsed() <= 1000;
        });
        FSocket.connectToHost(QStringLiteral("127.0.0.1"), quint16(Port));
    }
    bool Settled() const { return FDone || FClock.elapsed() > 1000; }
    bool InTime() const { return FInTime; }

private:
    QTcpSocket FSocket;
    QElapsedTimer FClock;
    QByteArray FReply;
    bool FDone = false;
    bool FInTime = false;
};

void Dribble(std::vector<std::unique_ptr<QTcpSocket>>& Slow, int Port, long long& Reopened)
{
    for (auto& S : Slow) {
        if (!S || S->state() == QAbstractSocket::UnconnectedState) {
            Reopened += S ? 1 : 0;
            S = std::make_unique<QTcpSocket>();
            S->connectToHost(QStringLiteral("127.0.0.1"), quint16(Port));
            QObject::connect(S.get(), &QTcpSocket::connected, S.get(), [Raw = S.get()] { Raw->write("G"); });
            continue;
        }
        if (S->state() == QAbstractSocket::ConnectedState)
            S->write("E");  // a head that never ends: the server must not wait for it long
    }
}

bool RealPageGetsIn(int Port)
{
    QWebSocket Page;
    Page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(Port)));
    Turn(5000, [&] { return Page.state() == QAbstractSocket::ConnectedState; });
    const bool In = Page.state() == QAbstractSocket::ConnectedState;
    Page.abort();
    return In;
}

}  // namespace

int RunHostileClients(int Port, double Seconds, QTextStream& Out)
{
    std::vector<std::unique_ptr<TSilentPage>> Silent;
    for (int I = 0; I < SilentPages; ++I) {
        auto Page = std::make_unique<TSilentPage>();
        QString Error;
        if (!Page->Open(Port, Error)) {
            Out << Error << "\n";
            return 1;
        }
        Silent.push_back(std::move(Page));
    }
    std::vector<std::unique_ptr<QTcpSocket>> Slow(SlowClients);
    long long Reopened = 0;
    int Asked = 0, InTime = 0;
    QElapsedTimer Run;
    Run.start();
    while (Run.elapsed() < qint64(Seconds * 1000)) {
        Dribble(Slow, Port, Reopened);
        TStateAsk Ask(Port);
        Turn(1000, [&] { return Ask.Settled(); });
        ++Asked;
        InTime += Ask.InTime() ? 1 : 0;
        Turn(int(1000 - std::min<qint64>(1000, Run.elapsed() % 1000)));
    }
    int Dropped = 0;
    for (const auto& Page : Silent)
        Dropped += Page->DroppedByServer() ? 1 : 0;
    Slow.clear();
    const bool Long = Seconds >= 40;
    const bool PageIn = RealPageGetsIn(Port);
    Out << QStringLiteral("атака: /state.json ответил за 1 с на %1 из %2; медленных клиентов сброшено и открыто "
                          "вновь %3; нечитающих страниц сброшено %4 из %5; живая страница после них: %6\n")
               .arg(InTime)
               .arg(Asked)
               .arg(Reopened)
               .arg(Dropped)
               .arg(SilentPages)
               .arg(PageIn ? QStringLiteral("открылась") : QStringLiteral("не открылась"));
    bool Ok = Asked > 0 && InTime * 100 >= Asked * 95;
    if (Long)
        Ok = Ok && Dropped == SilentPages && PageIn;
    return Ok ? 0 : 1;
}
