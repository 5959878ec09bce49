#include "DesignTestSupport.h"
#include "ScopeTestSupport.h"
#include "design/ScopeFromDesign.h"
#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/SwitchScope03.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>

using namespace designtest;
using namespace scopetest;

namespace {

// A random picture of 400 × 300, the control the same size.
struct PictureFixture : ::testing::Test {
    TImage Img{400, 300};
    LocaleGuard Pin{QLocale::c()};

    void SetUp() override
    {
        Img.Picture().SetSize(400, 300);
        FillRandom(Img, 16);
    }
};

// Values a user can reach: a range around zero, bounds inside it, each beginning inside its end.
TIndicatorDesign RandomReachable(std::mt19937_64& Gen, TScopeKind Kind)
{
    std::uniform_real_distribution<double> Unit(0.001, 1);
    const auto Extended = [&](long double Scale) {
        // Full 64-bit mantissas, not only double's.
        return Scale * (Unit(Gen) + (long double)Unit(Gen) * 0x1p-40L);
    };
    TIndicatorDesign D;
    D.Kind = Kind;
    D.Left = int(Gen() % 401);
    D.Top = int(Gen() % 301);
    D.Name = RandomText(Gen, 16);
    D.Units = RandomText(Gen, 7);
    D.Style = std::uint8_t(Gen());
    D.Compact = Gen() % 2;
    D.Transparent = Gen() % 2;
    D.Visible = Gen() % 2;
    D.Min = -Extended(1000);
    D.Max = Extended(1000);
    if (Gen() % 4) {
        D.EndNeg = D.Min * Extended(1);
        D.BegNeg = D.EndNeg * Extended(1);
    }
    if (Gen() % 4) {
        D.EndPos = D.Max * Extended(1);
        D.BegPos = Gen() % 5 ? D.EndPos * Extended(1) : -Extended(10);  // a beginning may be below zero
    }
    D.Mode = TValueControl(Gen() % 3);
    D.Filter = int(Gen() % (DesignMaxFilter + 1));
    return D;
}

}  // namespace

TEST_F(PictureFixture, RandomDesignsOfEveryKindComeBackFromTheIndicator)
{
    std::mt19937_64 Gen(1616);
    for (const TScopeKind Kind : {skLine, skRing, skSwitch}) {
        for (int Round = 0; Round < 60; ++Round) {
            const TIndicatorDesign Design = RandomReachable(Gen, Kind);
            const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
            ASSERT_TRUE(Scope);
            const std::optional<TIndicatorDesign> Back = IndicatorDesignOf(*Scope);
            ASSERT_TRUE(Back);
            SCOPED_TRACE(::testing::Message() << "kind " << int(Kind) << ", round " << Round);
            ExpectSameBits(*Back, Design);
        }
    }
}

// The window's way to a state: created at its default place, set up while shown, dragged. (A
// range narrowed below a bound set earlier is not such a state: the bound is out of its place and
// comes back as the setters leave it, see the table below.)
TEST_F(PictureFixture, TheDesignOfALiveIndicatorRecreatesItAndItsPictureExactly)
{
    const QImage Base = Img.Picture().Image().copy();
    for (const TScopeKind Kind : {skLine, skRing, skSwitch}) {
        SCOPED_TRACE(int(Kind));
        std::unique_ptr<TCustomScope> Live;
        switch (Kind) {
        case skLine: Live = std::make_unique<TLineScope>(&Img, 170, 100); break;
        case skRing: Live = std::make_unique<TRingScope>(&Img, 170, 100); break;
        case skSwitch: Live = std::make_unique<TSwitchScope>(&Img, 170, 100); break;
        }
        Live->SetMaxValue(50);
        Live->SetMinValue(-50);
        Live->SetEndPosBound(45);
        Live->SetBegPosBound(35);
        Live->SetEndNegBound(-45);
        Live->SetBegNegBound(-35);
        Live->SetStyle(3);
        Live->SetName(QStringLiteral("Давление"));
        // Typed over the window's defaults: the range first, then bounds inside it.
        Live->SetMinValue(-0.1L);
        Live->SetMaxValue(40.5L);
        Live->SetEndNegBound(-0.05L);
        Live->SetBegNegBound(-0.025L);
        Live->SetEndPosBound(40);
        Live->SetBegPosBound(0.1L);
        Live->SetControlMode(vcTolerance);
        Live->SetFilterLength(7);
        Live->SetCompact(true);
        Live->SetTransparent(!Live->Transparent());
        Live->SetVisible(false);
        Live->SetPosition(23, 41);
        Live->SetVisible(true);
        const QImage Shown = Img.Picture().Image().copy();
        const TRect Bounds = Live->BoundsRect();
        const TIndicatorDesign Design = *IndicatorDesignOf(*Live);
        Live.reset();
        ASSERT_EQ(Img.Picture().Image(), Base);

        const std::unique_ptr<TCustomScope> Made = CreateScope(Design, &Img);
        ExpectSameBits(*IndicatorDesignOf(*Made), Design);
        EXPECT_EQ(Made->BoundsRect(), Bounds);
        EXPECT_TRUE(Img.Picture().Image() == Shown) << DescribeDifference(Img.Picture().Image(), Shown);
    }
}

TEST_F(PictureFixture, AHiddenDesignLeavesThePictureAlone)
{
    const QImage Base = Img.Picture().Image().copy();
    TIndicatorDesign Design;
    Design.Kind = skLine;
    Design.Left = 10;
    Design.Top = 10;
    Design.Min = -5;
    Design.Max = 5;
    Design.Visible = false;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_EQ(Img.Picture().Image(), Base);
}

TEST_F(PictureFixture, PlacesOffThePictureAreKeptAndHarmless)
{
    const QImage Base = Img.Picture().Image().copy();
    for (const int Left : {INT_MIN, -50, 395, INT_MAX}) {
        TIndicatorDesign Design;
        Design.Kind = skRing;
        Design.Left = Left;
        Design.Top = Left;
        Design.Min = -1;
        Design.Max = 1;
        {
            const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
            EXPECT_EQ(Scope->Left(), Left);
            EXPECT_EQ(Scope->Top(), Left);
        }
        EXPECT_EQ(Img.Picture().Image(), Base) << Left;
    }
}

TEST_F(PictureFixture, ABlinkingSwitchIsSavedAsShown)
{
    TIndicatorDesign Design;
    Design.Kind = skSwitch;
    Design.Min = 0;
    Design.Max = 1;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    auto& Switch = static_cast<TSwitchScope&>(*Scope);
    Switch.SetValue(5);  // an error: it blinks
    ASSERT_TRUE(Switch.BlinkTimer()->isActive());
    Switch.BlinkTimerTimer();
    ASSERT_FALSE(Switch.Visible());
    EXPECT_TRUE(IndicatorDesignOf(Switch)->Visible);
}

// ---- Values out of their place ----------------------------------------------------------------

struct OutOfPlaceRow {
    const char* Name;
    long double Min, Max, EndNeg, BegNeg, EndPos, BegPos;
    // What the setters leave.
    long double WantMin, WantMax, WantEndNeg, WantBegNeg, WantEndPos, WantBegPos;
};

class OutOfPlaceTest : public PictureFixture, public ::testing::WithParamInterface<OutOfPlaceRow> {};

TEST_P(OutOfPlaceTest, GetWhatTheSettersMakeOfThem)
{
    const OutOfPlaceRow& R = GetParam();
    for (const TScopeKind Kind : {skLine, skRing, skSwitch}) {
        TIndicatorDesign Design;
        Design.Kind = Kind;
        Design.Min = R.Min;
        Design.Max = R.Max;
        Design.EndNeg = R.EndNeg;
        Design.BegNeg = R.BegNeg;
        Design.EndPos = R.EndPos;
        Design.BegPos = R.BegPos;
        const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
        SCOPED_TRACE(int(Kind));
        EXPECT_EQ(Scope->MinValue(), R.WantMin);
        // A range of no width is refused: the maximum stays the indicator's own.
        if (R.WantMax >= 0)
            EXPECT_EQ(Scope->MaxValue(), R.WantMax);
        else
            EXPECT_EQ(Scope->MaxValue(), Kind == skSwitch ? 1 : 100);
        EXPECT_EQ(Scope->EndNegBound(), R.WantEndNeg);
        EXPECT_EQ(Scope->BegNegBound(), R.WantBegNeg);
        EXPECT_EQ(Scope->EndPosBound(), R.WantEndPos);
        EXPECT_EQ(Scope->BegPosBound(), R.WantBegPos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfPlaceTest,
    ::testing::Values(OutOfPlaceRow{"InPlace", -50, 50, -45, -35, 45, 35, -50, 50, -45, -35, 45, 35},
                      OutOfPlaceRow{"EndPosAboveMax", -50, 50, -45, -35, 60, 35, -50, 50, -45, -35, 0, 0},
                      OutOfPlaceRow{"EndNegBelowMin", -50, 50, -60, -35, 45, 35, -50, 50, 0, 0, 45, 35},
                      OutOfPlaceRow{"BegPosAtEnd", -50, 50, -45, -35, 45, 45, -50, 50, -45, -35, 45, 0},
                      OutOfPlaceRow{"BegPosBelowZero", -50, 50, -45, -35, 45, -5, -50, 50, -45, -35, 45, -5},
                      OutOfPlaceRow{"BegNegAtEnd", -50, 50, -45, -45, 45, 35, -50, 50, -45, 0, 45, 35},
                      OutOfPlaceRow{"BegNegAboveZero", -50, 50, -45, 5, 45, 35, -50, 50, -45, 0, 45, 35},
                      OutOfPlaceRow{"EndBoundsOnTheWrongSide", -50, 50, 10, -35, -10, 35, -50, 50, 0, 0, 0, 0},
                      OutOfPlaceRow{"MinAboveZero", 20, 50, -45, -35, 45, 35, 0, 50, 0, 0, 45, 35},
                      OutOfPlaceRow{"MaxBelowZero", -50, -20, -45, -35, 45, 35, -50, 0, -45, -35, 0, 0},
                      OutOfPlaceRow{"NoWidth", 0, 0, 0, 0, 0.5L, 0.25L, 0, -1, 0, 0, 0.5L, 0.25L}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PictureFixture, LongUnitsAreCutAsTheSetterCutsThem)
{
    TIndicatorDesign Design;
    Design.Kind = skLine;
    Design.Min = -1;
    Design.Max = 1;
    Design.Units = QStringLiteral("миллиампер");
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    EXPECT_EQ(Scope->Units(), QStringLiteral("миллиамп"));
}
