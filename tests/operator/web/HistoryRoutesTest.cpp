/*
 * Checks the history routes in two layers: RouteRequest alone, for how /history.csv and
 * /trend.json parameters are parsed, bounded and refused, and a live TWebViewServer over a
 * temporary SQLite store, for what those routes answer. The HistoryServer fixture writes a known
 * batch in SetUp, and each test then calls Start, choosing whether the server is given the store.
 * Get sends one request through Exchange and reads the answer until the server closes. Rows are
 * one per millisecond, so ranges and bucket contents can be traced by hand.
 */
#include "history/HistoryOpen.h"
#include "operator/web/WebRoutes.h"
#include "operator/web/WebViewServer.h"

#include "TestFrameSource.h"
#include "WebProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the parsed request with only a Host header. A target that fails to parse is reported by
// the EXPECT, but the partly filled request is still returned, so the loop goes on to the next
// case.
THttpRequest Request(const QByteArray& Target)
{
    const THttpParseResult R = ParseHttpRequest("GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(R.Outcome, THttpParse::Complete) << Target.constData();
    return R.Request;
}

// Hostile parameters: each refused with a 400 whose reason names the parameter, before any work.
TEST(HistoryRoutes, HostileParametersAreRefusedWithAReason)
{
    // Each pair is a target and the parameter name its refusal reason must contain. Missing,
    // empty, repeated, NUL, invalid UTF-8 and line-feed ids are refused. From and to must be plain
    // decimals with no exponent or sign, in range, and to must lie above from, so from=5&to=5 is
    // refused. Points is refused on the CSV route; on the trend route 0, 10001, -5 and a value one
    // past the largest signed 64-bit integer are refused.
    const std::pair<const char*, const char*> Cases[] = {
        {"/history.csv?from=1&to=2", "id"},
        {"/history.csv?id=&from=1&to=2", "id"},
        {"/history.csv?id=p&id=q&from=1&to=2", "id"},
        {"/history.csv?id=p%00&from=1&to=2", "id"},
        {"/history.csv?id=p%ff&from=1&to=2", "id"},
        {"/history.csv?id=p%0a&from=1&to=2", "id"},
        {"/history.csv?id=p&to=2", "from"},
        {"/history.csv?id=p&from=-1&to=2", "from"},
        {"/history.csv?id=p&from=1e3&to=2000", "from"},
        {"/history.csv?id=p&from=+1&to=2", "from"},
        {"/history.csv?id=p&from=1&from=1&to=2", "from"},
        {"/history.csv?id=p&from=1&to=99999999999999999", "to"},
        {"/history.csv?id=p&from=1&to=253402300800000", "to"},
        {"/history.csv?id=p&from=5&to=5", "to"},
        {"/history.csv?id=p&from=1&to=2&points=5", "points"},
        {"/trend.json?id=p&from=1&to=2&points=0", "points"},
        {"/trend.json?id=p&from=1&to=2&points=10001", "points"},
        {"/trend.json?id=p&from=1&to=2&points=-5", "points"},
        {"/trend.json?id=p&from=1&to=2&points=9223372036854775808", "points"},
    };
    for (const auto& [Target, Name] : Cases) {
        const TRouteResult R = RouteRequest(Request(Target), {});
        EXPECT_EQ(R.Route, TWebRoute::Refused) << Target;
        EXPECT_EQ(R.Status, 400) << Target;
        EXPECT_TRUE(R.Reason.contains(QLatin1String(Name))) << Target << " " << R.Reason.toStdString();
    }
    // An id of 201 characters is refused; only the status is checked here.
    const QByteArray LongId = "/trend.json?from=1&to=2&id=" + QByteArray(201, 'x');
    EXPECT_EQ(RouteRequest(Request(LongId), {}).Status, 400);

    // The accepted edge: a percent-encoded UTF-8 id with a space, from at zero, and the largest to
    // the route takes (one more is refused above). Leaving out points gives DefaultTrendPoints.
    TRouteResult R = RouteRequest(Request("/trend.json?id=%D0%B4%20p&from=0&to=253402300799999"), {});
    ASSERT_EQ(R.Route, TWebRoute::Trend) << R.Reason.toStdString();
    EXPECT_EQ(R.History.Id, QStringLiteral("д p"));
    EXPECT_EQ(R.History.ToMs, 253402300799999);
    EXPECT_EQ(R.History.Points, DefaultTrendPoints);
    // The same key rules as the other routes.
    EXPECT_EQ(RouteRequest(Request("/history.csv?id=p&from=1&to=2"), "k3y").Status, 401);
}

// A fixed base time in milliseconds; every row and journal entry is placed as an offset from it.
constexpr qint64 T0 = 1765000000000;

class HistoryServer : public ::testing::Test {
protected:
    // Writes 1000 good rows for p at T0..T0+999, all 1.0 except a 99.0 at T0+500. It then adds one
    // offline row without a value at T0+1000, one row for q, and five journal events: four for p
    // (raise, change, ack, return) and one raise for q.
    void SetUp() override
    {
        QString Error;
        auto Store = OpenHistoryStore({File, "panel.scope", false}, Error);
        ASSERT_TRUE(Store) << Error.toStdString();
        THistoryBatch B;
        for (int I = 0; I < 1000; ++I)
            B.Rows.push_back({T0 + I, "p", I == 500 ? 99.0 : 1.0, TValueQuality::Good, {}});
        B.Rows.push_back({T0 + 1000, "p", std::nullopt, TValueQuality::Offline, "нет связи"});
        B.Rows.push_back({T0 + 10, "q", 5, TValueQuality::Good, {}});
        B.Journal = {{T0 + 500, "p", "raise", "alarm", 99.0, "", ""},
                     {T0 + 600, "p", "change", "warning", 60.0, "", ""},
                     {T0 + 700, "q", "raise", "alarm", 5.0, "", ""},
                     {T0 + 800, "p", "ack", "warning", std::nullopt, "оператор", ""},
                     {T0 + 900, "p", "return", "normal", 1.0, "", ""}};
        THistoryFault Fault;
        ASSERT_TRUE(Store->Write(B, Fault)) << Fault.Message.toStdString();
    }
    // Without WithHistory the server gets no store, and the history routes answer 404.
    void Start(bool WithHistory)
    {
        Server = std::make_unique<TWebViewServer>(Source, TWebViewOptions{});
        if (WithHistory)
            Server->SetHistory({File, "panel.scope", true});
        QString Error;
        ASSERT_TRUE(Server->Listen(Error)) << Error.toStdString();
    }
    THttpAnswer Get(const QByteArray& Target) { return Exchange(Server->Port(), RequestHead(Target)); }

    QTemporaryDir Dir;
    QString File = Dir.filePath("h.sqlite");
    TTestFrameSource Source{QSize(16, 16)};
    std::unique_ptr<TWebViewServer> Server;
};

TEST_F(HistoryServer, RowsAndTrendComeFromTheStore)
{
    // From T0+998 the CSV holds the last two good rows and the offline row. Time_ms is counted
    // from the requested from, the offline row has an empty value, and no row of q appears.
    Start(true);
    const QByteArray From = QByteArray::number(T0 + 998);
    THttpAnswer A = Get("/history.csv?id=p&from=" + From + "&to=" + QByteArray::number(T0 + 2000));
    ASSERT_EQ(A.Status, 200) << A.Body.constData();
    EXPECT_EQ(A.Body, "time_ms,indicator,value,quality\n0,p,1,good\n1,p,1,good\n2,p,,offline\n");

    // Ten points over 2000 ms give a 200 ms step. Rows exist only up to T0+1000, so five columns
    // come back, and the third, spanning T0+400 to T0+600, holds the 99.0 written at T0+500.
    A = Get("/trend.json?id=p&points=10&from=" + QByteArray::number(T0) + "&to=" + QByteArray::number(T0 + 2000));
    ASSERT_EQ(A.Status, 200) << A.Body.constData();
    const QJsonObject Trend = QJsonDocument::fromJson(A.Body).object();
    EXPECT_EQ(Trend["id"].toString(), "p");
    EXPECT_EQ(Trend["step"].toInteger(), 200);
    const QJsonArray Columns = Trend["columns"].toArray();
    ASSERT_EQ(Columns.size(), 5);  // values only in the first second
    EXPECT_EQ(Columns[2].toArray()[2].toDouble(), 99.0);
    EXPECT_EQ(Columns[2].toArray()[3].toInteger(), 200);
    // The offline row opens a gap that runs from T0+1000 to the end of the requested range.
    const QJsonArray Gaps = Trend["gaps"].toArray();
    ASSERT_EQ(Gaps.size(), 1);
    EXPECT_EQ(Gaps[0].toArray(), (QJsonArray{T0 + 1000, T0 + 2000, "offline"}));
    // The indicator's own raise, acknowledgement and return; no other event, no other indicator's.
    EXPECT_EQ(Trend["marks"].toArray(),
              (QJsonArray{QJsonArray{T0 + 500, "raise"}, QJsonArray{T0 + 800, "ack"}, QJsonArray{T0 + 900, "return"}}));
}

TEST_F(HistoryServer, WithoutHistoryTheRoutesAreNotFound)
{
    // Without a store the trend route answers 404, and its body names the missing history.
    Start(false);
    const THttpAnswer A = Get("/trend.json?id=p&from=1&to=2");
    EXPECT_EQ(A.Status, 404);
    EXPECT_TRUE(QString::fromUtf8(A.Body).contains(QStringLiteral("История"))) << A.Body.constData();
}

TEST_F(HistoryServer, MoreThanAMillionRowsIsTooMany)
{
    // Adds MaxHistoryRows+1 rows for a separate indicator, big, one per millisecond from T0+10000.
    // A range from T0 therefore covers one row more than the limit and gets 413.
    QString Error;
    auto Store = OpenHistoryStore({File, "panel.scope", false}, Error);
    ASSERT_TRUE(Store);
    THistoryBatch B;
    for (qint64 I = 0; I <= MaxHistoryRows; ++I)
        B.Rows.push_back({T0 + 10000 + I, "big", 1.0, TValueQuality::Good, {}});
    THistoryFault Fault;
    ASSERT_TRUE(Store->Write(B, Fault));
    Start(true);
    const QByteArray Range = "&from=" + QByteArray::number(T0) + "&to=" + QByteArray::number(T0 + 10000000);
    THttpAnswer A = Get("/history.csv?id=big" + Range);
    EXPECT_EQ(A.Status, 413);
    EXPECT_TRUE(QString::fromUtf8(A.Body).contains(QStringLiteral("Слишком много строк"))) << A.Body.constData();
    // One row fewer is answered.
    A = Get("/history.csv?id=big&from=" + QByteArray::number(T0 + 10001) + "&to=" + QByteArray::number(T0 + 10000000));
    EXPECT_EQ(A.Status, 200);
    // The body has the header line and MaxHistoryRows rows, each ended by a line feed, hence
    // MaxHistoryRows+1 line feeds.
    EXPECT_EQ(A.Body.count('\n'), MaxHistoryRows + 1);
}

}  // namespace
