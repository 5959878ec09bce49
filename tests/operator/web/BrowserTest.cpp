/*
 * Drives a headless Chromium against a TWebViewServer fed by a test frame source and compares what
 * the page shows with the server's pixels. The BrowserTest fixture starts the server with a token
 * and sets up a 15 ms timer that publishes changes: each tick paints a seeded rectangle into the
 * source and tells the server which rectangle changed. Publish and Drawn join the two sides
 * through the server's generation, which the page writes into its root element's frame mark.
 * Further tests check the page's fit, wheel zoom, drag and pinch, its links, its probe reports,
 * and a plain screenshot.
 */
#include "operator/web/WebViewServer.h"

#include "HeadlessBrowser.h"
#include "TestFrameSource.h"
#include "WebProbe.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The window is larger than the panel, so the page scales the panel up to fit unless the URL asks
// for zoom=1.
const QSize Panel(240, 160);
const QSize Window(640, 480);

// Pixels that differ; on any, both pictures are kept for a look.
int Differences(const QImage& Shown, const QImage& Served, const char* Name)
{
    // A size mismatch gives -1, so an EXPECT_EQ against 0 fails then too; the pictures are saved
    // only when they are the same size and differ.
    if (Shown.size() != Served.size())
        return -1;
    int N = 0;
    for (int Y = 0; Y < Served.height(); ++Y)
        for (int X = 0; X < Served.width(); ++X)
            N += Shown.pixel(X, Y) != Served.pixel(X, Y);
    if (N > 0) {
        Shown.save(QDir::temp().filePath(QStringLiteral("viewer-%1-shown.png").arg(QLatin1String(Name))));
        Served.save(QDir::temp().filePath(QStringLiteral("viewer-%1-served.png").arg(QLatin1String(Name))));
    }
    return N;
}

// The panel served to a real browser: at 1:1 the page shows exactly the server's pixels, while a
// publisher keeps changing them, and a browser that comes late shows the same.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body.
        if (THeadlessBrowser::Program().isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
        TWebViewOptions Options;
        Options.Token = "k3y/+?";  // travels encoded in the page's own requests
        Server = std::make_unique<TWebViewServer>(Source, Options);
        QString Error;
        ASSERT_TRUE(Server->Listen(Error)) << Error.toStdString();
        // Each tick takes a new seed for both the rectangle and its paint, then reports only that
        // rectangle to the server.
        QObject::connect(&Publisher, &QTimer::timeout, [this] {
            const QRect Rect = Source.SomeRect(++Seed);
            Source.Paint(Rect, Seed);
            Server->FrameChanged(Rect);
        });
        // Only the interval is set here; the tests start and stop the timer themselves.
        Publisher.setInterval(15);
    }

    QUrl PageUrl() const
    {
        // zoom=1 puts the panel at 1:1 at the top left, which the pixel comparisons rely on; the
        // token goes in the query percent-encoded.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/?zoom=1&token=k3y%2F%2B%3F").arg(Server->Port()));
    }
    // Runs the publisher for Changes changes.
    void Publish(quint32 Changes)
    {
        // Until is taken before the timer starts, so Changes counts from the current generation.
        const quint32 Until = Server->Generation() + Changes;
        Publisher.start();
        WaitUntil([&] { return Server->Generation() >= Until; });
        Publisher.stop();
    }
    bool Drawn(THeadlessBrowser& Browser)
    {
        // Want is the generation at the moment of the call, so the publisher must be stopped
        // first, or the page moves past this exact number.
        const QString Want = QString::number(Server->Generation());
        return WaitUntil(
            [&] { return Browser.Evaluate(QStringLiteral("document.documentElement.dataset.frame || ''")) == Want; },
            30'000);
    }
    QImage Served()
    {
        // The token goes unencoded in a Bearer header here, and the PNG is converted to RGB888,
        // the same format Screenshot returns, so the two can be compared pixel by pixel.
        const THttpAnswer A =
            Exchange(Server->Port(), RequestHead("/snapshot.png", "Authorization: Bearer k3y/+?\r\n"));
        EXPECT_EQ(A.Status, 200);
        return QImage::fromData(A.Body, "PNG").convertToFormat(QImage::Format_RGB888);
    }

    TTestFrameSource Source{Panel};
    std::unique_ptr<TWebViewServer> Server;
    QTimer Publisher;
    // Starts at 1; the first tick uses 2.
    std::uint32_t Seed = 1;
};

TEST_F(BrowserTest, ThePageShowsTheServersPixels)
{
    THeadlessBrowser First;
    QString Error;
    Publisher.start();  // the page loads while values change
    ASSERT_TRUE(First.Open(PageUrl(), Window, Error)) << Error.toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] { return !First.Evaluate(QStringLiteral("document.documentElement.dataset.frame || ''")).isEmpty(); },
        30'000))
        << First.Log().toStdString();
    // Stopped once the first frame has arrived; Publish then runs the timer again for a counted
    // number of changes.
    Publisher.stop();
    Publish(40);  // live, as rectangles
    ASSERT_TRUE(Drawn(First)) << First.Log().toStdString();
    EXPECT_EQ(First.Evaluate(QStringLiteral("document.getElementById('status').textContent")),
              QStringLiteral("На связи"));
    EXPECT_EQ(First.Evaluate(QStringLiteral("document.title")), QStringLiteral("Панель ScopeBench"));

    const QImage Snapshot = Served();
    // The snapshot must equal the source's frame exactly, so any difference in the screenshot
    // below comes from the page, not from the server.
    ASSERT_EQ(Snapshot, Source.Frame());
    EXPECT_EQ(Differences(First.Screenshot(QRect(QPoint(), Panel)), Snapshot, "first"), 0);

    // Forty more changes before the late browser opens, so it starts from a frame the first page
    // reached only through updates.
    Publish(40);
    THeadlessBrowser Late;
    ASSERT_TRUE(Late.Open(PageUrl(), Window, Error)) << Error.toStdString();
    ASSERT_TRUE(Drawn(Late)) << Late.Log().toStdString();
    // The first page must also have reached the current generation before both are compared.
    ASSERT_TRUE(Drawn(First));
    const QImage Now = Served();
    EXPECT_EQ(Differences(Late.Screenshot(QRect(QPoint(), Panel)), Now, "late"), 0);
    EXPECT_EQ(Differences(First.Screenshot(QRect(QPoint(), Panel)), Now, "first-again"), 0);
}

// Chromium's plain --screenshot takes the page as soon as it has loaded, without waiting for its
// script's live updates: the panel is in it all the same, here with no page let open its socket.
TEST(BrowserFirstPaint, APlainScreenshotShowsThePanel)
{
    if (THeadlessBrowser::Program().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
    TTestFrameSource Source{Panel};
    TWebViewOptions Options;
    Options.Token = "k3y";
    Options.MaxPages = 0;
    TWebViewServer Server(Source, Options);
    QString Error;
    ASSERT_TRUE(Server.Listen(Error)) << Error.toStdString();
    QTemporaryDir Dir;
    const QString Shot = Dir.filePath(QStringLiteral("shot.png"));
    QProcess Browser;
    Browser.setProcessChannelMode(QProcess::MergedChannels);
    // The window is 240 by 360 for a 240 by 160 panel; fitted at 1:1 in the middle of the height,
    // the panel starts at (360 - 160) / 2 = 100, where the comparison below crops it.
    Browser.start(THeadlessBrowser::Program(),
                  {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                   QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                   QStringLiteral("--disable-component-update"), QStringLiteral("--disable-dev-shm-usage"),
                   QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-color-profile=srgb"),
                   QStringLiteral("--force-device-scale-factor=1"),
                   QStringLiteral("--window-size=%1,%2").arg(Panel.width()).arg(Panel.height() + 200),
                   QStringLiteral("--user-data-dir=") + Dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--screenshot=") + Shot,
                   QStringLiteral("http://127.0.0.1:%1/?token=k3y").arg(Server.Port())});
    // The server answers from this thread's loop while the browser runs.
    const bool Ended = WaitUntil([&] { return Browser.state() == QProcess::NotRunning; }, 60'000);
    // A browser still running after 60 s is killed and reaped before the test fails.
    if (!Ended) {
        Browser.kill();
        Browser.waitForFinished(5000);
    }
    ASSERT_TRUE(Ended);
    const QImage Taken = QImage(Shot).convertToFormat(QImage::Format_RGB888);
    // On a missing screenshot the browser's merged output is printed.
    ASSERT_FALSE(Taken.isNull()) << Browser.readAll().toStdString();
    // Fitted to the window at 1:1, in the middle of its height, clear of the status bar at the bottom.
    EXPECT_EQ(Differences(Taken.copy(QRect(QPoint(0, 100), Panel)), Source.Frame(), "plain-screenshot"), 0);
}

// Left, top and width in CSS pixels from the panel element's inline style; all zero when the style
// could not be read.
struct TPlace {
    double Left = 0, Top = 0, Width = 0;
};

// An empty style value reads as 0. When the expression yields no string at all, as with no panel
// element, the split gives one part and the place is all zero.
TPlace Place(THeadlessBrowser& Browser)
{
    const QStringList Parts = Browser
                                  .Evaluate(QStringLiteral("(c => [c.style.left, c.style.top, c.style.width].join(' '))"
                                                           "(document.getElementById('panel'))"))
                                  .remove(QStringLiteral("px"))
                                  .split(QLatin1Char(' '));
    if (Parts.size() != 3)
        return {};
    return {Parts[0].toDouble(), Parts[1].toDouble(), Parts[2].toDouble()};
}

// With no button held the event names the button "none", as for a plain move; Buttons is the mask
// of held buttons, 1 for the left.
QJsonObject Mouse(const char* Type, int X, int Y, int Buttons = 0)
{
    return {{QStringLiteral("type"), QLatin1String(Type)},
            {QStringLiteral("x"), X},
            {QStringLiteral("y"), Y},
            {QStringLiteral("button"), Buttons ? "left" : "none"},
            {QStringLiteral("buttons"), Buttons},
            {QStringLiteral("clickCount"), 1}};
}

// Touch ids are numbered from 0 in list order, so a finger keeps its id across events only if it
// keeps its place in the list.
QJsonObject Touch(const char* Type, std::initializer_list<QPoint> Points)
{
    QJsonArray Array;
    int Id = 0;
    for (const QPoint& P : Points)
        Array.append(
            QJsonObject{{QStringLiteral("x"), P.x()}, {QStringLiteral("y"), P.y()}, {QStringLiteral("id"), Id++}});
    return {{QStringLiteral("type"), QLatin1String(Type)}, {QStringLiteral("touchPoints"), Array}};
}

// The panel fits the window; the wheel zooms about the pointer, a drag moves the panel, two
// fingers pinch about their centre, a double click fits again.
// The snapshot and state links name no key; followed, the page fetches with the key in the header
// and opens what the server gave.
TEST_F(BrowserTest, TheLinksCarryNoKeyAndOpenWithIt)
{
    THeadlessBrowser Browser;
    QString Error;
    ASSERT_TRUE(Browser.Open(PageUrl(), Window, Error)) << Error.toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] { return !Browser.Evaluate(QStringLiteral("document.documentElement.dataset.frame || ''")).isEmpty(); },
        30'000))
        << Browser.Log().toStdString();
    // Both links are plain paths with no token in them.
    EXPECT_EQ(Browser.Evaluate(QStringLiteral("document.getElementById('snapshot').getAttribute('href')")),
              QStringLiteral("/snapshot.png"));
    EXPECT_EQ(Browser.Evaluate(QStringLiteral("document.getElementById('state').getAttribute('href')")),
              QStringLiteral("/state.json"));
    // What the page would open, caught on its way.
    Browser.Evaluate(QStringLiteral("const made = URL.createObjectURL; URL.createObjectURL = (b) => "
                                    "{ b.text().then((t) => { window.opened = t; }); return made(b); }; "
                                    "window.open = () => null; document.getElementById('state').click(); 'clicked'"));
    // createObjectURL was wrapped to copy each blob's text into window.opened, and window.open was
    // stubbed so no window opens. The wait passes once the opened text equals the source's state
    // JSON.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Browser.Evaluate(QStringLiteral("window.opened || ''")) == QString::fromUtf8(Source.StateJson());
        },
        20'000))
        << Browser.Log().toStdString();
}

TEST_F(BrowserTest, WheelDragAndPinchMoveThePanel)
{
    THeadlessBrowser Browser;
    QString Error;
    // Opened without zoom=1, so the page fits the panel to the window.
    ASSERT_TRUE(Browser.Open(QUrl(QStringLiteral("http://127.0.0.1:%1/?token=k3y%2F%2B%3F").arg(Server->Port())),
                             Window, Error))
        << Error.toStdString();
    ASSERT_TRUE(Drawn(Browser)) << Browser.Log().toStdString();
    const TPlace Fit = Place(Browser);
    ASSERT_GT(Fit.Width, Panel.width()) << "fitted to a window larger than the panel";

    // Stays compares the fraction of the panel's width under P before and after, scaled to pixels
    // by the new width, and counts under 1.5 pixels as fixed. For example, Left 0 and Width 400
    // before, Left -100 and Width 500 after, with P.x at 200: (200 - 0) / 400 = 0.5 and (200 +
    // 100) / 500 = 0.6, a drift of 0.1 times 500 = 50 pixels.
    const auto Stays = [](const TPlace& A, const TPlace& B, QPoint P) {
        // The panel point under P, as a fraction of the panel's width, before and after.
        return std::abs((P.x() - A.Left) / A.Width - (P.x() - B.Left) / B.Width) * B.Width < 1.5;
    };
    const QPoint At(200, 120);
    // A wheel turn upwards of 200 must enlarge the panel by more than a fifth while the point
    // under the pointer stays put.
    Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), QJsonObject{{QStringLiteral("type"), "mouseWheel"},
                                                                            {QStringLiteral("x"), At.x()},
                                                                            {QStringLiteral("y"), At.y()},
                                                                            {QStringLiteral("deltaX"), 0},
                                                                            {QStringLiteral("deltaY"), -200}});
    const TPlace Wheeled = Place(Browser);
    EXPECT_GT(Wheeled.Width, Fit.Width * 1.2);
    EXPECT_TRUE(Stays(Fit, Wheeled, At));

    // A drag from (200, 120) to (250, 150) must move the panel 50 right and 30 down without
    // changing its size.
    for (const QJsonObject& E : {Mouse("mousePressed", 200, 120, 1), Mouse("mouseMoved", 230, 140, 1),
                                 Mouse("mouseMoved", 250, 150, 1), Mouse("mouseReleased", 250, 150, 1)})
        Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), E);
    const TPlace Dragged = Place(Browser);
    EXPECT_NEAR(Dragged.Left - Wheeled.Left, 50, 1);
    EXPECT_NEAR(Dragged.Top - Wheeled.Top, 30, 1);
    EXPECT_EQ(Dragged.Width, Wheeled.Width);

    // The fingers start 40 pixels apart and end 120 apart, so the width triples; their centre
    // stays at x 270 throughout, and the panel point there must not move. touchEnd lists no
    // points.
    for (const QJsonObject& E : {Touch("touchStart", {QPoint(250, 150), QPoint(290, 150)}),
                                 Touch("touchMove", {QPoint(230, 150), QPoint(310, 150)}),
                                 Touch("touchMove", {QPoint(210, 150), QPoint(330, 150)}), Touch("touchEnd", {})})
        Browser.Command(QStringLiteral("Input.dispatchTouchEvent"), E);
    const TPlace Pinched = Place(Browser);
    EXPECT_NEAR(Pinched.Width / Dragged.Width, 3.0, 0.05);
    EXPECT_TRUE(Stays(Dragged, Pinched, QPoint(270, 150)));

    // clickCount 2 on both press and release makes a double click, which must restore the fitted
    // width to within half a pixel.
    for (const char* Type : {"mousePressed", "mouseReleased"}) {
        QJsonObject E = Mouse(Type, 100, 100, 1);
        E.insert(QStringLiteral("clickCount"), 2);
        Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), E);
    }
    EXPECT_NEAR(Place(Browser).Width, Fit.Width, 0.5);
}

}  // namespace

// A page opened with ?probe=1 reports each update it painted, the newest last; one without says
// nothing.
TEST_F(BrowserTest, AProbingPageReportsWhatItPainted)
{
    std::map<int, quint32> Newest;
    // Keeps, for each page number, the newest generation that page reported.
    Server->OnPageDrawn = [&](int Page, quint32 Generation) { Newest[Page] = std::max(Newest[Page], Generation); };
    THeadlessBrowser Quiet, Probing;
    QString Error;
    ASSERT_TRUE(Quiet.Open(PageUrl(), Window, Error)) << Error.toStdString();
    ASSERT_TRUE(Drawn(Quiet)) << Quiet.Log().toStdString();
    QUrl Url = PageUrl();
    // probe=1 is appended to the existing query, so the token and zoom stay.
    Url.setQuery(Url.query() + QStringLiteral("&probe=1"));
    ASSERT_TRUE(Probing.Open(Url, Window, Error)) << Error.toStdString();
    Publish(20);
    ASSERT_TRUE(Drawn(Probing)) << Probing.Log().toStdString();
    ASSERT_TRUE(Drawn(Quiet));
    // Only one page may have reported, and its newest report must equal the generation it was seen
    // drawing; the loop before the second page opened gives the quiet page the number 1.
    ASSERT_TRUE(WaitUntil([&] { return Newest.size() == 1 && Newest.begin()->second == Server->Generation(); }))
        << "reports from " << Newest.size() << " pages";
    EXPECT_EQ(Newest.begin()->first, 2);  // the second page, the probing one
}
