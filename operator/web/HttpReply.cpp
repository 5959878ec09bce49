/*
 * Turns a THttpReply into the bytes of a complete HTTP/1.1 response and builds the plain-text
 * refusals for rejected requests. ReplyBytes writes the status line, the fixed headers, any extra
 * header lines and, except for HEAD, the body; RefusalReply fills a THttpReply that ReplyBytes can
 * then serialise.
 */
#include "operator/web/HttpReply.h"

namespace {

// Reason phrase for the status line; a code not listed here, such as 500, gets the generic
// "Error".
QByteArrayView StatusText(int Status)
{
    switch (Status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

}  // namespace

QByteArray ReplyBytes(const THttpReply& Reply, bool Head)
{
    QByteArray Out;
    Out.reserve(512 + (Head ? 0 : Reply.Body.size()));
    Out += "HTTP/1.1 " + QByteArray::number(Reply.Status) + ' ' + StatusText(Reply.Status).toByteArray() + "\r\n";
    Out += "Content-Type: " + Reply.ContentType + "\r\n";
    // The body's real length is sent even for HEAD, so a HEAD reply announces the size a GET would
    // deliver.
    Out += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\n";
    // Nothing is cached (the panel is live) and nothing is sniffed or framed by other sites.
    Out += "Cache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "X-Frame-Options: DENY\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Connection: close\r\n";
    // Appended unchecked: each line must already end in CRLF, or it would run into the blank line
    // that ends the head.
    Out += Reply.ExtraHeaders;
    Out += "\r\n";
    if (!Head)
        Out += Reply.Body;
    return Out;
}

THttpReply RefusalReply(int Status, const QString& Reason)
{
    THttpReply R;
    R.Status = Status;
    R.ContentType = "text/plain; charset=utf-8";
    R.Body = Reason.toUtf8() + '\n';
    if (Status == 401)
        R.ExtraHeaders = "WWW-Authenticate: Bearer\r\n";
    else if (Status == 405)
        R.ExtraHeaders = "Allow: GET, HEAD\r\n";
    return R;
}
