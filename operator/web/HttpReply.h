#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A whole HTTP/1.1 reply; each connection answers once and closes.
struct THttpReply {
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    QByteArray ExtraHeaders;  // complete lines, each ending in CRLF
};

// The bytes on the wire. Head: the headers alone, with the body's length.
QByteArray ReplyBytes(const THttpReply& Reply, bool Head);

// A refusal: the reason as UTF-8 text.
THttpReply RefusalReply(int Status, const QString& Reason);
