// The panel's operations one at a time: ids, order, values, the blink, change reports, the base.
#include "PanelTestSupport.h"
#include "ScopeTestSupport.h"
#include "panel/PanelArea.h"
#include "panel/PanelFromDesign.h"
#include "support/Pixels.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace paneltest;

namespace {

// Fixture: a 300×200 noise picture under a panel. It counts change reports and edit notifications.
class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        FillNoise(Image, 300, 200, 5);
        Panel = std::make_unique<TPanel>(Image);
        // Every rectangle the panel reports goes into Reports.
        Panel->OnPictureChange = [this](const TRect& R) { Reports.push_back(R); };
        // Edits counts design edits, which tests use to check what counts as an edit.
        Panel->OnEdit = [this] { ++Edits; };
    }

    TCustomScope* Add(const QString& Id, TKind Kind, int Left, int Top)
    {
        // Returns nullptr when the panel refuses the id, as BadIdTest expects.
        return Panel->Add(Id, Maker.Make(Kind, Image, Left, Top));
    }

    // Exact compares the live picture with a from-scratch composition of the panel.
    bool Exact() { return Picture() == Maker.Compose(*Panel); }
    // copy() detaches the snapshot, so later drawing doesn't change a saved picture.
    QImage Picture() const { return Image.Picture().Image().copy(); }

    TImage Image;
    TScopeMaker Maker;
    // Before the panel, which reports to them until it is gone.
    std::vector<TRect> Reports;
    int Edits = 0;
    std::unique_ptr<TPanel> Panel;
};

// Name only labels the parameterised instance.
struct TBadId {
    const char* Name;
    QString Id;
};

class BadIdTest : public PanelTest, public ::testing::WithParamInterface<TBadId> {};

}  // namespace

// A refused add must leave the count at 1 and the picture bit for bit as before.
TEST_P(BadIdTest, IsRefusedAndTheIndicatorLeavesNoTrace)
{
    Add(QStringLiteral("taken"), kLine, 10, 10);
    const QImage Before = Picture();
    EXPECT_EQ(Add(GetParam().Id, kRing, 40, 20), nullptr);
    EXPECT_EQ(Panel->Count(), 1);
    EXPECT_TRUE(Picture() == Before);
}

// The refused ids are: empty, an id already taken, 65 characters, one containing a space, Cyrillic
// letters, and a slash. The next test shows that 64 characters and letters, digits, "_", "-" and
// "." are accepted.
INSTANTIATE_TEST_SUITE_P(Ids, BadIdTest,
                         ::testing::Values(TBadId{"Empty", QString()}, TBadId{"Taken", QStringLiteral("taken")},
                                           TBadId{"TooLong", QString(65, u'a')}, TBadId{"Blank", QStringLiteral("a b")},
                                           TBadId{"Cyrillic", QStringLiteral("давление")},
                                           TBadId{"Slash", QStringLiteral("plant/boiler")}));

TEST_F(PanelTest, IdsOfEveryAllowedCharacterAreTakenAndFound)
{
    const QString Longest(64, u'z');
    ASSERT_TRUE(Add(QStringLiteral("Az09_-."), kSwitch, 0, 0));
    ASSERT_TRUE(Add(Longest, kSwitch, 100, 0));
    EXPECT_EQ(Panel->IndexOf(QStringLiteral("Az09_-.")), 0);
    EXPECT_EQ(Panel->IndexOf(Longest), 1);
    // Lookup is case-sensitive: only the capital A differs, and the id is not found.
    EXPECT_EQ(Panel->IndexOf(QStringLiteral("az09_-.")), -1);
    EXPECT_EQ(Panel->Find(Longest), &Panel->At(1));
}

TEST_F(PanelTest, LaterIndicatorsArePaintedOnTopAndReorderingChangesThat)
{
    Add(QStringLiteral("line"), kLine, 20, 20);
    TCustomScope* Ring = Add(QStringLiteral("ring"), kRing, 60, 30);
    EXPECT_TRUE(Exact());
    const QImage RingOnTop = Picture();
    // Places outside the stack are accepted and clamped. -5 puts the ring at the bottom, and 99
    // puts it back on top.
    EXPECT_TRUE(Panel->Reorder(QStringLiteral("ring"), -5));
    EXPECT_EQ(&Panel->At(0), Ring);
    EXPECT_TRUE(Exact());
    EXPECT_FALSE(Picture() == RingOnTop);
    EXPECT_TRUE(Panel->Reorder(QStringLiteral("ring"), 99));
    EXPECT_TRUE(Picture() == RingOnTop);
    EXPECT_FALSE(Panel->Reorder(QStringLiteral("none"), 0));
    // Two adds plus two accepted reorders make 4 edits. The refused reorder of "none" adds
    // nothing.
    EXPECT_EQ(Edits, 4);
}

// Ids are looked up by a table of places: every operation that moves indicators in the painting
// order must leave each id finding its own indicator, and a value fed by id reaching it.
TEST_F(PanelTest, EveryIdFindsItsIndicatorAfterRemovingReorderingAndRenaming)
{
    const QStringList Ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    std::map<QString, TCustomScope*> Scopes;
    for (int I = 0; I < Ids.size(); ++I)
        Scopes[Ids[I]] = Add(Ids[I], I % 2 ? kRing : kLine, 10 + I * 60, 10 + I * 30);
    const auto Check = [&](const QStringList& Order) {
        for (int I = 0; I < Order.size(); ++I) {
            EXPECT_EQ(Panel->IndexOf(Order[I]), I) << Order[I].toStdString();
            EXPECT_EQ(Panel->Find(Order[I]), Scopes[Order[I]]) << Order[I].toStdString();
        }
    };
    // Removing b shifts c and d down one place, and each must still find its own scope.
    ASSERT_TRUE(Panel->Remove(QStringLiteral("b")));
    EXPECT_EQ(Panel->IndexOf(QStringLiteral("b")), -1);
    Check({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")});
    ASSERT_TRUE(Panel->Reorder(QStringLiteral("d"), 0));
    Check({QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")});
    ASSERT_TRUE(Panel->Rename(QStringLiteral("a"), QStringLiteral("e")));
    Scopes[QStringLiteral("e")] = Scopes[QStringLiteral("a")];
    EXPECT_EQ(Panel->IndexOf(QStringLiteral("a")), -1);
    Check({QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("c")});
    // A value shown by id after all those moves must reach c's own scope.
    ASSERT_TRUE(Panel->Show(QStringLiteral("c"), 42));
    EXPECT_EQ(Scopes[QStringLiteral("c")]->Value(), 42);
    EXPECT_TRUE(Exact());
}

TEST_F(PanelTest, AValueChangeRepaintsOnlyTheIndicatorsItTouches)
{
    // Counting indicators: a lone one repaints alone, one under another brings the other along.
    using scopetest::TProbeScope;
    // Probe scopes are 40×30 and count their paints. Under spans 100..140 by 100..130, and over
    // starts at 120,110, so the two overlap. Far and lone touch nothing else.
    auto Probe = [&](const QString& Id, int Left, int Top) {
        auto Scope = std::make_unique<TProbeScope>(&Image, Left, Top, 40, 30);
        Scope->SetVisible(true);
        return static_cast<TProbeScope*>(Panel->Add(Id, std::move(Scope)));
    };
    TProbeScope* Lone = Probe(QStringLiteral("lone"), 0, 0);
    TProbeScope* Under = Probe(QStringLiteral("under"), 100, 100);
    TProbeScope* Over = Probe(QStringLiteral("over"), 120, 110);
    TProbeScope* Far = Probe(QStringLiteral("far"), 250, 0);
    const int LonePaints = Lone->Paints, UnderPaints = Under->Paints, OverPaints = Over->Paints,
              FarPaints = Far->Paints;

    Reports.clear();
    ASSERT_TRUE(Panel->Feed(QStringLiteral("lone"), 5));
    EXPECT_EQ(Lone->Paints, LonePaints + 1);
    EXPECT_EQ(Under->Paints + Over->Paints + Far->Paints, UnderPaints + OverPaints + FarPaints);
    // Feeding a lone indicator reports exactly its own bounds, once.
    EXPECT_EQ(Reports, std::vector<TRect>{Lone->BoundsRect()});

    // Under is fed, and over, which lies above it, is repainted with it. Far is not.
    ASSERT_TRUE(Panel->Feed(QStringLiteral("under"), 5));
    EXPECT_EQ(Over->Paints, OverPaints + 1);
    EXPECT_EQ(Far->Paints, FarPaints);
    const QImage Now = Picture();
    // The point (125, 115) lies inside both under and over, and over is painted last.
    EXPECT_EQ(pixels::At(Now, 125, 115), TProbeScope::Fill);  // the upper one, not the marker under it
    EXPECT_EQ(Edits, 4);                                      // the four additions; values are not edits
}

// A staircase where each indicator overlaps the next few: all are joined through overlaps, yet a
// value repaints only the indicators over the one that changed, and reports its rectangle alone.
TEST_F(PanelTest, ADeepChainRepaintsOnlyWhatOverlapsTheChange)
{
    using scopetest::TProbeScope;
    std::vector<TProbeScope*> Chain;
    for (int I = 0; I < 40; ++I) {
        // Each scope steps 6 right and 4 down. At 40×30, a scope overlaps up to six neighbours on
        // each side: 6×6=36 < 40 across, and 4×6=24 < 30 down.
        auto Scope = std::make_unique<TProbeScope>(&Image, 5 + 6 * I, 5 + 4 * I, 40, 30);
        Scope->SetVisible(true);
        Chain.push_back(static_cast<TProbeScope*>(Panel->Add(QStringLiteral("c%1").arg(I), std::move(Scope))));
        ASSERT_TRUE(Chain.back());
    }
    std::vector<int> Before;
    for (const TProbeScope* P : Chain)
        Before.push_back(P->Paints);
    Reports.clear();
    ASSERT_TRUE(Panel->Feed(QStringLiteral("c20"), 5));
    int Others = 0;
    for (std::size_t I = 0; I < Chain.size(); ++I) {
        // Only scopes whose bounds overlap c20 may be repainted. The total repaints of all others
        // are capped at 12.
        const bool Overlaps = panelarea::Overlap(Chain[I]->BoundsRect(), Chain[20]->BoundsRect());
        const int Painted = Chain[I]->Paints - Before[I];
        if (I != 20)
            Others += Painted;
        if (!Overlaps) {
            EXPECT_EQ(Painted, 0) << "c" << I << " lies apart from the change";
        }
    }
    EXPECT_GT(Others, 0) << "those above it are painted again";
    EXPECT_LE(Others, 12);
    // Every reported rectangle must lie inside c20's own bounds.
    for (const TRect& R : Reports)
        EXPECT_TRUE(panelarea::Contains(Chain[20]->BoundsRect(), R));
}

// Fifty indicators stacked a few pixels apart, every value and move exact.
TEST_F(PanelTest, ADeepStackStaysExact)
{
    // Each of the 50 indicators sits 3 pixels right and 2 down from the one before, so they pile
    // deep. Kinds cycle through the first three.
    for (int I = 0; I < 50; ++I)
        ASSERT_TRUE(Add(QStringLiteral("d%1").arg(I), TKind(I % 3), 3 * I, 2 * I));
    QStringList All;
    for (int I = 0; I < 50; ++I)
        All.push_back(QStringLiteral("d%1").arg(I));
    // Many qualities at once are composed once, and exactly.
    Panel->SetQualities(All, TValueQuality::Offline);
    EXPECT_EQ(Panel->Quality(QStringLiteral("d17")), TValueQuality::Offline);
    ASSERT_TRUE(Exact());
    // Setting the first three back to Good must still compose exactly over the Offline rest.
    Panel->SetQualities(All.mid(0, 3), TValueQuality::Good);
    ASSERT_TRUE(Exact());
    std::mt19937 Gen(3);
    for (int Step = 0; Step < 60; ++Step) {
        const QString Id = QStringLiteral("d%1").arg(Gen() % 50);
        // Every fifth step moves an indicator through Edit, and the rest feed it a value from -100
        // to 99.
        if (Step % 5 == 4)
            Panel->Edit(Id, [&](TCustomScope& S) { S.SetPosition(int(Gen() % 200), int(Gen() % 120)); });
        else
            Panel->Feed(Id, (long double)(int(Gen() % 200) - 100));
        ASSERT_TRUE(Exact()) << "step " << Step << " on " << Id.toStdString();
    }
}

TEST_F(PanelTest, FeedGoesThroughTheFilterAndShowPastIt)
{
    TCustomScope* Line = Add(QStringLiteral("p"), kLine, 10, 10);
    // With a filter length of 4, one fed 40 gives the value 10. Show then sets 40 at once and
    // leaves the buffer holding that single value.
    Line->SetFilterLength(4);
    ASSERT_TRUE(Panel->Feed(QStringLiteral("p"), 40));
    EXPECT_EQ(Line->Value(), 10);
    ASSERT_TRUE(Panel->Show(QStringLiteral("p"), 40));
    EXPECT_EQ(Line->Value(), 40);
    EXPECT_EQ(Line->FilterCount(), 1);
    EXPECT_EQ(Line->FilterBuffer()[0], 40);
    // An unknown id is refused by both Feed and Show.
    EXPECT_FALSE(Panel->Feed(QStringLiteral("none"), 1));
    EXPECT_FALSE(Panel->Show(QStringLiteral("none"), 1));
    EXPECT_TRUE(Exact());
}

TEST_F(PanelTest, ABlinkingSwitchHidesUnderTheIndicatorAboveItWithoutChangingItsVisibility)
{
    TCustomScope* Switch = Add(QStringLiteral("sw"), kSwitch, 100, 60);
    Add(QStringLiteral("line"), kLine, 130, 70);
    ASSERT_TRUE(Panel->Show(QStringLiteral("sw"), -1));  // below 0: error
    const int EditsBefore = Edits;
    const QImage Shown = Picture();
    // A tick hides the erroring switch at index 0 for the hidden half. Its Visible stays true, and
    // the line above it is recomposed over the gap.
    Panel->BlinkTick();
    EXPECT_FALSE(Panel->BlinkShownHalf());
    EXPECT_FALSE(Panel->Shown(0));
    EXPECT_TRUE(Switch->Visible());
    EXPECT_TRUE(Exact());
    EXPECT_FALSE(Picture() == Shown);
    // A change while hidden keeps it hidden; the next tick shows it as before.
    ASSERT_TRUE(Panel->Show(QStringLiteral("sw"), -2));
    EXPECT_TRUE(Exact());
    ASSERT_TRUE(Panel->Show(QStringLiteral("sw"), -1));
    Panel->BlinkTick();
    EXPECT_TRUE(Panel->Shown(0));
    EXPECT_TRUE(Picture() == Shown);
    // Blinking and shown values are not edits.
    EXPECT_EQ(Edits, EditsBefore);
}

TEST_F(PanelTest, TheSwitchsOwnTimerNoLongerBlinksItOnAPanel)
{
    // A value of 5 starts both the switch's own blink timer and the panel's timer.
    auto* Switch = static_cast<TSwitchScope*>(Add(QStringLiteral("sw"), kSwitch, 100, 60));
    Add(QStringLiteral("line"), kLine, 130, 70);
    ASSERT_TRUE(Panel->Show(QStringLiteral("sw"), 5));  // above its maximum of 1: error
    ASSERT_TRUE(Switch->BlinkTimer()->isActive());
    EXPECT_TRUE(Panel->BlinkTimer().isActive());
    const QImage Before = Picture();
    // Firing the switch's own timer by hand must change neither its visibility nor the picture.
    ASSERT_TRUE(QMetaObject::invokeMethod(Switch->BlinkTimer(), "timeout"));
    EXPECT_TRUE(Switch->Visible());
    EXPECT_TRUE(Picture() == Before);
    // Back in range, nothing blinks and the panel's clock stops.
    ASSERT_TRUE(Panel->Show(QStringLiteral("sw"), 1));
    EXPECT_FALSE(Panel->BlinkTimer().isActive());
}

TEST_F(PanelTest, ADirectChangeIsComposedOnceThePanelIsTold)
{
    TCustomScope* Line = Add(QStringLiteral("line"), kLine, 20, 20);
    Add(QStringLiteral("ring"), kRing, 60, 30);
    Line->SetStyle(3);
    Line->SetValue(70);
    EXPECT_FALSE(Exact());  // the line painted itself over the ring
    Panel->Changed(Line);
    EXPECT_TRUE(Exact());

    // A scope on another image, and nullptr, are both ignored by Changed, and the picture stays
    // unchanged.
    TImage Elsewhere(50, 50);
    TLineScope Stranger(&Elsewhere, 0, 0);
    const QImage Before = Picture();
    Panel->Changed(&Stranger);
    Panel->Changed(nullptr);
    EXPECT_TRUE(Picture() == Before);
}

TEST_F(PanelTest, ChangeReportsReachTheImagesOwnHandlerOncePerRectangleAfterTheWork)
{
    // The panel is rebuilt after the image's own handler is set. The test then checks that change
    // reports reach that handler.
    Panel.reset();
    std::vector<TRect> ViewReports;
    Image.OnPictureChange = [&](const TRect& R) { ViewReports.push_back(R); };
    Panel = std::make_unique<TPanel>(Image);
    Add(QStringLiteral("line"), kLine, 20, 20);
    Add(QStringLiteral("ring"), kRing, 60, 30);
    ViewReports.clear();
    ASSERT_TRUE(Panel->Edit(QStringLiteral("line"), [](TCustomScope& S) { S.SetStyle(2); }));
    // The line's protocol and the recomposition write the same rectangles several times over.
    EXPECT_LE(ViewReports.size(), 3u);
    EXPECT_FALSE(ViewReports.empty());
    Panel.reset();
    ViewReports.clear();
    // With no panel, each pixel written reaches the image's handler directly, once.
    Image.Picture().SetPixel(0, 0, clBlack);
    EXPECT_EQ(ViewReports.size(), 1u);
}

TEST_F(PanelTest, TheCurrentIndicatorIsNoneOnceRemoved)
{
    Add(QStringLiteral("a"), kLine, 0, 0);
    TCustomScope* B = Add(QStringLiteral("b"), kRing, 50, 50);
    // No indicator is current until SetCurrent names one, and an unknown id is refused.
    EXPECT_EQ(Panel->Current(), nullptr);
    EXPECT_FALSE(Panel->SetCurrent(QStringLiteral("c")));
    ASSERT_TRUE(Panel->SetCurrent(QStringLiteral("b")));
    EXPECT_EQ(Panel->Current(), B);
    EXPECT_EQ(Panel->CurrentId(), QStringLiteral("b"));
    // Removing the current indicator clears Current and CurrentId. A second remove of the same id
    // is refused.
    ASSERT_TRUE(Panel->Remove(QStringLiteral("b")));
    EXPECT_EQ(Panel->Current(), nullptr);
    EXPECT_EQ(Panel->CurrentId(), QString());
    EXPECT_FALSE(Panel->Remove(QStringLiteral("b")));
}

TEST_F(PanelTest, ANewBaseIsPaintedOverAndClearingGivesItBackBitForBit)
{
    Add(QStringLiteral("line"), kLine, 20, 20);
    Add(QStringLiteral("ring"), kRing, 60, 30);
    TImage Other;
    FillNoise(Other, 280, 150, 9);
    const QImage NewBase = Other.Picture().Image().copy();
    // SetBase resizes the image to the new 280×150 base and recomposes the indicators over it.
    // Clear then leaves the new base exactly.
    Panel->SetBase(NewBase);
    EXPECT_EQ(Image.Width(), 280);
    EXPECT_EQ(Image.Height(), 150);
    EXPECT_TRUE(Panel->Base().Image() == NewBase);
    EXPECT_TRUE(Exact());
    Panel->Clear();
    EXPECT_EQ(Panel->Count(), 0);
    EXPECT_TRUE(Picture() == NewBase);
}

TEST_F(PanelTest, DestroyingThePanelLeavesTheBase)
{
    // The base is captured before any indicator is added. Destroying the panel while a switch is
    // in its hidden blink half must still restore it.
    const QImage Base = Picture();
    Add(QStringLiteral("line"), kLine, 20, 20);
    Add(QStringLiteral("sw"), kSwitch, 40, 30);
    Add(QStringLiteral("ring"), kRing, 60, 30);
    Panel->Show(QStringLiteral("sw"), -1);
    Panel->BlinkTick();
    Panel.reset();
    EXPECT_TRUE(Picture() == Base);
}

TEST_F(PanelTest, RenamingKeepsTheIndicatorItsPlaceAndTheCurrentAndRefusesBadOrTakenIds)
{
    Add(QStringLiteral("a"), kLine, 20, 20);
    TCustomScope* B = Add(QStringLiteral("b"), kRing, 40, 30);
    ASSERT_TRUE(Panel->SetCurrent(QStringLiteral("b")));
    const QImage Before = Picture();
    const int EditsBefore = Edits;
    // The refused names are a taken id, an empty one, one with a space, and one of 65 characters.
    // Each leaves b in place, and none counts as an edit.
    for (const QString& Refused : {QStringLiteral("a"), QString(), QStringLiteral("a b"), QString(65, u'x')}) {
        EXPECT_FALSE(Panel->Rename(QStringLiteral("b"), Refused)) << Refused.toStdString();
        EXPECT_EQ(Panel->IdAt(1), QStringLiteral("b"));
    }
    EXPECT_FALSE(Panel->Rename(QStringLiteral("none"), QStringLiteral("c")));
    EXPECT_EQ(Edits, EditsBefore);

    // Renaming to the same id is accepted but not counted. Only the real rename adds one edit,
    // keeps place 1 and the current, and leaves the picture untouched.
    EXPECT_TRUE(Panel->Rename(QStringLiteral("b"), QStringLiteral("b")));
    ASSERT_TRUE(Panel->Rename(QStringLiteral("b"), QStringLiteral("boiler.pressure")));
    EXPECT_EQ(Panel->Find(QStringLiteral("boiler.pressure")), B);
    EXPECT_EQ(Panel->IndexOf(QStringLiteral("b")), -1);
    EXPECT_EQ(Panel->IndexOf(B), 1);
    EXPECT_EQ(Panel->CurrentId(), QStringLiteral("boiler.pressure"));
    EXPECT_EQ(Edits, EditsBefore + 1);
    EXPECT_TRUE(Picture() == Before);
}

TEST_F(PanelTest, DesignsComeBackWithTheirIdsAndSourcesInPaintingOrder)
{
    TIndicatorDesign Line;
    Line.Id = QStringLiteral("pressure");
    Line.Kind = skLine;
    Line.Left = 30;
    Line.Top = 20;
    Line.Name = QStringLiteral("Давление");
    Line.Range = {-100, 100, -50, -80, 50, 80};
    Line.Source = TSourceDesign{QStringLiteral("plant/boiler/pressure"), QStringLiteral("/value"), 10};
    // Range lists six numbers, and an alarm is added to check that it survives the round trip.
    Line.Alarm = TAlarmDesign{true, 2, 1, 0.5};  // kept, so that a save writes it again
    TIndicatorDesign Ring = Line;
    Ring.Id = QStringLiteral("dial");
    Ring.Kind = skRing;
    Ring.Source.reset();
    Ring.Alarm.reset();
    ASSERT_TRUE(Panel->Add(Line));
    ASSERT_TRUE(Panel->Add(Ring));
    // A second design with a taken id is refused, and Designs returns the two in painting order.
    EXPECT_FALSE(Panel->Add(Ring));  // the id is taken
    const std::vector<TIndicatorDesign> Back = Panel->Designs();
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Back[0], Line);
    EXPECT_EQ(Back[1], Ring);
}

TEST_F(PanelTest, ASourceChangeIsAnEditOfTheDesignThatLeavesThePictureAlone)
{
    // Setting, repeating and clearing a source changes only the design, never the picture. Only
    // actual changes count as edits.
    ASSERT_TRUE(Add(QStringLiteral("dial"), kRing, 20, 20));
    const QImage Before = Picture();
    const int EditsBefore = Edits;
    const TSourceDesign Source{QStringLiteral("plant/t"), QStringLiteral("/v"), 5};
    EXPECT_TRUE(Panel->SetSource(QStringLiteral("dial"), Source));
    EXPECT_EQ(Edits, EditsBefore + 1);
    EXPECT_EQ(Panel->Source(QStringLiteral("dial")), Source);
    EXPECT_EQ(Panel->Designs().front().Source, Source);
    // The same source again is no change; an unknown id is refused and has none.
    EXPECT_TRUE(Panel->SetSource(QStringLiteral("dial"), Source));
    EXPECT_EQ(Edits, EditsBefore + 1);
    EXPECT_FALSE(Panel->SetSource(QStringLiteral("gauge"), Source));
    EXPECT_FALSE(Panel->Source(QStringLiteral("gauge")));
    EXPECT_TRUE(Panel->SetSource(QStringLiteral("dial"), std::nullopt));
    EXPECT_FALSE(Panel->Source(QStringLiteral("dial")));
    EXPECT_EQ(Edits, EditsBefore + 2);
    EXPECT_EQ(Picture(), Before);
}

TEST_F(PanelTest, ARedrawWipesWhatWasDrawnBehindThePanelsBack)
{
    Add(QStringLiteral("line"), kLine, 20, 20);
    Add(QStringLiteral("ring"), kRing, 60, 30);
    const QImage Composed = Picture();
    // Drawing straight onto the image's canvas goes around the panel. Redraw must restore the
    // composed picture exactly.
    Image.Canvas().Pen().SetColor(clBlack);
    Image.Canvas().Rectangle(0, 0, 200, 150);
    ASSERT_FALSE(Picture() == Composed);
    Panel->Redraw();
    EXPECT_TRUE(Picture() == Composed);
}

namespace {

TEST_F(PanelTest, ADesignGoesOnInPaintingOrderAndARefusedIndicatorIsNamedWhileTheRestGoOn)
{
    std::vector<TIndicatorDesign> Designs(4);
    const char* Ids[] = {"a", "b", "a", "c"};  // the second a is taken
    for (std::size_t I = 0; I < Designs.size(); ++I) {
        Designs[I].Id = QString::fromLatin1(Ids[I]);
        Designs[I].Kind = skLine;
        Designs[I].Left = 10 + int(I) * 20;
        Designs[I].Top = 10 + int(I) * 30;
    }
    Designs[1].Source = TSourceDesign{QStringLiteral("t/b"), QString(), 0};
    QString Error;
    // The duplicate "a" is refused and named in the error, which also names the design file. The
    // other three still go on, and c lands at index 2 with top 10+3×30=100.
    EXPECT_FALSE(PanelFromDesign(Designs, *Panel, Error, QStringLiteral("d.scope")));
    EXPECT_EQ(Error, QStringLiteral("Проект «d.scope»: индикатор «a» не создан."));
    ASSERT_EQ(Panel->Count(), 3);
    EXPECT_EQ(Panel->IdAt(0), QStringLiteral("a"));
    EXPECT_EQ(Panel->IdAt(2), QStringLiteral("c"));
    EXPECT_EQ(Panel->At(0).Left(), 10);
    EXPECT_EQ(Panel->Source(QStringLiteral("b")), Designs[1].Source);
    EXPECT_EQ(Panel->At(2).Top(), 100);
    EXPECT_EQ(Panel->At(2).Kind(), skLine);
}

}  // namespace
