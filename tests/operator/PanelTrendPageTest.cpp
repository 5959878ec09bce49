// The page's trend in a real browser: scopebench-panel replays into a history of the test's own
// and serves the page; a click on an indicator draws its trend in the page.
#include "design/DesignFile.h"
#include "support/TestPictures.h"
#include "HeadlessBrowser.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A DevTools mouse event with the left button held and a single click; Modifiers is passed through
// as the event's modifier bits.
QJsonObject Mouse(const char* Type, QPoint At, int Modifiers)
{
    return {{QStringLiteral("type"), QLatin1String(Type)},
            {QStringLiteral("x"), At.x()},
            {QStringLiteral("y"), At.y()},
            {QStringLiteral("button"), "left"},
            {QStringLiteral("buttons"), 1},
            {QStringLiteral("clickCount"), 1},
            {QStringLiteral("modifiers"), Modifiers}};
}

// Are there pixels of the colour in the rectangle?
int Count(const QImage& Image, const QRect& Where, const QColor& Color)
{
    // Counts exact matches only, so antialiased edge pixels of a slightly different shade are not
    // counted; both edges of the rectangle are included because QRect's right and bottom are
    // inclusive.
    int N = 0;
    for (int Y = Where.top(); Y <= Where.bottom(); ++Y)
        for (int X = Where.left(); X <= Where.right(); ++X)
            N += QColor(Image.pixel(X, Y)) == Color;
    return N;
}

TEST(PanelTrendPage, AClickOnAnIndicatorDrawsItsTrendInThePage)
{
    if (THeadlessBrowser::Program().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
    QTemporaryDir Dir;
    const auto Path = [&](const char* Name) { return Dir.filePath(QString::fromLatin1(Name)); };
    // The picture is 400 pixels wide; the scale computed later from the page's canvas divides by
    // this width.
    ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(400, 200), 90, false)));
    TIndicatorDesign A;
    A.Id = QStringLiteral("p1");
    A.Kind = skLine;
    A.Left = 20;
    A.Top = 20;
    A.Name = QStringLiteral("Давление");
    A.Units = QStringLiteral("бар");
    A.Range = {-100, 100, -50, -80, 50, 80};
    A.Mode = vcThreshold;
    A.Source = TSourceDesign{QStringLiteral("plant/p1"), QString(), 0};
    TScopeDesign D;
    D.Picture = Path("panel.jpg");
    D.Indicators = {A};
    TDesignError DesignError;
    ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), DesignError)) << DesignError.Message.toStdString();
    // Two seconds of values at 20, a spike to 90 past the alarm bound, then offline for a while.
    QByteArray Csv = "time_ms,indicator,value,quality\n";
    // Forty rows, 50 ms apart, cover 0 to 1950 ms; only row 20, at 1000 ms, carries 90 and the
    // rest carry 20.
    for (int I = 0; I < 40; ++I)
        Csv += QByteArray::number(I * 50) + ",p1," + (I == 20 ? "90" : "20") + ",good\n";
    // One row with no value at 2000 ms, right after the last good value.
    Csv += "2000,p1,,offline\n";
    ASSERT_TRUE(WriteBytes(Path("rec.csv"), Csv));
    // Listening on port 0 lets the system choose an unused port; the server is closed at the end
    // of the block so the panel program can bind that port.
    quint16 Port = 0;
    {
        QTcpServer Free;
        ASSERT_TRUE(Free.listen(QHostAddress::LocalHost, 0));
        Port = Free.serverPort();
    }
    QProcess Panel;
    // The panel program replays rec.csv headless, serves HTTP on the chosen port and writes its
    // history to h.sqlite in the temporary directory.
    Panel.start(QStringLiteral(PANEL_PROGRAM),
                {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"), "--duration", "120", "--http",
                 QString::number(Port), "--history", Path("h.sqlite")});
    QByteArray Out;
    // Standard output is accumulated across polls because it may arrive in pieces; the wait ends
    // once the port number appears in it, for at most 20 s, and on failure the program's error
    // output is shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Out += Panel.readAllStandardOutput();
            return Out.contains(QByteArray::number(Port));
        },
        20000))
        << Panel.readAllStandardError().toStdString();
    QTest::qWait(2500);  // the replay plays and the writer commits

    THeadlessBrowser Browser;
    QString Error;
    ASSERT_TRUE(Browser.Open(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Port)), QSize(900, 500), Error))
        << Error.toStdString();
    // Waits up to 20 s for the page to set a frame mark on its root element; "|| ''" turns a
    // missing mark into an empty string.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Browser.Evaluate(QStringLiteral("document.documentElement.dataset.frame || ''")).isEmpty(); },
        20000))
        << Browser.Log().toStdString();
    // The indicator's middle on the page, from where the panel's canvas lies.
    const QStringList Box = Browser
                                .Evaluate(QStringLiteral("(r => [r.left, r.top, r.width / 400].join(' '))"
                                                         "(document.getElementById('panel').getBoundingClientRect())"))
                                .split(u' ');
    // Box holds the canvas's left and top on the page and its displayed width over the picture's
    // 400 pixels, that is, the page-to-picture scale.
    ASSERT_EQ(Box.size(), 3);
    // A point 30 picture pixels right and down of the canvas corner, scaled to the page. The
    // indicator sits at left 20 and top 20 in the picture, so with the canvas at (100, 50) and a
    // scale of 1.5 the click lands at (145, 95).
    const QPoint On(int(Box[0].toDouble() + 30 * Box[2].toDouble()), int(Box[1].toDouble() + 30 * Box[2].toDouble()));
    Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), Mouse("mousePressed", On, 0));
    Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), Mouse("mouseReleased", On, 0));
    // The page sets its trend mark to the indicator's id once the trend is drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Browser.Evaluate(QStringLiteral("document.documentElement.dataset.trend || ''")) == "p1"; },
        10000))
        << Browser.Log().toStdString();
    // «10 мин»: the spike and the gap are at its right edge.
    Browser.Evaluate(QStringLiteral("document.documentElement.dataset.trend = ''; "
                                    "document.querySelector('#trend-bar button').click(), 1"));
    // The mark was cleared just before the range button was clicked, so this wait passes only when
    // the trend has been drawn again for the new range.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Browser.Evaluate(QStringLiteral("document.documentElement.dataset.trend || ''")) == "p1"; },
        10000));
    const QStringList Canvas =
        Browser
            .Evaluate(QStringLiteral("(r => [r.left, r.top, r.width, r.height].map(Math.round).join(' '))"
                                     "(document.getElementById('trend-canvas').getBoundingClientRect())"))
            .split(u' ');
    ASSERT_EQ(Canvas.size(), 4);
    const QImage Shot = Browser.Screenshot(QRect(0, 0, 900, 500));
    // The screenshot is saved on every run, pass or fail, so it can be looked at afterwards.
    Shot.save(QDir::temp().filePath(QStringLiteral("scopebench-trend-page.png")));
    const QRect Trend(Canvas[0].toInt(), Canvas[1].toInt(), Canvas[2].toInt(), Canvas[3].toInt());
    // Count reads every pixel of the rectangle, so the trend canvas must lie wholly inside the
    // screenshot first.
    ASSERT_TRUE(QRect(QPoint(), Shot.size()).contains(Trend)) << Canvas.join(u' ').toStdString();
    // Thresholds are small for the thin lines and larger for the filled alarm band.
    EXPECT_GT(Count(Shot, Trend, QColor(0xdc, 0, 0)), 3);          // the spike, strong red
    EXPECT_GT(Count(Shot, Trend, QColor(0x1e, 0x3c, 0x8c)), 3);    // the normal values, the muted line
    EXPECT_GT(Count(Shot, Trend, QColor(0xf8, 0xde, 0xde)), 100);  // the alarm band's muted shade
    // The panel program runs with a duration of 120, so it is terminated here rather than waited
    // out.
    Panel.terminate();
    EXPECT_TRUE(Panel.waitForFinished(20000));
}

}  // namespace
