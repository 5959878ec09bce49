/*
 * Small loopback helpers shared by the tests' own servers.
 */
#include "support/LocalServer.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace localserver {

int FreePort()
{
    // Port 0 lets the system choose. The server closes on return, so the port is free, though
    // nothing holds it.
    QTcpServer Server;
    if (!Server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return Server.serverPort();
}

bool Accepts(int Port)
{
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress::LocalHost, quint16(Port));
    return Socket.waitForConnected(200);
}

bool WriteFile(const QString& Name, const QByteArray& Text)
{
    QFile F(Name);
    // True only if the file opened, took every byte and flushed.
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Text) == Text.size() && F.flush();
}

}  // namespace localserver
