#pragma once

#include "operator/web/HttpRequest.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

// One HTTP connection: reads a single request head, bounded in size and time, and either answers
// once and closes or hands the socket over (a WebSocket upgrade) with the request still unread.
// The socket stays the listener's child, as Qt's own WebSocket server expects of it.
class THttpConnection : public QObject {
public:
    struct THooks {
        std::function<void(THttpConnection&, const THttpRequest&)> Request;
        std::function<void(THttpConnection&)> Finished;  // once; the owner deletes the connection later
    };

    THttpConnection(QTcpSocket& Socket, std::chrono::milliseconds Timeout, THooks Hooks);
    ~THttpConnection() override;

    // Writes the reply and closes once it is taken; a reader that takes nothing is cut off.
    void Reply(const QByteArray& Bytes);
    // The socket, no longer watched here; the connection is finished.
    QTcpSocket& HandOver();
    qint64 BytesToWrite() const;
    // The peer's address as text ("127.0.0.1"); empty once the socket is gone.
    QString PeerAddress() const;

private:
    void Read();
    void Finish();

    QTcpSocket* FSocket;
    std::chrono::milliseconds FTimeout;
    THooks FHooks;
    QTimer FTimer;
    bool FAnswered = false;
    bool FFinished = false;
};
