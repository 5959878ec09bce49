/*
 * Checks the panel program's alarms end to end. A recording replayed by the panel and run through
 * the check program must give the same journal rows, times aside; the journal file gets mode 0600
 * and is appended on a second run. The HTTP acknowledge and shelve endpoints must answer each bad
 * request with its own status and record who acted. A killed panel must leave whole rows only, and
 * every journal row must also reach the history store that the history tool prints. One test
 * drives TPanelFrameSource directly to check state.json's alarms array.
 */
#include "alarms/AlarmBoard.h"
#include "alarms/AlarmJournal.h"
#include "design/DesignFile.h"
#include "history/HistoryOpen.h"
#include "live/PanelDriver.h"
#include "panel/Panel.h"
#include "support/TestPictures.h"
#include "operator/PanelState.h"
#include "WebProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace {

// Status stays -1 when the program timed out or did not exit normally; Err is then empty on a
// timeout.
struct TOutcome {
    int Status = -1;
    QString Err;
};

// Waits up to 60 s; on a timeout it kills the program and returns the default outcome. stderr is
// read only after the program has finished.
TOutcome RunProgram(const QString& Program, const QStringList& Args)
{
    QProcess P;
    P.start(Program, Args);
    TOutcome O;
    if (!P.waitForFinished(60000)) {
        P.kill();
        P.waitForFinished();
        return O;
    }
    O.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    O.Err = QString::fromUtf8(P.readAllStandardError());
    return O;
}

// "a": a threshold line (warning from 50, alarm from 80) with a half-second delayOn and a deadband
// of 2; "f": the same with a filter of four and no delays; "s": a switch (0..1).
class PanelAlarms : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    void SetUp() override
    {
        ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(500, 200), 90, false)));
        const TSourceDesign Source{QStringLiteral("plant/x"), QString(), 0};
        TIndicatorDesign A;
        A.Id = QStringLiteral("a");
        A.Kind = skLine;
        A.Range = {-100, 100, -50, -80, 50, 80};
        A.Mode = vcThreshold;
        A.Source = Source;
        A.Alarm = TAlarmDesign{true, 0.5L, 0, 2};
        // F copies A's kind, range, mode and source, then moves right and swaps the alarm settings
        // for a filter of four.
        TIndicatorDesign F = A;
        F.Id = QStringLiteral("f");
        F.Left = 200;
        F.Filter = 4;
        F.Alarm.reset();
        TIndicatorDesign S;
        S.Id = QStringLiteral("s");
        S.Kind = skSwitch;
        S.Left = 400;
        S.Range = {0, 1, 0, 0, 0, 0};
        S.Source = Source;
        TScopeDesign D;
        D.Picture = Path("panel.jpg");
        D.Indicators = {A, F, S};
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), Error)) << Error.Message.toStdString();
    }

    // A second of 50 Hz rows per indicator, wandering across every bound, with quality rows.
    void WriteRecording()
    {
        // 300 steps 20 ms apart, so the times for "a" run from 0 to 5980 ms; "f" follows 5 ms
        // later, "s" 7 ms and the stale row 9 ms.
        QByteArray Csv = "time_ms,indicator,value,quality\n";
        for (int I = 0; I < 300; ++I) {
            const qint64 T = qint64(I) * 20;
            // A slow swing of 95 plus a ripple of 6, so the value passes ±50 and ±80 both ways.
            // For example, at I=27, sin(27/17) is about 1, putting V near 95 plus or minus 6. "f"
            // gets −V, so it crosses the opposite bounds at the same moments.
            const double V = 95 * std::sin(I / 17.0) + 6 * std::sin(I * 1.3);
            Csv += QByteArray::number(T) + ",a," + QByteArray::number(V, 'g', 10) + ",good\n";
            Csv += QByteArray::number(T + 5) + ",f," + QByteArray::number(-V, 'g', 10) + ",good\n";
            // Every 40 steps (800 ms): when I%80 is 0 the value is 1, otherwise 3, which is
            // outside 0..1. So "s" reads 1 at I=0, 80, 160, 240 and 3 at I=40, 120, 200, 280.
            if (I % 40 == 0)
                Csv += QByteArray::number(T + 7) + ",s," + QByteArray::number(I % 80 ? 3 : 1) + ",good\n";
            // One row for "a" with an empty value and stale quality, at I=150, that is 3009 ms.
            if (I == 150)
                Csv += QByteArray::number(T + 9) + ",a,,stale\n";
        }
        ASSERT_TRUE(WriteBytes(Path("rec.csv"), Csv));
    }
};

// Uses EXPECT rather than ASSERT so it can return; on a read failure the empty vector makes the
// caller's size checks fail.
std::vector<TAlarmRow> Journal(const QString& File)
{
    QString Error;
    const auto Read = ReadAlarmJournal(File, Error);
    EXPECT_TRUE(Read.has_value()) << Error.toStdString();
    return Read ? Read->Rows : std::vector<TAlarmRow>{};
}

// The panel replays at speed 1000 and the check program evaluates the same recording. Both
// journals must agree row for row.
TEST_F(PanelAlarms, ThePanelsJournalOfAReplayIsTheChecks)
{
    WriteRecording();
    const TOutcome Panel =
        RunProgram(QStringLiteral(PANEL_PROGRAM), {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"),
                                                   "--speed", "1000", "--alarm-log", Path("panel-alarms.csv")});
    ASSERT_EQ(Panel.Status, 0) << Panel.Err.toStdString();
    const TOutcome Check =
        RunProgram(QStringLiteral(CHECK_PROGRAM), {Path("panel.scope"), "--signal", "replay:" + Path("rec.csv"),
                                                   "--alarm-log", Path("check-alarms.csv")});
    ASSERT_EQ(Check.Status, 0) << Check.Err.toStdString();

    const std::vector<TAlarmRow> Live = Journal(Path("panel-alarms.csv"));
    const std::vector<TAlarmRow> Offline = Journal(Path("check-alarms.csv"));
    // More than six rows makes the comparison cover several raises and clears, not just one.
    ASSERT_GT(Live.size(), 6u);
    ASSERT_EQ(Live.size(), Offline.size());
    for (std::size_t I = 0; I < Live.size(); ++I) {
        TAlarmRow A = Live[I], B = Offline[I];
        A.TimeMs = B.TimeMs = 0;  // the time base may differ; nothing else may
        EXPECT_EQ(A, B) << "row " << I + 2;
    }
    // The journal must be readable and writable by its owner only, 0600.
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("panel-alarms.csv")).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);

    // A second run appends to the panel's journal; the check writes its own afresh.
    ASSERT_EQ(RunProgram(QStringLiteral(PANEL_PROGRAM), {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"),
                                                         "--speed", "1000", "--alarm-log", Path("panel-alarms.csv")})
                  .Status,
              0);
    // The second run's rows follow the first's, so the row count doubles.
    EXPECT_EQ(Journal(Path("panel-alarms.csv")).size(), 2 * Live.size());
}

// Builds one panel, driver and board in-process; TPanelFrameSource takes the board as a pointer,
// and nullptr is accepted.
TEST(PanelAlarmState, StateJsonAlwaysHasTheAlarms)
{
    TImage Image(300, 100);
    TPanel Panel(Image);
    TIndicatorDesign D;
    D.Id = QStringLiteral("a");
    D.Kind = skLine;
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Source = TSourceDesign{QStringLiteral("x"), QString(), 0};
    ASSERT_TRUE(Panel.Add(D));
    TPanelDriver Driver(Panel);
    TScopeDesign Design;
    Design.Indicators = {D};
    TAlarmBoard Board(AlarmPoints(Design));

    const auto Alarms = [&](TAlarmBoard* B) {
        const QJsonObject State = QJsonDocument::fromJson(TPanelFrameSource(Panel, Driver, B).StateJson()).object();
        EXPECT_TRUE(State.contains(QStringLiteral("indicators")));
        EXPECT_TRUE(State.value(QStringLiteral("alarms")).isArray());
        return State.value(QStringLiteral("alarms")).toArray();
    };
    // Both with no board and with a board holding no alarms, "alarms" is still present as an empty
    // array.
    EXPECT_TRUE(Alarms(nullptr).isEmpty());
    EXPECT_TRUE(Alarms(&Board).isEmpty());

    TLiveEvent E;
    E.Id = QStringLiteral("a");
    E.Value = 90;
    E.Quality = TValueQuality::Good;
    E.WallMs = 1700000000000;
    E.RunMs = 5;
    // The board takes the fed value 90.5 and the alarm zone, not the event's raw 90; "since" comes
    // from WallMs.
    Board.Taken(TFedEvent{E, 90.5L, TFedZone::Alarm});
    // A lost link is not yet an alarm: the list below still has one entry.
    Board.LinkChanged(QStringLiteral("h:1883"), TLinkStatus{TLinkState::Lost, {}, 0});
    QJsonArray List = Alarms(&Board);
    ASSERT_EQ(List.size(), 1);
    const QJsonObject A = List[0].toObject();
    EXPECT_EQ(A.value(QStringLiteral("id")).toString(), QStringLiteral("a"));
    EXPECT_EQ(A.value(QStringLiteral("zone")).toString(), QStringLiteral("alarm"));
    EXPECT_EQ(A.value(QStringLiteral("state")).toString(), QStringLiteral("active"));
    EXPECT_EQ(A.value(QStringLiteral("since")).toDouble(), 1700000000000.0);
    EXPECT_EQ(A.value(QStringLiteral("value")).toDouble(), 90.5);
    // What the page shows: the name (the id when there is none), priority, quality, and the frame's
    // place on the picture.
    EXPECT_EQ(A.value(QStringLiteral("name")).toString(), QStringLiteral("a"));
    EXPECT_EQ(A.value(QStringLiteral("priority")).toString(), QStringLiteral("high"));
    EXPECT_EQ(A.value(QStringLiteral("quality")).toString(), QStringLiteral("good"));
    // The rect is the indicator's BoundsRect on the panel, written as left, top, width, height.
    const TRect B = Panel.Find(QStringLiteral("a"))->BoundsRect();
    EXPECT_EQ(A.value(QStringLiteral("rect")).toArray(), (QJsonArray{B.Left, B.Top, B.Width(), B.Height()}));
    // "reason" appears only once an alarm is shelved.
    EXPECT_FALSE(A.contains(QStringLiteral("reason")));

    QString Error;
    // Shelving "a" keeps it in the list with state "shelved" and the given reason.
    ASSERT_TRUE(Board.Shelve(QStringLiteral("a"), 60, QStringLiteral("проверка"), {}, Error));
    Board.AdvanceTo(5 + 20000);  // the lost link's ten seconds ran out on the board's clock
    List = Alarms(&Board);
    // The link alarm comes first. It has no value, quality or rect, and its name is built from the
    // link's address.
    ASSERT_EQ(List.size(), 2);
    EXPECT_EQ(List[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("link:h:1883"));
    EXPECT_EQ(List[0].toObject().value(QStringLiteral("zone")).toString(), QStringLiteral("alarm"));
    EXPECT_TRUE(List[0].toObject().value(QStringLiteral("value")).isNull());
    EXPECT_EQ(List[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Нет связи: h:1883"));
    EXPECT_TRUE(List[0].toObject().value(QStringLiteral("quality")).isNull());
    EXPECT_FALSE(List[0].toObject().contains(QStringLiteral("rect")));
    EXPECT_EQ(List[1].toObject().value(QStringLiteral("state")).toString(), QStringLiteral("shelved"));
    EXPECT_EQ(List[1].toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("проверка"));
}

}  // namespace

namespace {

// Every Extra header must end with CRLF; Content-Length is taken from Body, so the body always
// matches it.
QByteArray PostHead(const QByteArray& Path, const QByteArray& Body, const QByteArray& Extra)
{
    return "POST " + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Extra
         + "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}

// The row at 600 ms keeps "a" at 90 past its half-second delayOn, so "a" is raised after "s".
TEST_F(PanelAlarms, BrowserAcknowledgesWithTheKeyAndTheJournalNamesWho)
{
    // "a" in alarm for its half second, "s" in error; the run stays up after the recording's end.
    ASSERT_TRUE(
        WriteBytes(Path("rec.csv"), "time_ms,indicator,value,quality\n0,a,90,good\n10,s,5,good\n600,a,90,good\n"));
    quint16 Port = 0;
    {
        QTcpServer Free;  // a port free a moment ago
        ASSERT_TRUE(Free.listen(QHostAddress::LocalHost, 0));
        Port = Free.serverPort();
    }
    QProcess P;
    P.start(QStringLiteral(PANEL_PROGRAM),
            {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"), "--duration", "60", "--http",
             QString::number(Port), "--ack-key", "s3cret", "--alarm-log", Path("j.csv")});
    QByteArray Out;
    // The panel prints its port once it serves HTTP; stdout is accumulated across polls because
    // each read takes only what is new.
    ASSERT_TRUE(WaitUntil([&] {
        Out += P.readAllStandardOutput();
        return Out.contains(QByteArray::number(Port));
    })) << Out.toStdString()
        << P.readAllStandardError().toStdString();
    // "a" is raised only after its delay, so the requests below wait for it.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(Path("j.csv")).contains(",a,raise,"); }));

    const QByteArray Key = "X-Ack-Key: s3cret\r\n";
    // Order matters: every rejected request comes before the accepted ack and shelve. If a
    // rejection acted anyway, the journal check at the end would show an extra row.
    const struct {
        const char* Name;
        QByteArray Raw;
        int Status;
    } Cases[] = {
        {"no key", PostHead("/ack", R"({"id":"a"})", {}), 401},
        {"wrong key", PostHead("/ack", R"({"id":"a"})", "X-Ack-Key: s3crex\r\n"), 401},
        {"another site", PostHead("/ack", R"({"id":"a"})", Key + "Origin: http://evil.example\r\n"), 403},
        {"unknown id", PostHead("/ack", R"({"id":"zz"})", Key), 404},
        {"malformed", PostHead("/ack", R"({"id":)", Key), 400},
        {"too large", PostHead("/ack", QByteArray(5000, ' '), Key), 413},
        {"bad shelving", PostHead("/shelve", R"({"id":"s","minutes":15,"reason":""})", Key), 400},
        {"acknowledged", PostHead("/ack", R"({"id":"a","user":"=ив"})", Key), 200},
        {"shelved", PostHead("/shelve", R"({"id":"s","minutes":15,"reason":"ремонт"})", Key), 200},
    };
    for (const auto& C : Cases) {
        const THttpAnswer A = Exchange(Port, C.Raw);
        EXPECT_EQ(A.Status, C.Status) << C.Name << ": " << A.Body.toStdString();
    }
    // After the cases, "a" is acked and "s" is shelved, as state.json shows.
    const THttpAnswer State = Exchange(Port, "GET /state.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(State.Body.contains(R"("id":"a")")) << State.Body.toStdString();
    EXPECT_TRUE(State.Body.contains(R"("state":"acked")")) << State.Body.toStdString();
    EXPECT_TRUE(State.Body.contains(R"("state":"shelved")")) << State.Body.toStdString();
    P.terminate();
    ASSERT_TRUE(P.waitForFinished(20000));

    QString Error;
    const auto Read = ReadAlarmJournal(Path("j.csv"), Error);
    ASSERT_TRUE(Read) << Error.toStdString();
    QStringList Events;
    // Each row becomes indicator:event:user:note.
    for (const TAlarmRow& R : Read->Rows)
        Events
            << QStringLiteral("%1:%2:%3:%4").arg(R.Indicator, QLatin1String(AlarmEventToken(R.Event)), R.User, R.Note);
    // "s" is raised first, since it has no delay. The ack's user is the claimed name followed by
    // the browser address in parentheses. The shelve has no claimed name, so its user is the
    // browser address alone.
    EXPECT_EQ(
        Events,
        (QStringList{"s:raise::", "a:raise::", "a:ack:=ив (браузер 127.0.0.1):", "s:shelve:браузер 127.0.0.1:ремонт"}));
    // In the file the claimed name that looks like a formula is guarded.
    EXPECT_TRUE(ReadBytes(Path("j.csv")).contains(",'=ив (браузер 127.0.0.1),"));
}

}  // namespace

namespace {

TEST_F(PanelAlarms, KilledWhileAlarmsChangeTheJournalHasWholeRows)
{
    // "s" goes in and out of its error state every 100 ms for a minute of recording time.
    QByteArray Csv = "time_ms,indicator,value,quality\n";
    // 600 rows 100 ms apart, alternating 5 (error) and 1, a minute of recording time.
    for (int I = 0; I < 600; ++I)
        Csv += QByteArray::number(I * 100) + ",s," + (I % 2 ? "1" : "5") + ",good\n";
    ASSERT_TRUE(WriteBytes(Path("rec.csv"), Csv));
    QProcess P;
    // At speed 5 the minute replays in about 12 s, so the kill lands while rows are still being
    // written.
    P.start(QStringLiteral(PANEL_PROGRAM), {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"), "--speed",
                                            "5", "--alarm-log", Path("j.csv")});
    // More than 20 newlines: the header and at least twenty rows.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(Path("j.csv")).count('\n') > 20; }, 20000));
    P.kill();  // SIGKILL: no handler runs
    ASSERT_TRUE(P.waitForFinished(10000));
    const QByteArray Bytes = ReadBytes(Path("j.csv"));
    // The file ends at a row boundary, with no half-written row.
    EXPECT_TRUE(Bytes.endsWith('\n'));
    QString Error;
    const auto Read = ReadAlarmJournal(Path("j.csv"), Error);
    ASSERT_TRUE(Read) << Error.toStdString();
    // The reader reports nothing, so every row parsed as whole.
    EXPECT_TRUE(Read->Note.isEmpty());
    EXPECT_GE(Read->Rows.size(), 20u);  // the header and at least twenty rows were there before the kill
}

}  // namespace

namespace {

// Every journal row a run writes goes into its history store too, and scopebench-history prints them.
TEST_F(PanelAlarms, JournalRowsReachTheHistoryStore)
{
    WriteRecording();
    const TOutcome Panel = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                      {Path("panel.scope"), "--headless", "--replay", Path("rec.csv"), "--speed",
                                       "1000", "--alarm-log", Path("j.csv"), "--history", Path("h.sqlite")});
    ASSERT_EQ(Panel.Status, 0) << Panel.Err.toStdString();
    const std::vector<TAlarmRow> File = Journal(Path("j.csv"));
    ASSERT_GT(File.size(), 6u);

    QString Error;
    // The store is opened on the same file the panel wrote with --history.
    const std::unique_ptr<THistoryStore> Store =
        OpenHistoryStore({Path("h.sqlite"), QStringLiteral("panel.scope"), true}, Error);
    ASSERT_TRUE(Store) << Error.toStdString();
    std::vector<THistoryJournalRow> Kept;
    ASSERT_TRUE(Store->ReadJournal({}, Kept, Error)) << Error.toStdString();
    ASSERT_EQ(Kept.size(), File.size());
    for (std::size_t I = 0; I < Kept.size(); ++I) {
        const TAlarmRow& R = File[I];
        // Converts a file row to the store's form: the event as its token text, and the value from
        // long double to double, or nullopt when absent.
        const THistoryJournalRow Want{R.TimeMs,
                                      R.Indicator,
                                      QString::fromLatin1(AlarmEventToken(R.Event)),
                                      R.Zone,
                                      R.Value ? std::optional<double>(double(*R.Value)) : std::nullopt,
                                      R.User,
                                      R.Note};
        EXPECT_EQ(Kept[I], Want) << "row " << I;
    }

    QProcess Tool;
    Tool.start(QStringLiteral(HISTORY_PROGRAM), {"alarms", "--history", Path("h.sqlite")});
    ASSERT_TRUE(Tool.waitForFinished(60000));
    EXPECT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
    // Output ends with a newline, so splitting leaves one trailing empty entry after the rows.
    const QList<QByteArray> Lines = Tool.readAllStandardOutput().split('\n');
    ASSERT_GE(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QByteArray("time_ms,indicator,event,zone,value,user,note"));
    EXPECT_EQ(Lines.size() - 2, qsizetype(File.size()));  // the header, the rows, the last line's end
    // The first data row starts with the first journal row's time, indicator and event.
    EXPECT_TRUE(Lines[1].startsWith(QByteArray::number(File[0].TimeMs) + ',' + File[0].Indicator.toUtf8() + ','
                                    + AlarmEventToken(File[0].Event)))
        << Lines[1].toStdString();
}

}  // namespace
