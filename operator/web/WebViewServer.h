#pragma once

#include "history/HistoryReaders.h"
#include "operator/web/WebViewOptions.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <set>

class QTcpServer;
class QWebSocketServer;
class TFrameSource;
class THttpConnection;
class TPageUpdates;
struct THttpReply;
struct THttpRequest;
struct TRouteResult;

struct TWebViewStats {
    int Connections = 0;       // HTTP requests being read or answered
    int Waiting = 0;           // of them, those whose head is still coming in
    int Pages = 0;             // live pages
    qint64 QueuedBytes = 0;    // written but not yet taken by the network
    qint64 SnapshotBytes = 0;  // encoded snapshots held for readers and for the next, each version once
};

// The browser view: "/" the page, which shows the panel live over a WebSocket at "/",
// "/snapshot.png" the panel, "/state.json" the indicators, "/ack" and "/shelve" the operator's
// acts, "/history.csv" and "/trend.json" the history (prepared on worker threads of the server's
// own). Nothing else is served. Lives on the UI thread with its source. What all clients together
// may make it hold is bounded (docs/web.md): heads still coming in are a pool of their own whose
// oldest goes for a newcomer, so that slow clients cannot keep out one with the key; replies share
// one encoding of each snapshot.
class TWebViewServer : public QObject {
public:
    TWebViewServer(const TFrameSource& Source, TWebViewOptions Options, QObject* Parent = nullptr);
    ~TWebViewServer() override;

    // False with a Russian reason naming the address.
    bool Listen(QString& Error);
    quint16 Port() const;

    // The source's picture changed inside Rect; pages get it with their next update.
    void FrameChanged(const QRect& Rect);
    // How many changes have been reported; each update a page gets names the latest.
    quint32 Generation() const;
    TWebViewStats Stats() const;

    // Where the history routes read; Target empty (the default): they answer 404. The stores they read
    // stay open between requests.
    void SetHistory(const THistoryOpen& Store);

    // A page opened with ?probe=1 has painted the update of this generation (for measurements);
    // pages are numbered from 1 in the order they came.
    std::function<void(int Page, quint32 Generation)> OnPageDrawn;

private:
    void Accept();
    void MakeRoom();
    void Taken(THttpConnection& Connection, const THttpRequest& Request);
    void Answer(THttpConnection& Connection, const THttpRequest& Request);
    void Send(THttpConnection& Connection, const THttpReply& Reply, bool Head);
    QByteArray Snapshot();
    QByteArray ActReply(const THttpConnection& Connection, const THttpRequest& Request, bool Shelve);
    void AnswerHistory(THttpConnection& Connection, const TRouteResult& Route, bool Head);
    void KeepSnapshotBudget();
    // The snapshot versions held, each once; Oldest: the reader of an older version idle the longest.
    qint64 HeldSnapshots(THttpConnection** Oldest) const;

    const TFrameSource& FSource;
    TWebViewOptions FOptions;
    std::unique_ptr<QTcpServer> FListener;
    std::unique_ptr<QWebSocketServer> FWebSockets;
    std::unique_ptr<TPageUpdates> FPages;
    std::set<THttpConnection*> FConnections;
    std::deque<THttpConnection*> FWaiting;  // heads still coming in, oldest first
    std::set<THttpConnection*> FSnapshotReaders;
    QByteArray FPage;
    qint64 FSnapshotKey = 0;
    QByteArray FSnapshot;
    // Shared with the answers being prepared, so that a new store leaves them theirs.
    std::shared_ptr<THistoryReaders> FHistory;
    int FHistoryBusy = 0;  // history answers being prepared
    // Last member: waited for first, so that no worker outlives the server it answers through.
    QThreadPool FHistoryPool;
};
