/*
 * Tests the POST side of the web server. ParseHttpRequest must read a body whole, keep it within
 * MaxRequestBody, and refuse chunked, oversized or doubly keyed requests with a status.
 * RouteRequest and CheckAckKey must route /ack and /shelve and check the acknowledge key
 * separately from the view key. ParseAlarmAction must turn a JSON body into an action or refuse it
 * with a reason. Post builds each raw request with a fixed Host header and a Content-Length taken
 * from the body, and Request parses one that must come out complete.
 */
#include "operator/web/AlarmAction.h"
#include "operator/web/HttpRequest.h"
#include "operator/web/WebRoutes.h"

#include <gtest/gtest.h>

namespace {

// Its address and port are the ones that the "page's own origin" case below repeats in its Origin
// header.
const QByteArray Host = "Host: 127.0.0.1:8080\r\n";

// Content-Length is the body's byte count, so a UTF-8 body is measured in bytes; each line in
// Headers must end with CRLF.
QByteArray Post(const QByteArray& Path, const QByteArray& Body, const QByteArray& Headers = {})
{
    return "POST " + Path + " HTTP/1.1\r\n" + Host + Headers + "Content-Length: " + QByteArray::number(Body.size())
         + "\r\n\r\n" + Body;
}

TEST(AlarmPost, BodyIsReadWholeAndBounded)
{
    const QByteArray Whole = Post("/ack", R"({"id":"a"})", "X-Ack-Key: s3cret\r\n");
    THttpParseResult R = ParseHttpRequest(Whole);
    ASSERT_EQ(R.Outcome, THttpParse::Complete) << R.Reason.toStdString();
    EXPECT_EQ(R.Request.Method, THttpMethod::Post);
    EXPECT_EQ(R.Request.Body, R"({"id":"a"})");
    EXPECT_EQ(R.Request.AckKey, "s3cret");
    // Short of its body the request is not complete yet.
    EXPECT_EQ(ParseHttpRequest(Whole.chopped(1)).Outcome, THttpParse::Incomplete);

    // Each case must be refused with its status. The huge length comes with no body at all, so it
    // must be refused from the header alone rather than reported as Incomplete while a body is
    // awaited.
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Status;
    } Refused[] = {
        {"over 4 KB", Post("/ack", QByteArray(MaxRequestBody + 1, ' ')), 413},
        {"huge length", "POST /ack HTTP/1.1\r\n" + Host + "Content-Length: 000099999999999999999\r\n\r\n", 413},
        {"chunked", "POST /ack HTTP/1.1\r\n" + Host + "Transfer-Encoding: chunked\r\n\r\n", 413},
        {"two ack keys", Post("/ack", "{}", "X-Ack-Key: a\r\nX-Ack-Key: b\r\n"), 400},
    };
    for (const auto& C : Refused) {
        R = ParseHttpRequest(C.Bytes);
        EXPECT_EQ(R.Outcome, THttpParse::Refused) << C.Name;
        EXPECT_EQ(R.Status, C.Status) << C.Name;
    }
    // A body of exactly MaxRequestBody bytes is still complete, so the limit is inclusive.
    EXPECT_EQ(ParseHttpRequest(Post("/ack", QByteArray(MaxRequestBody, ' '))).Outcome, THttpParse::Complete);
}

// Checks completeness with EXPECT rather than ASSERT, so a failure is reported and the test goes
// on with whatever request came back.
THttpRequest Request(const QByteArray& Bytes)
{
    const THttpParseResult R = ParseHttpRequest(Bytes);
    EXPECT_EQ(R.Outcome, THttpParse::Complete) << R.Reason.toStdString();
    return R.Request;
}

TEST(AlarmPost, RoutesAndTheAcknowledgeKey)
{
    EXPECT_EQ(RouteRequest(Request(Post("/ack", "{}")), {}).Route, TWebRoute::Ack);
    EXPECT_EQ(RouteRequest(Request(Post("/shelve", "{}")), {}).Route, TWebRoute::Shelve);
    // POST to / and GET to /ack both answer 405, so method and path must match together.
    EXPECT_EQ(RouteRequest(Request(Post("/", "{}")), {}).Status, 405);
    EXPECT_EQ(RouteRequest(Request("GET /ack HTTP/1.1\r\n" + Host + "\r\n"), {}).Status, 405);
    // The view key is asked for as ever: the acknowledge key is not it.
    EXPECT_EQ(RouteRequest(Request(Post("/ack", "{}", "X-Ack-Key: v1ew\r\n")), "v1ew").Status, 401);

    // Status 0 means CheckAckKey returns nothing and the action may go ahead. An Origin header
    // must match the Host's origin, while a request with no Origin passes on its key alone.
    const struct {
        const char* Name;
        QByteArray Headers;
        QByteArray Configured;
        int Status;  // 0: goes ahead
    } Cases[] = {
        {"no key configured", "X-Ack-Key: s3cret\r\n", "", 403},
        {"missing", "", "s3cret", 401},
        {"wrong", "X-Ack-Key: s3crex\r\n", "s3cret", 401},
        {"another site's page", "X-Ack-Key: s3cret\r\nOrigin: http://evil.example\r\n", "s3cret", 403},
        {"the page's own origin", "X-Ack-Key: s3cret\r\nOrigin: http://127.0.0.1:8080\r\n", "s3cret", 0},
        {"a program, no origin", "X-Ack-Key: s3cret\r\n", "s3cret", 0},
    };
    QString Missing, Wrong;
    for (const auto& C : Cases) {
        const auto Refused = CheckAckKey(Request(Post("/ack", "{}", C.Headers)), C.Configured);
        EXPECT_EQ(Refused ? Refused->Status : 0, C.Status) << C.Name;
        if (!Refused)
            continue;
        EXPECT_FALSE(Refused->Reason.isEmpty()) << C.Name;
        // The reasons of the two 401 cases are kept so they can be compared after the loop.
        if (QByteArray(C.Name) == "missing")
            Missing = Refused->Reason;
        if (QByteArray(C.Name) == "wrong")
            Wrong = Refused->Reason;
    }
    EXPECT_NE(Missing, Wrong);  // each 401 says its own reason
}

TEST(AlarmPost, BodiesParsedStrictly)
{
    QString Reason;
    auto A = ParseAlarmAction(false, R"({"id":"p1","user":"Иванов"})", Reason);
    ASSERT_TRUE(A) << Reason.toStdString();
    EXPECT_EQ(A->Id, QStringLiteral("p1"));
    EXPECT_EQ(A->User, QStringLiteral("Иванов"));
    A = ParseAlarmAction(false, R"({"all":true})", Reason);
    ASSERT_TRUE(A);
    EXPECT_TRUE(A->All);
    A = ParseAlarmAction(true, R"({"id":"p1","minutes":60,"reason":"ремонт"})", Reason);
    ASSERT_TRUE(A);
    EXPECT_EQ(A->Minutes, 60);
    EXPECT_EQ(A->Reason, QStringLiteral("ремонт"));
    A = ParseAlarmAction(true, R"({"id":"p1","minutes":30,"reason":"x"})", Reason);
    ASSERT_TRUE(A);
    EXPECT_EQ(A->Minutes, 0);  // not a shelving time: the alarms refuse it

    // Each body must be refused: empty or non-object bodies, wrong types, all:false, all together
    // with id, an unknown field, an empty, 65-character or multi-line user, 3000 levels of
    // nesting, minutes given as a string, shelving with no reason, and shelving all.
    const struct {
        bool Shelve;
        QByteArray Body;
    } Bad[] = {
        {false, ""},
        {false, "[]"},
        {false, "{\"id\":1}"},
        {false, "{\"all\":false}"},
        {false, "{\"all\":true,\"id\":\"a\"}"},
        {false, "{\"id\":\"a\",\"colour\":1}"},
        {false, "{\"id\":\"a\",\"user\":\"\"}"},
        {false, "{\"id\":\"a\",\"user\":\"" + QByteArray(65, 'u') + "\"}"},
        {false, "{\"id\":\"a\",\"user\":\"a\\nb\"}"},
        {false, "{\"id\":" + QByteArray(3000, '[') + "}"},
        {true, "{\"id\":\"a\",\"minutes\":\"15\",\"reason\":\"x\"}"},
        {true, "{\"id\":\"a\",\"minutes\":15}"},
        {true, "{\"all\":true}"},
    };
    for (const auto& C : Bad) {
        // Cleared first, so a reason left over from the previous case cannot satisfy the check
        // below.
        Reason.clear();
        EXPECT_FALSE(ParseAlarmAction(C.Shelve, C.Body, Reason)) << C.Body.left(60).toStdString();
        EXPECT_TRUE(Reason.startsWith(QStringLiteral("Тело запроса"))) << C.Body.left(60).toStdString();
    }
}

}  // namespace
