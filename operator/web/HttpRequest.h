#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The request head the browser view server reads: GET or HEAD with no body, or POST with a body of
// at most MaxRequestBody bytes (the alarms' acts); the head at most MaxRequestHead bytes. A pure
// function of the bytes received so far, so that it can be fuzzed.

constexpr qsizetype MaxRequestHead = 8 * 1024;
constexpr qsizetype MaxRequestBody = 4 * 1024;
constexpr int MaxRequestHeaders = 64;

enum class THttpMethod { Get, Head, Post };

struct THttpRequest {
    THttpMethod Method = THttpMethod::Get;
    QByteArray Path;           // the target up to '?', as sent
    QByteArray Query;          // after '?', as sent
    QByteArray Host;           // empty when absent
    QByteArray Authorization;  // the header's value, empty when absent
    QByteArray Origin;         // empty when absent
    QByteArray AckKey;         // X-Ack-Key, empty when absent
    QByteArray Body;           // a POST's, Content-Length bytes after the head
    bool WebSocketUpgrade = false;
    qsizetype HeadSize = 0;  // request line, headers and the blank line
};

enum class THttpParse { Incomplete, Complete, Refused };

struct THttpParseResult {
    THttpParse Outcome = THttpParse::Incomplete;
    THttpRequest Request;  // when Complete
    int Status = 0;        // when Refused: 400, 405, 413, 431 or 505
    QString Reason;        // when Refused: in Russian, naming the part of the request
};

// Bytes beyond the head's blank line (and a POST's body) are left alone: a WebSocket's first frame
// may follow.
THttpParseResult ParseHttpRequest(QByteArrayView Bytes);

// The value of Name in a query string, percent-decoded; nullopt when absent. Several values: Many.
struct TQueryValue {
    bool Present = false;
    bool Many = false;
    QByteArray Value;
};
TQueryValue QueryValue(QByteArrayView Query, QByteArrayView Name);
