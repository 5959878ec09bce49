/*
 * Tests that indicator designs become live line, ring and switch scopes on a picture and come back
 * unchanged. CreateScope builds a scope on a TImage from a TIndicatorDesign, and IndicatorDesignOf
 * reads the design back; reals are compared bit for bit with ExpectSameBits. Each test gets a
 * 400×300 picture of random pixels, so a scope that draws where it shouldn't, or leaves marks
 * after it is destroyed, shows as a difference from a saved copy. Ranges whose bounds are out of
 * order are corrected as the setters would correct them, unless TRangeEntry::Exact is asked for.
 * Every scope kind is also carried through its name in a written and re-read file.
 */
#include "DesignTestSupport.h"
#include "ScopeTestSupport.h"
#include "design/ScopeFromDesign.h"
#include "scopes/LineScope03.h"
#include "scopes/RingScope03.h"
#include "scopes/ScopeKinds.h"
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
        // Random pixels rather than a flat colour make any pixel a scope changes or fails to
        // restore show up in the image comparisons.
        FillRandom(Img, 16);
    }
};

// Values a user can reach: a range around zero, bounds inside it, each beginning inside its end.
TIndicatorDesign RandomReachable(std::mt19937_64& Gen, TScopeKind Kind)
{
    // The distribution starts at 0.001, so no factor is zero. Min is then strictly negative, Max
    // strictly positive, and each bound nonzero.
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
    D.Range.Min = -Extended(1000);
    D.Range.Max = Extended(1000);
    // Multiplying by a factor in (0.001, 1) keeps each value between zero and the one before it.
    // EndNeg lands in (Min, 0) and BegNeg in (EndNeg, 0), so each beginning is nearer zero than
    // its end. In one case out of four, a side's bounds keep their default-constructed values.
    if (Gen() % 4) {
        D.Range.EndNeg = D.Range.Min * Extended(1);
        D.Range.BegNeg = D.Range.EndNeg * Extended(1);
    }
    if (Gen() % 4) {
        D.Range.EndPos = D.Range.Max * Extended(1);
        // -Extended(10) gives a beginning between -10 and -0.01.
        D.Range.BegPos = Gen() % 5 ? D.Range.EndPos * Extended(1) : -Extended(10);  // a beginning may be below zero
    }
    // Mode picks one of three TValueControl values. Filter runs from 0 to DesignMaxFilter
    // inclusive.
    D.Mode = TValueControl(Gen() % 3);
    D.Filter = int(Gen() % (DesignMaxFilter + 1));
    return D;
}

}  // namespace

TEST_F(PictureFixture, RandomDesignsOfEveryKindComeBackFromTheIndicator)
{
    // A fixed seed makes a failing round reproducible. No source is set, so ExpectSameBits checks
    // that both designs lack one.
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
    // Base is the picture before any scope. After Live.reset() the picture must equal it again, so
    // destroying a scope restores the pixels it covered.
    const QImage Base = Img.Picture().Image().copy();
    for (const TScopeKind Kind : {skLine, skRing, skSwitch}) {
        SCOPED_TRACE(int(Kind));
        std::unique_ptr<TCustomScope> Live;
        switch (Kind) {
        case skLine: Live = std::make_unique<TLineScope>(&Img, 170, 100); break;
        case skRing: Live = std::make_unique<TRingScope>(&Img, 170, 100); break;
        case skSwitch: Live = std::make_unique<TSwitchScope>(&Img, 170, 100); break;
        }
        // Sets the bounds in order, each end before its beginning, because a beginning must lie
        // inside its end. In the table below, a design with BegPos equal to EndPos ends up with
        // BegPos 0.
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
        // Inverting whatever the default is ensures the design carries a value other than the
        // default.
        Live->SetTransparent(!Live->Transparent());
        // Hides the scope, moves it, and shows it again, as a drag does. The picture the scope
        // shows at the end is the one the recreated scope must match.
        Live->SetVisible(false);
        Live->SetPosition(23, 41);
        Live->SetVisible(true);
        const QImage Shown = Img.Picture().Image().copy();
        const TRect Bounds = Live->BoundsRect();
        const TIndicatorDesign Design = *IndicatorDesignOf(*Live);
        Live.reset();
        ASSERT_EQ(Img.Picture().Image(), Base);

        // The scope made from the saved design must give back the same design, take the same
        // bounds rectangle, and draw the picture exactly as the live one left it.
        // DescribeDifference explains a pixel mismatch.
        const std::unique_ptr<TCustomScope> Made = CreateScope(Design, &Img);
        ExpectSameBits(*IndicatorDesignOf(*Made), Design);
        EXPECT_EQ(Made->BoundsRect(), Bounds);
        EXPECT_TRUE(Img.Picture().Image() == Shown) << DescribeDifference(Img.Picture().Image(), Shown);
    }
}

// A design with Visible false must create a hidden scope that draws nothing on the picture.
TEST_F(PictureFixture, AHiddenDesignLeavesThePictureAlone)
{
    const QImage Base = Img.Picture().Image().copy();
    TIndicatorDesign Design;
    Design.Kind = skLine;
    Design.Left = 10;
    Design.Top = 10;
    Design.Range.Min = -5;
    Design.Range.Max = 5;
    Design.Visible = false;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_EQ(Img.Picture().Image(), Base);
}

TEST_F(PictureFixture, PlacesOffThePictureAreKeptAndHarmless)
{
    const QImage Base = Img.Picture().Image().copy();
    // Positions down to INT_MIN and up to INT_MAX must be kept as given. The inner block destroys
    // each scope before the picture is checked, so neither drawing nor erasing off the picture may
    // change it.
    for (const int Left : {INT_MIN, -50, 395, INT_MAX}) {
        TIndicatorDesign Design;
        Design.Kind = skRing;
        Design.Left = Left;
        Design.Top = Left;
        Design.Range.Min = -1;
        Design.Range.Max = 1;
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
    Design.Range.Min = 0;
    Design.Range.Max = 1;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    auto& Switch = static_cast<TSwitchScope&>(*Scope);
    // A value of 5 lies outside the 0 to 1 range, and the switch starts its blink timer. One tick
    // hides it. The design still records Visible true, because the hidden phase of a blink is not
    // the user's setting.
    Switch.SetValue(5);  // an error: it blinks
    ASSERT_TRUE(Switch.BlinkTimer()->isActive());
    Switch.BlinkTimerTimer();
    ASSERT_FALSE(Switch.Visible());
    EXPECT_TRUE(IndicatorDesignOf(Switch)->Visible);
}

// ---- Values out of their place ----------------------------------------------------------------

struct OutOfPlaceRow {
    // Min through BegPos are written into the design, and the Want fields are the values the scope
    // must report after CreateScope.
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
        Design.Range.Min = R.Min;
        Design.Range.Max = R.Max;
        Design.Range.EndNeg = R.EndNeg;
        Design.Range.BegNeg = R.BegNeg;
        Design.Range.EndPos = R.EndPos;
        Design.Range.BegPos = R.BegPos;
        const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
        SCOPED_TRACE(int(Kind));
        // A negative WantMax marks the NoWidth row, where the maximum must stay at the kind's own
        // default: 1 for a switch, 100 otherwise.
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

// Examples from the rows: in EndPosAboveMax, an EndPos of 60 over a Max of 50 resets both positive
// bounds to 0, because the beginning goes with its end. MinAboveZero pulls a Min of 20 down to 0.
// MaxBelowZero raises a Max of -20 to 0 and clears the positive bounds. A BegPos of -5 below zero
// is kept. The lambda names each case after its row.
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
    Design.Range.Min = -1;
    Design.Range.Max = 1;
    Design.Units = QStringLiteral("миллиампер");
    const std::unique_ptr<TCustomScope> Scope = CreateScope(Design, &Img);
    // Ten letters go in and the scope keeps the first eight.
    EXPECT_EQ(Scope->Units(), QStringLiteral("миллиамп"));
}

// Each kind from its name in a file to a live indicator and back; a kind no row has, and another
// program's own class, are neither written, made nor designed.
TEST_F(PictureFixture, EveryKindGoesFromItsNameInAFileToAnIndicatorAndBack)
{
    const QString File = QStringLiteral("a.scope");
    TDesignError Error;
    for (const TScopeKindRow& Row : ScopeKinds()) {
        SCOPED_TRACE(Row.FileName);
        TScopeDesign Design;
        // A design that is default apart from its kind must write the kind's file name and read
        // back as the same kind. The scope built from it must report that kind through both
        // ScopeKindOf and IndicatorDesignOf.
        Design.Indicators.emplace_back().Kind = Row.Kind;
        const std::optional<QByteArray> Bytes = DesignToBytes(Design, File, Error);
        ASSERT_TRUE(Bytes) << Error.Message.toStdString();
        EXPECT_TRUE(Bytes->contains(QByteArray("\"kind\": \"") + Row.FileName + '"'));
        const std::optional<TScopeDesign> Back = DesignFromBytes(*Bytes, File, Error);
        ASSERT_TRUE(Back && Back->Indicators.size() == 1) << Error.Message.toStdString();
        EXPECT_EQ(Back->Indicators[0].Kind, Row.Kind);
        const std::unique_ptr<TCustomScope> Scope = CreateScope(Back->Indicators[0], &Img);
        ASSERT_TRUE(Scope);
        EXPECT_EQ(ScopeKindOf(*Scope), Row.Kind);
        EXPECT_EQ(IndicatorDesignOf(*Scope).value().Kind, Row.Kind);
    }

    TScopeDesign Unknown;
    // Kind 255 has no name, so DesignToBytes refuses it at indicators[0].kind and CreateScope
    // returns null.
    Unknown.Indicators.emplace_back().Kind = TScopeKind(255);
    EXPECT_TRUE(ScopeKindName(Unknown.Indicators[0].Kind).isEmpty());
    EXPECT_FALSE(DesignToBytes(Unknown, File, Error));
    EXPECT_EQ(Error.Key, QStringLiteral("indicators[0].kind"));
    EXPECT_EQ(CreateScope(Unknown.Indicators[0], &Img), nullptr);

    // TProbeScope is a scope class with no row in the kinds table. Both lookups must return
    // nullopt for it instead of guessing a kind.
    const TProbeScope Probe(&Img, 5, 5, 20, 10);
    EXPECT_EQ(ScopeKindOf(Probe), std::nullopt);
    EXPECT_EQ(IndicatorDesignOf(Probe), std::nullopt);
}

// Ranges the window's value box can leave: a range narrowed under a bound set earlier, an end
// moved past its beginning, a minimum of -0. Exact entry keeps every bit of them; typed entry
// (a file) corrects them as the table above shows.
TEST_F(PictureFixture, ExactEntryKeepsARangeAsItIs)
{
    const long double NegativeZero = -0.0L;
    // Each range breaks the order typed entry keeps. Row one puts EndPos 45 above a Max of 40. Row
    // two has a Min of -30 above EndNeg and EndPos below BegPos. Row three has a Min of -0, EndNeg
    // nearer zero than BegNeg, and BegPos equal to EndPos. Row four puts EndPos 0.4 above a Max of
    // 0.3.
    const TScopeRange Ranges[] = {
        {.Min = -50, .Max = 40, .BegNeg = -35, .EndNeg = -45, .BegPos = 35, .EndPos = 45},
        {.Min = -30, .Max = 50, .BegNeg = -35, .EndNeg = -45, .BegPos = 35, .EndPos = 30},
        {.Min = NegativeZero, .Max = 50, .BegNeg = -35, .EndNeg = -20, .BegPos = 45, .EndPos = 45},
        {.Min = -0.1L, .Max = 0.3L, .BegNeg = 0, .EndNeg = 0, .BegPos = -7, .EndPos = 0.4L},
    };
    for (const TScopeKind Kind : {skLine, skRing, skSwitch})
        for (const TScopeRange& Range : Ranges) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(Kind) << ", max " << double(Range.Max));
            TIndicatorDesign Design;
            Design.Kind = Kind;
            Design.Range = Range;
            const std::unique_ptr<TCustomScope> Exact = CreateScope(Design, &Img, TRangeEntry::Exact);
            ExpectSameBits(*IndicatorDesignOf(*Exact), Design);
            const std::unique_ptr<TCustomScope> Typed = CreateScope(Design, &Img);
            // Typed entry must change something in every row, either the bits of the minimum or at
            // least one zone bound. Comparing Bits tells -0 apart from +0.
            EXPECT_FALSE(Bits(Typed->MinValue()) == Bits(Range.Min) && Typed->ZoneBounds() == Range);
        }
}
