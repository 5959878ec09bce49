/*
 * Checks RouteRequest's decisions without a server: which paths map to which route, and how the
 * key is taken from a bearer header or a token query value. It also checks what a refusal says,
 * which Host values are answered when no key is set, and when a WebSocket upgrade is allowed.
 * SameSecret is checked on its own.
 */
#include "operator/web/WebRoutes.h"

#include <gtest/gtest.h>

namespace {

// Builds a parsed request with port 8080 in Host, and adds an Authorization line only when one is
// given.
THttpRequest Request(const QByteArray& Target, const QByteArray& Authorization = {})
{
    const QByteArray Head = "GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
                          + (Authorization.isEmpty() ? QByteArray() : "Authorization: " + Authorization + "\r\n")
                          + "\r\n";
    const THttpParseResult R = ParseHttpRequest(Head);
    EXPECT_EQ(R.Outcome, THttpParse::Complete) << Target.constData();
    return R.Request;
}

struct TRouteCase {
    const char* Target;
    TWebRoute Route;
    int Status;
};

// With the right key: the three paths, and nothing that looks like a file, a folder or a way out.
TEST(WebRoutes, OnlyThreePathsAreServed)
{
    // Only exact, case-sensitive paths match, and encoded forms are not decoded into a match.
    // Encoded dots, dot segments, doubled or trailing slashes, parameters after ';' and backslash
    // escapes all fall to 404, and a query never changes the route.
    const TRouteCase Cases[] = {
        {"/", TWebRoute::Page, 200},
        {"/?zoom=1&token=k3y", TWebRoute::Page, 200},
        {"/snapshot.png", TWebRoute::Snapshot, 200},
        {"/state.json?x=1", TWebRoute::State, 200},
        {"/index.html", TWebRoute::Refused, 404},
        {"/viewer/index.html", TWebRoute::Refused, 404},
        {"/:/viewer/index.html", TWebRoute::Refused, 404},
        {"/../etc/passwd", TWebRoute::Refused, 404},
        {"/%2e%2e/%2e%2e/etc/passwd", TWebRoute::Refused, 404},
        {"/./state.json", TWebRoute::Refused, 404},
        {"//snapshot.png", TWebRoute::Refused, 404},
        {"/snapshot.png/", TWebRoute::Refused, 404},
        {"/snapshot.png/..", TWebRoute::Refused, 404},
        {"/SNAPSHOT.PNG", TWebRoute::Refused, 404},
        {"/snapshot%2Epng", TWebRoute::Refused, 404},
        {"/state.json;x", TWebRoute::Refused, 404},
        {"/%00", TWebRoute::Refused, 404},
        {"/..%5c..%5cwin.ini", TWebRoute::Refused, 404},
        {"/tmp/", TWebRoute::Refused, 404},
    };
    for (const TRouteCase& C : Cases) {
        const TRouteResult R = RouteRequest(Request(C.Target, "Bearer k3y"), "k3y");
        EXPECT_EQ(R.Route, C.Route) << C.Target;
        EXPECT_EQ(R.Status, C.Status) << C.Target;
        if (R.Route == TWebRoute::Refused) {
            EXPECT_TRUE(R.Reason.contains(QStringLiteral("Нет такого адреса"))) << C.Target;
        }
    }
}

struct TKeyCase {
    const char* Target;
    const char* Authorization;
    int Status;
    char Reason = ' ';  // for 401: 'n' no key came, 'w' a key came and is wrong
};

TEST(WebRoutes, EveryRequestCarriesTheKey)
{
    // Without any key every path is 401, so an unknown path tells nothing. The word Bearer is
    // matched in any case, but the key is not. An empty token counts as no key. A wrong key from
    // either place is refused even when the other is right, and two token values are 400.
    const TKeyCase Cases[] = {
        {"/", "", 401, 'n'},
        {"/snapshot.png", "", 401, 'n'},
        {"/nowhere", "", 401, 'n'},  // nothing about the paths to one without the key
        {"/?token=k3y", "", 200},
        {"/?token=k%33y", "", 200},
        {"/", "Bearer k3y", 200},
        {"/", "bearer k3y", 200},
        {"/", "Bearer k3", 401, 'w'},
        {"/", "Bearer k3yy", 401, 'w'},
        {"/", "Basic k3y", 401, 'n'},
        {"/", "k3y", 401, 'n'},
        {"/?token=", "", 401, 'n'},
        {"/?token=K3Y", "", 401, 'w'},
        {"/?token=k3y", "Bearer wrong", 401, 'w'},
        {"/?token=wrong", "Bearer k3y", 401, 'w'},
        {"/?token=k3y&token=k3y", "", 400},
        {"/state.json?zoom=2&token=k3y", "", 200},
    };
    // Each 401 reason starts with one of these two texts, which tell a missing key from a wrong
    // one.
    const QString Missing = QStringLiteral("Нет доступа: нужен ключ");
    const QString Wrong = QStringLiteral("Нет доступа: ключ неверен");
    for (const TKeyCase& C : Cases) {
        const TRouteResult R = RouteRequest(Request(C.Target, C.Authorization), "k3y");
        EXPECT_EQ(R.Status, C.Status) << C.Target << " / " << C.Authorization;
        if (C.Status == 401) {
            EXPECT_TRUE(R.Reason.startsWith(C.Reason == 'w' ? Wrong : Missing))
                << C.Target << " / " << C.Authorization << ": " << R.Reason.toStdString();
            // The right key is never told, not even in part.
            EXPECT_FALSE(R.Reason.contains(QStringLiteral("k3y")));
        }
    }
}

TEST(WebRoutes, WithoutKeyOnlyThisMachineIsAnswered)
{
    // With no key set, loopback addresses and localhost, with or without a port and in any case,
    // get the page.
    for (const char* Host : {"127.0.0.1:8080", "localhost:1", "LOCALHOST", "[::1]:8080", "127.0.0.2"}) {
        THttpRequest R = Request("/");
        R.Host = Host;
        EXPECT_EQ(RouteRequest(R, {}).Route, TWebRoute::Page) << Host;
    }
    // A name that resolves here only through a rebinding trick, or another address.
    for (const char* Host : {"evil.example:8080", "192.168.1.5", "[::2]:80", "127.0.0.1.evil.example", "0.0.0.0"}) {
        THttpRequest R = Request("/");
        R.Host = Host;
        const TRouteResult Result = RouteRequest(R, {});
        // Any of these other hosts is 403, and the reason quotes the Host that was sent.
        EXPECT_EQ(Result.Status, 403) << Host;
        EXPECT_TRUE(Result.Reason.contains(QString::fromLatin1(Host))) << Host;
    }
}

TEST(WebRoutes, UpgradeAtRootFromThePagesOwnOrigin)
{
    // An upgrade without Origin, or from the page's own origin, is routed to the WebSocket. A
    // foreign origin is 403, and a wrong token is still 401 even with the right origin.
    THttpRequest R = Request("/?token=k3y");
    R.WebSocketUpgrade = true;
    EXPECT_EQ(RouteRequest(R, "k3y").Route, TWebRoute::WebSocket);
    R.Origin = "http://127.0.0.1:8080";
    EXPECT_EQ(RouteRequest(R, "k3y").Route, TWebRoute::WebSocket);
    R.Origin = "http://evil.example";
    EXPECT_EQ(RouteRequest(R, "k3y").Status, 403);
    R.Origin = "http://127.0.0.1:8080";
    R.Query = "token=nope";
    EXPECT_EQ(RouteRequest(R, "k3y").Status, 401);
}

// A difference in length makes keys unequal, and a trailing NUL counts as a character rather than
// an end.
TEST(WebRoutes, SameSecretComparesWholeKeys)
{
    EXPECT_TRUE(SameSecret("abc", "abc"));
    EXPECT_FALSE(SameSecret("abc", "abd"));
    EXPECT_FALSE(SameSecret("abc", "ab"));
    EXPECT_FALSE(SameSecret("ab", "abc"));
    EXPECT_FALSE(SameSecret("", "a"));
    EXPECT_FALSE(SameSecret(QByteArrayView("a\0", 2), "a"));
}

}  // namespace
