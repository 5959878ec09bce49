#pragma once

#include "operator/web/HistoryParams.h"
#include "operator/web/HttpRequest.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// What a request may have: the page at "/", the WebSocket upgrade at "/", the snapshot, the state,
// and the history's rows and trend. Nothing else, and nothing from disk. Pure, so that the tests can walk every odd path.

enum class TWebRoute { Page, Snapshot, State, WebSocket, Ack, Shelve, HistoryRows, Trend, Refused };

struct TRouteResult {
    TWebRoute Route = TWebRoute::Refused;
    int Status = 200;
    QString Reason;          // when Refused: Russian, for the reply's body
    THistoryParams History;  // for HistoryRows and Trend
};

// Token empty: no key is asked for, and only requests naming this machine (Host) are answered,
// so that a web page elsewhere cannot reach the panel through a renamed address.
TRouteResult RouteRequest(const THttpRequest& Request, QByteArrayView Token);

// A POST to /ack or /shelve past RouteRequest: refused with 403 when no acknowledge key is set
// (the page is read-only) or the request comes from another site's page (an Origin not the page's
// own; none: a program, judged by its key alone), 401 when X-Ack-Key is missing or wrong (each with
// its own reason). None: the act may go ahead.
std::optional<TRouteResult> CheckAckKey(const THttpRequest& Request, QByteArrayView AckKey);

// Equal bytes, in a time that does not depend on where they differ.
bool SameSecret(QByteArrayView A, QByteArrayView B);
