/*
 * Decides what the server does with a parsed request: refuse it with a status and a Russian
 * reason, or name the route that answers it. RouteRequest first runs CheckAccess, which needs
 * either a matching key or, when no key is configured, a Host naming this machine. It then pairs
 * method with path and, for the upgrade and history paths, checks the origin or the parameters.
 * CheckAckKey applies the separate acknowledgement key and origin rule, and SameSecret compares
 * keys for both.
 */
#include "operator/web/WebRoutes.h"

#include <QHostAddress>

#include <algorithm>
#include <optional>

namespace {

TRouteResult Refuse(int Status, const QString& Reason)
{
    return {TWebRoute::Refused, Status, Reason, {}};
}

// The Host header's name without its port.
QByteArrayView HostName(QByteArrayView Host)
{
    if (Host.startsWith('[')) {
        const qsizetype Close = Host.indexOf(']');
        return Close < 0 ? Host : Host.first(Close + 1);
    }
    const qsizetype Colon = Host.indexOf(':');
    return Colon < 0 ? Host : Host.first(Colon);
}

bool NamesThisMachine(QByteArrayView Host)
{
    if (Host.isEmpty())
        return true;  // HTTP/1.0 may leave it out
    QByteArrayView Name = HostName(Host);
    if (Name.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    if (Name.startsWith('[') && Name.endsWith(']'))
        Name = Name.sliced(1, Name.size() - 2);
    const QHostAddress Address(QString::fromLatin1(Name.data(), Name.size()));
    return !Address.isNull() && Address.isLoopback();
}

// The Bearer key of an Authorization value; empty when the scheme is another.
QByteArrayView BearerKey(QByteArrayView Value)
{
    constexpr QByteArrayView Scheme("Bearer ");
    // Needs at least one byte after "Bearer ", with the scheme compared in any case; further
    // spaces are skipped, so "bearer   k" gives "k" and "Bearer " alone gives empty.
    if (Value.size() <= Scheme.size() || Value.first(Scheme.size()).compare(Scheme, Qt::CaseInsensitive) != 0)
        return {};
    QByteArrayView Key = Value.sliced(Scheme.size());
    while (!Key.isEmpty() && Key.front() == ' ')
        Key = Key.sliced(1);
    return Key;
}

std::optional<TRouteResult> CheckAccess(const THttpRequest& Request, QByteArrayView Token)
{
    const QString NoKey = QStringLiteral("Нет доступа: нужен ключ — заголовок «Authorization: Bearer КЛЮЧ» "
                                         "или параметр адреса «?token=КЛЮЧ».");
    // With no key configured, access depends only on the Host header.
    if (Token.isEmpty()) {
        if (!NamesThisMachine(Request.Host))
            return Refuse(403, QStringLiteral("Нет доступа: без ключа сервер отвечает только на адреса этой машины, "
                                              "а запрошен узел «%1».")
                                   .arg(QString::fromLatin1(Request.Host.left(100))));
        return std::nullopt;
    }
    const TQueryValue Query = QueryValue(Request.Query, "token");
    if (Query.Many)
        return Refuse(400, QStringLiteral("Запрос: параметр token указан несколько раз."));
    const bool HaveHeader = !Request.Authorization.isEmpty();
    if (!Query.Present && !HaveHeader)
        return Refuse(401, NoKey);
    // Every key the request carries must be right, not just one of them. A key that came but is
    // not this run's is told apart from none: the user has an old or mistyped one.
    const QString WrongKey = QStringLiteral("Нет доступа: ключ неверен — он не совпадает с ключом, заданным "
                                            "панели (--token или SCOPEBENCH_PANEL_TOKEN).");
    // An empty query value, or a header whose scheme is not Bearer, cannot match the non-empty
    // Token, so both end here with the no-key message rather than the wrong-key one.
    if (Query.Present && !SameSecret(Query.Value, Token))
        return Refuse(401, Query.Value.isEmpty() ? NoKey : WrongKey);
    if (HaveHeader && !SameSecret(BearerKey(Request.Authorization), Token))
        return Refuse(401, BearerKey(Request.Authorization).isEmpty() ? NoKey : WrongKey);
    return std::nullopt;
}

// A browser's upgrade names the page's origin; one from another site's page is refused.
bool SameOrigin(const THttpRequest& Request)
{
    if (Request.Origin.isEmpty())
        return true;
    return Request.Origin == "http://" + Request.Host || Request.Origin == "https://" + Request.Host;
}

}  // namespace

bool SameSecret(QByteArrayView A, QByteArrayView B)
{
    // Differing lengths already set Diff, and the loop still runs over every byte of the longer
    // input, padding the shorter with zeros, so it does not stop at the first difference.
    unsigned Diff = A.size() == B.size() ? 0 : 1;
    const qsizetype N = std::max(A.size(), B.size());
    for (qsizetype I = 0; I < N; ++I) {
        const unsigned char X = I < A.size() ? A[I] : 0;
        const unsigned char Y = I < B.size() ? B[I] : 0;
        Diff |= unsigned(X ^ Y);
    }
    return Diff == 0;
}

std::optional<TRouteResult> CheckAckKey(const THttpRequest& Request, QByteArrayView AckKey)
{
    // The checks run in a fixed order: no configured key gives 403, a foreign Origin 403, a
    // missing X-Ack-Key 401, a wrong one 401.
    if (AckKey.isEmpty())
        return Refuse(403, QStringLiteral("Нет доступа: квитирование не настроено (у панели нет ключа квитирования), "
                                          "страница только показывает аварии."));
    if (!SameOrigin(Request))
        return Refuse(403, QStringLiteral("Нет доступа: запрос со страницы другого сайта (%1).")
                               .arg(QString::fromLatin1(Request.Origin.left(100))));
    if (Request.AckKey.isEmpty())
        return Refuse(401, QStringLiteral("Нет доступа: нужен ключ квитирования — заголовок «X-Ack-Key: КЛЮЧ»."));
    if (!SameSecret(Request.AckKey, AckKey))
        return Refuse(401, QStringLiteral("Нет доступа: ключ квитирования не подходит."));
    return std::nullopt;
}

TRouteResult RouteRequest(const THttpRequest& Request, QByteArrayView Token)
{
    if (auto Refused = CheckAccess(Request, Token))
        return *Refused;
    const bool Act = Request.Path == "/ack" || Request.Path == "/shelve";
    if (Act != (Request.Method == THttpMethod::Post))
        return Refuse(405,
                      Act ? QStringLiteral("Метод: «%1» принимает только POST.").arg(QString::fromLatin1(Request.Path))
                          : QStringLiteral("Метод: POST принимают только «/ack» и «/shelve»."));
    if (Act)
        return {Request.Path == "/ack" ? TWebRoute::Ack : TWebRoute::Shelve, 200, {}, {}};
    // Paths are compared as sent, undecoded, so "/%73napshot.png" falls through to 404.
    if (Request.Path == "/") {
        if (!Request.WebSocketUpgrade)
            return {TWebRoute::Page, 200, {}, {}};
        // A plain GET of "/" needs no Origin check; only the WebSocket upgrade is tied to the
        // page's origin.
        if (!SameOrigin(Request))
            return Refuse(403, QStringLiteral("Нет доступа: WebSocket открыт со страницы другого сайта (%1).")
                                   .arg(QString::fromLatin1(Request.Origin.left(100))));
        return {TWebRoute::WebSocket, 101, {}, {}};
    }
    if (Request.Path == "/snapshot.png")
        return {TWebRoute::Snapshot, 200, {}, {}};
    if (Request.Path == "/state.json")
        return {TWebRoute::State, 200, {}, {}};
    if (Request.Path == "/history.csv" || Request.Path == "/trend.json") {
        const bool Trend = Request.Path == "/trend.json";
        TRouteResult R{Trend ? TWebRoute::Trend : TWebRoute::HistoryRows, 200, {}, {}};
        // ParseHistoryParams fills R.History from the query; on failure R.Reason becomes the 400
        // message.
        if (!ParseHistoryParams(Request.Query, Trend, R.History, R.Reason))
            return Refuse(400, R.Reason);
        return R;
    }
    return Refuse(
        404, QStringLiteral("Нет такого адреса: «%1». Есть «/», «/snapshot.png», «/state.json», «/ack», «/shelve», "
                            "«/history.csv» и «/trend.json».")
                 .arg(QString::fromLatin1(Request.Path.left(100))));
}
