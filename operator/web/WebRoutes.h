#pragma once

#include "operator/web/HttpRequest.h"

#include <QByteArrayView>
#include <QString>

// What a request may have: the page at "/", the WebSocket upgrade at "/", the snapshot and the
// state. Nothing else, and nothing from disk. Pure, so that the tests can walk every odd path.

enum class TWebRoute { Page, Snapshot, State, WebSocket, Refused };

struct TRouteResult {
    TWebRoute Route = TWebRoute::Refused;
    int Status = 200;
    QString Reason;  // when Refused: Russian, for the reply's body
};

// Token empty: no key is asked for, and only requests naming this machine (Host) are answered,
// so that a web page elsewhere cannot reach the panel through a renamed address.
TRouteResult RouteRequest(const THttpRequest& Request, QByteArrayView Token);

// Equal bytes, in a time that does not depend on where they differ.
bool SameSecret(QByteArrayView A, QByteArrayView B);
