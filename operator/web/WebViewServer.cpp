#include "operator/web/WebViewServer.h"

#include "operator/web/FrameSource.h"
#include "operator/web/HistoryReplies.h"
#include "operator/web/HttpConnection.h"
#include "operator/web/HttpReply.h"
#include "operator/web/PageUpdates.h"
#include "operator/web/RectMessage.h"
#include "operator/web/AlarmAction.h"
#include "operator/web/WebRoutes.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace {

// History answers prepared at once; more wait for a 503.
constexpr int MaxHistoryAnswers = 2;

// Connections the kernel may hold for the server to take (it caps this at its own limit).
constexpr int ListenBacklog = 4096;

// The page runs only its own inline script and style, talks only to this server, and no other
// site may frame it.
constexpr char PagePolicy[] =
    "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self' blob: data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";

QByteArray PageBytes()
{
    QFile File(QStringLiteral(":/viewer/index.html"));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll();
}

THttpReply Ok(const QByteArray& ContentType, const QByteArray& Body)
{
    THttpReply R;
    R.ContentType = ContentType;
    R.Body = Body;
    return R;
}

}  // namespace

TWebViewServer::TWebViewServer(const TFrameSource& Source, TWebViewOptions Options, QObject* Parent)
    : QObject(Parent),
      FSource(Source),
      FOptions(std::move(Options)),
      FListener(std::make_unique<QTcpServer>()),
      FWebSockets(std::make_unique<QWebSocketServer>(QStringLiteral("ScopeBench"), QWebSocketServer::NonSecureMode)),
      FPages(
          std::make_unique<TPageUpdates>(Source, TPageUpdates::TLimits{FOptions.UpdateInterval, FOptions.StallTimeout,
                                                                       FOptions.IdlePing, FOptions.PageBudget})),
      FPage(PageBytes())
{
    connect(FListener.get(), &QTcpServer::newConnection, this, &TWebViewServer::Accept);
    FHistoryPool.setMaxThreadCount(MaxHistoryAnswers);
    FPages->OnDrawn = [this](int Page, quint32 Generation) {
        if (OnPageDrawn)
            OnPageDrawn(Page, Generation);
    };
    connect(FWebSockets.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* Socket = FWebSockets->nextPendingConnection()) {
            if (FPages->Count() >= FOptions.MaxPages) {
                Socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
                Socket->deleteLater();
                continue;
            }
            FPages->Add(Socket);
        }
    });
}

TWebViewServer::~TWebViewServer()
{
    FHistoryPool.waitForDone();
    FListener->close();
    // Pages and connections go before the listener and the WebSocket server that parent their sockets.
    FPages.reset();
    for (THttpConnection* Connection : FConnections)
        delete Connection;
    FConnections.clear();
    FWaiting.clear();
    FSnapshotReaders.clear();
}

bool TWebViewServer::Listen(QString& Error)
{
    if (FPage.isEmpty()) {
        Error = QStringLiteral("Страница просмотра не найдена в ресурсах программы.");
        return false;
    }
    // Clients that reopen as soon as they are dropped come hundreds at once; a queue the kernel fills
    // drops the handshake of a client with the key, who then waits a second or more to try again.
    FListener->setListenBacklogSize(ListenBacklog);
    if (!FListener->listen(FOptions.Address, FOptions.Port)) {
        Error = QStringLiteral("Не удалось открыть адрес %1, порт %2: %3.")
                    .arg(FOptions.Address.toString())
                    .arg(FOptions.Port)
                    .arg(FListener->errorString());
        return false;
    }
    return true;
}

quint16 TWebViewServer::Port() const
{
    return FListener->serverPort();
}

void TWebViewServer::FrameChanged(const QRect& Rect)
{
    FPages->Changed(Rect);
}

quint32 TWebViewServer::Generation() const
{
    return FPages->Generation();
}

TWebViewStats TWebViewServer::Stats() const
{
    TWebViewStats S;
    S.Connections = int(FConnections.size());
    S.Waiting = int(FWaiting.size());
    S.Pages = FPages->Count();
    S.QueuedBytes = FPages->QueuedBytes();
    for (const THttpConnection* Connection : FConnections)
        S.QueuedBytes += Connection->BytesToWrite();
    S.SnapshotBytes = HeldSnapshots(nullptr);
    return S;
}

void TWebViewServer::Accept()
{
    while (QTcpSocket* Socket = FListener->nextPendingConnection()) {
        MakeRoom();
        THttpConnection::THooks Hooks;
        Hooks.Request = [this](THttpConnection& C, const THttpRequest& R) { Taken(C, R); };
        Hooks.Finished = [this](THttpConnection& C) {
            FConnections.erase(&C);
            FSnapshotReaders.erase(&C);
            const auto It = std::find(FWaiting.begin(), FWaiting.end(), &C);
            if (It != FWaiting.end())
                FWaiting.erase(It);
            C.deleteLater();
        };
        auto* Connection =
            new THttpConnection(*Socket, FOptions.RequestTimeout, FOptions.ReplyTimeout, std::move(Hooks));
        FConnections.insert(Connection);
        FWaiting.push_back(Connection);
    }
}

void TWebViewServer::MakeRoom()
{
    // A client yet to send its head has shown nothing, not even a key: past the pool's size the
    // oldest such one makes room, so that no number of slow clients keeps a new one out. Clients
    // reopened as soon as they are dropped come hundreds at a time, though, and one with the key
    // among them would go before its head had crossed the network: so one goes only once it has
    // had HeadGrace to send its head, unless the pool is at its hard bound; and what it has sent
    // is read first, so that a whole head waiting there is taken, not dropped.
    while (int(FWaiting.size()) >= FOptions.MaxConnections) {
        THttpConnection* Oldest = FWaiting.front();
        if (int(FWaiting.size()) < FOptions.MaxHeads && Oldest->AgeMs() < FOptions.HeadGrace.count())
            return;
        Oldest->ReadWaiting();
        if (!FWaiting.empty() && FWaiting.front() == Oldest)
            Oldest->Drop();
    }
}

void TWebViewServer::Taken(THttpConnection& Connection, const THttpRequest& Request)
{
    const auto It = std::find(FWaiting.begin(), FWaiting.end(), &Connection);
    if (It != FWaiting.end())
        FWaiting.erase(It);
    // Too many replies under way: the reader that has taken nothing for the longest goes.
    int Answering = 0;
    THttpConnection* Idlest = nullptr;
    for (THttpConnection* C : FConnections) {
        if (C == &Connection || !C->Answering())
            continue;
        ++Answering;
        if (!Idlest || C->IdleMs() > Idlest->IdleMs())
            Idlest = C;
    }
    if (Idlest && Answering >= FOptions.MaxAnswering)
        Idlest->Drop();
    Answer(Connection, Request);
}

void TWebViewServer::Send(THttpConnection& Connection, const THttpReply& Reply, bool Head)
{
    // The headers alone name the body's length; the body goes after them, shared, not copied.
    Connection.Reply(ReplyBytes(Reply, true), Head ? QByteArray() : Reply.Body);
}

void TWebViewServer::Answer(THttpConnection& Connection, const THttpRequest& Request)
{
    const bool Head = Request.Method == THttpMethod::Head;
    const TRouteResult Route = RouteRequest(Request, FOptions.Token);
    switch (Route.Route) {
    case TWebRoute::Refused: Send(Connection, RefusalReply(Route.Status, Route.Reason), Head); return;
    case TWebRoute::Page: {
        // The panel as it stands goes inline in the page, so its first paint shows it, whatever
        // the link; the live updates take over from it.
        QByteArray Body = FPage;
        Body.replace("@SNAPSHOT@", Snapshot().toBase64());
        THttpReply Reply = Ok("text/html; charset=utf-8", Body);
        Reply.ExtraHeaders = PagePolicy;
        Send(Connection, Reply, Head);
        return;
    }
    case TWebRoute::Snapshot:
        Send(Connection, Ok("image/png", Snapshot()), Head);
        if (!Head)
            FSnapshotReaders.insert(&Connection);
        KeepSnapshotBudget();
        return;
    case TWebRoute::State: Send(Connection, Ok("application/json; charset=utf-8", FSource.StateJson()), Head); return;
    case TWebRoute::Ack:
    case TWebRoute::Shelve: Connection.Reply(ActReply(Connection, Request, Route.Route == TWebRoute::Shelve)); return;
    case TWebRoute::HistoryRows:
    case TWebRoute::Trend: AnswerHistory(Connection, Route, Head); return;
    case TWebRoute::WebSocket:
        if (FPages->Count() >= FOptions.MaxPages) {
            Send(Connection,
                 RefusalReply(503, QStringLiteral("Слишком много открытых страниц панели; попробуйте позже.")), Head);
            return;
        }
        FWebSockets->handleConnection(&Connection.HandOver());
        return;
    }
}

QByteArray TWebViewServer::ActReply(const THttpConnection& Connection, const THttpRequest& Request, bool Shelve)
{
    if (const auto Refused = CheckAckKey(Request, FOptions.AckKey))
        return ReplyBytes(RefusalReply(Refused->Status, Refused->Reason), false);
    QString Reason;
    const std::optional<TAlarmAction> Action = ParseAlarmAction(Shelve, Request.Body, Reason);
    if (!Action)
        return ReplyBytes(RefusalReply(400, Reason), false);
    const TActReply Done = FSource.Act(*Action, QStringLiteral("браузер %1").arg(Connection.PeerAddress()));
    if (Done.Status != 200)
        return ReplyBytes(RefusalReply(Done.Status, Done.Reason), false);
    return ReplyBytes(Ok("application/json; charset=utf-8", "{\"ok\":true}"), false);
}

void TWebViewServer::SetHistory(const THistoryOpen& Store)
{
    FHistory = Store.Target.isEmpty() ? nullptr : std::make_shared<THistoryReaders>(Store);
}

void TWebViewServer::AnswerHistory(THttpConnection& Connection, const TRouteResult& Route, bool Head)
{
    if (!FHistory) {
        Connection.Reply(ReplyBytes(RefusalReply(404, QStringLiteral("История на этой панели не ведётся.")), Head));
        return;
    }
    if (FHistoryBusy >= MaxHistoryAnswers) {
        Connection.Reply(ReplyBytes(
            RefusalReply(503, QStringLiteral("Ответы из истории уже готовятся для других запросов; повторите позже.")),
            Head));
        return;
    }
    ++FHistoryBusy;
    Connection.Wait();
    FHistoryPool.start([this, Target = QPointer<THttpConnection>(&Connection), Route, Head, Readers = FHistory] {
        const THttpReply Reply = Route.Route == TWebRoute::Trend ? TrendReply(*Readers, Route.History)
                                                                 : HistoryRowsReply(*Readers, Route.History);
        QByteArray Bytes = ReplyBytes(Reply, Head);
        // Back on the UI thread; dropped with the server if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, Target, Bytes = std::move(Bytes)] {
                --FHistoryBusy;
                if (Target)
                    Target->Reply(Bytes);
            },
            Qt::QueuedConnection);
    });
}

QByteArray TWebViewServer::Snapshot()
{
    // Many readers of one unchanged picture share one encoding.
    const QImage Frame = FSource.Frame();
    if (FSnapshot.isEmpty() || FSnapshotKey != Frame.cacheKey()) {
        FSnapshot = RectPng(Frame, Frame.rect());
        FSnapshotKey = Frame.cacheKey();
    }
    return FSnapshot;
}

qint64 TWebViewServer::HeldSnapshots(THttpConnection** Oldest) const
{
    std::set<const char*> Counted{FSnapshot.constData()};
    qint64 Held = FSnapshot.size();
    for (THttpConnection* C : FSnapshotReaders) {
        const QByteArray& Body = C->Body();
        if (Body.isEmpty() || Body.constData() == FSnapshot.constData())
            continue;
        if (Counted.insert(Body.constData()).second)
            Held += Body.size();
        if (Oldest && (!*Oldest || C->IdleMs() > (*Oldest)->IdleMs()))
            *Oldest = C;
    }
    return Held;
}

void TWebViewServer::KeepSnapshotBudget()
{
    // Each version counts once, however many readers share it; the newest always stays.
    for (;;) {
        THttpConnection* Oldest = nullptr;
        if (HeldSnapshots(&Oldest) <= FOptions.SnapshotBudget || !Oldest)
            return;
        Oldest->Drop();
    }
}
