/*
 * Checks ParseHttpRequest and QueryValue. A table of raw heads, run as one parameterized test,
 * pins each to Complete, Incomplete or Refused, and each refusal to a status and to a reason that
 * starts with a fixed word. Separate tests then read the fields the server relies on: path, raw
 * query, host, authorization, origin, the WebSocket upgrade flag and the head size. The last test
 * covers how query values are decoded and counted.
 */
#include "operator/web/HttpRequest.h"

#include <gtest/gtest.h>

namespace {

// One table row; Status is compared only when Outcome is Refused, so it is 0 elsewhere.
struct TParseCase {
    const char* Name;
    QByteArray Bytes;
    THttpParse Outcome;
    int Status;  // when refused
};

// Lets GoogleTest print a case by its name instead of its bytes.
void PrintTo(const TParseCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class HttpRequestParse : public ::testing::TestWithParam<TParseCase> {};

// Each row runs alone through the parser. A head without its blank line, or no bytes at all, must
// be Incomplete rather than refused, so the server can wait for more.
TEST_P(HttpRequestParse, EndsAsExpected)
{
    const TParseCase& C = GetParam();
    const THttpParseResult R = ParseHttpRequest(C.Bytes);
    EXPECT_EQ(R.Outcome, C.Outcome);
    // In the table, PUT and a lower-case get are 405 and HTTP/2.0 is 505. A body of any stated
    // length, or chunked encoding, is 413, while a stated length of 0 passes. Malformed lines,
    // targets, header syntax and missing or doubled hosts are 400.
    if (C.Outcome == THttpParse::Refused) {
        EXPECT_EQ(R.Status, C.Status);
        EXPECT_TRUE(R.Reason.startsWith(QStringLiteral("Запрос"))) << R.Reason.toStdString();
    }
}

// The Host line most rows need; an HTTP/1.1 head without it is refused, while HTTP/1.0 passes
// without it.
const QByteArray Host = "Host: 127.0.0.1\r\n";

// Bounds traced: EndedAtTheBound's head, with its final blank line, is exactly MaxRequestHead
// bytes and passes, while one byte more gives 431. HeadTooLong is refused before any blank line
// arrives, so size is checked before the head ends. The Host line plus MaxRequestHeaders more
// lines is one header over the limit. NulInValue is built with an explicit length so the NUL
// inside the literal is kept rather than ending the string.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequestParse,
    ::testing::Values(
        TParseCase{"Get", "GET / HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Complete, 0},
        TParseCase{"Head", "HEAD /state.json HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Complete, 0},
        TParseCase{"Http10WithoutHost", "GET / HTTP/1.0\r\n\r\n", THttpParse::Complete, 0},
        TParseCase{"NotYetEnded", "GET / HTTP/1.1\r\n" + Host, THttpParse::Incomplete, 0},
        TParseCase{"Nothing", "", THttpParse::Incomplete, 0},
        TParseCase{"Put", "PUT / HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 405},
        TParseCase{"LowerCaseMethod", "get / HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 405},
        TParseCase{"Http2", "GET / HTTP/2.0\r\n" + Host + "\r\n", THttpParse::Refused, 505},
        TParseCase{"NoVersion", "GET /\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"TwoSpaces", "GET  / HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"AbsoluteTarget", "GET http://x/ HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"AsteriskTarget", "GET * HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"ControlInTarget", QByteArray("GET /\x01 HTTP/1.1\r\n") + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"NoHost", "GET / HTTP/1.1\r\n\r\n", THttpParse::Refused, 400},
        TParseCase{"TwoHosts", "GET / HTTP/1.1\r\n" + Host + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"BareLineFeed", "GET / HTTP/1.1\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"BareCarriageReturn", "GET / HTTP/1.1\r\nX: a\rb\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"FoldedHeader", "GET / HTTP/1.1\r\n" + Host + "X: a\r\n b\r\n\r\n", THttpParse::Refused, 400},
        TParseCase{"SpaceBeforeColon", "GET / HTTP/1.1\r\n" + Host + "X : a\r\n\r\n", THttpParse::Refused, 400},
        TParseCase{"NoColon", "GET / HTTP/1.1\r\n" + Host + "Hello\r\n\r\n", THttpParse::Refused, 400},
        TParseCase{"NulInValue", QByteArray("GET / HTTP/1.1\r\nX: a\0b\r\n", 25) + Host + "\r\n", THttpParse::Refused,
                   400},
        TParseCase{"LeadingBlankLine", "\r\nGET / HTTP/1.1\r\n" + Host + "\r\n", THttpParse::Refused, 400},
        TParseCase{"Body", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 5\r\n\r\nhello", THttpParse::Refused, 413},
        TParseCase{"EmptyBodyStated", "GET / HTTP/1.1\r\n" + Host + "Content-Length: 0\r\n\r\n", THttpParse::Complete,
                   0},
        TParseCase{"LengthNotANumber", "GET / HTTP/1.1\r\n" + Host + "Content-Length: -1\r\n\r\n", THttpParse::Refused,
                   400},
        TParseCase{"Chunked", "GET / HTTP/1.1\r\n" + Host + "Transfer-Encoding: chunked\r\n\r\n", THttpParse::Refused,
                   413},
        TParseCase{"HeadTooLong", "GET / HTTP/1.1\r\n" + Host + "X: " + QByteArray(MaxRequestHead, 'a'),
                   THttpParse::Refused, 431},
        // The request line (16 bytes), the host, "X: " and the two line ends come to 23 bytes and the host.
        TParseCase{"EndedAtTheBound",
                   "GET / HTTP/1.1\r\n" + Host + "X: " + QByteArray(MaxRequestHead - 23 - Host.size(), 'a')
                       + "\r\n\r\n",
                   THttpParse::Complete, 0},
        TParseCase{"EndedJustPastTheBound",
                   "GET / HTTP/1.1\r\n" + Host + "X: " + QByteArray(MaxRequestHead - 22 - Host.size(), 'a')
                       + "\r\n\r\n",
                   THttpParse::Refused, 431},
        TParseCase{"TooManyHeaders",
                   "GET / HTTP/1.1\r\n" + Host + QByteArray("X: a\r\n").repeated(MaxRequestHeaders) + "\r\n",
                   THttpParse::Refused, 431}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(HttpRequest, ReadsTheFieldsTheServerUses)
{
    // Header names are matched in any letter case, and values are trimmed of surrounding spaces.
    // Upgrade and Connection are lists, and a websocket token among them, in any case, is enough.
    const QByteArray Head = "GET /snapshot.png?token=a%2Bb&x=1 HTTP/1.1\r\n"
                            "host: 127.0.0.1:8080\r\n"
                            "AUTHORIZATION:   Bearer k3y  \r\n"
                            "Origin: http://127.0.0.1:8080\r\n"
                            "Upgrade: h2c, WebSocket\r\n"
                            "Connection: keep-alive, Upgrade\r\n\r\n";
    // A WebSocket's first frame may already follow the head.
    const THttpParseResult R = ParseHttpRequest(Head + "\x81\x85");
    ASSERT_EQ(R.Outcome, THttpParse::Complete) << R.Reason.toStdString();
    EXPECT_EQ(R.Request.Method, THttpMethod::Get);
    // Path and query are split at '?', and the query stays as sent, still percent-encoded.
    EXPECT_EQ(R.Request.Path, "/snapshot.png");
    EXPECT_EQ(R.Request.Query, "token=a%2Bb&x=1");
    EXPECT_EQ(R.Request.Host, "127.0.0.1:8080");
    EXPECT_EQ(R.Request.Authorization, "Bearer k3y");
    EXPECT_EQ(R.Request.Origin, "http://127.0.0.1:8080");
    EXPECT_TRUE(R.Request.WebSocketUpgrade);
    // HeadSize counts only the head, so the two frame bytes after it are left for the WebSocket
    // reader.
    EXPECT_EQ(R.Request.HeadSize, Head.size());
}

TEST(HttpRequest, UpgradeNeedsBothHeadersAndGet)
{
    const QByteArray Upgrade = "Upgrade: websocket\r\n";
    const QByteArray Connection = "Connection: Upgrade\r\n";
    // WebSocketUpgrade needs Upgrade and Connection together on a GET; either alone, or both on
    // HEAD, leaves it false.
    EXPECT_FALSE(ParseHttpRequest("GET / HTTP/1.1\r\n" + Host + Upgrade + "\r\n").Request.WebSocketUpgrade);
    EXPECT_FALSE(ParseHttpRequest("GET / HTTP/1.1\r\n" + Host + Connection + "\r\n").Request.WebSocketUpgrade);
    EXPECT_FALSE(
        ParseHttpRequest("HEAD / HTTP/1.1\r\n" + Host + Upgrade + Connection + "\r\n").Request.WebSocketUpgrade);
}

TEST(HttpRequest, QueryValuesAreDecodedAndCounted)
{
    // An escape that is not two hex digits is kept as written, while valid ones are decoded.
    EXPECT_EQ(QueryValue("token=a%2Fb%zz", "token").Value, "a/b%zz");
    // Names are decoded too before comparing, and a pair whose name does not match is skipped.
    EXPECT_EQ(QueryValue("zoom=1&to%6Ben=x", "token").Value, "x");
    // Matching is on the whole name, not a prefix. A name without '=' still counts as present, and
    // a repeat sets Many even when the value is the same.
    EXPECT_FALSE(QueryValue("tokens=x", "token").Present);
    EXPECT_TRUE(QueryValue("token", "token").Present);
    EXPECT_TRUE(QueryValue("token=a&token=a", "token").Many);
    EXPECT_FALSE(QueryValue("", "token").Present);
}

}  // namespace
