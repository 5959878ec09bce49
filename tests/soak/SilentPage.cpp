/*
 * Holds a raw loopback TCP socket that sends a WebSocket upgrade request and then reads nothing,
 * so the server's outgoing data piles up; DroppedByServer later drains it without blocking to
 * learn whether the server gave up on the connection.
 */
#include "soak/SilentPage.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

TSilentPage::~TSilentPage()
{
    if (FSocket >= 0)
        ::close(FSocket);
}

bool TSilentPage::Open(int Port, QString& Error)
{
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small window: the server's writes back up soon.
    const int Small = 4096;
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &Small, sizeof Small);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(quint16(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) {
        Error = QStringLiteral("Нечитающая страница не подключилась к порту %1.").arg(Port);
        return false;
    }
    // The handshake uses a fixed key; the reply is never read, so its accept value is never
    // checked.
    const QByteArray Request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(Port)
                             + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (::send(FSocket, Request.constData(), size_t(Request.size()), MSG_NOSIGNAL) != Request.size()) {
        Error = QStringLiteral("Нечитающая страница не отправила запрос.");
        return false;
    }
    return true;
}

// Switching to non-blocking makes reading stop at EAGAIN once the queued bytes are drained,
// instead of waiting for more.
bool TSilentPage::DroppedByServer()
{
    ::fcntl(FSocket, F_SETFL, ::fcntl(FSocket, F_GETFL) | O_NONBLOCK);
    char Buffer[65536];
    // Bounded: the server cannot have sent more than its queue and the socket's buffers hold.
    for (int I = 0; I < 100000; ++I) {
        const ssize_t N = ::recv(FSocket, Buffer, sizeof Buffer, 0);
        // A zero read is an orderly close; a read error other than would-block, such as a reset,
        // also counts as dropped.
        if (N == 0)
            return true;
        if (N < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
    return false;
}
