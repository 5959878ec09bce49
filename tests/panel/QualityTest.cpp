// The look of a value that is not good: recognisable, never a zone colour, silent, and gone
// without a trace once the value is good again.
#include "PanelTestSupport.h"
#include "ScopeTestSupport.h"
#include "panel/PanelArea.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

#include <set>

using namespace paneltest;

namespace {

constexpr int Side = 300;

class QualityTest : public ::testing::Test {
protected:
    // The noise is laid on the image before the panel is made over it, so any pixel the panel
    // writes back wrong differs from what was there.
    QualityTest()
    {
        FillNoise(Image, Side, Side, 11);
        Panel = std::make_unique<TPanel>(Image);
    }

    // Every indicator goes in under the id "v", so a test that adds one reaches it as "v"; the
    // maker keeps a paint function for it so Compose can redraw it from scratch.
    TCustomScope* Add(TKind Kind, int Left, int Top)
    {
        return Panel->Add(QStringLiteral("v"), Maker.Make(Kind, Image, Left, Top));
    }

    // A deep copy, so later drawing on the image cannot change a picture already taken.
    QImage Picture() const { return Image.Picture().Image().copy(); }

    TImage Image;
    TScopeMaker Maker;
    std::unique_ptr<TPanel> Panel;
};

// One parameter set: the indicator's kind, its compact and transparent settings, and a quality
// other than good.
struct TLookCase {
    TKind Kind;
    bool Compact;
    bool Transparent;
    TValueQuality Quality;
};

class QualityLookTest : public QualityTest, public ::testing::WithParamInterface<TLookCase> {};

// Every colour the three palettes give the four zones; the set drops duplicates, so it holds at
// most twelve.
std::set<TColor> ZoneColors()
{
    std::set<TColor> Colors;
    for (TZonePalette P : {zpStandard, zpPale, zpMedium})
        for (TValueZone Z : {vzPositive, vzNegative, vzWarning, vzAlarm})
            Colors.insert(ZoneColor(P, Z));
    return Colors;
}

}  // namespace

TEST_P(QualityLookTest, ChangesTheIndicatorIntoNoZoneColourAndGoodGivesItsOwnPixelsBack)
{
    const TLookCase C = GetParam();
    TCustomScope* Scope = Add(C.Kind, 40, 30);
    Panel->Edit(QStringLiteral("v"), [&](TCustomScope& S) {
        S.SetCompact(C.Compact);
        S.SetTransparent(C.Transparent);
        S.SetControlMode(vcThreshold);
        S.SetEndPosBound(50);
        S.SetValue(80);  // the alarm zone's colour
    });
    // The picture while the value is good, kept for the pixel comparison below and for the check
    // that good restores it exactly.
    const QImage Good = Picture();
    const QImage Base = Panel->Base().Image();

    ASSERT_TRUE(Panel->SetQuality(QStringLiteral("v"), C.Quality));
    EXPECT_EQ(Panel->Quality(QStringLiteral("v")), C.Quality);
    const QImage Look = Picture();
    // The shown picture must equal one built anew from the base and each indicator in order, so
    // nothing stale is left under the look.
    EXPECT_TRUE(Look == Maker.Compose(*Panel));
    // Bounds clipped to the 300 by 300 picture; every pixel outside them must be unchanged.
    const TRect Area = panelarea::Clip(Scope->BoundsRect(), Side, Side);
    const std::set<TColor> Zones = ZoneColors();
    int Changed = 0;
    for (int Y = 0; Y < Side; ++Y) {
        for (int X = 0; X < Side; ++X) {
            const TColor Now = pixels::At(Look, X, Y), Was = pixels::At(Good, X, Y);
            const bool Inside = X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom;
            if (!Inside) {
                ASSERT_EQ(Now, Was) << "outside the indicator at " << X << "," << Y;
                continue;
            }
            Changed += Now != Was;
            // A transparent indicator's background shows through as it was (the badge aside).
            if (C.Transparent && Was == pixels::At(Base, X, Y) && Now != Was) {
                // A greyed background pixel is allowed only within the 16 columns at the area's
                // right edge.
                ASSERT_LT(Area.Right - X, 16) << "background greyed at " << X << "," << Y;
            }
            // A transparent indicator's unchanged pixels can be the noise underneath, which may
            // match a zone colour by chance, so only changed ones are checked there.
            if (!C.Transparent || Now != Was) {
                ASSERT_EQ(Zones.count(Now), 0u) << "a zone colour at " << X << "," << Y;
            }
        }
    }
    // Most of an opaque indicator must change, a twentieth of a transparent one: for a 100 by 40
    // area, over 2000 or over 200 pixels.
    EXPECT_GT(Changed, Area.Width() * Area.Height() / (C.Transparent ? 20 : 2));

    ASSERT_TRUE(Panel->SetQuality(QStringLiteral("v"), TValueQuality::Good));
    EXPECT_TRUE(Picture() == Good);
}

INSTANTIATE_TEST_SUITE_P(KindsAndQualities, QualityLookTest,
                         ::testing::Values(TLookCase{kLine, false, false, TValueQuality::Stale},
                                           TLookCase{kLine, true, false, TValueQuality::Bad},
                                           TLookCase{kLine, false, true, TValueQuality::Offline},
                                           TLookCase{kRing, false, false, TValueQuality::Bad},
                                           TLookCase{kRing, true, true, TValueQuality::Stale},
                                           TLookCase{kSwitch, false, false, TValueQuality::Offline},
                                           TLookCase{kSwitch, true, false, TValueQuality::Stale},
                                           TLookCase{kSwitch, false, true, TValueQuality::Bad}));

TEST_F(QualityTest, EachQualityHasAMarkOfItsOwn)
{
    Add(kLine, 20, 20);
    std::vector<QImage> Looks;
    // One picture per quality, so the three can be compared pairwise below.
    for (TValueQuality Q : {TValueQuality::Stale, TValueQuality::Bad, TValueQuality::Offline}) {
        Panel->SetQuality(QStringLiteral("v"), Q);
        Looks.push_back(Picture());
    }
    EXPECT_FALSE(Looks[0] == Looks[1]);
    EXPECT_FALSE(Looks[1] == Looks[2]);
    EXPECT_FALSE(Looks[0] == Looks[2]);
}

TEST_F(QualityTest, AnIndicatorThatIsNotGoodFiresNoWarningOrAlarm)
{
    TCustomScope* Line = Add(kLine, 20, 20);
    int Alarms = 0, Warnings = 0;
    Line->SetOnAlarm([&](TCustomScope*, long double) { ++Alarms; });
    Line->SetOnWarning([&](TCustomScope*, long double) { ++Warnings; });
    Panel->Edit(QStringLiteral("v"), [](TCustomScope& S) {
        S.SetMaxValue(100);
        S.SetMinValue(-100);
        S.SetControlMode(vcThreshold);
        S.SetEndPosBound(50);
        S.SetBegPosBound(20);
    });
    ASSERT_TRUE(Panel->SetQuality(QStringLiteral("v"), TValueQuality::Stale));
    // Cleared after the quality is set, so only calls made while the value is not good are
    // counted.
    Alarms = Warnings = 0;
    // Feed, Show, Edit and Redraw each bring a value past the bounds; none may fire a handler
    // while the quality is stale.
    Panel->Feed(QStringLiteral("v"), 80);
    Panel->Show(QStringLiteral("v"), 30);
    Panel->Edit(QStringLiteral("v"), [](TCustomScope& S) { S.SetValue(90); });
    Panel->Redraw();
    EXPECT_EQ(Alarms, 0);
    EXPECT_EQ(Warnings, 0);
    EXPECT_TRUE(Picture() == Maker.Compose(*Panel));

    // Good again: the handlers were only held aside.
    ASSERT_TRUE(Panel->SetQuality(QStringLiteral("v"), TValueQuality::Good));
    // 90 and then 30 cross the bounds set above, so once good each handler is expected to fire
    // again.
    Panel->Show(QStringLiteral("v"), 90);
    Panel->Show(QStringLiteral("v"), 30);
    EXPECT_GT(Alarms, 0);
    EXPECT_GT(Warnings, 0);
}

TEST_F(QualityTest, TheIndicatorAboveIsPaintedOverTheLook)
{
    // The switch is added after the ring and overlaps it, so it is drawn over the ring's look.
    Add(kRing, 20, 20);
    Panel->Add(QStringLiteral("top"), Maker.Make(kSwitch, Image, 40, 40));
    Panel->SetQuality(QStringLiteral("v"), TValueQuality::Offline);
    EXPECT_TRUE(Picture() == Maker.Compose(*Panel));
    Panel->Feed(QStringLiteral("v"), 30);
    Panel->Feed(QStringLiteral("top"), 1);
    EXPECT_TRUE(Picture() == Maker.Compose(*Panel));
    // An unknown id is refused and reads as good, as does "top", whose quality was never set.
    EXPECT_FALSE(Panel->SetQuality(QStringLiteral("none"), TValueQuality::Bad));
    EXPECT_EQ(Panel->Quality(QStringLiteral("none")), TValueQuality::Good);
    EXPECT_EQ(Panel->Quality(QStringLiteral("top")), TValueQuality::Good);
}
