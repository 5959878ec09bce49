// Feeds libFuzzer's inputs to the browser view's request reader and its routes. Every input is
// incomplete (short of the head's bound, no blank line yet), refused with a Russian reason and a
// 4xx/5xx status, or a complete GET/HEAD head within the bound whose path is plain visible ASCII;
// a complete head reads the same alone and with anything after it; a route goes to one of the
// three paths or is refused. Anything else aborts.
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
        && A.HeadSize == B.HeadSize;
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
    const THttpParseResult Alone = ParseHttpRequest(Bytes.left(R.HeadSize));
    const THttpParseResult Followed = ParseHttpRequest(Bytes.left(R.HeadSize) + "\x81\x80junk\r\n\r\n");
    if (Alone.Outcome != THttpParse::Complete || !Same(Alone.Request, R) || Followed.Outcome != THttpParse::Complete
        || !Same(Followed.Request, R))
        Fault("a head read differently with other bytes after it");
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
        if (R.Path != "/" && R.Path != "/snapshot.png" && R.Path != "/state.json")
            Fault("a route to a path outside the three");
        if (Route.Route == TWebRoute::WebSocket && (R.Path != "/" || !R.WebSocketUpgrade))
            Fault("an upgrade that was not asked for at the root");
        if (!Token.isEmpty() && !R.Query.contains("token") && R.Authorization.isEmpty())
            Fault("served without the key");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const THttpParseResult R = ParseHttpRequest(Bytes);
    switch (R.Outcome) {
    case THttpParse::Incomplete:
        if (Bytes.size() >= MaxRequestHead || Bytes.contains("\r\n\r\n"))
            Fault("incomplete beyond the bound or past a blank line");
        break;
    case THttpParse::Refused:
        if (R.Status < 400 || R.Status > 599 || !R.Reason.startsWith(QStringLiteral("Запрос")))
            Fault("a refusal without a status or a reason");
        break;
    case THttpParse::Complete:
        CheckComplete(Bytes, R.Request);
        CheckRoutes(R.Request);
        break;
    }
    return 0;
}
