#pragma once

#include <QObject>
#include <QTextStream>

#include <list>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A TCP proxy on 127.0.0.1 in front of a broker that can go silent: on SIGUSR1 every connection
// open then stops passing anything either way while it stays open, as a hung broker or a stalled
// middlebox would; connections made afterwards pass as before. A broker that closes a connection
// closes its client's too (unless it is stalled). Logs "stall <ms>" on the panel's clock.
class TStallProxy : public QObject {
public:
    TStallProxy(int TargetPort, QTextStream& Out);
    ~TStallProxy() override;

    // False when the port cannot be listened on.
    bool Listen(int Port);
    void Stall();

private:
    struct TPair;
    void Accept();
    void Forward(TPair& Pair, QTcpSocket& From, QTcpSocket& To);
    void Close(TPair* Pair);

    int FTargetPort;
    QTextStream& FOut;
    std::unique_ptr<QTcpServer> FServer;
    std::list<std::unique_ptr<TPair>> FPairs;
};

// Runs the proxy until Seconds have passed. 0 on success.
int RunStallProxy(int ListenPort, int TargetPort, double Seconds, QTextStream& Out);
