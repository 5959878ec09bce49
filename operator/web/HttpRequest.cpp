/*
 * Parses the bytes a client has sent so far into a request head and, for POST, its body, deciding
 * whether to wait for more, accept, or refuse with a status and a Russian reason. ParseHttpRequest
 * looks for the blank line within the first MaxRequestHead bytes. ReadHead splits the head into
 * CRLF lines, ReadRequestLine checks method, target and version, and ReadHeader sorts each header
 * into the request or into a THeaderState that records repeats, the body length and the upgrade
 * headers. Nothing is kept between calls, so every call starts again from the first byte.
 * QueryValue and PercentDecoded read single parameters from the stored query.
 */
#include "operator/web/HttpRequest.h"

#include "graphics/HexDigit.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

// Builds a Refused result; the Request inside it stays default.
THttpParseResult Refuse(int Status, const QString& Reason)
{
    THttpParseResult R;
    R.Outcome = THttpParse::Refused;
    R.Status = Status;
    R.Reason = Reason;
    return R;
}

// The token characters of HTTP: letters, digits and the listed punctuation; anything else,
// including every byte from 0x80 on, is not.
bool IsTokenChar(char C)
{
    const auto U = static_cast<unsigned char>(C);
    if ((U >= '0' && U <= '9') || (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(C);
}

bool IsToken(QByteArrayView S)
{
    if (S.isEmpty())
        return false;
    for (char C : S)
        if (!IsTokenChar(C))
            return false;
    return true;
}

// Visible ASCII only: no spaces, no controls, nothing to decode.
bool IsTarget(QByteArrayView S)
{
    if (S.isEmpty() || S.front() != '/')
        return false;
    for (char C : S) {
        const auto U = static_cast<unsigned char>(C);
        if (U < 0x21 || U > 0x7E)
            return false;
    }
    return true;
}

// A field value may hold spaces, tabs and bytes from 0x80 on, never a control.
bool IsFieldValue(QByteArrayView S)
{
    for (char C : S) {
        const auto U = static_cast<unsigned char>(C);
        if ((U < 0x20 && U != '\t') || U == 0x7F)
            return false;
    }
    return true;
}

// Strips only spaces and tabs, from both ends: "  a b\t" becomes "a b".
QByteArrayView TrimSpace(QByteArrayView S)
{
    while (!S.isEmpty() && (S.front() == ' ' || S.front() == '\t'))
        S = S.sliced(1);
    while (!S.isEmpty() && (S.back() == ' ' || S.back() == '\t'))
        S.chop(1);
    return S;
}

// Does a comma-separated header list hold Item (any case)?
bool ListHas(QByteArrayView List, QByteArrayView Item)
{
    // The view is copied so it can be split on commas: "keep-alive, Upgrade" yields "keep-alive"
    // and " Upgrade", and the trimmed second part matches "upgrade".
    for (QByteArrayView Part : QByteArray(List.data(), List.size()).split(','))
        if (TrimSpace(Part).compare(Item, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<THttpParseResult> ReadRequestLine(QByteArrayView Line, THttpRequest& Request)
{
    // Splitting on single spaces means a doubled space yields an empty part, so "GET  / HTTP/1.1"
    // has four parts and is refused.
    const QList<QByteArray> Parts = QByteArray(Line.data(), Line.size()).split(' ');
    if (Parts.size() != 3 || !IsToken(Parts[0]))
        return Refuse(400, QStringLiteral("Запрос: строка запроса должна быть «метод адрес версия»."));
    const QByteArray& Version = Parts[2];
    // The version is checked before the method, so "FOO / HTTP/2.0" gets 505, not 405. Only a
    // well-formed eight-byte "HTTP/x.y" earns 505; anything else is a plain 400.
    if (Version != "HTTP/1.1" && Version != "HTTP/1.0") {
        if (Version.startsWith("HTTP/") && Version.size() == 8 && Version[6] == '.')
            return Refuse(
                505,
                QStringLiteral("Запрос: версия протокола %1 не поддерживается.").arg(QString::fromLatin1(Version)));
        return Refuse(400, QStringLiteral("Запрос: неверная версия протокола."));
    }
    if (Parts[0] == "GET")
        Request.Method = THttpMethod::Get;
    else if (Parts[0] == "HEAD")
        Request.Method = THttpMethod::Head;
    else if (Parts[0] == "POST")
        Request.Method = THttpMethod::Post;
    else
        return Refuse(405, QStringLiteral("Запрос: метод %1 не поддерживается, только GET, HEAD и POST.")
                               .arg(QString::fromLatin1(Parts[0])));
    if (!IsTarget(Parts[1]))
        return Refuse(400, QStringLiteral("Запрос: адрес должен начинаться с «/» и не содержать пробелов."));
    const qsizetype Mark = Parts[1].indexOf('?');
    // Split at the first '?': "/trend.json?a=1?b" gives path "/trend.json" and query "a=1?b";
    // neither is decoded here.
    Request.Path = Mark < 0 ? Parts[1] : Parts[1].left(Mark);
    Request.Query = Mark < 0 ? QByteArray() : Parts[1].mid(Mark + 1);
    return std::nullopt;
}

// Per-request facts gathered across header lines: each Have flag catches a repeat, Length is the
// POST body size, and the two upgrade flags combine into WebSocketUpgrade only after all headers
// are read.
struct THeaderState {
    bool Http11 = false;
    bool HaveHost = false;
    bool HaveAuthorization = false;
    bool HaveOrigin = false;
    bool HaveAckKey = false;
    bool HaveLength = false;
    qsizetype Length = 0;
    bool UpgradeWebSocket = false;
    bool ConnectionUpgrade = false;
};

// A second occurrence of a single-valued header is refused rather than one copy chosen.
std::optional<THttpParseResult> SetOnce(bool& Seen, QByteArray& Field, QByteArrayView Value, const char* Name)
{
    if (Seen)
        return Refuse(400, QStringLiteral("Запрос: заголовок %1 повторён.").arg(QLatin1String(Name)));
    Seen = true;
    Field = Value.toByteArray();
    return std::nullopt;
}

std::optional<THttpParseResult> ReadBodyHeader(QByteArrayView Name, QByteArrayView Value, THeaderState& State,
                                               bool Post)
{
    // Transfer-Encoding is refused outright, for POST too, so only Content-Length can frame a
    // body; it is tested before the repeat check and so never sets HaveLength.
    if (Name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
        return Refuse(413, QStringLiteral("Запрос: тело запроса не принимается (Transfer-Encoding)."));
    if (State.HaveLength)
        return Refuse(400, QStringLiteral("Запрос: заголовок Content-Length повторён."));
    State.HaveLength = true;
    if (Value.isEmpty())
        return Refuse(400, QStringLiteral("Запрос: пустой заголовок Content-Length."));
    for (char C : Value)
        if (C < '0' || C > '9')
            return Refuse(400, QStringLiteral("Запрос: Content-Length — не число."));
    // For POST, "0004096" trims to "4096" and is accepted at exactly MaxRequestBody, while "4097"
    // or six or more significant digits get 413; the five-digit cap keeps toInt within int range.
    if (Post) {
        // Leading zeros are no reason to read more digits than the bound has.
        while (Value.size() > 1 && Value.front() == '0')
            Value = Value.sliced(1);
        if (Value.size() > 5 || Value.toInt() > MaxRequestBody)
            return Refuse(413, QStringLiteral("Запрос: тело больше %1 КБ.").arg(MaxRequestBody / 1024));
        State.Length = Value.toInt();
        return std::nullopt;
    }
    // Other methods may only declare an empty body: "0" or "000" passes and leaves Length at 0,
    // and any nonzero digit gets 413.
    for (char C : Value)
        if (C != '0')
            return Refuse(413, QStringLiteral("Запрос: тело запроса не принимается (Content-Length)."));
    return std::nullopt;
}

std::optional<THttpParseResult> ReadHeader(QByteArrayView Line, THttpRequest& Request, THeaderState& State)
{
    // Line is never empty here, since ReadHead passes only lines that lie before the head's blank
    // line; a leading space or tab marks a folded continuation.
    if (Line.front() == ' ' || Line.front() == '\t')
        return Refuse(400, QStringLiteral("Запрос: перенос строки внутри заголовка не принимается."));
    const qsizetype Colon = Line.indexOf(':');
    // Colon <= 0 covers both a missing colon and an empty name; since a space is not a token
    // character, "Host : x" is refused too.
    if (Colon <= 0 || !IsToken(Line.first(Colon)))
        return Refuse(400, QStringLiteral("Запрос: строка заголовка должна быть «имя: значение»."));
    const QByteArrayView Name = Line.first(Colon);
    const QByteArrayView Value = TrimSpace(Line.sliced(Colon + 1));
    if (!IsFieldValue(Value))
        return Refuse(400, QStringLiteral("Запрос: управляющий символ в заголовке %1.")
                               .arg(QString::fromLatin1(Name.data(), Name.size())));
    if (Name.compare("Host", Qt::CaseInsensitive) == 0)
        return SetOnce(State.HaveHost, Request.Host, Value, "Host");
    if (Name.compare("Authorization", Qt::CaseInsensitive) == 0)
        return SetOnce(State.HaveAuthorization, Request.Authorization, Value, "Authorization");
    if (Name.compare("Origin", Qt::CaseInsensitive) == 0)
        return SetOnce(State.HaveOrigin, Request.Origin, Value, "Origin");
    if (Name.compare("X-Ack-Key", Qt::CaseInsensitive) == 0)
        return SetOnce(State.HaveAckKey, Request.AckKey, Value, "X-Ack-Key");
    // These are judged against the method already taken from the request line, which is why
    // ReadHead parses the request line before any header.
    if (Name.compare("Content-Length", Qt::CaseInsensitive) == 0
        || Name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
        return ReadBodyHeader(Name, Value, State, Request.Method == THttpMethod::Post);
    // Repeated Upgrade or Connection headers accumulate: any one naming the value sets the flag.
    // Headers not named above fall through unread.
    if (Name.compare("Upgrade", Qt::CaseInsensitive) == 0)
        State.UpgradeWebSocket = State.UpgradeWebSocket || ListHas(Value, "websocket");
    else if (Name.compare("Connection", Qt::CaseInsensitive) == 0)
        State.ConnectionUpgrade = State.ConnectionUpgrade || ListHas(Value, "upgrade");
    return std::nullopt;
}

std::optional<THttpParseResult> ReadHead(QByteArrayView Head, THttpRequest& Request, qsizetype& BodyLength)
{
    // Every line ends in CRLF; a lone CR or LF anywhere is refused rather than guessed at.
    QList<QByteArrayView> Lines;
    // Head always ends in CRLF, so indexOf finds a terminator for every line and End is never -1.
    for (qsizetype Start = 0; Start < Head.size();) {
        const qsizetype End = Head.indexOf("\r\n", Start);
        const QByteArrayView Line = Head.sliced(Start, End - Start);
        if (Line.contains('\r') || Line.contains('\n'))
            return Refuse(400, QStringLiteral("Запрос: строки должны кончаться на CR LF."));
        Lines.append(Line);
        Start = End + 2;
    }
    // The count leaves out the request line: 64 headers pass, 65 get 431.
    if (Lines.size() - 1 > MaxRequestHeaders)
        return Refuse(431, QStringLiteral("Запрос: больше %1 заголовков.").arg(MaxRequestHeaders));
    if (auto Refused = ReadRequestLine(Lines.front(), Request))
        return Refused;
    THeaderState State;
    // The version was validated just above, so the line ends in exactly "HTTP/1.1" or "HTTP/1.0".
    State.Http11 = Lines.front().endsWith("HTTP/1.1");
    for (qsizetype I = 1; I < Lines.size(); ++I)
        if (auto Refused = ReadHeader(Lines[I], Request, State))
            return Refused;
    // Only HTTP/1.1 requires Host; a 1.0 request without it leaves Request.Host empty.
    if (State.Http11 && !State.HaveHost)
        return Refuse(400, QStringLiteral("Запрос: нет заголовка Host."));
    Request.WebSocketUpgrade = Request.Method == THttpMethod::Get && State.UpgradeWebSocket && State.ConnectionUpgrade;
    BodyLength = State.Length;
    return std::nullopt;
}

// Strict: a '%' not followed by two hex digits stays as it is.
QByteArray PercentDecoded(QByteArrayView S)
{
    QByteArray Out;
    Out.reserve(S.size());
    for (qsizetype I = 0; I < S.size(); ++I) {
        // The bound I + 2 < size makes sure both digits exist: in "%41" (size 3), I = 0 passes and
        // yields 'A', while a trailing "%4" is copied unchanged. '+' is not turned into a space.
        if (S[I] == '%' && I + 2 < S.size() && HexDigit(S[I + 1]) >= 0 && HexDigit(S[I + 2]) >= 0) {
            Out.append(char(HexDigit(S[I + 1]) * 16 + HexDigit(S[I + 2])));
            I += 2;
        } else {
            Out.append(S[I]);
        }
    }
    return Out;
}

}  // namespace

THttpParseResult ParseHttpRequest(QByteArrayView Bytes)
{
    // Only the first MaxRequestHead bytes are searched, so the blank line must end within them.
    const QByteArrayView Window = Bytes.first(std::min(Bytes.size(), MaxRequestHead));
    const qsizetype End = Window.indexOf("\r\n\r\n");
    if (End < 0) {
        // No blank line yet: once MaxRequestHead bytes have arrived without one, the head can
        // never fit and gets 431; before that, the default result means Incomplete.
        if (Bytes.size() >= MaxRequestHead)
            return Refuse(431, QStringLiteral("Запрос: заголовки длиннее %1 байт.").arg(MaxRequestHead));
        return {};
    }
    if (End == 0)
        return Refuse(400, QStringLiteral("Запрос: пустая строка запроса."));
    THttpParseResult R;
    qsizetype BodyLength = 0;
    // End + 2 keeps the last header's CRLF but drops the blank line, so every line ReadHead sees
    // is CRLF-terminated.
    if (auto Refused = ReadHead(Window.first(End + 2), R.Request, BodyLength))
        return *Refused;
    // The body is counted from just after the blank line: with End = 100 and Content-Length 20, at
    // least 124 bytes are needed before Complete.
    if (Bytes.size() < End + 4 + BodyLength)
        return {};  // the body is still coming
    R.Outcome = THttpParse::Complete;
    R.Request.HeadSize = End + 4;
    // Only BodyLength bytes are taken; anything after them stays in Bytes for the caller, with
    // HeadSize marking where the head ended.
    R.Request.Body = Bytes.sliced(End + 4, BodyLength).toByteArray();
    return R;
}

TQueryValue QueryValue(QByteArrayView Query, QByteArrayView Name)
{
    TQueryValue Out;
    // Keys are decoded before comparison, so "t%6Fken=x" matches "token"; a value is decoded only
    // for a matching key.
    for (QByteArrayView Pair : QByteArray(Query.data(), Query.size()).split('&')) {
        const qsizetype Eq = Pair.indexOf('=');
        const QByteArrayView Key = Eq < 0 ? Pair : Pair.first(Eq);
        if (PercentDecoded(Key) != Name)
            continue;
        // A second match sets Many and returns at once, keeping Present and the first Value;
        // "token" alone, with no '=', counts as present with an empty value.
        Out.Many = Out.Present;
        if (Out.Many)
            return Out;
        Out.Present = true;
        Out.Value = Eq < 0 ? QByteArray() : PercentDecoded(Pair.sliced(Eq + 1));
    }
    return Out;
}
