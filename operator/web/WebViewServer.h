#pragma once

#include "operator/web/WebViewOptions.h"

#include <QByteArray>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <set>

class QTcpServer;
class QWebSocketServer;
class TFrameSource;
class THttpConnection;
class TPageUpdates;
struct THttpRequest;

struct TWebViewStats {
    int Connections = 0;     // HTTP requests being read or answered
    int Pages = 0;           // live pages
    qint64 QueuedBytes = 0;  // written but not yet taken by the network
};

// The browser view: "/" the page, which shows the panel live over a WebSocket at "/",
// "/snapshot.png" the panel, "/state.json" the indicators. Nothing else is served. Lives on the
// UI thread with its source.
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

    // A page opened with ?probe=1 has painted the update of this generation (for measurements);
    // pages are numbered from 1 in the order they came.
    std::function<void(int Page, quint32 Generation)> OnPageDrawn;

private:
    void Accept();
    void Answer(THttpConnection& Connection, const THttpRequest& Request);
    QByteArray Snapshot();
    QByteArray ActReply(const THttpConnection& Connection, const THttpRequest& Request, bool Shelve);

    const TFrameSource& FSource;
    TWebViewOptions FOptions;
    std::unique_ptr<QTcpServer> FListener;
    std::unique_ptr<QWebSocketServer> FWebSockets;
    std::unique_ptr<TPageUpdates> FPages;
    std::set<THttpConnection*> FConnections;
    QByteArray FPage;
    qint64 FSnapshotKey = 0;
    QByteArray FSnapshot;
};
