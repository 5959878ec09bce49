/*
 * Tests TFeed replaying CSV recordings into a panel of indicators and telling its listeners each
 * value. It covers the zone a value falls in, the filtered values and times the listeners hear,
 * what a failed start leaves running, recording the feed to a file, and when an MQTT source is
 * made. The fixture builds one panel and feed per test and plays recordings at a thousand times
 * their speed. Tests wait with WaitFor until OnFinished or another condition is met.
 */
#include "LiveWait.h"
#include "design/DesignFile.h"
#include "graphics/TImage.h"
#include "live/Feed.h"
#include "live/FedZone.h"
#include "live/SourceKinds.h"
#include "panel/Panel.h"
#include "support/TestPictures.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every indicator sits at left 10 at the given top. A switch gets a range of 0..1, other kinds
// -100..100 with the bounds the zone test traces. A sourced indicator reads topic "t/" plus its
// id.
TIndicatorDesign Indicator(const char* Id, TScopeKind Kind, int Top, TValueControl Mode, int Filter, bool Sourced)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = Kind;
    D.Left = 10;
    D.Top = Top;
    D.Range = Kind == skSwitch ? TScopeRange{0, 1, 0, 0, 0, 0} : TScopeRange{-100, 100, -50, -80, 50, 80};
    D.Mode = Mode;
    D.Filter = Filter;
    if (Sourced)
        D.Source = TSourceDesign{QStringLiteral("t/") + D.Id, QString(), 0};
    return D;
}

// What a listener was told, kept by value.
struct TTold {
    QString Id;
    std::optional<double> Value;
    std::optional<long double> Filtered;
    TFedZone Zone;
    qint64 RunMs;
    qint64 WallMs;
};

class TRecorder : public TFeedListener {
public:
    void Taken(const TFedEvent& E) override
    {
        Told.push_back({E.Event.Id, E.Event.Value, E.Filtered, E.Zone, E.Event.RunMs, E.Event.WallMs});
    }
    void LinkChanged(const QString& Source, const TLinkStatus& Status) override { Links.push_back({Source, Status}); }

    std::vector<TTold> Told;
    std::vector<std::pair<QString, TLinkStatus>> Links;
};

// A panel of w (a line under threshold control), o (a line with no control, filter 3), k (a
// switch) and s (a line with no source), and a feed on it.
class Feed : public ::testing::Test {
protected:
    // The picture and the control are both 300 by 340, leaving room for the four indicators
    // stacked at tops 10, 90, 170 and 250. The feed is built after the indicators are added, and
    // then the recorder is registered.
    void SetUp() override
    {
        Image.Picture().AssignImage(SmoothPicture(300, 340));
        Image.SetWidth(300);
        Image.SetHeight(340);
        Panel = std::make_unique<TPanel>(Image);
        for (const TIndicatorDesign& D :
             {Indicator("w", skLine, 10, vcThreshold, 0, true), Indicator("o", skLine, 90, vcOff, 3, true),
              Indicator("k", skSwitch, 170, vcThreshold, 0, true), Indicator("s", skLine, 250, vcThreshold, 0, false)})
            ASSERT_TRUE(Panel->Add(D));
        TheFeed = std::make_unique<TFeed>(*Panel);
        TheFeed->AddListener(&Listener);
    }
    // Members are destroyed in reverse order, so the recorder would go before the feed that holds
    // a pointer to it. Resetting the feed first ends it while the listener and panel still exist.
    void TearDown() override { TheFeed.reset(); }

    // Writes the header row and Rows into the test's temporary folder and returns the path.
    QString Recording(const char* Name, const QByteArray& Rows)
    {
        const QString File = Dir.filePath(QString::fromLatin1(Name));
        QFile F(File);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QByteArray("time_ms,indicator,value,quality\n") + Rows);
        return File;
    }
    bool Play(const QString& File, QString& Error)
    {
        TFeedOptions O;
        O.Replay = File;
        // At speed 1000 a row's time_ms passes in a thousandth of the time; a speed of 0.5 is
        // refused below.
        O.Speed = 1000;
        return TheFeed->Start(O, Error);
    }

    QTemporaryDir Dir;
    TImage Image;
    std::unique_ptr<TPanel> Panel;
    std::unique_ptr<TFeed> TheFeed;
    TRecorder Listener;
};

// For w, 10 and -10 are positive and negative, ±60 warning, 90 alarm, and anything past ±100 off.
// o has no control, so even 500 gives None. The switch k is positive at exactly 0 or 1 and an
// error otherwise.
TEST_F(Feed, ZonesAreTheControlsForLinesAndRingsAndTheErrorStateForASwitch)
{
    struct TCase {
        const char* Id;
        long double X;
        TFedZone Zone;
    } const Cases[] = {
        {"w", 10, TFedZone::Positive}, {"w", -10, TFedZone::Negative}, {"w", 60, TFedZone::Warning},
        {"w", -60, TFedZone::Warning}, {"w", 90, TFedZone::Alarm},     {"w", 100.5, TFedZone::Off},
        {"w", -101, TFedZone::Off},    {"o", 60, TFedZone::None},      {"o", 500, TFedZone::None},
        {"k", 0, TFedZone::Positive},  {"k", 1, TFedZone::Positive},   {"k", -1, TFedZone::Error},
        {"k", 1.5, TFedZone::Error},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FedZoneOf(*Panel->Find(QString::fromLatin1(C.Id)), C.X), C.Zone) << C.Id << " " << double(C.X);
}

// Every value reaches the listeners with the indicator's own filter's output and its zone, however
// few are painted; qualities come with none, and an indicator with no source is never fed.
TEST_F(Feed, ListenersHearEveryValueFilteredWithItsZoneAndTheRowsTime)
{
    // 300 rows for o at times 1..300 ms, each with a value equal to its time. Then come one row
    // each for w, a w row with no value, k and s.
    QByteArray Rows;
    for (int I = 1; I <= 300; ++I)
        Rows += QByteArray::number(I) + ",o," + QByteArray::number(I) + ",good\n";
    Rows += "400,w,90,good\n400,w,,stale\n500,k,-1,good\n600,s,5,good\n";
    QString Error;
    const qint64 Before = QDateTime::currentMSecsSinceEpoch();
    bool Finished = false;
    TheFeed->OnFinished = [&] { Finished = true; };
    ASSERT_TRUE(Play(Recording("flood.csv", Rows), Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Finished; }));
    const qint64 After = QDateTime::currentMSecsSinceEpoch();
    // 304 rows give 304 events, one per row, including the row of s, which has no source.
    ASSERT_EQ(Listener.Told.size(), 304u);

    // The filter of 3 over the first values, then the running mean of the last three.
    const long double Expected[] = {1 / 3.0L, 1.0L, 2.0L, 3.0L};
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Listener.Told[std::size_t(I)].Filtered, Expected[I]) << I;
    for (std::size_t I = 0; I < 300; ++I) {
        EXPECT_EQ(Listener.Told[I].Zone, TFedZone::None);
        EXPECT_EQ(Listener.Told[I].RunMs, qint64(I) + 1);
        EXPECT_GE(Listener.Told[I].WallMs, Before);
        EXPECT_LE(Listener.Told[I].WallMs, After);
    }
    const TTold& Alarm = Listener.Told[300];
    // w has filter 0, so 90 passes unchanged and lands in the alarm zone.
    EXPECT_EQ(Alarm.Filtered, 90);
    EXPECT_EQ(Alarm.Zone, TFedZone::Alarm);
    // The stale row carries no value, so nothing is filtered and there is no zone.
    EXPECT_EQ(Listener.Told[301].Filtered, std::nullopt);
    EXPECT_EQ(Listener.Told[301].Zone, TFedZone::None);
    EXPECT_EQ(Listener.Told[302].Zone, TFedZone::Error);
    EXPECT_EQ(Listener.Told[303].Id, QStringLiteral("s"));
    EXPECT_EQ(Listener.Told[303].Filtered, std::nullopt);

    // Only now is the panel painted. o shows the last filtered value, (298+299+300)/3 = 299; w
    // keeps the stale quality of its last row; s was never set to 5. The feed's state for w keeps
    // 90, though a valueless row came after it.
    TheFeed->PaintPending();
    EXPECT_EQ(Panel->Find(QStringLiteral("o"))->Value(), 299);
    EXPECT_EQ(Panel->Quality(QStringLiteral("w")), TValueQuality::Stale);
    EXPECT_NE(Panel->Find(QStringLiteral("s"))->Value(), 5);
    EXPECT_EQ(TheFeed->State(QStringLiteral("w"))->Last, 90);
    EXPECT_FALSE(TheFeed->State(QStringLiteral("s")));
    EXPECT_TRUE(TheFeed->Failures().isEmpty());
}

// The long recording's second row, at 600000 ms, is ten minutes away even at speed 1000. So the
// first source keeps running while later starts fail: one for a missing file, with its path in the
// error, and one for speed 0.5. Stop then drops the state.
TEST_F(Feed, AStartThatFailsLeavesWhatRanRunning)
{
    QString Error;
    const QString Long = Recording("long.csv", "0,w,1,good\n600000,w,2,good\n");
    ASSERT_TRUE(Play(Long, Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Listener.Told.size() == 1; }));
    EXPECT_EQ(Panel->Quality(QStringLiteral("o")), TValueQuality::Offline);  // not in the recording yet

    const QString Missing = Dir.filePath(QStringLiteral("missing.csv"));
    EXPECT_FALSE(Play(Missing, Error));
    EXPECT_TRUE(Error.contains(Missing)) << Error.toStdString();
    TFeedOptions Slow;
    Slow.Replay = Long;
    Slow.Speed = 0.5;
    EXPECT_FALSE(TheFeed->Start(Slow, Error));
    ASSERT_EQ(TheFeed->Sources().size(), 1u);
    EXPECT_TRUE(TheFeed->Sources()[0]->Running());

    TheFeed->Stop();
    EXPECT_FALSE(TheFeed->Active());
    EXPECT_FALSE(TheFeed->State(QStringLiteral("w")));
    // Nothing runs: a rebound panel is drawn as designed.
    TheFeed->Rebind();
    EXPECT_EQ(Panel->Quality(QStringLiteral("o")), TValueQuality::Good);
}

// The listener is removed before playing, so only the file sees the rows. Each row starts with a
// time, so only its end is compared. The trailing newline gives split a fourth, empty element
// after the header, w and k.
TEST_F(Feed, ARecordingOfTheFeedHasItsRowsAndARemovedListenerHearsNoMore)
{
    QString Error;
    const QString Out = Dir.filePath(QStringLiteral("again.csv"));
    ASSERT_TRUE(TheFeed->StartRecording(Out, Error)) << Error.toStdString();
    TheFeed->RemoveListener(&Listener);
    bool Finished = false;
    TheFeed->OnFinished = [&] { Finished = true; };
    ASSERT_TRUE(Play(Recording("in.csv", "0,w,1,good\n5,s,2,good\n10,k,,bad\n"), Error));
    ASSERT_TRUE(WaitFor([&] { return Finished; }));
    ASSERT_TRUE(TheFeed->StopRecording(Error)) << Error.toStdString();
    EXPECT_TRUE(Listener.Told.empty());
    QFile F(Out);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = F.readAll().split('\n');
    // The header and the rows of indicators with a source; s has none.
    ASSERT_EQ(Lines.size(), 4);
    EXPECT_TRUE(Lines[1].endsWith(",w,1,good"));
    EXPECT_TRUE(Lines[2].endsWith(",k,,bad"));
}

// Default options make no source, even for an indicator with a topic. Naming a broker endpoint
// makes one source, named by host and port.
TEST(SourceKinds, MqttIsAKindAndMakesASourceOnlyWhenTheRunNamesABroker)
{
    bool Mqtt = false;
    for (const TSourceKind& K : SourceKinds())
        Mqtt = Mqtt || QString::fromLatin1(K.Name) == QStringLiteral("mqtt");
    EXPECT_TRUE(Mqtt);
    TIndicatorDesign D;
    D.Source = TSourceDesign{QStringLiteral("a/b"), QString(), 0};
    TValueSources Sources;
    QString Error;
    ASSERT_TRUE(MakeSources({D}, TFeedOptions{}, Sources, Error));
    EXPECT_TRUE(Sources.empty());
    TFeedOptions O;
    O.Mqtt = TMqttOptions{};
    O.Mqtt->Endpoint = *ParseMqttUrl(QStringLiteral("mqtt://127.0.0.1:1883"), Error);
    ASSERT_TRUE(MakeSources({D}, O, Sources, Error));
    ASSERT_EQ(Sources.size(), 1u);
    EXPECT_EQ(Sources[0]->Name(), QStringLiteral("127.0.0.1:1883"));
}

}  // namespace
