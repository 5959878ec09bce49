/*
 * Tests the driver that carries live events onto a panel's indicators. The fixture builds a 260 by
 * 240 picture with three line indicators, counts every picture change the panel reports, and wraps
 * the panel in a driver. Each test feeds events made by the helpers through Apply, then turns the
 * event loop with WaitFor or RunEvents, because painting is throttled and happens later. The
 * checks cover which indicators get bound, the filter seeing every value while only the latest is
 * painted, PaintPending, the OnShown hook, and qualities reaching both the panel and a recording.
 */
#include "LiveWait.h"
#include "design/DesignFile.h"
#include "graphics/TImage.h"
#include "live/LiveClock.h"
#include "live/PanelDriver.h"
#include "live/recording/RecordingReader.h"
#include "live/recording/RecordingWriter.h"
#include "panel/Panel.h"
#include "support/TestPictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sourced gives the indicator a source topic of "t/" plus its id; only indicators with a source
// are bound by the driver.
TIndicatorDesign Line(const char* Id, int Top, int Filter, bool Sourced)
{
    TIndicatorDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Kind = skLine;
    D.Left = 10;
    D.Top = Top;
    D.Range = {-100, 100, -50, -80, 50, 80};
    D.Filter = Filter;
    if (Sourced)
        D.Source = TSourceDesign{QStringLiteral("t/") + D.Id, QString(), 0};
    return D;
}

// A good value stamped with the live clock; Turned marks that its quality changed as well, as a
// first value after offline does.
TLiveEvent Value(const char* Id, double V, bool Turned = false)
{
    TLiveEvent E;
    E.Id = QString::fromLatin1(Id);
    E.Value = V;
    E.Quality = TValueQuality::Good;
    E.QualityChanged = Turned;
    E.TimeMs = LiveNowMs();
    return E;
}

// A quality-only event: no value is set, only the new quality flagged as changed.
TLiveEvent Quality(const char* Id, TValueQuality Q)
{
    TLiveEvent E;
    E.Id = QString::fromLatin1(Id);
    E.Quality = Q;
    E.QualityChanged = true;
    E.TimeMs = LiveNowMs();
    return E;
}

// A panel of a filtered indicator f (filter 3), a plain one p, and s with no source.
class PanelDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image.Picture().AssignImage(SmoothPicture(260, 240));
        Image.SetWidth(260);
        Image.SetHeight(240);
        Panel = std::make_unique<TPanel>(Image);
        // A fatal ASSERT here ends SetUp, and gtest then skips the test body.
        for (const TIndicatorDesign& D : {Line("f", 10, 3, true), Line("p", 90, 0, true), Line("s", 170, 0, false)})
            ASSERT_TRUE(Panel->Add(D));
        // Changes is how the tests tell whether a paint reached the picture.
        Panel->OnPictureChange = [this](const TRect&) { ++Changes; };
        Driver = std::make_unique<TPanelDriver>(*Panel);
    }

    TImage Image;
    std::unique_ptr<TPanel> Panel;
    std::unique_ptr<TPanelDriver> Driver;
    int Changes = 0;
};

TEST_F(PanelDriver, BindsOnlyIndicatorsWithASourceAndLeavesTheOthersAlone)
{
    const std::vector<TLiveBinding> B = Driver->Bindings();
    ASSERT_EQ(B.size(), 2u);
    EXPECT_EQ(B[0].Id, QStringLiteral("f"));
    EXPECT_EQ(B[1].Topic, QStringLiteral("t/p"));
    // s has no source, so the driver holds no quality for it at all.
    EXPECT_FALSE(Driver->Quality(QStringLiteral("s")));
    Driver->SetOffline();
    // Only the two bound indicators go offline; s keeps the panel's Good.
    EXPECT_EQ(Driver->NotGood(), 2);
    EXPECT_EQ(Panel->Quality(QStringLiteral("f")), TValueQuality::Offline);
    EXPECT_EQ(Panel->Quality(QStringLiteral("s")), TValueQuality::Good);
    const long double Before = Panel->Find(QStringLiteral("s"))->Value();
    // Events for an unbound indicator change neither its value nor its quality, even after the
    // event loop runs.
    Driver->Apply(Value("s", 42));
    Driver->Apply(Quality("s", TValueQuality::Bad));
    RunEvents(50);
    EXPECT_EQ(Panel->Find(QStringLiteral("s"))->Value(), Before);
    EXPECT_EQ(Panel->Quality(QStringLiteral("s")), TValueQuality::Good);
}

TEST_F(PanelDriver, AFloodFeedsTheFilterEveryValueAndPaintsOnlyTheLatest)
{
    TCustomScope& F = *Panel->Find(QStringLiteral("f"));
    for (int I = 1; I <= 10000; ++I) {
        Driver->Apply(Value("f", I));
        Driver->Apply(Value("p", -I));
    }
    // Nothing was painted inside Apply, and one value per indicator waits, however many came.
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Driver->Waiting(), 2);
    // f has a filter window of 3, and a full window shows every value passed through it.
    EXPECT_EQ(F.FilterCount(), 3);  // the window is full: every value went through it
    ASSERT_TRUE(WaitFor([&] { return Driver->Waiting() == 0; }));
    // The shown value is the mean of the last three values: (9998 + 9999 + 10000) / 3 = 9999.
    EXPECT_EQ(F.Value(), (9998 + 9999 + 10000) / 3.0L);
    // p has no filter, so it shows the last value as given.
    EXPECT_EQ(Panel->Find(QStringLiteral("p"))->Value(), -10000);
    EXPECT_GT(Changes, 0);
}

TEST_F(PanelDriver, PaintPendingShowsWhatWaitsAtOnce)
{
    Driver->Apply(Value("p", 12.5));
    ASSERT_EQ(Driver->Waiting(), 1);
    Driver->PaintPending();
    EXPECT_EQ(Driver->Waiting(), 0);
    EXPECT_EQ(Panel->Find(QStringLiteral("p"))->Value(), 12.5);
    RunEvents(40);  // the throttle's paint, if it still fires, finds nothing to show
    EXPECT_EQ(Panel->Find(QStringLiteral("p"))->Value(), 12.5);
}

// The hook the live figures time by: told once per paint, after the picture holds the value and
// its change is reported, and never from inside Apply.
TEST_F(PanelDriver, ToldOfEachPaintOnceThePictureHoldsTheValue)
{
    struct TTold {
        QString Id;
        long double Value;
        int Changes;
    };
    std::vector<TTold> Told;
    Driver->OnShown = [&](const QString& Id) { Told.push_back({Id, Panel->Find(Id)->Value(), Changes}); };
    for (int I = 1; I <= 1000; ++I)
        Driver->Apply(Value("p", I));
    EXPECT_TRUE(Told.empty());
    ASSERT_TRUE(WaitFor([&] { return Driver->Waiting() == 0; }));
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].Id, QStringLiteral("p"));
    // Of 1000 values only the last was painted, and the hook was told once.
    EXPECT_EQ(Told[0].Value, 1000);
    EXPECT_GT(Told[0].Changes, 0);
    Driver->Apply(Value("p", 7));
    Driver->PaintPending();
    ASSERT_EQ(Told.size(), 2u);
    EXPECT_EQ(Told[1].Value, 7);
    // PaintPending paints at once, and the hook sees a later change count, so the change is
    // reported before the hook runs.
    EXPECT_GT(Told[1].Changes, Told[0].Changes);
}

TEST_F(PanelDriver, QualitiesReachThePanelAndEveryRowTheRecording)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TRecordingWriter Writer;
    QString Error;
    ASSERT_TRUE(Writer.Open(Dir.filePath(QStringLiteral("r.csv")), Error)) << Error.toStdString();
    Driver->SetRecording(&Writer);
    Driver->SetOffline();
    // Taken after SetOffline, so this value also turns the quality and is recorded as a row.
    Driver->Apply(Value("p", 1, true));
    Driver->Apply(Quality("p", TValueQuality::Stale));
    EXPECT_EQ(Panel->Quality(QStringLiteral("p")), TValueQuality::Stale);
    Driver->Apply(Value("p", 2, true));
    Driver->Apply(Value("s", 3));  // no source: no row
    // The driver's own quality turns Good on Apply; the panel's look waits for the paint.
    EXPECT_EQ(Driver->Quality(QStringLiteral("p")), TValueQuality::Good);
    // The look turns good with the value's paint, throttled with it.
    Driver->PaintPending();
    EXPECT_EQ(Panel->Quality(QStringLiteral("p")), TValueQuality::Good);
    // After the paint only f is still offline; s was never counted.
    EXPECT_EQ(Driver->NotGood(), 1);
    ASSERT_TRUE(Writer.Close(Error)) << Error.toStdString();
    const auto Rows = ReadRecording(Dir.filePath(QStringLiteral("r.csv")), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    // Rows in order: value 1, the Stale quality, value 2; the event for s added none.
    ASSERT_EQ(Rows->size(), 3u);
    EXPECT_EQ((*Rows)[0].Value, 1);
    EXPECT_EQ((*Rows)[1].Quality, TValueQuality::Stale);
    EXPECT_EQ((*Rows)[2].Value, 2);
}

}  // namespace

// Retained values at start on indicators stacked deep: shown in one composition, each told once the
// picture holds it, rather than each repainting every one over it.
TEST(PanelDriverDeep, ValuesWaitingOnADeepStackAreShownAtOnce)
{
    TImage Image;
    Image.Picture().AssignImage(SmoothPicture(260, 240));
    Image.SetWidth(260);
    Image.SetHeight(240);
    TPanel Panel(Image);
    std::vector<std::string> Ids;
    for (int I = 0; I < 20; ++I) {
        Ids.push_back("d" + std::to_string(I));
        // Each indicator sits one pixel right and one down from the last, so all 20 overlap in a
        // deep stack.
        TIndicatorDesign D = Line(Ids.back().c_str(), 10 + I, 0, true);
        D.Left = 10 + I;
        ASSERT_TRUE(Panel.Add(D));
    }
    TPanelDriver Driver(Panel);
    // Every indicator starts offline, so each first value turns its quality.
    Driver.SetOffline();
    int Changes = 0;
    Panel.OnPictureChange = [&](const TRect&) { ++Changes; };
    std::vector<QString> Told;
    Driver.OnShown = [&](const QString& Id) {
        EXPECT_EQ(Panel.Quality(Id), TValueQuality::Good);
        EXPECT_GT(Changes, 0) << "told before the picture changed";
        // Waiting is 0 each time the hook runs, so the whole batch was composed before any
        // indicator was told.
        EXPECT_EQ(Driver.Waiting(), 0) << "shown one at a time";
        Told.push_back(Id);
    };
    for (int I = 0; I < 20; ++I)
        Driver.Apply(Value(Ids[std::size_t(I)].c_str(), I, true));
    ASSERT_TRUE(WaitFor([&] { return Driver.Waiting() == 0; }));
    EXPECT_EQ(Told.size(), 20u);
    EXPECT_EQ(Driver.NotGood(), 0);
    EXPECT_EQ(Panel.Find(QStringLiteral("d19"))->Value(), 19);
}
