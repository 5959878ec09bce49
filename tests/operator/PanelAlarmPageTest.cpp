// The browser page's alarms against a real scopebench-panel in a real headless chromium: the list,
// the counts, the frames over the picture, and acknowledgement with the acknowledge key.
#include "alarms/AlarmJournal.h"
#include "design/DesignFile.h"
#include "support/TestPictures.h"
#include "HeadlessBrowser.h"
#include "WebProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QSize Window(900, 700);

// Builds the parameters of one Input.dispatchMouseEvent command with the left button at a point.
// "buttons" is 1 only for "mousePressed", so the release reports no button held, and a press
// followed by a release makes one click with clickCount 1.
QJsonObject Mouse(const char* Type, const QPoint& At)
{
    return {{QStringLiteral("type"), QLatin1String(Type)},
            {QStringLiteral("x"), At.x()},
            {QStringLiteral("y"), At.y()},
            {QStringLiteral("button"), "left"},
            {QStringLiteral("buttons"), Type == QByteArrayView("mousePressed") ? 1 : 0},
            {QStringLiteral("clickCount"), 1}};
}

// Compares colours by the summed difference of red, green and blue, with alpha ignored. This lets
// JPEG and antialiasing shifts still count as a match: (215,10,5) against (230,0,0) sums
// 15+10+5=30, which is under 40, so the two are near.
bool Near(QColor A, QColor B)
{
    return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) < 40;
}

// "a" (a line whose name looks like markup) in alarm, "s" (a switch) in error; the panel serves the
// page with an acknowledge key and keeps running after the recording's end.
class PanelAlarmPage : public ::testing::Test {
protected:
    // Holds the picture, design, recording and journal; removed when the fixture ends, after
    // Panel, which is declared later and destroyed first.
    QTemporaryDir Dir;
    // The panel process: started in SetUp and terminated in TearDown, or earlier by the test
    // itself.
    QProcess Panel;
    // The local port the panel serves HTTP on; it must be set before the panel starts.
    quint16 Port = 0;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    // Skips the whole test when no chromium is found. Otherwise it writes the picture, a design
    // whose two indicators share one source, and a two-row recording, then starts the panel. It
    // returns only once both alarms are raised in the journal, so the page always opens onto two
    // alarms.
    void SetUp() override
    {
        if (THeadlessBrowser::Program().isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(600, 300), 90, false)));
        const TSourceDesign Source{QStringLiteral("plant/x"), QString(), 0};
        TIndicatorDesign A;
        A.Id = QStringLiteral("a");
        A.Name = QStringLiteral("<b>Давление</b>");
        A.Units = QStringLiteral("бар");
        A.Kind = skLine;
        A.Left = 60;
        A.Top = 60;
        // With these bounds the recording's 90 for "a" lies beyond 80, which the page and journal
        // report as the alarm zone.
        A.Range = {-100, 100, -50, -80, 50, 80};
        A.Mode = vcThreshold;
        A.Source = Source;
        TIndicatorDesign S;
        S.Id = QStringLiteral("s");
        S.Kind = skSwitch;
        S.Left = 400;
        S.Top = 60;
        // The recording's value 5 for "s" lies outside 0..1; the page lists it in the error zone.
        S.Range = {0, 1, 0, 0, 0, 0};
        S.Source = Source;
        TScopeDesign D;
        D.Picture = Path("panel.jpg");
        D.Indicators = {A, S};
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), Error)) << Error.Message.toStdString();
        // "s" comes at 10 ms, after "a" at 0 ms, which is why the list is later expected as "s,a",
        // newer first.
        ASSERT_TRUE(WriteBytes(Path("rec.csv"), "time_ms,indicator,value,quality\n0,a,90,good\n10,s,5,good\n"));
        {
            QTcpServer Free;  // a port free a moment ago
            ASSERT_TRUE(Free.listen(QHostAddress::LocalHost, 0));
            Port = Free.serverPort();
        }
        // --ack-key is the key the page must send to acknowledge, and --alarm-log is the journal
        // polled below and read at the end of the test.
        Panel.start(QStringLiteral(PANEL_PROGRAM),
                    {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"), "--duration", "120", "--http",
                     QString::number(Port), "--ack-key", "s3cret", "--alarm-log", Path("j.csv")});
        // Two ",raise," rows mean one raise per indicator. The test waits on the journal rather
        // than on the port, since the file shows both alarms already exist. On a timeout the
        // panel's stderr is printed.
        ASSERT_TRUE(WaitUntil([&] { return ReadBytes(Path("j.csv")).count(",raise,") == 2; }, 20'000))
            << Panel.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        // Stops the panel if the test left it running, waiting up to 20 s, so the process is gone
        // before Dir is removed.
        Panel.terminate();
        Panel.waitForFinished(20'000);
    }

    // The indicator's place on the picture, as /state.json gives it.
    QRect RectOf(const QString& Id)
    {
        // A raw HTTP/1.1 request sent through Exchange. Each alarm's "rect" is [left, top, width,
        // height] on the picture.
        const THttpAnswer A = Exchange(Port, "GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        for (const QJsonValue& V : QJsonDocument::fromJson(A.Body).object().value(QStringLiteral("alarms")).toArray())
            if (const QJsonArray R = V.toObject().value(QStringLiteral("rect")).toArray();
                V.toObject().value(QStringLiteral("id")).toString() == Id && R.size() == 4)
                return QRect(R[0].toInt(), R[1].toInt(), R[2].toInt(), R[3].toInt());
        // An empty QRect when the id is not listed or its rect lacks four numbers; the caller
        // asserts it is not empty.
        return {};
    }
    // Whether the frame's colour showed left of R, over a few screenshots a second and a half long:
    // {seen on, seen off}.
    static std::pair<bool, bool> FramePhases(THeadlessBrowser& Browser, const QRect& R)
    {
        // The spot is 3 px outside the indicator's left edge, at its vertical middle, where only
        // the frame around it can turn red.
        const QPoint Spot(R.left() - 3, R.center().y());
        bool On = false, Off = false;
        // 8 shots with 180 ms sleeps cover about 1.44 s plus the time the screenshots take, enough
        // to catch both phases of a blink.
        for (int I = 0; I < 8; ++I) {
            const QImage Shot = Browser.Screenshot(QRect(Spot, QSize(1, 1)));
            (Near(Shot.pixel(0, 0), QColor(230, 0, 0)) ? On : Off) = true;
            QThread::msleep(180);
        }
        return {On, Off};
    }
};

// Joins the textContent of every cell in the row with that data-id using '|'. A missing row yields
// an empty string, which splits into one empty entry, so the size checks fail and print the joined
// text.
QStringList RowTexts(THeadlessBrowser& Browser, const QString& Id)
{
    return Browser
        .Evaluate(QStringLiteral("[...(document.querySelector('#alarmBody tr[data-id=\"%1\"]')?.cells || [])]"
                                 ".map((c) => c.textContent).join('|')")
                      .arg(Id))
        .split(u'|');
}

TEST_F(PanelAlarmPage, ListFramesCountsAndAcknowledgementWithTheKey)
{
    THeadlessBrowser Browser;
    QString Error;
    // zoom=1 lets the rects from state.json serve directly as viewport points for the screenshots
    // and the click below.
    ASSERT_TRUE(Browser.Open(QUrl(QStringLiteral("http://127.0.0.1:%1/?zoom=1").arg(Port)), Window, Error))
        << Error.toStdString();
    const auto Eval = [&](const char* Js) { return Browser.Evaluate(QLatin1String(Js)); };
    // Tests computed style, so an element hidden by CSS counts as not shown.
    const auto Shown = [&](const char* Id) {
        return Browser.Evaluate(
                   QStringLiteral("String(getComputedStyle(document.getElementById('%1')).display !== 'none')")
                       .arg(QLatin1String(Id)))
            == QLatin1String("true");
    };
    // The page keeps the number of listed alarms in data-alarms on the root element; "2" means
    // both have reached it.
    ASSERT_TRUE(WaitUntil([&] { return Eval("document.documentElement.dataset.alarms || ''") == "2"; }, 30'000))
        << Browser.Log().toStdString();
    // A non-empty data-frame means a picture frame has been drawn, so the screenshots below have
    // something to sample.
    ASSERT_TRUE(WaitUntil([&] { return !Eval("document.documentElement.dataset.frame || ''").isEmpty(); }, 30'000));

    // Both unacknowledged and high: the newer first. The name arrives as text, never as markup.
    EXPECT_EQ(Eval("[...document.querySelectorAll('#alarmBody tr')].map((r) => r.dataset.id).join()"), "s,a");
    // Seven cells are expected: a HH:MM:SS time, then name, priority, zone, value with units,
    // state and quality.
    const QStringList A = RowTexts(Browser, QStringLiteral("a"));
    ASSERT_EQ(A.size(), 7) << A.join(u'|').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(A[0]).hasMatch())
        << A[0].toStdString();
    EXPECT_EQ(A.mid(1), (QStringList{"<b>Давление</b>", "Авария", "авария", "90 бар", "Активна", "в порядке"}));
    EXPECT_EQ(RowTexts(Browser, QStringLiteral("s")).mid(1, 4), (QStringList{"s", "Авария", "ошибка", "5"}));
    // No <b> element exists in the pane, so the markup-like name was inserted as text.
    EXPECT_EQ(Eval("String(document.querySelectorAll('#alarmPane b').length)"), "0");
    EXPECT_EQ(Eval("document.getElementById('alarmCounts').textContent"), "Аварий: 2, не квитировано: 2");
    EXPECT_EQ(Eval("String(document.getElementById('alarmPane').hidden)"), "false");

    // The frame blinks over the picture, which stays as the server composed it.
    const QRect RA = RectOf(QStringLiteral("a"));
    ASSERT_FALSE(RA.isEmpty());
    // Unacknowledged, so the frame blinks and both phases are seen.
    EXPECT_EQ(FramePhases(Browser, RA), std::make_pair(true, true));

    // Acknowledgement is offered only once the key was given; a click on the indicator picks its row.
    EXPECT_FALSE(Shown("alarmAck"));
    EXPECT_TRUE(Shown("alarmKeyForm"));
    // A press and a release at the centre of "a"'s rect; the page maps the point to the indicator
    // and marks its row alarmSelected.
    for (const char* Type : {"mousePressed", "mouseReleased"})
        Browser.Command(QStringLiteral("Input.dispatchMouseEvent"), Mouse(Type, RA.center()));
    EXPECT_EQ(Eval("document.querySelector('#alarmBody tr.alarmSelected')?.dataset.id || ''"), "a");

    // A wrong key: the server's reason, and the key asked for again.
    Eval("document.getElementById('alarmKey').value = 'wrong';"
         "document.getElementById('alarmKeyForm').requestSubmit(); ''");
    EXPECT_TRUE(Shown("alarmAck"));
    EXPECT_FALSE(Shown("alarmKeyForm"));  // asked once
    Eval("document.getElementById('alarmAck').click(); ''");
    // Waits for the server's refusal to appear in alarmNote; on timeout the note's text is
    // printed.
    ASSERT_TRUE(WaitUntil([&] {
        return Eval("document.getElementById('alarmNote').textContent").contains("не подходит");
    })) << Eval("document.getElementById('alarmNote').textContent").toStdString();
    EXPECT_TRUE(Shown("alarmKeyForm"));
    // The rejected key was not kept: getItem returns null, which String turns into "null".
    EXPECT_EQ(Eval("String(sessionStorage.getItem('scopebench.ackKey'))"), "null");

    Eval("document.getElementById('alarmKey').value = 's3cret';"
         "document.getElementById('alarmKeyForm').requestSubmit(); ''");
    Eval("document.getElementById('alarmAck').click(); ''");
    // Cell 5 is the state; it changes once the server accepts the ack and the page refreshes the
    // list.
    ASSERT_TRUE(WaitUntil([&] { return RowTexts(Browser, QStringLiteral("a")).value(5) == "Квитирована"; }))
        << RowTexts(Browser, QStringLiteral("a")).join(u'|').toStdString();
    // Only "s" is still unacknowledged.
    EXPECT_EQ(Eval("document.getElementById('alarmCounts').textContent"), "Аварий: 2, не квитировано: 1");
    // Acknowledged: the frame stays.
    EXPECT_EQ(FramePhases(Browser, RA), std::make_pair(true, false));

    // Acknowledge-all leaves only "s" to acknowledge, so the count drops to 0.
    Eval("document.getElementById('alarmAckAll').click(); ''");
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval("document.getElementById('alarmCounts').textContent") == "Аварий: 2, не квитировано: 0"; }));
    // The key stayed with the tab, never in the address.
    EXPECT_EQ(Eval("sessionStorage.getItem('scopebench.ackKey')"), "s3cret");
    EXPECT_FALSE(Eval("location.href").contains("s3cret"));

    // A shelved alarm leaves the list and its frame, and is listed apart with its reason as text.
    const QByteArray Body = R"({"id":"s","minutes":15,"reason":"<i>ремонт</i>"})";
    // Posted straight to the server with the key header; Content-Length comes from the body, and
    // the page sees the result only through its own refresh.
    EXPECT_EQ(Exchange(Port, "POST /shelve HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Ack-Key: s3cret\r\nContent-Length: "
                                 + QByteArray::number(Body.size()) + "\r\n\r\n" + Body)
                  .Status,
              200);
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval("document.getElementById('alarmCounts').textContent") == "Аварий: 1, не квитировано: 0"; }));
    // "s" leaves both the alarm list and the frames over the picture, while "a" stays.
    EXPECT_EQ(Eval("[...document.querySelectorAll('#alarmBody tr')].map((r) => r.dataset.id).join()"), "a");
    EXPECT_EQ(Eval("[...document.querySelectorAll('#alarmFrames .alarmFrame')].map((f) => f.dataset.id).join()"), "a");
    Eval("document.getElementById('alarmTabShelved').click(); ''");
    const QStringList Shelved = RowTexts(Browser, QStringLiteral("s"));
    // A shelved row has nine cells: cell 5 is the state and cell 7 the reason, shown literally.
    ASSERT_EQ(Shelved.size(), 9) << Shelved.join(u'|').toStdString();
    EXPECT_EQ(Shelved[5], QStringLiteral("Отложена"));
    EXPECT_EQ(Shelved[7], QStringLiteral("<i>ремонт</i>"));
    EXPECT_EQ(Eval("String(document.querySelectorAll('#alarmPane i').length)"), "0");

    // The panel is stopped and waited for before the journal is read, so no row is still being
    // written.
    Panel.terminate();
    ASSERT_TRUE(Panel.waitForFinished(20'000));
    const auto Read = ReadAlarmJournal(Path("j.csv"), Error);
    ASSERT_TRUE(Read) << Error.toStdString();
    QStringList Acks;
    for (const TAlarmRow& R : Read->Rows)
        if (R.Event == TAlarmEvent::Ack)
            Acks << R.Indicator + u':' + R.User;
    // One ack row per indicator, in order: "a" from the single ack and "s" from ack-all. The user
    // is recorded as the browser with the client's address.
    EXPECT_EQ(Acks, (QStringList{"a:браузер 127.0.0.1", "s:браузер 127.0.0.1"}));
}

}  // namespace
