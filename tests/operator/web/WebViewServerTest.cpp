#include "operator/web/WebViewServer.h"

#include "TestFrameSource.h"
#include "WebProbe.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <random>

namespace {

const QByteArray Key = "k3y";

class WebViewServerTest : public ::testing::Test {
protected:
    void Start(TWebViewOptions Options = {})
    {
        Options.Token = Key;
        Server = std::make_unique<TWebViewServer>(Source, Options);
        QString Error;
        ASSERT_TRUE(Server->Listen(Error)) << Error.toStdString();
        Port = Server->Port();
    }
    void SetUp() override { Start(); }

    QUrl PageUrl(const QByteArray& Query = "token=k3y") const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/?%2").arg(Port).arg(QString::fromLatin1(Query)));
    }
    THttpAnswer Get(const QByteArray& Target, const QByteArray& Method = "GET")
    {
        return Exchange(Port, RequestHead(Target, "Authorization: Bearer k3y\r\n", Method));
    }
    void Change(const QRect& Rect, std::uint32_t Seed)
    {
        Source.Paint(Rect, Seed);
        Server->FrameChanged(Rect);
    }

    TTestFrameSource Source{QSize(96, 64)};
    std::unique_ptr<TWebViewServer> Server;
    quint16 Port = 0;
};

TEST_F(WebViewServerTest, ServesThePageSnapshotAndState)
{
    const THttpAnswer Page = Get("/?zoom=1");
    ASSERT_EQ(Page.Status, 200);
    EXPECT_EQ(Page.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(Page.Header("Content-Security-Policy").contains("default-src 'none'"));
    EXPECT_TRUE(QString::fromUtf8(Page.Body).contains(QStringLiteral("<title>Панель ScopeBench</title>")));
    // Self-contained: no script, style or font from anywhere, this server included; the one
    // picture it holds is inline.
    for (const char* Outside : {"<link", "@import", "url(", "@font-face", "http://", "https://"})
        EXPECT_FALSE(Page.Body.contains(Outside)) << Outside;
    EXPECT_EQ(Page.Body.count("src="), 1);
    EXPECT_EQ(Page.Body.count("src=\"data:image/png;base64,"), 1);

    const THttpAnswer Snapshot = Get("/snapshot.png");
    ASSERT_EQ(Snapshot.Status, 200);
    EXPECT_EQ(Snapshot.Header("Content-Type"), "image/png");
    EXPECT_EQ(QImage::fromData(Snapshot.Body, "PNG").convertToFormat(QImage::Format_RGB888), Source.Frame());
    Change(QRect(3, 4, 20, 10), 9);
    EXPECT_EQ(QImage::fromData(Get("/snapshot.png").Body, "PNG").convertToFormat(QImage::Format_RGB888), Source.Frame())
        << "the snapshot follows the panel";

    const THttpAnswer State = Get("/state.json?token=k3y");
    ASSERT_EQ(State.Status, 200);
    EXPECT_EQ(State.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(State.Body, Source.StateJson());
}

// The panel as it stands, inline in the first HTML: a page shows it before its script runs.
QImage FirstPicture(const QByteArray& Page)
{
    const QByteArray Mark = "<img id=\"first\" alt=\"\" src=\"data:image/png;base64,";
    const qsizetype Start = Page.indexOf(Mark);
    const qsizetype End = Start < 0 ? -1 : Page.indexOf('"', Start + Mark.size());
    if (End < 0)
        return {};
    const QByteArray Png = QByteArray::fromBase64(Page.mid(Start + Mark.size(), End - Start - Mark.size()));
    return QImage::fromData(Png, "PNG").convertToFormat(QImage::Format_RGB888);
}

TEST_F(WebViewServerTest, ThePageCarriesThePanelForItsFirstPaint)
{
    const THttpAnswer Page = Get("/");
    ASSERT_EQ(Page.Status, 200);
    EXPECT_EQ(FirstPicture(Page.Body), Source.Frame());
    EXPECT_TRUE(Page.Header("Content-Security-Policy").contains("img-src 'self' blob: data:;"));
    Change(QRect(0, 0, 40, 30), 5);
    const QImage Later = FirstPicture(Get("/").Body);
    EXPECT_EQ(Later, Source.Frame()) << "each page gets the panel as it is when asked";
}

TEST_F(WebViewServerTest, HeadAnswersWithoutTheBody)
{
    const THttpAnswer Full = Get("/snapshot.png");
    const THttpAnswer Head = Get("/snapshot.png", "HEAD");
    EXPECT_EQ(Head.Status, 200);
    EXPECT_TRUE(Head.Body.isEmpty());
    EXPECT_EQ(Head.Header("Content-Length"), QByteArray::number(Full.Body.size()));
}

struct TRefusalCase {
    const char* Name;
    QByteArray Raw;
    int Status;
};

// Each answered in Russian and the connection closed; the server serves on afterwards.
TEST_F(WebViewServerTest, RefusesWhatItDoesNotServe)
{
    const TRefusalCase Cases[] = {
        {"no key", RequestHead("/"), 401},
        {"wrong key", RequestHead("/snapshot.png?token=nope"), 401},
        {"unknown path", RequestHead("/etc/passwd?token=k3y"), 404},
        {"traversal", RequestHead("/../../etc/passwd?token=k3y"), 404},
        {"post", RequestHead("/?token=k3y", "Content-Length: 2\r\n", "POST") + "{}", 405},
        {"body", RequestHead("/?token=k3y", "Content-Length: 2\r\n") + "{}", 413},
        {"long head", RequestHead("/?token=k3y", "X: " + QByteArray(9000, 'a') + "\r\n"), 431},
        {"not http", "HELLO\r\n\r\n", 400},
    };
    for (const TRefusalCase& C : Cases) {
        const THttpAnswer A = Exchange(Port, C.Raw);
        EXPECT_EQ(A.Status, C.Status) << C.Name;
        EXPECT_EQ(A.Header("Content-Type"), "text/plain; charset=utf-8") << C.Name;
        EXPECT_FALSE(A.Body.isEmpty()) << C.Name;
        if (C.Status == 401) {
            EXPECT_EQ(A.Header("WWW-Authenticate"), "Bearer") << C.Name;
        }
    }
    EXPECT_EQ(Get("/").Status, 200);
}

TEST_F(WebViewServerTest, SlowRequestsTimeOutAndConnectionsAreBounded)
{
    TWebViewOptions O;
    O.RequestTimeout = std::chrono::milliseconds(300);
    O.MaxConnections = 3;
    O.HeadGrace = std::chrono::milliseconds(0);
    Start(O);
    std::vector<std::unique_ptr<QTcpSocket>> Idle;
    for (int I = 0; I < 5; ++I) {
        Idle.push_back(std::make_unique<QTcpSocket>());
        Idle.back()->connectToHost(QHostAddress::LocalHost, Port);
        Idle.back()->write("GET / HTTP/1.1\r\n");  // and never the rest
    }
    EXPECT_TRUE(WaitUntil([&] { return Server->Stats().Connections == 3; }, 5000));
    EXPECT_LE(Server->Stats().Connections, 3);
    // The slow ones are told and cut off; then the server has room again.
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& S : Idle)
            if (S->state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    }));
    EXPECT_EQ(Server->Stats().Connections, 0);
    EXPECT_EQ(Get("/").Status, 200);
}

TEST_F(WebViewServerTest, UpgradeWithoutTheKeyIsRefusedBeforeAnyData)
{
    for (const QByteArray& Extra : {QByteArray(), QByteArray("Authorization: Bearer nope\r\n")}) {
        const THttpAnswer A = Exchange(Port, UpgradeHead(Port, "/", Extra));
        EXPECT_EQ(A.Status, 401);
        EXPECT_TRUE(A.Header("Upgrade").isEmpty());
    }
    const THttpAnswer Foreign = Exchange(Port, UpgradeHead(Port, "/?token=k3y", "Origin: http://evil.example\r\n"));
    EXPECT_EQ(Foreign.Status, 403);

    TPageProbe Page(PageUrl("token=nope"));
    WaitUntil([&] { return Page.Socket().state() == QAbstractSocket::UnconnectedState; });
    EXPECT_FALSE(Page.Connected());
    EXPECT_TRUE(Page.Messages().isEmpty());
    EXPECT_EQ(Server->Stats().Pages, 0);
}

TEST_F(WebViewServerTest, EachPageStartsWithTheWholePanelThenGetsChangedRectangles)
{
    TPageProbe Early(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return Early.DrawnGeneration() == 0 && !Early.Messages().isEmpty(); }));
    EXPECT_EQ(Early.Messages().front().Rect, Source.Frame().rect());
    EXPECT_EQ(Early.Picture(), Source.Frame());

    const QRect Rect(40, 20, 11, 9);
    Change(Rect, 5);
    ASSERT_TRUE(WaitUntil([&] { return Early.DrawnGeneration() == Server->Generation(); }));
    EXPECT_EQ(Early.Messages().last().Rect, Rect) << "the change alone, not the whole panel";
    EXPECT_EQ(Early.Picture(), Source.Frame());

    // Late, and again after a reconnection: the whole panel first.
    TPageProbe Late(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return !Late.Messages().isEmpty(); }));
    EXPECT_EQ(Late.Messages().front().Rect, Source.Frame().rect());
    EXPECT_EQ(Late.Picture(), Source.Frame());
    EXPECT_EQ(Late.DrawnGeneration(), Server->Generation());
    EXPECT_FALSE(Early.Faulty() || Late.Faulty());
    EXPECT_EQ(Server->Stats().Pages, 2);
}

TEST_F(WebViewServerTest, ChangesBetweenUpdatesMakeOneUpdate)
{
    TPageProbe Page(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return !Page.Messages().isEmpty(); }));
    const qsizetype Before = Page.Messages().size();
    // Thirty changes with no update in between: the page gets the newest pixels once.
    for (std::uint32_t I = 0; I < 30; ++I)
        Change(Source.SomeRect(I), 100 + I);
    ASSERT_TRUE(WaitUntil([&] { return Page.DrawnGeneration() == Server->Generation(); }));
    EXPECT_LE(Page.Messages().size() - Before, 8);
    EXPECT_EQ(Page.Picture(), Source.Frame());
    EXPECT_FALSE(Page.Faulty());
}

TEST_F(WebViewServerTest, ANewPanelSizeSendsTheWholePanel)
{
    TPageProbe Page(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return !Page.Messages().isEmpty(); }));
    Source.Resize(QSize(50, 120));
    Server->FrameChanged(QRect(0, 0, 50, 120));
    ASSERT_TRUE(WaitUntil([&] { return Page.DrawnGeneration() == Server->Generation(); }));
    EXPECT_EQ(Page.Messages().last().Panel, QSize(50, 120));
    EXPECT_EQ(Page.Picture(), Source.Frame());
}

TEST_F(WebViewServerTest, PagesAreBounded)
{
    TWebViewOptions O;
    O.MaxPages = 1;
    Start(O);
    TPageProbe First(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return First.Connected(); }));
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 1; }));
    EXPECT_EQ(Exchange(Port, UpgradeHead(Port, "/?token=k3y")).Status, 503);
}

// Clients that send their heads a byte at a time, reopened when dropped, hold no more than the
// pool of heads still coming in: a client with the key is answered all along.
TEST_F(WebViewServerTest, SlowHeadsDoNotLockOutAClientWithTheKey)
{
    TWebViewOptions O;
    O.MaxConnections = 8;
    O.MaxHeads = 16;
    O.RequestTimeout = std::chrono::milliseconds(2000);
    Start(O);
    std::vector<std::unique_ptr<QTcpSocket>> Slow(40);
    const QByteArray Dribble = RequestHead("/state.json?token=k3y");
    int Answered = 0;
    for (int Round = 0; Round < 12; ++Round) {
        for (auto& S : Slow) {
            if (!S || S->state() == QAbstractSocket::UnconnectedState) {
                S = std::make_unique<QTcpSocket>();
                S->connectToHost(QHostAddress::LocalHost, Port);
            }
            if (S->state() == QAbstractSocket::ConnectedState)
                S->write(Dribble.mid(Round % 8, 1));
        }
        WaitUntil([] { return false; }, 100);
        EXPECT_LE(Server->Stats().Waiting, 16);
        Answered += Get("/state.json").Status == 200 ? 1 : 0;
    }
    EXPECT_EQ(Answered, 12);
}

// Slow clients reopened as soon as they are dropped come many at once. A client with the key that
// comes just before such a crowd, larger than the pool, is taken before them, however its head
// and their connections interleave.
TEST_F(WebViewServerTest, AClientWithTheKeyJustBeforeACrowdOfSlowOnesIsServed)
{
    TWebViewOptions O;
    O.MaxConnections = 8;
    Start(O);
    for (int Round = 0; Round < 5; ++Round) {
        // No turn of the event loop in between: the server takes them all in one go.
        QTcpSocket Good;
        Good.connectToHost(QHostAddress::LocalHost, Port);
        Good.write(RequestHead("/state.json", "Authorization: Bearer k3y\r\n"));
        std::vector<std::unique_ptr<QTcpSocket>> Crowd(40);
        for (auto& S : Crowd) {
            S = std::make_unique<QTcpSocket>();
            S->connectToHost(QHostAddress::LocalHost, Port);
            S->write("G");
        }
        QByteArray Reply;
        WaitUntil([&] {
            Reply += Good.readAll();
            return Good.state() == QAbstractSocket::UnconnectedState;
        });
        Reply += Good.readAll();
        EXPECT_TRUE(Reply.startsWith("HTTP/1.1 200")) << "round " << Round << ": " << Reply.left(40).toStdString();
        EXPECT_LE(Server->Stats().Waiting, O.MaxHeads);
    }
}

// A page that reads nothing is dropped once it has left an update (or, idle, a ping) unread for
// the stall time, though the network's buffers never fill; a page that reads stays.
TEST_F(WebViewServerTest, APageThatReadsNothingIsDroppedEvenWhenIdle)
{
    TWebViewOptions O;
    O.MaxPages = 3;
    O.StallTimeout = std::chrono::milliseconds(800);
    O.IdlePing = std::chrono::milliseconds(200);
    Start(O);
    TPageProbe Reading(PageUrl());
    std::vector<std::unique_ptr<QTcpSocket>> Deaf;
    for (int I = 0; I < 2; ++I) {
        Deaf.push_back(std::make_unique<QTcpSocket>());
        Deaf.back()->setReadBufferSize(16);
        Deaf.back()->connectToHost(QHostAddress::LocalHost, Port);
        Deaf.back()->write(UpgradeHead(Port, "/?token=k3y"));
    }
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 3; }));
    EXPECT_EQ(Exchange(Port, UpgradeHead(Port, "/?token=k3y")).Status, 503);
    // Nothing changes on the panel: only the pings can tell.
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 1; }, 10'000));
    EXPECT_TRUE(Reading.Connected());
    TPageProbe Late(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return !Late.Messages().isEmpty(); }));
    WaitUntil([] { return false; }, 2000);
    EXPECT_TRUE(Reading.Connected() && Late.Connected()) << "pages that answer are kept";
    EXPECT_EQ(Server->Stats().Pages, 2);
}

// A large snapshot read slowly comes whole, however long it takes, while the reader keeps taking.
TEST_F(WebViewServerTest, ASlowReaderGetsTheWholeSnapshot)
{
    Source.Resize(QSize(1600, 1200));
    TWebViewOptions O;
    O.RequestTimeout = std::chrono::milliseconds(300);
    O.ReplyTimeout = std::chrono::milliseconds(300);
    Start(O);
    QTcpSocket Reader;
    Reader.setReadBufferSize(64 * 1024);
    Reader.connectToHost(QHostAddress::LocalHost, Port);
    ASSERT_TRUE(WaitUntil([&] { return Reader.state() == QAbstractSocket::ConnectedState; }));
    Reader.write(RequestHead("/snapshot.png?token=k3y"));
    QByteArray All;
    for (int I = 0; I < 4000 && Reader.state() != QAbstractSocket::UnconnectedState; ++I) {
        WaitUntil([] { return false; }, 5);
        All += Reader.read(32 * 1024);  // about 6 MB/s, far longer than the timeout for the whole
    }
    All += Reader.readAll();
    const qsizetype End = All.indexOf("\r\n\r\n");
    ASSERT_GT(End, 0);
    const QByteArray Length = "Content-Length: ";
    const qsizetype At = All.indexOf(Length);
    const qint64 Declared = All.mid(At + Length.size(), All.indexOf('\r', At) - At - Length.size()).toLongLong();
    EXPECT_GT(Declared, 4'000'000);
    EXPECT_EQ(All.size() - End - 4, Declared);
    EXPECT_EQ(QImage::fromData(All.mid(End + 4), "PNG").convertToFormat(QImage::Format_RGB888), Source.Frame());
}

// Readers that take nothing of a large snapshot share one encoding of each version and hold a
// piece of it each, not a copy; versions past the budget drop their readers.
TEST_F(WebViewServerTest, SnapshotReadersShareOneEncodingWithinTheBudget)
{
    Source.Resize(QSize(1600, 1200));
    const qint64 Png = RectPng(Source.Frame(), Source.Frame().rect()).size();
    TWebViewOptions O;
    O.SnapshotBudget = Png * 3 / 2;  // one version, not two
    Start(O);
    auto Open = [&](std::vector<std::unique_ptr<QTcpSocket>>& Into) {
        for (int I = 0; I < 10; ++I) {
            Into.push_back(std::make_unique<QTcpSocket>());
            Into.back()->setReadBufferSize(1024);
            Into.back()->connectToHost(QHostAddress::LocalHost, Port);
            Into.back()->write(RequestHead("/snapshot.png?token=k3y"));
        }
    };
    std::vector<std::unique_ptr<QTcpSocket>> First, Second;
    Open(First);
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().SnapshotBytes > 0 && Server->Stats().Waiting == 0; }));
    WaitUntil([] { return false; }, 300);
    EXPECT_LE(Server->Stats().QueuedBytes, 10 * 128 * 1024) << "a piece each, not a copy";
    EXPECT_EQ(Server->Stats().SnapshotBytes, Png);
    Change(QRect(0, 0, 10, 10), 3);
    Open(Second);
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().Waiting == 0; }));
    WaitUntil([] { return false; }, 300);
    EXPECT_LE(Server->Stats().SnapshotBytes, O.SnapshotBudget);
    EXPECT_LE(Server->Stats().QueuedBytes, 10 * 128 * 1024);
    EXPECT_EQ(Get("/state.json").Status, 200);
}

// A page that never reads holds one update in the server at most, then is dropped; another page
// keeps getting the newest pixels meanwhile.
TEST_F(WebViewServerTest, APageThatNeverReadsStaysBounded)
{
    Source.Resize(QSize(1000, 800));  // noise: each whole update is megabytes of PNG
    TWebViewOptions O;
    O.StallTimeout = std::chrono::milliseconds(1500);
    Start(O);
    QTcpSocket Stuck;
    Stuck.setReadBufferSize(1024);  // Qt stops taking from the network once this is unread
    Stuck.connectToHost(QHostAddress::LocalHost, Port);
    ASSERT_TRUE(WaitUntil([&] { return Stuck.state() == QAbstractSocket::ConnectedState; }));
    Stuck.write(UpgradeHead(Port, "/?token=k3y"));
    TPageProbe Good(PageUrl());
    ASSERT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 2; }));

    const qint64 Whole = RectPng(Source.Frame(), Source.Frame().rect()).size() + RectMessageHeader;
    qint64 Most = 0;
    for (std::uint32_t I = 0; I < 16; ++I) {
        Change(Source.Frame().rect(), 1000 + I);
        ASSERT_TRUE(WaitUntil([&] { return Good.DrawnGeneration() == Server->Generation(); }, 20'000)) << I;
        Most = std::max(Most, Server->Stats().QueuedBytes);
    }
    EXPECT_LE(Most, 2 * Whole + 64 * 1024) << "one whole update is " << Whole;
    EXPECT_EQ(Good.Picture(), Source.Frame());
    EXPECT_FALSE(Good.Faulty());
    EXPECT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 1; }, 15'000));
    EXPECT_TRUE(WaitUntil([&] { return Server->Stats().QueuedBytes == 0; }, 5'000)) << "its bytes were let go";
}

// Pages coming and going at random, some cut off in the middle of their upgrade: the server lets
// each go, and a page that stays sees every change.
TEST_F(WebViewServerTest, PagesComingAndGoingLeaveTheOthersServed)
{
    TPageProbe Steady(PageUrl());
    std::mt19937 Gen(12);
    std::vector<std::unique_ptr<TPageProbe>> Churn;
    std::vector<std::unique_ptr<QTcpSocket>> Halfway;
    for (std::uint32_t I = 0; I < 120; ++I) {
        if (Churn.size() < 50 && Gen() % 2)
            Churn.push_back(std::make_unique<TPageProbe>(PageUrl()));
        if (!Churn.empty() && Gen() % 3 == 0)
            Churn.erase(Churn.begin() + qsizetype(Gen() % Churn.size()));
        if (Gen() % 4 == 0) {
            Halfway.push_back(std::make_unique<QTcpSocket>());
            Halfway.back()->connectToHost(QHostAddress::LocalHost, Port);
            Halfway.back()->write(UpgradeHead(Port, "/?token=k3y").left(int(Gen() % 200)));
        }
        if (!Halfway.empty() && Gen() % 3 == 0)
            Halfway.erase(Halfway.begin() + qsizetype(Gen() % Halfway.size()));
        Change(Source.SomeRect(I), 500 + I);
        WaitUntil([] { return false; }, int(Gen() % 30));
    }
    Churn.clear();
    Halfway.clear();
    ASSERT_TRUE(WaitUntil([&] { return Steady.DrawnGeneration() == Server->Generation(); }));
    EXPECT_EQ(Steady.Picture(), Source.Frame());
    EXPECT_FALSE(Steady.Faulty());
    EXPECT_TRUE(WaitUntil([&] { return Server->Stats().Pages == 1 && Server->Stats().Connections == 0; }))
        << Server->Stats().Pages << " pages, " << Server->Stats().Connections << " connections";
}

}  // namespace

// A measuring page reports what it painted; anything else a page says changes nothing.
TEST(WebViewServerProbe, APageReportsTheGenerationItDrew)
{
    TTestFrameSource Source{QSize(96, 64)};
    TWebViewServer Server(Source, TWebViewOptions{});
    QString Error;
    ASSERT_TRUE(Server.Listen(Error)) << Error.toStdString();
    std::vector<std::pair<int, quint32>> Drawn;
    Server.OnPageDrawn = [&](int Page, quint32 Generation) { Drawn.emplace_back(Page, Generation); };
    const QUrl Url(QStringLiteral("ws://127.0.0.1:%1/").arg(Server.Port()));
    TPageProbe First(Url);
    ASSERT_TRUE(WaitUntil([&] { return !First.Messages().isEmpty(); }));
    TPageProbe Second(Url);
    ASSERT_TRUE(WaitUntil([&] { return !Second.Messages().isEmpty(); }));
    for (const char* Text : {"drawn", "drawn x", "painted 3", "drawn -1", "drawn 7", "drawn 4294967295"})
        First.Socket().sendTextMessage(QString::fromLatin1(Text));
    ASSERT_TRUE(WaitUntil([&] { return Drawn.size() >= 2; }, 5'000));
    Second.Socket().sendTextMessage(QStringLiteral("drawn 8"));
    ASSERT_TRUE(WaitUntil([&] { return Drawn.size() >= 3; }, 5'000));
    EXPECT_EQ(Drawn, (std::vector<std::pair<int, quint32>>{{1, 7}, {1, 4294967295u}, {2, 8}}));
    EXPECT_EQ(Server.Stats().Pages, 2);
}
