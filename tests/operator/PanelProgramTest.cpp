/*
 * Drives the panel program as a child process and judges it by its exit code, stderr, stdout and
 * the files it leaves: 2 for refused starts, 3 for a broker never reached, 1 for a snapshot that
 * cannot be written and 0 for a clean end. Environment, RunProgram and Finish build the child's
 * environment and collect its outcome. WaitFor keeps this process's event loop turning while a
 * test publishes over MQTT or polls a recording or the HTTP view. The PanelProgram fixture writes
 * a fresh picture and design for each test, and snapshots are compared pixel for pixel with what
 * the render program draws for the same values.
 */
#include "design/DesignFile.h"
#include "history/HistoryOpen.h"
#include "live/recording/RecordingReader.h"
#include "support/MosquittoBroker.h"
#include "support/TestPictures.h"
#include "support/TestPublisher.h"
#include "WebProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The program's environment as a CI job has it: no display, and the variables a test sets. The
// history each run keeps by default goes to a folder of the test program's own.
QProcessEnvironment Environment(const QString& Password = QString(), const QString& Token = QString())
{
    // Static, so one temporary folder serves every run in the whole test program and is removed
    // only at exit; default history thus stays out of the user's own data folder. A test that
    // inserts its own XDG_DATA_HOME afterwards replaces this value.
    static const QTemporaryDir DataHome;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome.path());
    // The display variables are removed so the child finds no screen unless a test adds one, and
    // inherited credentials are dropped so that only what the test passes reaches the child.
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Env.remove(QStringLiteral("SCOPEBENCH_MQTT_PASSWORD"));
    Env.remove(QStringLiteral("SCOPEBENCH_PANEL_TOKEN"));
    // An empty argument means unset, so a run with an empty password or token cannot be expressed
    // through this function.
    if (!Password.isEmpty())
        Env.insert(QStringLiteral("SCOPEBENCH_MQTT_PASSWORD"), Password);
    if (!Token.isEmpty())
        Env.insert(QStringLiteral("SCOPEBENCH_PANEL_TOKEN"), Token);
    return Env;
}

// Status stays -1 when the child did not exit normally, so it cannot equal any exit code a test
// expects.
struct TOutcome {
    int Status = -1;
    QString Err;
    QString Out;
};

// Waits up to 60 s; a timeout is reported but the outcome is still built, with stderr and stdout
// read only after the wait.
TOutcome Finish(QProcess& P)
{
    EXPECT_TRUE(P.waitForFinished(60000));
    TOutcome O;
    O.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    O.Err = QString::fromUtf8(P.readAllStandardError());
    O.Out = QString::fromUtf8(P.readAllStandardOutput());
    return O;
}

// The default Env is built afresh on every call, so each run gets the variables Environment
// removes taken out again.
TOutcome RunProgram(const QString& Program, const QStringList& Args, const QProcessEnvironment& Env = Environment())
{
    QProcess P;
    P.setProcessEnvironment(Env);
    P.start(Program, Args);
    return Finish(P);
}

// A port on 127.0.0.1 that nothing listens on (free a moment ago).
quint16 ClosedPort()
{
    // Server is destroyed on return, which closes the port it held.
    QTcpServer Server;
    EXPECT_TRUE(Server.listen(QHostAddress::LocalHost, 0));
    return Server.serverPort();
}

// Every indicator built here shares kind, top, name, range and threshold mode; only id, horizontal
// place, filter and source differ.
TIndicatorDesign Indicator(const char* Id, int Left, int Filter, std::optional<TSourceDesign> Source)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = Left;
    D.Top = 20;
    D.Name = QStringLiteral("Давление");
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Mode = vcThreshold;
    D.Filter = Filter;
    D.Source = std::move(Source);
    return D;
}

// Waits, with the event loop running, until Done holds; false after Ms.
template <class TDone> bool WaitFor(TDone Done, int Ms = 15000)
{
    const QDeadlineTimer Deadline(Ms);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// A design of three indicators on a picture: p1 with a filter of two, p2 reading a JSON field
// with no filter, and s1 with no source at all.
class PanelProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The picture's 700×200 size is what the browser test later expects of the served
        // snapshot.
        ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(700, 200), 90, false)));
        TScopeDesign D;
        D.Picture = Path("panel.jpg");
        // Left values 10, 240 and 470 keep the three indicators apart on the 700-wide picture;
        // p2's source names the JSON field /value.
        D.Indicators = {Indicator("p1", 10, 2, TSourceDesign{QStringLiteral("plant/p1"), QString(), 0}),
                        Indicator("p2", 240, 0, TSourceDesign{QStringLiteral("plant/p2"), QStringLiteral("/value"), 0}),
                        Indicator("s1", 470, 0, std::nullopt)};
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), Error)) << Error.Message.toStdString();
    }
    QString Path(const char* Name) const { return Dir.filePath(QString::fromLatin1(Name)); }
    QString Design() const { return Path("panel.scope"); }

    QTemporaryDir Dir;
};

TEST_F(PanelProgram, UsageErrorsAndUnreadableDesignsExitTwoWithAReason)
{
    // lost.scope is a design saved normally whose picture file does not exist, while bad.scope is
    // a file the program must refuse as broken.
    TScopeDesign Lost;
    Lost.Picture = Path("none.jpg");
    TDesignError Error;
    ASSERT_TRUE(SaveDesign(Lost, Path("lost.scope"), Error));
    ASSERT_TRUE(WriteBytes(Path("bad.scope"), "{\"format\": \"scopebench-design\", \"version\": 2}"));
    const QString H = QStringLiteral("--headless");
    // The two timer rows bracket an int count of milliseconds: 2147483 s is 2147483000 ms, within
    // 2147483647, while 2147484 s is 2147484000 ms and past it.
    const struct {
        const char* Name;
        QStringList Args;
        const char* Says;
    } Rows[] = {
        {"NoDesign", {H}, "один аргумент"},
        {"TwoDesignsForTheWindow", {Design(), Design()}, "один аргумент"},
        {"OptionWithoutValue", {Design(), H, QStringLiteral("--mqtt")}, "--mqtt задан без значения"},
        {"UnknownOption", {Design(), H, QStringLiteral("--fast")}, "«fast»"},
        {"BothSources",
         {Design(), H, QStringLiteral("--mqtt=mqtt://127.0.0.1"), QStringLiteral("--replay=a.csv")},
         "--replay"},
        {"QosTwo", {Design(), H, QStringLiteral("--mqtt=mqtt://127.0.0.1"), QStringLiteral("--qos=2")}, "--qos"},
        {"KeepAliveTooShort",
         {Design(), H, QStringLiteral("--mqtt=mqtt://127.0.0.1"), QStringLiteral("--keepalive=4")},
         "--keepalive «4»"},
        {"KeepAliveNotWhole",
         {Design(), H, QStringLiteral("--mqtt=mqtt://127.0.0.1"), QStringLiteral("--keepalive=2.5")},
         "--keepalive «2.5»"},
        {"KeepAliveWithoutBroker", {Design(), H, QStringLiteral("--keepalive=10")}, "--keepalive"},
        {"DurationNegative", {Design(), H, QStringLiteral("--duration=-1")}, "--duration"},
        {"DurationNotANumber", {Design(), H, QStringLiteral("--duration=три")}, "--duration"},
        {"SpeedWithoutReplay", {Design(), H, QStringLiteral("--speed=2")}, "--speed"},
        {"SnapshotNotPng", {Design(), H, QStringLiteral("--snapshot=a.jpg")}, ".png"},
        {"BadAddress", {Design(), H, QStringLiteral("--mqtt=http://127.0.0.1")}, "http://127.0.0.1"},
        {"NoScreenForTheWindow", {Design(), QStringLiteral("--duration=1")}, "--headless"},
        {"FullScreenWithoutWindow", {Design(), H, QStringLiteral("--fullscreen")}, "--fullscreen"},
        {"DesignMissing", {Path("none.scope"), H, QStringLiteral("--duration=1")}, "none.scope"},
        {"DesignBroken", {Path("bad.scope"), H, QStringLiteral("--duration=1")}, "bad.scope"},
        {"PictureMissing", {Path("lost.scope"), H, QStringLiteral("--duration=1")}, "none.jpg"},
        {"ReplayMissing", {Design(), H, QStringLiteral("--replay"), Path("none.csv")}, "none.csv"},
        {"PublicHttpWithoutToken", {Design(), H, QStringLiteral("--http=0.0.0.0:8080")}, "--token"},
        {"DurationPastATimer", {Design(), H, QStringLiteral("--duration=1e19")}, "не больше 2147483"},
        {"DurationJustPastATimer", {Design(), H, QStringLiteral("--duration=2147484")}, "--duration"},
        {"AppendWithoutRecord", {Design(), H, QStringLiteral("--append")}, "--append"},
        {"ReplayIntoItself",
         {Design(), H, QStringLiteral("--replay"), Path("r.csv"), QStringLiteral("--record"), Dir.path() + "/./r.csv"},
         "воспроизводится"},
        {"HugeValueQuotedShort", {Design(), H, QStringLiteral("--speed=") + QString(100000, u'9')}, "9999…»"},
    };
    // Each row must exit 2, name what was wrong on stderr and keep stderr under 3000 characters;
    // the last row checks that a 100000-digit value is quoted cut short, ending in "…»".
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM), Row.Args);
        EXPECT_EQ(O.Status, 2) << O.Err.left(2000).toStdString();
        EXPECT_TRUE(O.Err.contains(QString::fromUtf8(Row.Says))) << O.Err.left(2000).toStdString();
        EXPECT_LT(O.Err.size(), 3000);
    }
    // The ReplayIntoItself row spells the recording path with an extra "./"; since no r.csv exists
    // afterwards, the program saw both spellings as one file and refused before creating anything.
    EXPECT_FALSE(QFile::exists(Path("r.csv")));
}

// Each refused start must exit 2 and leave the existing recording byte for byte as it was; the
// later rows pass --append so that the file's existence alone is not what stops them.
TEST_F(PanelProgram, AnExistingRecordingSurvivesEveryRefusedStart)
{
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    // Busy holds its port for the whole test, so an --http run on that port cannot bind.
    QTcpServer Busy;
    ASSERT_TRUE(Busy.listen(QHostAddress::LocalHost, 0));
    const QByteArray Precious = "time_ms,indicator,value,quality\n0,p1,10,good\n2000,p1,20,good\n";
    ASSERT_TRUE(WriteBytes(Path("rec.csv"), Precious));
    const QString H = QStringLiteral("--headless");
    const QString Record = QStringLiteral("--record=") + Path("rec.csv");
    const struct {
        const char* Name;
        QStringList Args;
        const char* Says;
    } Rows[] = {
        {"Exists", {Design(), H, Record, QStringLiteral("--mqtt"), Broker.Url()}, "--append"},
        {"BusyHttpPort",
         {Design(), H, Record, QStringLiteral("--append"), QStringLiteral("--http=%1").arg(Busy.serverPort()),
          QStringLiteral("--history"), Path("h.sqlite")},
         "%1"},
        {"UnusableBroker",
         {Design(), H, Record, QStringLiteral("--append"), QStringLiteral("--mqtt=mqtt://")},
         "mqtt://"},
        {"MissingReplay",
         {Design(), H, Record, QStringLiteral("--append"), QStringLiteral("--replay=none.csv")},
         "none.csv"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM), Row.Args);
        EXPECT_EQ(O.Status, 2) << O.Err.toStdString();
        // Only the BusyHttpPort row's text holds %1, which becomes the busy port number.
        EXPECT_TRUE(O.Err.contains(QString::fromUtf8(Row.Says).arg(Busy.serverPort()))) << O.Err.toStdString();
        QFile F(Path("rec.csv"));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), Precious);
        // Even with --history given, the store is not created when the start is refused over the
        // HTTP port.
        EXPECT_FALSE(QFile::exists(Path("h.sqlite")));  // nothing is made before the port is had
    }
    // --append adds the replayed rows after the old ones, later than them.
    ASSERT_TRUE(WriteBytes(Path("more.csv"), "time_ms,indicator,value,quality\n0,p1,30,good\n"));
    // more.csv starts at time 0, earlier than the old last row at 2000, and is appended by a
    // replay.
    const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM), {Design(), H, Record, QStringLiteral("--append"),
                                                                  QStringLiteral("--replay"), Path("more.csv")});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const std::optional<std::vector<TRecordingRow>> All = ReadRecording(Path("rec.csv"), Error);
    ASSERT_TRUE(All) << Error.toStdString();
    // At least the two old rows plus one replayed row.
    ASSERT_GE(All->size(), 3u);
    EXPECT_EQ(All->back().Value, 30);
    // The replayed row lands at or after 2000 ms, so appending never sends time backwards.
    EXPECT_GE(All->back().TimeMs, 2000);
}

TEST_F(PanelProgram, WriteFailuresNameTheFileAndTheFault)
{
    // /dev/full opens but every write fails for lack of space, so the recording cannot be written;
    // that ends with 2 and names the quoted path and the no-space reason.
    const TOutcome Full = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                     {Design(), QStringLiteral("--headless"), QStringLiteral("--duration=0.2"),
                                      QStringLiteral("--record"), QStringLiteral("/dev/full")});
    EXPECT_EQ(Full.Status, 2);
    EXPECT_TRUE(Full.Err.contains(QStringLiteral("«/dev/full»"))) << Full.Err.toStdString();
    EXPECT_TRUE(Full.Err.contains(QStringLiteral("нет места на диске"))) << Full.Err.toStdString();

    // A snapshot on a disk with room for less than it: a filesystem of 64 KiB of the test's own.
    QTemporaryDir Small;
    // Mounting needs root; when it fails the rest of the test is skipped.
    QProcess Mount;
    Mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), Small.path()});
    if (!Mount.waitForFinished(10000) || Mount.exitStatus() != QProcess::NormalExit || Mount.exitCode() != 0)
        GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (the test must run as root)";
    const QString Snapshot = Small.filePath(QStringLiteral("snap.png"));
    // 60 KiB of filler on the 64 KiB filesystem leaves the snapshot too little room.
    ASSERT_TRUE(WriteBytes(Small.filePath(QStringLiteral("fill")), QByteArray(60 * 1024, 'x')));
    const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                  {Design(), QStringLiteral("--headless"), QStringLiteral("--duration=0.2"),
                                   QStringLiteral("--snapshot"), Snapshot});
    // Unmounted before the checks, which do not return on failure, so the mount is gone whatever
    // they find; Small's folder is removed later at scope end.
    QProcess::execute(QStringLiteral("umount"), {Small.path()});
    // A snapshot that cannot be written ends with 1, not the 2 of the unwritable recording above.
    EXPECT_EQ(O.Status, 1);
    EXPECT_TRUE(O.Err.contains(Snapshot)) << O.Err.toStdString();
    EXPECT_TRUE(O.Err.contains(QStringLiteral("нет места на диске"))) << O.Err.toStdString();
    // The reason must be the program's own wording, with neither libpng's text nor a generic
    // unknown error.
    EXPECT_FALSE(O.Err.contains(QStringLiteral("libpng"))) << O.Err.toStdString();
    EXPECT_FALSE(O.Err.contains(QStringLiteral("неизвестная ошибка"))) << O.Err.toStdString();
}

TEST_F(PanelProgram, UnreachableOrRefusingBrokerExitsThree)
{
    TMosquittoBroker Broker;
    QString Error;
    // The broker accepts the user panel only with the password secret.
    ASSERT_TRUE(Broker.Start({{{QStringLiteral("panel"), QStringLiteral("secret")}}, false, -1}, Error))
        << Error.toStdString();
    const QString Closed = QStringLiteral("mqtt://127.0.0.1:%1").arg(ClosedPort());
    const struct {
        const char* Name;
        QString Url;
        QString Password;
        int Status;
    } Rows[] = {
        {"ClosedPort", Closed, QString(), 3},
        {"WrongPassword", Broker.Url(QStringLiteral("panel")), QStringLiteral("wrong"), 3},
        {"RightPassword", Broker.Url(QStringLiteral("panel")), QStringLiteral("secret"), 0},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The password reaches the child only through SCOPEBENCH_MQTT_PASSWORD, never on the
        // command line.
        const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                      {Design(), QStringLiteral("--headless"), QStringLiteral("--mqtt"), Row.Url,
                                       QStringLiteral("--duration"), QStringLiteral("2")},
                                      Environment(Row.Password));
        EXPECT_EQ(O.Status, Row.Status) << O.Err.toStdString();
        // Whatever the outcome, the password must not appear on stderr.
        EXPECT_FALSE(O.Err.contains(QStringLiteral("secret")));
        if (Row.Status == 3) {
            // A broker never reached or refusing the login is reported with its host.
            EXPECT_TRUE(O.Err.contains(QStringLiteral("127.0.0.1"))) << O.Err.toStdString();
        }
    }
}

// The last value row of each indicator in a recording.
std::optional<double> LastValue(const std::vector<TRecordingRow>& Rows, const QString& Id)
{
    // Rows without a value are skipped; nullopt when the indicator has none at all.
    std::optional<double> Last;
    for (const TRecordingRow& R : Rows)
        if (R.Id == Id && R.Value)
            Last = R.Value;
    return Last;
}

TEST_F(PanelProgram, LiveValuesAreRecordedAndTheSnapshotIsThePanelAtThem)
{
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    TTestPublisher Publisher;
    ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error)) << Error.toStdString();
    QProcess P;
    P.setProcessEnvironment(Environment());
    // Started without waiting, so values can be published while it runs, with QoS 1 subscriptions.
    P.start(QStringLiteral(PANEL_PROGRAM),
            {Design(), QStringLiteral("--headless"), QStringLiteral("--mqtt"), Broker.Url(), QStringLiteral("--record"),
             Path("rec.csv"), QStringLiteral("--snapshot"), Path("snap.png"), QStringLiteral("--qos"),
             QStringLiteral("1")});
    // The subscription is in place once a value comes back through the recording (flushed each second).
    const auto Recorded = [&](const QByteArray& Text) {
        QFile F(Path("rec.csv"));
        return F.open(QIODevice::ReadOnly) && F.readAll().contains(Text);
    };
    // The publish is repeated on each poll because early messages may arrive before the panel has
    // subscribed and be lost; once ",p1,1,good" is in the file, the subscription is known to be in
    // place.
    ASSERT_TRUE(WaitFor([&] { return Publisher.Publish("plant/p1", "1") && Recorded(",p1,1,good"); }));
    // p1's last two values are 20 and 30, so its filter of two should show 25.
    for (const char* V : {"10", "20", "30"})
        ASSERT_TRUE(Publisher.Publish("plant/p1", V));
    ASSERT_TRUE(Publisher.Publish("plant/p2", "{\"value\": -60.5}"));
    ASSERT_TRUE(Publisher.Publish("plant/p2", "{\"other\": 1}"));  // bad: no number at the field
    ASSERT_TRUE(Publisher.Publish("plant/p2", "{\"value\": 42.25}"));
    // Waiting for p2's last value in the file makes sure every message above was handled before
    // the run is ended.
    ASSERT_TRUE(WaitFor([&] { return Recorded(",p2,42.25,good"); }));
    P.terminate();  // SIGTERM: a clean end, as at the end of the duration
    const TOutcome O = Finish(P);
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();

    const std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(Path("rec.csv"), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    QFile Csv(Path("rec.csv"));
    ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Csv.readLine().startsWith(RecordingHeader));
    EXPECT_EQ(LastValue(*Rows, QStringLiteral("p1")), 30);
    EXPECT_EQ(LastValue(*Rows, QStringLiteral("p2")), 42.25);
    const auto Bad = std::find_if(Rows->begin(), Rows->end(), [](const TRecordingRow& R) {
        return R.Id == QLatin1String("p2") && R.Quality == TValueQuality::Bad;
    });
    // The p2 message with no number at /value must leave a Bad row rather than be dropped.
    EXPECT_NE(Bad, Rows->end());
    // s1 has no source, so nothing is recorded for it.
    EXPECT_TRUE(std::none_of(Rows->begin(), Rows->end(), [](const TRecordingRow& R) { return R.Id == "s1"; }));
    // The last disconnect is not recorded: every indicator ends good.
    EXPECT_EQ(Rows->back().Quality, TValueQuality::Good);

    // p1's filter of two averages the last two values it was fed; p2 shows its last; s1 as designed.
    const TOutcome R = RunProgram(QStringLiteral(RENDER_PROGRAM),
                                  {Design(), Path("expected.png"), QStringLiteral("--value"), QStringLiteral("p1=25"),
                                   QStringLiteral("--value"), QStringLiteral("p2=42.25")});
    // The render program draws the design with p1 at 25 and p2 at 42.25 and s1 as designed, giving
    // the picture the snapshot must equal.
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    const QImage Snapshot(Path("snap.png"));
    ASSERT_FALSE(Snapshot.isNull());
    // Both are converted to RGB888 so only pixels are compared, not the formats the files were
    // stored in.
    EXPECT_EQ(Snapshot.convertToFormat(QImage::Format_RGB888),
              QImage(Path("expected.png")).convertToFormat(QImage::Format_RGB888));

    // The recording played back drives the same path to the same picture, and ends the run.
    const TOutcome Replayed =
        RunProgram(QStringLiteral(PANEL_PROGRAM), {Design(), QStringLiteral("--headless"), QStringLiteral("--replay"),
                                                   Path("rec.csv"), QStringLiteral("--speed"), QStringLiteral("50"),
                                                   QStringLiteral("--snapshot"), Path("replayed.png")});
    // Replayed at fifty times speed, the recording ends the run by itself with exit 0 and must
    // leave the same snapshot.
    ASSERT_EQ(Replayed.Status, 0) << Replayed.Err.toStdString();
    EXPECT_EQ(QImage(Path("replayed.png")).convertToFormat(QImage::Format_RGB888),
              QImage(Path("expected.png")).convertToFormat(QImage::Format_RGB888));
}

TEST_F(PanelProgram, DurationEndsTheRunWithTheSnapshot)
{
    // No source is given, so no values arrive and the snapshot must equal the render with no
    // --value.
    const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                  {Design(), QStringLiteral("--headless"), QStringLiteral("--duration=0.5"),
                                   QStringLiteral("--snapshot"), Path("snap.png")});
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const TOutcome R = RunProgram(QStringLiteral(RENDER_PROGRAM), {Design(), Path("expected.png")});
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(QImage(Path("snap.png")).convertToFormat(QImage::Format_RGB888),
              QImage(Path("expected.png")).convertToFormat(QImage::Format_RGB888));
}

TEST_F(PanelProgram, WindowModeShowsThePanelForItsDurationWithTheSnapshot)
{
    QProcessEnvironment Env = Environment();
    // The offscreen platform lets window mode run without a display; --fullscreen is accepted here
    // because --headless is absent.
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM),
                                  {Design(), QStringLiteral("--fullscreen"), QStringLiteral("--duration=0.5"),
                                   QStringLiteral("--snapshot"), Path("snap.png")},
                                  Env);
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    const TOutcome R = RunProgram(QStringLiteral(RENDER_PROGRAM), {Design(), Path("expected.png")});
    ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(QImage(Path("snap.png")).convertToFormat(QImage::Format_RGB888),
              QImage(Path("expected.png")).convertToFormat(QImage::Format_RGB888));
}

TEST_F(PanelProgram, BrowserViewServesStateAndSnapshotWhileOffline)
{
    // The freed port is used for --http, while --mqtt points at another closed port, so every
    // sourced indicator stays offline.
    const quint16 Port = ClosedPort();
    QProcess P;
    P.setProcessEnvironment(Environment());
    P.start(QStringLiteral(PANEL_PROGRAM),
            {Design(), QStringLiteral("--headless"), QStringLiteral("--http"), QStringLiteral("127.0.0.1:%1").arg(Port),
             QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(ClosedPort())});
    THttpAnswer State;
    // Each attempt waits up to 2000 ms; polling until a 200 covers the time the program needs to
    // start listening.
    ASSERT_TRUE(WaitFor([&] {
        State = Exchange(Port, RequestHead("/state.json"), 2000);
        return State.Status == 200;
    }));
    const THttpAnswer Snapshot = Exchange(Port, RequestHead("/snapshot.png"));
    P.terminate();
    const TOutcome O = Finish(P);
    // Even when ended by SIGTERM, a run whose broker was never reached exits 3.
    EXPECT_EQ(O.Status, 3) << O.Err.toStdString();  // the broker was never there
    EXPECT_TRUE(O.Out.contains(QStringLiteral("Панель в браузере: http://127.0.0.1:%1/\n").arg(Port)))
        << O.Out.toStdString();

    // The indicators come back in design order: p1, p2, s1.
    const QJsonArray Items = QJsonDocument::fromJson(State.Body).object().value(QStringLiteral("indicators")).toArray();
    ASSERT_EQ(Items.size(), 3) << State.Body.toStdString();
    EXPECT_EQ(Items[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("p1"));
    // p1 has a source but no broker, hence offline.
    EXPECT_EQ(Items[0].toObject().value(QStringLiteral("quality")).toString(), QStringLiteral("offline"));
    EXPECT_TRUE(Items[2].toObject().value(QStringLiteral("quality")).isNull());  // no source, no quality
    // s1 has no quality but still carries a number as its value.
    EXPECT_TRUE(Items[2].toObject().value(QStringLiteral("value")).isDouble());
    ASSERT_EQ(Snapshot.Status, 200);
    const QImage Picture = QImage::fromData(Snapshot.Body, "PNG");
    // The served snapshot has the full picture size set in SetUp.
    EXPECT_EQ(Picture.size(), QSize(700, 200));
}

}  // namespace

namespace {

TEST_F(PanelProgram, HistoryKeepsEveryValueAndAStoreItCannotUseCostsOnlyTheHistory)
{
    QFile Rec(Path("rec.csv"));
    ASSERT_TRUE(Rec.open(QIODevice::WriteOnly));
    // Six rows: p1 at 10, 11 and 12; p2 at 20.5, a stale row with an empty value, then -3.
    Rec.write("time_ms,indicator,value,quality\n0,p1,10,good\n5,p2,20.5,good\n10,p1,11,good\n15,p1,12,good\n"
              "20,p2,,stale\n25,p2,-3,good\n");
    Rec.close();
    QProcessEnvironment Env = Environment();
    // A data folder inside this test's own folder, so where default history lands, or does not,
    // can be checked under Path("data").
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
    const QStringList Replay = {Design(),        QStringLiteral("--headless"), QStringLiteral("--replay"),
                                Path("rec.csv"), QStringLiteral("--speed"),    QStringLiteral("50")};

    TOutcome O = RunProgram(QStringLiteral(PANEL_PROGRAM), Replay + QStringList{"--history", Path("h.sqlite")}, Env);
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    QString Error;
    // Opens the store the replay just wrote; ReadRows passes each kept row to the callback, which
    // collects id and value.
    auto Store = OpenHistoryStore({Path("h.sqlite"), "panel.scope", true}, Error);
    ASSERT_TRUE(Store) << Error.toStdString();
    std::vector<std::pair<QString, std::optional<double>>> Kept;
    ASSERT_TRUE(Store->ReadRows(
        {},
        [&](const THistoryRow& R) {
            Kept.emplace_back(R.Id, R.Value);
            return true;
        },
        Error));
    // Kept at the wall clock's milliseconds, which a fast replay shares between indicators: each
    // indicator's rows in their order.
    std::stable_sort(Kept.begin(), Kept.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    using TKept = std::vector<std::pair<QString, std::optional<double>>>;
    // stable_sort by id alone keeps each indicator's rows in stored order even where they share a
    // millisecond; the stale row is kept with no value, so history holds every row, not just good
    // ones.
    EXPECT_EQ(Kept, (TKept{{"p1", 10}, {"p1", 11}, {"p1", 12}, {"p2", 20.5}, {"p2", std::nullopt}, {"p2", -3}}));

    // A replay keeps nothing unless asked to; a live run keeps its design's own file.
    O = RunProgram(QStringLiteral(PANEL_PROGRAM), Replay, Env);
    // This replay has no --history, and afterwards no data/scopebench folder may exist.
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("data/scopebench")));
    O = RunProgram(QStringLiteral(PANEL_PROGRAM), {Design(), "--headless", "--duration=0.3"}, Env);
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    // The live run leaves exactly one file matching the pattern in data/scopebench/history.
    EXPECT_EQ(QDir(Path("data/scopebench/history")).entryList({"panel-????????.sqlite"}).size(), 1);
    // --history none turns off the default store and the run still succeeds.
    O = RunProgram(QStringLiteral(PANEL_PROGRAM), {Design(), "--headless", "--duration=0.3", "--history", "none"},
                   QProcessEnvironment(Env));
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();

    // A damaged store: the values still show, the reason names the file, the file stays as it was.
    QFile Damaged(Path("bad.sqlite"));
    ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of 'z' are not a SQLite file, so the store cannot be opened.
    Damaged.write(QByteArray(4096, 'z'));
    Damaged.close();
    O = RunProgram(QStringLiteral(PANEL_PROGRAM),
                   Replay + QStringList{"--history", Path("bad.sqlite"), "--snapshot", Path("snap.png")}, Env);
    // The unusable store costs only the history: the run still ends with 0 and writes its
    // snapshot.
    ASSERT_EQ(O.Status, 0) << O.Err.toStdString();
    EXPECT_TRUE(O.Err.contains(Path("bad.sqlite")) && O.Err.contains(QStringLiteral("повреждён")))
        << O.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("snap.png")));
    QFile Again(Path("bad.sqlite"));
    ASSERT_TRUE(Again.open(QIODevice::ReadOnly));
    // The damaged file is neither repaired nor replaced.
    EXPECT_EQ(Again.readAll(), QByteArray(4096, 'z'));
}

}  // namespace
