#pragma once

#include "operator/web/HttpRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

// One HTTP connection: reads a single request head, bounded in size and time, and either answers
// once and closes or hands the socket over (a WebSocket upgrade) with the request still unread.
// A reply's body is fed to the network a piece at a time, so that a slow reader holds a share of
// one body (which many replies may share) rather than a copy; a reader that takes nothing for the
// reply timeout is reset, so that a cut reply never ends as if it were whole.
// The socket stays the listener's child, as Qt's own WebSocket server expects of it.
class THttpConnection : public QObject {
public:
    struct THooks {
        std::function<void(THttpConnection&, const THttpRequest&)> Request;
        std::function<void(THttpConnection&)> Finished;  // once; the owner deletes the connection later
    };

    // HeadTimeout: the time the client has to send its whole request head. ReplyTimeout: how long
    // a reply may wait without the reader taking any of it.
    THttpConnection(QTcpSocket& Socket, std::chrono::milliseconds HeadTimeout, std::chrono::milliseconds ReplyTimeout,
                    THooks Hooks);
    ~THttpConnection() override;

    // Writes the reply (the status line and headers, then Body) and closes once it is taken.
    void Reply(const QByteArray& Head, const QByteArray& Body = {});
    // The answer is being prepared elsewhere: nothing more is read, and a reply not ready within the
    // timeout is a 503.
    void Wait();
    // The socket, no longer watched here; the connection is finished.
    QTcpSocket& HandOver();
    // Reset at once: a reply cut short is never closed as if it were whole.
    void Drop();
    // Reads what the network holds for a head still coming in, now rather than on the next turn
    // of the event loop; a whole head is taken (the request hook runs before this returns).
    void ReadWaiting();

    bool Answering() const { return FAnswered; }
    qint64 BytesToWrite() const;
    // The peer's address as text ("127.0.0.1"); empty once the socket is gone.
    QString PeerAddress() const;
    // The body still being fed (empty once all of it is with the socket).
    const QByteArray& Body() const { return FBody; }
    // When the reader last took part of the reply (or the reply began).
    qint64 IdleMs() const { return FProgress.elapsed(); }
    // Since the connection was taken from the listener.
    qint64 AgeMs() const { return FAge.elapsed(); }

private:
    void Read();
    void Feed();
    void Finish();

    QTcpSocket* FSocket;
    std::chrono::milliseconds FHeadTimeout;
    std::chrono::milliseconds FReplyTimeout;
    THooks FHooks;
    QTimer FTimer;
    QByteArray FBody;
    qsizetype FFed = 0;  // how much of FBody is with the socket
    QElapsedTimer FProgress;
    QElapsedTimer FAge;
    bool FAnswered = false;
    bool FWaiting = false;
    bool FFinished = false;
};
