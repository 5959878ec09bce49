// Feeds libFuzzer's inputs to the browser view's request reader, its routes and the alarm acts'
// body reader. Every input is incomplete (short of the head's bound and no blank line yet, or a
// POST short of its body), refused with a Russian reason and a 4xx/5xx status, or a complete head
// within the bound whose path is plain visible ASCII, with a body only for a POST and within its
// bound; a complete request reads the same alone and with anything after it; a route goes to one
// of the served paths or is refused, and a history route's parameters are within their bounds; a
// body is an act or refused with a reason. Anything else aborts.
#include "operator/web/AlarmAction.h"
#include "operator/web/HttpRequest.h"
#include "operator/web/WebRoutes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fault(const char* What)
{
    std::fprintf(stderr, "request reader fault: %s\n", What);
    std::abort();
}

bool Same(const THttpRequest& A, const THttpRequest& B)
{
    return A.Method == B.Method && A.Path == B.Path && A.Query == B.Query && A.Host == B.Host
        && A.Authorization == B.Authorization && A.Origin == B.Origin && A.WebSocketUpgrade == B.WebSocketUpgrade
        && A.HeadSize == B.HeadSize && A.AckKey == B.AckKey && A.Body == B.Body;
}

void CheckComplete(const QByteArray& Bytes, const THttpRequest& R)
{
    if (R.HeadSize < 4 || R.HeadSize > MaxRequestHead || R.HeadSize > Bytes.size())
        Fault("a head's size outside the input or the bound");
    if (Bytes.mid(R.HeadSize - 4, 4) != "\r\n\r\n" || Bytes.left(R.HeadSize - 2).contains("\r\n\r\n"))
        Fault("a head that does not end at the first blank line");
    if (!R.Path.startsWith('/') || R.Path.contains('?'))
        Fault("a path that is not a path");
    for (char C : R.Path + R.Query)
        if (static_cast<unsigned char>(C) < 0x21 || static_cast<unsigned char>(C) > 0x7E)
            Fault("a target byte outside visible ASCII");
    if (R.Body.size() > MaxRequestBody || (R.Method != THttpMethod::Post && !R.Body.isEmpty())
        || Bytes.mid(R.HeadSize, R.Body.size()) != R.Body)
        Fault("a body beyond its bound, not a POST's, or not the bytes after the head");
    const QByteArray Whole = Bytes.left(R.HeadSize + R.Body.size());
    const THttpParseResult Alone = ParseHttpRequest(Whole);
    const THttpParseResult Followed = ParseHttpRequest(Whole + "\x81\x80junk\r\n\r\n");
    if (Alone.Outcome != THttpParse::Complete || !Same(Alone.Request, R) || Followed.Outcome != THttpParse::Complete
        || !Same(Followed.Request, R))
        Fault("a head read differently with other bytes after it");
}

void CheckHistory(const TRouteResult& Route)
{
    const THistoryParams& P = Route.History;
    if (P.Id.isEmpty() || P.Id.toUtf8().size() > MaxHistoryIdBytes)
        Fault("a history id outside its bounds");
    if (P.FromMs < 0 || P.ToMs <= P.FromMs || P.ToMs > MaxHistoryTimeMs)
        Fault("a history range outside its bounds");
    const bool Trend = Route.Route == TWebRoute::Trend;
    if (Trend ? P.Points < 1 || P.Points > MaxTrendPoints : P.Points != 0)
        Fault("trend points outside their bounds");
}

void CheckRoutes(const THttpRequest& R)
{
    for (const QByteArrayView Token : {QByteArrayView(), QByteArrayView("k3y")}) {
        const TRouteResult Route = RouteRequest(R, Token);
        if (Route.Route == TWebRoute::Refused) {
            if (Route.Status < 400 || Route.Status > 599 || Route.Reason.isEmpty())
                Fault("a refused route without a status or a reason");
            continue;
        }
        if (R.Path != "/" && R.Path != "/snapshot.png" && R.Path != "/state.json" && R.Path != "/ack"
            && R.Path != "/shelve" && R.Path != "/history.csv" && R.Path != "/trend.json")
            Fault("a route to a path outside the served ones");
        const bool Act = Route.Route == TWebRoute::Ack || Route.Route == TWebRoute::Shelve;
        if (Act != (R.Method == THttpMethod::Post))
            Fault("an act not posted, or a post that is no act");
        if (Act && !CheckAckKey(R, {}).has_value())
            Fault("an act allowed with no acknowledge key set");
        if (Route.Route == TWebRoute::HistoryRows || Route.Route == TWebRoute::Trend)
            CheckHistory(Route);
        if (Route.Route == TWebRoute::WebSocket && (R.Path != "/" || !R.WebSocketUpgrade))
            Fault("an upgrade that was not asked for at the root");
        if (!Token.isEmpty() && !R.Query.contains("token") && R.Authorization.isEmpty())
            Fault("served without the key");
    }
}

void CheckBody(const THttpRequest& R)
{
    for (const bool Shelve : {false, true}) {
        QString Reason;
        const std::optional<TAlarmAction> A = ParseAlarmAction(Shelve, R.Body, Reason);
        if (!A) {
            if (!Reason.startsWith(QStringLiteral("Тело запроса")))
                Fault("a body refused without a reason");
            continue;
        }
        if (A->All == !A->Id.isEmpty() || (Shelve && A->All) || A->User.size() > 64)
            Fault("an act with neither or both of id and all, or a user too long");
    }
}

// Incomplete: no blank line within the head's bound and short of it, or a POST's body still coming.
void CheckIncomplete(const QByteArray& Bytes)
{
    const qsizetype End = Bytes.left(MaxRequestHead).indexOf("\r\n\r\n");
    if (End < 0) {
        if (Bytes.size() >= MaxRequestHead)
            Fault("incomplete beyond the bound");
        return;
    }
    if (!Bytes.startsWith("POST ") || Bytes.size() >= End + 4 + MaxRequestBody)
        Fault("incomplete past a blank line and not a POST's body on its way");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const THttpParseResult R = ParseHttpRequest(Bytes);
    switch (R.Outcome) {
    case THttpParse::Incomplete: CheckIncomplete(Bytes); break;
    case THttpParse::Refused:
        if (R.Status < 400 || R.Status > 599 || !R.Reason.startsWith(QStringLiteral("Запрос")))
            Fault("a refusal without a status or a reason");
        break;
    case THttpParse::Complete:
        CheckComplete(Bytes, R.Request);
        CheckRoutes(R.Request);
        CheckBody(R.Request);
        break;
    }
    return 0;
}
