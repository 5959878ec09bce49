#include "operator/web/WebViewServer.h"

#include "operator/web/FrameSource.h"
#include "operator/web/HttpConnection.h"
#include "operator/web/HttpReply.h"
#include "operator/web/PageUpdates.h"
#include "operator/web/RectMessage.h"
#include "operator/web/AlarmAction.h"
#include "operator/web/WebRoutes.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// The page runs only its own inline script and style, talks only to this server, and no other
// site may frame it.
constexpr char PagePolicy[] =
    "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";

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
      FPages(std::make_unique<TPageUpdates>(Source, FOptions.UpdateInterval, FOptions.StallTimeout)),
      FPage(PageBytes())
{
    connect(FListener.get(), &QTcpServer::newConnection, this, &TWebViewServer::Accept);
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
    FListener->close();
    // Pages and connections go before the listener and the WebSocket server that parent their sockets.
    FPages.reset();
    for (THttpConnection* Connection : FConnections)
        delete Connection;
    FConnections.clear();
}

bool TWebViewServer::Listen(QString& Error)
{
    if (FPage.isEmpty()) {
        Error = QStringLiteral("Страница просмотра не найдена в ресурсах программы.");
        return false;
    }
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
    S.Pages = FPages->Count();
    S.QueuedBytes = FPages->QueuedBytes();
    for (const THttpConnection* Connection : FConnections)
        S.QueuedBytes += Connection->BytesToWrite();
    return S;
}

void TWebViewServer::Accept()
{
    while (QTcpSocket* Socket = FListener->nextPendingConnection()) {
        if (int(FConnections.size()) >= FOptions.MaxConnections) {
            Socket->abort();
            Socket->deleteLater();
            continue;
        }
        THttpConnection::THooks Hooks;
        Hooks.Request = [this](THttpConnection& C, const THttpRequest& R) { Answer(C, R); };
        Hooks.Finished = [this](THttpConnection& C) {
            FConnections.erase(&C);
            C.deleteLater();
        };
        FConnections.insert(new THttpConnection(*Socket, FOptions.RequestTimeout, std::move(Hooks)));
    }
}

void TWebViewServer::Answer(THttpConnection& Connection, const THttpRequest& Request)
{
    const bool Head = Request.Method == THttpMethod::Head;
    const TRouteResult Route = RouteRequest(Request, FOptions.Token);
    switch (Route.Route) {
    case TWebRoute::Refused: Connection.Reply(ReplyBytes(RefusalReply(Route.Status, Route.Reason), Head)); return;
    case TWebRoute::Page: {
        THttpReply Reply = Ok("text/html; charset=utf-8", FPage);
        Reply.ExtraHeaders = PagePolicy;
        Connection.Reply(ReplyBytes(Reply, Head));
        return;
    }
    case TWebRoute::Snapshot: Connection.Reply(ReplyBytes(Ok("image/png", Snapshot()), Head)); return;
    case TWebRoute::State:
        Connection.Reply(ReplyBytes(Ok("application/json; charset=utf-8", FSource.StateJson()), Head));
        return;
    case TWebRoute::Ack:
    case TWebRoute::Shelve: Connection.Reply(ActReply(Connection, Request, Route.Route == TWebRoute::Shelve)); return;
    case TWebRoute::WebSocket:
        if (FPages->Count() >= FOptions.MaxPages) {
            Connection.Reply(ReplyBytes(
                RefusalReply(503, QStringLiteral("Слишком много открытых страниц панели; попробуйте позже.")), Head));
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
