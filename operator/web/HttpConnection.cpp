#include "operator/web/HttpConnection.h"

#include "operator/web/HttpReply.h"

#include <QTcpSocket>

THttpConnection::THttpConnection(QTcpSocket& Socket, std::chrono::milliseconds Timeout, THooks Hooks)
    : FSocket(&Socket),
      FTimeout(Timeout),
      FHooks(std::move(Hooks))
{
    // Qt stops reading from the network once this much waits unread: the head's and a body's bound.
    FSocket->setReadBufferSize(MaxRequestHead + MaxRequestBody);
    connect(FSocket, &QTcpSocket::readyRead, this, &THttpConnection::Read);
    connect(FSocket, &QTcpSocket::disconnected, this, &THttpConnection::Finish);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (!FAnswered) {
            Reply(
                ReplyBytes(RefusalReply(408, QStringLiteral("Запрос не получен целиком за отведённое время.")), false));
            return;
        }
        FSocket->abort();
        Finish();
    });
    FTimer.setSingleShot(true);
    FTimer.start(FTimeout);
    // Bytes may have come with the connection itself.
    QTimer::singleShot(0, this, &THttpConnection::Read);
}

THttpConnection::~THttpConnection()
{
    if (FSocket)
        FSocket->disconnect(this);
}

void THttpConnection::Read()
{
    if (FAnswered || FFinished || !FSocket)
        return;
    const THttpParseResult Parsed = ParseHttpRequest(FSocket->peek(FSocket->bytesAvailable()));
    if (Parsed.Outcome == THttpParse::Incomplete)
        return;
    if (Parsed.Outcome == THttpParse::Refused) {
        Reply(ReplyBytes(RefusalReply(Parsed.Status, Parsed.Reason), false));
        return;
    }
    FHooks.Request(*this, Parsed.Request);
}

void THttpConnection::Reply(const QByteArray& Bytes)
{
    if (FAnswered || FFinished)
        return;
    FAnswered = true;
    FTimer.start(FTimeout);
    FSocket->write(Bytes);
    FSocket->disconnectFromHost();  // after the bytes are written
}

QTcpSocket& THttpConnection::HandOver()
{
    QTcpSocket& Socket = *FSocket;
    FTimer.stop();
    Socket.disconnect(this);
    // Beyond the head come the page's WebSocket frames, which Qt's reader bounds itself.
    Socket.setReadBufferSize(64 * 1024);
    FSocket = nullptr;
    FAnswered = true;
    Finish();
    return Socket;
}

qint64 THttpConnection::BytesToWrite() const
{
    return FSocket ? FSocket->bytesToWrite() : 0;
}

QString THttpConnection::PeerAddress() const
{
    return FSocket ? FSocket->peerAddress().toString() : QString();
}

void THttpConnection::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    FTimer.stop();
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->deleteLater();
        FSocket = nullptr;
    }
    FHooks.Finished(*this);
}
