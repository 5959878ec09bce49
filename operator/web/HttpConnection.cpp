#include "operator/web/HttpConnection.h"

#include "operator/web/HttpReply.h"

#include <QTcpSocket>

namespace {

// What the socket is given at a time: the most a reply holds in the socket's own buffer.
constexpr qint64 FeedPiece = 64 * 1024;

}  // namespace

THttpConnection::THttpConnection(QTcpSocket& Socket, std::chrono::milliseconds HeadTimeout,
                                 std::chrono::milliseconds ReplyTimeout, THooks Hooks)
    : FSocket(&Socket),
      FHeadTimeout(HeadTimeout),
      FReplyTimeout(ReplyTimeout),
      FHooks(std::move(Hooks))
{
    // Qt stops reading from the network once this much waits unread: the head's and a body's bound.
    FSocket->setReadBufferSize(MaxRequestHead + MaxRequestBody);
    connect(FSocket, &QTcpSocket::readyRead, this, &THttpConnection::Read);
    connect(FSocket, &QTcpSocket::disconnected, this, &THttpConnection::Finish);
    connect(FSocket, &QTcpSocket::bytesWritten, this, [this] {
        FProgress.restart();
        FTimer.start(FReplyTimeout);
        Feed();
    });
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (FWaiting && !FAnswered) {
            Reply(ReplyBytes(RefusalReply(503, QStringLiteral("Ответ не подготовлен за отведённое время.")), false));
            return;
        }
        if (!FAnswered) {
            Reply(
                ReplyBytes(RefusalReply(408, QStringLiteral("Запрос не получен целиком за отведённое время.")), false));
            return;
        }
        Drop();
    });
    FTimer.setSingleShot(true);
    FTimer.start(FHeadTimeout);
    FProgress.start();
    FAge.start();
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
    if (FAnswered || FWaiting || FFinished || !FSocket)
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

void THttpConnection::Reply(const QByteArray& Head, const QByteArray& Body)
{
    if (FAnswered || FFinished)
        return;
    FAnswered = true;
    FProgress.restart();
    FTimer.start(FReplyTimeout);
    FBody = Body;
    FFed = 0;
    FSocket->write(Head);
    Feed();
}

void THttpConnection::Feed()
{
    if (!FAnswered || FFinished || !FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
        return;
    while (FFed < FBody.size() && FSocket->bytesToWrite() < FeedPiece) {
        const qsizetype Piece = std::min<qsizetype>(FeedPiece, FBody.size() - FFed);
        FSocket->write(FBody.constData() + FFed, Piece);
        FFed += Piece;
    }
    if (FFed < FBody.size())
        return;
    FBody = QByteArray();  // the share of a body many replies may hold goes at once
    FFed = 0;
    FSocket->disconnectFromHost();  // after the bytes are written
}

void THttpConnection::Wait()
{
    FWaiting = true;
    FTimer.start(FReplyTimeout);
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

void THttpConnection::Drop()
{
    if (FFinished)
        return;
    if (FSocket)
        FSocket->abort();
    Finish();
}

void THttpConnection::ReadWaiting()
{
    if (FAnswered || FWaiting || FFinished || !FSocket)
        return;
    // With no wait it only takes what the kernel already has, and tells through readyRead.
    if (!FSocket->waitForReadyRead(0))
        Read();  // bytes an earlier turn took and left unparsed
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
    FBody = QByteArray();
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->deleteLater();
        FSocket = nullptr;
    }
    FHooks.Finished(*this);
}
