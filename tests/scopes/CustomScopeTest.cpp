/*
 * Tests the shared indicator behaviour through TProbeScope, a test indicator that paints a fixed
 * Fill colour over its bounds and counts its paints and layouts. Each fixture test starts with a
 * 100x70 random picture, a deep copy of it and a hidden probe at (10,20) sized 30x15, with the
 * copy given to the probe as its Clean reference. The tests check that showing saves the area
 * under the indicator before drawing, and that hiding or destroying writes it back. They also
 * check that setters repaint or lay out only when a value changes, and that position and size
 * inputs are refused or normalised.
 */
#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace scopetest;

namespace {

// A random picture and a probe indicator on it, with the untouched picture kept for comparison.
struct BaseFixture : ::testing::Test {
    // The probe at (10,20) with size 30x15 lies wholly inside this 100x70 picture, so its bounds
    // are (10,20,40,35).
    static constexpr int PW = 100, PH = 70;
    TImage Img{PW, PH};
    QImage Original;
    std::unique_ptr<TProbeScope> Scope;

    void SetUp() override
    {
        // The picture is sized before it is filled so that FillRandom and the saved copy both
        // cover all 100x70 pixels.
        Img.Picture().SetSize(PW, PH);
        // A fixed seed gives the same picture on every run, so a failing pixel can be reproduced.
        FillRandom(Img, 12345);
        // copy() makes a deep copy, so drawing on Img later cannot change Original through Qt's
        // implicit sharing.
        Original = Img.Picture().Image().copy();
        Scope = std::make_unique<TProbeScope>(&Img, 10, 20, 30, 15);
        Scope->Clean = &Original;
    }

    const QImage& Picture() { return Img.Picture().Image(); }

    // The picture shows the probe exactly on R and the original everywhere else.
    ::testing::AssertionResult ShowsProbeAt(const TRect& R)
    {
        for (int Y = 0; Y < PH; ++Y)
            for (int X = 0; X < PW; ++X) {
                // The rectangle is half-open: a pixel at X == Right or Y == Bottom counts as
                // outside.
                const bool Inside = X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
                // Inside pixels are read as TColor and compared with Fill, and outside pixels are
                // compared raw with Original. Only picture pixels are visited, so an indicator
                // that lies partly off the picture passes on the part that lies on it.
                const bool Ok = Inside ? Img.Picture().Pixel(X, Y) == TProbeScope::Fill
                                       : Picture().pixel(X, Y) == Original.pixel(X, Y);
                // The check stops at the first mismatch and reports its position and whether it
                // lies inside or outside the rectangle.
                if (!Ok)
                    return ::testing::AssertionFailure()
                        << "pixel (" << X << "," << Y << ") " << (Inside ? "inside" : "outside");
            }
        return ::testing::AssertionSuccess();
    }

    bool PictureIsOriginal() { return Picture() == Original; }
};

}  // namespace

TEST_F(BaseFixture, ConstructionLeavesItHiddenWithItsStartState)
{
    EXPECT_EQ(Scope->Image(), &Img);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_FALSE(Scope->Transparent());
    EXPECT_FALSE(Scope->Compact());
    EXPECT_EQ(Scope->Style(), 0);
    EXPECT_TRUE(Scope->Name().isEmpty());
    EXPECT_TRUE(Scope->Units().isEmpty());
    EXPECT_EQ(Scope->MaxValue(), 0);
    EXPECT_EQ(Scope->MinValue(), 0);
    EXPECT_EQ(Scope->Value(), 0);
    EXPECT_EQ(Scope->ControlMode(), vcOff);
    EXPECT_EQ(Scope->GetFilterLength(), 0);
    EXPECT_EQ(Scope->FilterCount(), 0);
    // Bounds run from Left to Left+Width and from Top to Top+Height: 10+30 = 40 and 20+15 = 35.
    EXPECT_EQ(Scope->BoundsRect(), Rect(10, 20, 40, 35));
    // The background is one pixel larger each way; the work bitmap follows it.
    EXPECT_EQ(Scope->Background().Width(), 31);
    EXPECT_EQ(Scope->Background().Height(), 16);
    EXPECT_EQ(Scope->WorkBitmap().Width(), 31);
    EXPECT_EQ(Scope->WorkBitmap().Height(), 16);
    EXPECT_EQ(Scope->WorkBitmap().Canvas().Font().Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(Scope->WorkBitmap().Canvas().Font().Size(), 8);
    // Building the indicator draws nothing, so the picture stays byte for byte equal to the copy.
    EXPECT_EQ(Scope->Paints, 0);
    EXPECT_TRUE(PictureIsOriginal());
}

// A size of -30 by -12 is stored as 30 by 12, so the bounds become (5,6,35,18). The 20x10 picture
// is grown to the control's 64x48 and set to 24-bit format.
TEST(BaseConstructionTest, NegativeSizeIsTakenAbsoluteAndPictureFitsTheControl)
{
    TImage Img{64, 48};
    Img.Picture().SetSize(20, 10);  // a picture smaller than its control
    TProbeScope Scope(&Img, 5, 6, -30, -12);
    EXPECT_EQ(Img.Picture().Width(), 64);
    EXPECT_EQ(Img.Picture().Height(), 48);
    EXPECT_EQ(Img.Picture().PixelFormat(), pf24bit);
    EXPECT_EQ(Scope.Width(), 30);
    EXPECT_EQ(Scope.Height(), 12);
    EXPECT_EQ(Scope.BoundsRect(), Rect(5, 6, 35, 18));
}

TEST_F(BaseFixture, ShowPaintsExactlyTheAreaAndHideWritesItBack)
{
    Scope->SetVisible(true);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_EQ(Scope->Paints, 1);
    // The single paint must cover exactly the bounds, and every pixel outside them must stay
    // original.
    EXPECT_TRUE(ShowsProbeAt(Scope->BoundsRect()));
    Scope->SetVisible(false);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

// The second show must be a no-op. If it saved the area again, it would capture the probe's own
// drawing, and hiding would then write the drawing back instead of the picture.
TEST_F(BaseFixture, ShowingTwiceDoesNotSaveItsOwnDrawing)
{
    Scope->SetVisible(true);
    Scope->SetVisible(true);
    EXPECT_EQ(Scope->Paints, 1);
    Scope->SetVisible(false);
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

// While hidden, a redraw, a restore and a value change must neither paint nor write anything to
// the picture.
TEST_F(BaseFixture, HiddenIndicatorNeitherDrawsNorWritesBack)
{
    Scope->Redraw();
    Scope->RestoreBackground();
    Scope->SetValue(7);
    EXPECT_EQ(Scope->Paints, 0);
    EXPECT_TRUE(PictureIsOriginal());
}

TEST_F(BaseFixture, EachValueIsDrawnOnTheCleanBackground)
{
    Scope->SetVisible(true);
    // The probe marks the value as a run of Marker pixels along the bounds' top row, starting at
    // the left edge.
    Scope->SetValue(25);  // a wide marker
    Scope->SetValue(3);   // then a narrow one: no trace of the wide one may remain
    const TRect R = Scope->BoundsRect();
    // With value 3, only X = 10, 11 and 12 may be Marker. If the redraw started from the previous
    // drawing instead of the saved area, pixels 13 to 34 would keep the Marker left by value 25.
    for (int X = R.Left; X < R.Right; ++X)
        EXPECT_EQ(Img.Picture().Pixel(X, R.Top), X < R.Left + 3 ? TProbeScope::Marker : TProbeScope::Fill) << X;
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

struct PositionCase {
    const char* Name;
    int X, Y;
    bool Accepted;
};

class PositionTest : public BaseFixture, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, AcceptedInsideAndOnTheEdgeOnly)
{
    const PositionCase& P = GetParam();
    Scope->SetVisible(true);
    // The counter is cleared after showing, so only the move itself is counted.
    Scope->Paints = 0;
    Scope->SetPosition(P.X, P.Y);
    if (P.Accepted) {
        EXPECT_EQ(Scope->Left(), P.X);
        EXPECT_EQ(Scope->Top(), P.Y);
        EXPECT_EQ(Scope->BoundsRect(), Rect(P.X, P.Y, P.X + 30, P.Y + 15));
        EXPECT_EQ(Scope->Paints, 1);
        // The old place is clean, the new one shows the indicator as far as it lies on the picture.
        EXPECT_TRUE(ShowsProbeAt(Scope->BoundsRect()));
    } else {
        // A refused position leaves the indicator at (10,20) and triggers no paint.
        EXPECT_EQ(Scope->Left(), 10);
        EXPECT_EQ(Scope->Top(), 20);
        EXPECT_EQ(Scope->Paints, 0);
    }
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

// X from 0 to 100 and Y from 0 to 70 are accepted, bounds included, so a position equal to the
// picture's width or height is valid; 101, 71 and any negative value are refused. The name
// generator turns each case's Name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionTest,
    ::testing::Values(PositionCase{"Inside", 50, 40, true}, PositionCase{"Origin", 0, 0, true},
                      PositionCase{"SamePlace", 10, 20, true}, PositionCase{"RightEdge", 100, 0, true},
                      PositionCase{"BottomEdge", 0, 70, true}, PositionCase{"PartlyOutside", 85, 60, true},
                      PositionCase{"BeyondRight", 101, 0, false}, PositionCase{"BeyondBottom", 0, 71, false},
                      PositionCase{"NegativeX", -1, 0, false}, PositionCase{"NegativeY", 0, -1, false},
                      PositionCase{"Extremes", INT_MIN, INT_MAX, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct SizeCase {
    const char* Name;
    int W, H;
    int ExpectedW, ExpectedH;
    int Paints;
};

class SizeTest : public BaseFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, AbsoluteValuesAndNoEmptySize)
{
    const SizeCase& P = GetParam();
    Scope->SetVisible(true);
    // The counter is cleared so that only the resize is counted; it stays 0 when the size does not
    // change.
    Scope->Paints = 0;
    Scope->SetSize(P.W, P.H);
    EXPECT_EQ(Scope->Width(), P.ExpectedW);
    EXPECT_EQ(Scope->Height(), P.ExpectedH);
    EXPECT_EQ(Scope->BoundsRect(), Rect(10, 20, 10 + P.ExpectedW, 20 + P.ExpectedH));
    // A zero in either dimension leaves the whole size unchanged, as does a request equal to the
    // current size, including its negation; neither case paints.
    EXPECT_EQ(Scope->Paints, P.Paints);
    // The background follows the new size with one spare pixel each way, for example 41x26 for
    // 40x25.
    EXPECT_EQ(Scope->Background().Width(), P.ExpectedW + 1);
    EXPECT_EQ(Scope->Background().Height(), P.ExpectedH + 1);
    EXPECT_TRUE(ShowsProbeAt(Scope->BoundsRect()));
    // Resizing never calls the layout hook.
    EXPECT_EQ(Scope->Layouts, 0);
    Scope->SetVisible(false);
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    ::testing::Values(SizeCase{"Larger", 40, 25, 40, 25, 1}, SizeCase{"Smaller", 5, 3, 5, 3, 1},
                      SizeCase{"NegativeWidth", -30, 20, 30, 20, 1}, SizeCase{"BothNegative", -7, -9, 7, 9, 1},
                      SizeCase{"CurrentSize", 30, 15, 30, 15, 0}, SizeCase{"CurrentSizeNegated", -30, -15, 30, 15, 0},
                      SizeCase{"ZeroWidth", 0, 20, 30, 15, 0}, SizeCase{"ZeroHeight", 20, 0, 30, 15, 0},
                      SizeCase{"OnePixel", 1, 1, 1, 1, 1}, SizeCase{"BeyondThePicture", 150, 90, 150, 90, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(BaseFixture, SmallestIntegerSizeDoesNotOverflow)
{
    Scope->SetSize(INT_MIN, 5);  // hidden: nothing is allocated for it
    // The absolute value of INT_MIN does not fit in an int, so the width is expected to saturate
    // at INT_MAX rather than wrap to a negative.
    EXPECT_EQ(Scope->Width(), INT_MAX);
    EXPECT_EQ(Scope->Height(), 5);
    EXPECT_GE(Scope->BoundsRect().Right, Scope->BoundsRect().Left);
}

struct UnitsCase {
    const char* In;
    const char* Stored;
};

class UnitsTest : public BaseFixture, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(UnitsTest, KeepsAtMostEightCharactersAndRedrawsInPlace)
{
    Scope->SetVisible(true);
    Scope->Paints = 0;
    // Inputs go through UTF-8 so that the Cyrillic case stores one QString character per letter.
    Scope->SetUnits(QString::fromUtf8(GetParam().In));
    // Units are cut to their first eight characters, and spaces count as characters.
    EXPECT_EQ(Scope->Units(), QString::fromUtf8(GetParam().Stored));
    // Every case paints once, including the empty string that leaves the units unchanged.
    EXPECT_EQ(Scope->Paints, 1);
    EXPECT_EQ(Scope->Layouts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitsTest,
                         ::testing::Values(UnitsCase{"123456789", "12345678"}, UnitsCase{"12345678", "12345678"},
                                           UnitsCase{"", ""}, UnitsCase{"(mV)", "(mV)"},
                                           UnitsCase{"милливольт", "милливол"}, UnitsCase{" a b c d e ", " a b c d"}));

// Look setters: which hook each runs, and that it runs while hidden on a clean picture.
struct LookCase {
    const char* Name;
    // Captureless lambdas convert to this plain function pointer.
    void (*Apply)(TCustomScope&);
    int Layouts;  // UpdateLayout calls expected
    int Paints;   // drawings expected while shown
};

class LookSetterTest : public BaseFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookSetterTest, ProtocolOnAShownIndicator)
{
    // The name is set before showing, so the NameUnchanged and NameInOtherCase cases compare
    // against "Pump".
    Scope->SetName(QStringLiteral("Pump"));
    Scope->SetVisible(true);
    Scope->Paints = 0;
    Scope->Layouts = 0;
    GetParam().Apply(*Scope);
    EXPECT_EQ(Scope->Layouts, GetParam().Layouts);
    EXPECT_EQ(Scope->Paints, GetParam().Paints);
    // The layout hook must run while the indicator is hidden and the picture is back to its
    // original state, even though the indicator is shown before and after the call.
    EXPECT_FALSE(Scope->HookSawShown);
    EXPECT_FALSE(Scope->HookSawDirtyPicture);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(ShowsProbeAt(Scope->BoundsRect()));
}

// Repeating a current value runs neither hook. The name comparison is case-sensitive, so PUMP
// counts as a change. Compact, style and name changes lay out and repaint, while transparency,
// range, mode and Redraw repaint without a layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookSetterTest,
    ::testing::Values(LookCase{"Transparent", [](TCustomScope& S) { S.SetTransparent(true); }, 0, 1},
                      LookCase{"TransparentUnchanged", [](TCustomScope& S) { S.SetTransparent(false); }, 0, 0},
                      LookCase{"Compact", [](TCustomScope& S) { S.SetCompact(true); }, 1, 1},
                      LookCase{"CompactUnchanged", [](TCustomScope& S) { S.SetCompact(false); }, 0, 0},
                      LookCase{"Style", [](TCustomScope& S) { S.SetStyle(3); }, 1, 1},
                      LookCase{"StyleUnchanged", [](TCustomScope& S) { S.SetStyle(0); }, 0, 0},
                      LookCase{"StyleHighByte", [](TCustomScope& S) { S.SetStyle(255); }, 1, 1},
                      LookCase{"Name", [](TCustomScope& S) { S.SetName(QStringLiteral("Valve")); }, 1, 1},
                      LookCase{"NameUnchanged", [](TCustomScope& S) { S.SetName(QStringLiteral("Pump")); }, 0, 0},
                      LookCase{"NameInOtherCase", [](TCustomScope& S) { S.SetName(QStringLiteral("PUMP")); }, 1, 1},
                      LookCase{"NameEmptied", [](TCustomScope& S) { S.SetName(QString()); }, 1, 1},
                      LookCase{"Range", [](TCustomScope& S) { S.SetMaxValue(10); }, 0, 1},
                      LookCase{"Mode", [](TCustomScope& S) { S.SetControlMode(vcThreshold); }, 0, 1},
                      LookCase{"Redraw", [](TCustomScope& S) { S.Redraw(); }, 0, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(BaseFixture, HiddenSettersStoreAndLayOutButLeaveThePicture)
{
    Scope->SetCompact(true);
    Scope->SetStyle(3);
    Scope->SetName(QStringLiteral("x"));
    Scope->SetTransparent(true);
    Scope->SetPosition(60, 50);
    Scope->SetSize(20, 10);
    EXPECT_TRUE(Scope->Compact());
    EXPECT_EQ(Scope->Style(), 3);
    EXPECT_EQ(Scope->Name(), QStringLiteral("x"));
    EXPECT_TRUE(Scope->Transparent());
    // Only the compact, style and name changes run the layout; transparency, position and size do
    // not.
    EXPECT_EQ(Scope->Layouts, 3);
    EXPECT_EQ(Scope->Paints, 0);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(PictureIsOriginal());
    // Showing it now saves the new place first.
    Scope->SetVisible(true);
    // The new position (60,50) with the new size 20x10 gives this rectangle.
    EXPECT_TRUE(ShowsProbeAt(Rect(60, 50, 80, 60)));
}

TEST_F(BaseFixture, DestructionOfAShownIndicatorWritesThePictureBack)
{
    Scope->SetVisible(true);
    Scope->SetFilterLength(4);
    Scope->SetValue(9);
    // The picture must differ before destruction, otherwise the final check would pass without any
    // write-back.
    ASSERT_FALSE(PictureIsOriginal());
    Scope.reset();
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}

TEST_F(BaseFixture, ManyRoundTripsLoseNoPixel)
{
    // Each show stretches the area into a bitmap one pixel larger; each hide copies it back.
    Scope->SetPosition(100, 70);  // on the corner: almost all of it off the picture
    for (int I = 0; I < 20; ++I) {
        Scope->SetVisible(true);
        // The moduli 101 and 71 keep every position within 0..100 and 0..70, and the sizes stay
        // from 1 to 60 and 1 to 40. Every call is therefore accepted and makes a save-and-restore
        // cycle while shown.
        Scope->SetPosition((I * 37) % 101, (I * 23) % 71);
        Scope->SetSize(1 + (I * 13) % 60, 1 + (I * 7) % 40);
        Scope->SetVisible(false);
    }
    EXPECT_TRUE(PictureIsOriginal()) << DescribeDifference(Picture(), Original);
}
