#include "operator/web/PageUpdates.h"

#include "operator/web/FrameSource.h"
#include "operator/web/RectMessage.h"

#include <QWebSocket>

#include <algorithm>

namespace {

// A page sends nothing the server wants; a stray message is small or cut off.
constexpr quint64 MaxIncoming = 4096;
// A changed region of many pieces is kept as its bounding rectangle.
constexpr int MaxChangedRects = 64;
// A page holding budget it has not taken for less than this is left to take it: two real pages
// of a large panel do not push each other out while each takes its first update.
constexpr qint64 MinHoldMs = 2000;

}  // namespace

struct TPageUpdates::TPage {
    QWebSocket* Socket = nullptr;
    QRegion Changed;
    QSize Sent;            // the panel size the page has; another means the whole panel again
    QElapsedTimer Unread;  // since the first update (or ping) not yet taken
    QElapsedTimer Idle;    // since the page was last sent anything
    quint64 Pinged = 0;    // the ping whose pong is awaited; 0: none
    bool Closed = false;
};

TPageUpdates::TPageUpdates(const TFrameSource& Source, TLimits Limits) : FSource(Source), FLimits(Limits)
{
    FTimer.setInterval(FLimits.Interval);
    connect(&FTimer, &QTimer::timeout, this, &TPageUpdates::Tick);
}

TPageUpdates::~TPageUpdates()
{
    for (const auto& Page : FPages) {
        Page->Socket->disconnect(this);
        Page->Socket->abort();
        delete Page->Socket;
    }
}

void TPageUpdates::Add(QWebSocket* Socket)
{
    auto Page = std::make_unique<TPage>();
    Page->Socket = Socket;
    Page->Idle.start();
    TPage* Raw = Page.get();
    Socket->setMaxAllowedIncomingFrameSize(MaxIncoming);
    Socket->setMaxAllowedIncomingMessageSize(MaxIncoming);
    connect(Socket, &QWebSocket::pong, this, [Raw](quint64, const QByteArray& Payload) {
        if (Raw->Pinged != 0 && Payload == QByteArray::number(Raw->Pinged))
            Raw->Pinged = 0;
    });
    connect(Socket, &QWebSocket::textMessageReceived, this,
            [this, Id = ++FPagesSeen](const QString& Text) { Drawn(Id, Text); });
    connect(Socket, &QWebSocket::disconnected, this, [this, Raw] {
        Raw->Closed = true;
        QTimer::singleShot(0, this, &TPageUpdates::Prune);
    });
    FPages.push_back(std::move(Page));
    if (!FTimer.isActive())
        FTimer.start();
}

void TPageUpdates::Drawn(int Page, const QString& Text)
{
    // Anything else a page may say is ignored, as before.
    static const QString Prefix = QStringLiteral("drawn ");
    bool Number = false;
    const quint32 Generation = Text.startsWith(Prefix) ? Text.mid(Prefix.size()).toUInt(&Number) : 0;
    if (Number && OnDrawn)
        OnDrawn(Page, Generation);
}

void TPageUpdates::Changed(const QRect& Rect)
{
    ++FGeneration;
    for (const auto& Page : FPages) {
        Page->Changed += Rect;
        if (Page->Changed.rectCount() > MaxChangedRects)
            Page->Changed = Page->Changed.boundingRect();
    }
}

int TPageUpdates::Count() const
{
    return int(std::count_if(FPages.begin(), FPages.end(), [](const auto& P) { return !P->Closed; }));
}

qint64 TPageUpdates::QueuedBytes() const
{
    qint64 Sum = 0;
    for (const auto& Page : FPages)
        Sum += Page->Closed ? 0 : Page->Socket->bytesToWrite();
    return Sum;
}

void TPageUpdates::Tick()
{
    if (FPages.empty()) {
        FTimer.stop();
        return;
    }
    QImage Frame = FSource.Frame();
    if (Frame.format() != QImage::Format_RGB888)
        Frame = Frame.convertToFormat(QImage::Format_RGB888);
    FPngs.clear();
    // Copied: aborting a stalled page may report its disconnection at once.
    std::vector<TPage*> Pages;
    for (const auto& Page : FPages)
        Pages.push_back(Page.get());
    for (TPage* Page : Pages) {
        if (Page->Closed)
            continue;
        if (Page->Pinged != 0) {
            if (Page->Unread.elapsed() > FLimits.Stall.count())
                Page->Socket->abort();
            continue;
        }
        Send(*Page, Frame);
        if (!Page->Closed && Page->Pinged == 0 && Page->Idle.elapsed() > FLimits.IdlePing.count())
            Ping(*Page);
    }
    FPngs.clear();
}

void TPageUpdates::Send(TPage& Page, const QImage& Frame)
{
    const QRegion Changed = Page.Sent != Frame.size() ? QRegion(Frame.rect()) : Page.Changed;
    const QVector<QRect> Rects = RectsToSend(Changed, Frame.rect());
    if (Rects.isEmpty()) {
        Page.Changed = QRegion();
        Page.Sent = Frame.size();
        return;
    }
    QList<TRectMessage> Messages;
    qint64 Bytes = 0;
    for (qsizetype I = 0; I < Rects.size(); ++I) {
        TRectMessage M;
        M.Generation = FGeneration;
        M.Flags = I + 1 == Rects.size() ? quint32(LastOfUpdate) : 0u;
        M.Panel = Frame.size();
        M.Rect = Rects[I];
        M.Png = Png(Frame, Rects[I]);
        Bytes += RectMessageHeader + M.Png.size();
        Messages.push_back(std::move(M));
    }
    if (!MakeRoom(Page, Bytes))
        return;  // kept for a later tick, its region as it is
    Page.Changed = QRegion();
    Page.Sent = Frame.size();
    for (const TRectMessage& M : Messages)
        Page.Socket->sendBinaryMessage(RectMessageBytes(M));
    Ping(Page);
}

void TPageUpdates::Ping(TPage& Page)
{
    static quint64 Pings = 0;
    Page.Pinged = ++Pings;
    Page.Unread.start();
    Page.Idle.restart();
    Page.Socket->ping(QByteArray::number(Page.Pinged));
}

bool TPageUpdates::MakeRoom(const TPage& For, qint64 Bytes)
{
    for (;;) {
        const qint64 Queued = QueuedBytes();
        if (Queued == 0 || Queued + Bytes <= FLimits.Budget)
            return true;
        TPage* Slowest = nullptr;
        for (const auto& P : FPages) {
            if (P.get() == &For || P->Closed || P->Pinged == 0 || P->Socket->bytesToWrite() == 0)
                continue;
            if (!Slowest || P->Unread.elapsed() > Slowest->Unread.elapsed())
                Slowest = P.get();
        }
        if (!Slowest || Slowest->Unread.elapsed() < MinHoldMs)
            return false;
        Slowest->Socket->abort();
    }
}

const QByteArray& TPageUpdates::Png(const QImage& Frame, const QRect& Rect)
{
    for (const auto& [R, Bytes] : FPngs)
        if (R == Rect)
            return Bytes;
    FPngs.emplace_back(Rect, RectPng(Frame, Rect));
    return FPngs.back().second;
}

void TPageUpdates::Prune()
{
    for (auto It = FPages.begin(); It != FPages.end();) {
        if (!(*It)->Closed) {
            ++It;
            continue;
        }
        (*It)->Socket->disconnect(this);
        (*It)->Socket->deleteLater();
        It = FPages.erase(It);
    }
}
