#include "ScopeTestSupport.h"

#include "scopes/RingScope03.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace scopetest;

namespace {

constexpr TColor Green = RGBColor(0, 128, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor Yellow = RGBColor(255, 255, 0);
constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor PaleGreen = RGBColor(180, 255, 200);
constexpr TColor PaleBlue = RGBColor(180, 200, 255);
constexpr TColor Face = RGBColor(160, 180, 200);
constexpr TColor Paper = clWhite;

// A ring on a white picture, with the ring's own square at (RL, RT).
struct RingFixture : ::testing::Test {
    static constexpr int RL = 30, RT = 20;
    TImage Img{200, 160};
    std::unique_ptr<TRingScope> Ring;
    LocaleGuard Pin{QLocale::c()};

    void SetUp() override
    {
        Img.Picture().SetSize(200, 160);
        FillSolid(Img, Paper);
        Ring = std::make_unique<TRingScope>(&Img, RL, RT);
    }

    void SetRange(long double Max, long double Min)
    {
        // Widen first so that neither call is refused as an empty range.
        Ring->SetMaxValue(Max);
        Ring->SetMinValue(Min);
        ASSERT_EQ(Ring->MaxValue(), Max);
        ASSERT_EQ(Ring->MinValue(), Min);
    }

    // Picture point at an angle (degrees, counter-clockwise from 3 o'clock) and radius.
    static int PX(double Deg, double R) { return RL + 55 + int(std::lround(R * std::cos(Deg * double(Pi) / 180))); }
    static int PY(double Deg, double R) { return RT + 55 - int(std::lround(R * std::sin(Deg * double(Pi) / 180))); }

    bool ColourAt(double Deg, double R, TColor C, int Window = 1)
    {
        return ColourNear(Img.Picture(), PX(Deg, R), PY(Deg, R), C, Window);
    }

    // Whether any pixel of the rectangle (picture coordinates relative to the ring) is C.
    bool AnyIn(int X0, int Y0, int X1, int Y1, TColor C)
    {
        for (int Y = Y0; Y < Y1; ++Y)
            for (int X = X0; X < X1; ++X)
                if (Img.Picture().Pixel(RL + X, RT + Y) == C)
                    return true;
        return false;
    }
};

}  // namespace

TEST_F(RingFixture, ConstructedShownWithItsDefaults)
{
    EXPECT_TRUE(Ring->Visible());
    EXPECT_EQ(Ring->Style(), rsArc);
    EXPECT_TRUE(Ring->Transparent());
    EXPECT_EQ(Ring->Name(), QStringLiteral("Ring"));
    EXPECT_EQ(Ring->Units(), QStringLiteral("(mV)"));
    EXPECT_EQ(Ring->MaxValue(), 100);
    EXPECT_EQ(Ring->MinValue(), -100);
    EXPECT_EQ(Ring->ControlMode(), vcOff);
    EXPECT_EQ(Ring->Value(), 0);
    EXPECT_EQ(Ring->Width(), 110);
    EXPECT_EQ(Ring->Height(), 110);
    EXPECT_EQ(Ring->BoundsRect(), Rect(RL, RT, RL + 110, RT + 110));
    EXPECT_EQ(Ring->CenterX(), 55);
    EXPECT_EQ(Ring->CenterY(), 55);
    EXPECT_EQ(Ring->ScaleRadius(), 49);
    EXPECT_EQ(Ring->PointerRadius(), 43);
    EXPECT_EQ(Ring->InnerRadius(), 35);
    EXPECT_EQ(Ring->ZeroMarkLength(), 35);
    // Drawn: the outer outline at 9 o'clock and the black zero dot at 3 o'clock.
    EXPECT_TRUE(ColourAt(180, 54.5, clBlack));
    EXPECT_TRUE(ColourAt(0, 49, clBlack));
    // Nothing outside its square.
    for (int Y = 0; Y < 160; ++Y)
        for (int X = 0; X < 200; ++X)
            if (X < RL || Y < RT || X >= RL + 110 || Y >= RT + 110) {
                ASSERT_EQ(Img.Picture().Pixel(X, Y), Paper) << X << "," << Y;
            }
}

// ---- The arc (rsArc) -----------------------------------------------------------------------

struct ArcCase {
    const char* Name;
    long double Max, Min, Value;
    TColor Colour;
    std::vector<double> Covered;    // angles on the arc
    std::vector<double> Uncovered;  // angles off it
    int EndDX, EndDY;               // the value point at radius 43
};

class RingArcTest : public RingFixture, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(RingArcTest, SideAndExtent)
{
    const ArcCase& P = GetParam();
    SetRange(P.Max, P.Min);
    Ring->SetValue(P.Value);
    EXPECT_EQ(Ring->EndDX(), P.EndDX);
    EXPECT_EQ(Ring->EndDY(), P.EndDY);
    EXPECT_EQ(Ring->StartDX(), 43);
    EXPECT_EQ(Ring->StartDY(), 0);
    for (double A : P.Covered)
        EXPECT_TRUE(ColourAt(A, 43, P.Colour)) << "angle " << A;
    for (double A : P.Uncovered)
        EXPECT_FALSE(ColourAt(A, 43, P.Colour, 2)) << "angle " << A;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingArcTest,
    ::testing::Values(
        ArcCase{"PositiveQuarterAndHalf", 50, -50, 25, Green, {10, 45, 90, 125}, {150, 180, 270, 315}, -30, 30},
        ArcCase{"NegativeGoesClockwise", 50, -50, -25, Blue, {-10, -45, -90, -125}, {45, 90, 150, -150}, -30, -30},
        ArcCase{"FullPositiveEndsAtSixOClock", 50, -50, 50, Green, {45, 135, 180, 225, 262}, {290, 315, 340}, 0, -43},
        ArcCase{"FullNegativeEndsAtTwelve", 50, -50, -50, Blue, {-45, -135, -180, -225, -262}, {20, 45, 70}, 0, 43},
        // S is the larger magnitude: -50 on 100/-50 turns 135° clockwise.
        ArcCase{"UnevenRangeNegative", 100, -50, -50, Blue, {-30, -90, -125}, {-150, -180, 45}, -30, -30},
        // Beyond the range: red, not clamped (1.1 S points at 297°).
        ArcCase{"BeyondTheRange", 50, -50, 55, Red, {45, 180, 270, 290}, {310, 330}, 20, -38},
        ArcCase{"TinyValueRoundsOntoZero", 50, -50, 0.05L, Green, {}, {}, 43, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RingFixture, ZeroValueDrawsNoArc)
{
    SetRange(50, -50);
    Ring->SetValue(3);
    Ring->SetValue(0);
    for (double A : {10.0, 45.0, 90.0, 180.0, 270.0, 315.0, -10.0})
        EXPECT_FALSE(ColourAt(A, 43, Green, 2)) << A;
}

// ---- The dot scale -------------------------------------------------------------------------

struct ScaleCase {
    const char* Name;
    long double Max, Min, Value;
    int Dots;  // dots every 9°, from 3 o'clock on the value's side
};

class RingScaleTest : public RingFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RingScaleTest, DotCountFollowsTheExtendedSums)
{
    const ScaleCase& P = GetParam();
    SetRange(P.Max, P.Min);
    Ring->SetValue(P.Value);
    const double Dir = P.Value < 0 ? -1 : 1;
    const TColor C = P.Value < 0 ? Blue : Green;
    EXPECT_TRUE(ColourAt(0, 49, clBlack, 0)) << "zero dot";
    for (int K = 1; K <= 31; ++K) {
        const bool Want = K < P.Dots;
        EXPECT_EQ(ColourAt(Dir * 9 * K, 49, C), Want) << "dot at " << 9 * K << "°";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RingScaleTest,
                         ::testing::Values(ScaleCase{"Fifty", 50, -50, 0, 30}, ScaleCase{"Hundred", 100, -100, 0, 30},
                                           ScaleCase{"Ten", 10, -10, 0, 31}, ScaleCase{"TenNegative", 10, -10, -1, 31},
                                           ScaleCase{"FiftyNegative", 50, -50, -1, 30},
                                           ScaleCase{"ShortNegativeSide", 100, -50, -10, 16},
                                           ScaleCase{"ShortPositiveSide", 30, -90, 5, 11}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RingFixture, DotsTakeTheirZoneColoursAndFireEvents)
{
    SetRange(50, -50);
    Ring->SetEndPosBound(45);
    Ring->SetBegPosBound(35);
    Ring->SetControlMode(vcThreshold);
    int Warnings = 0, Alarms = 0;
    Ring->SetOnWarning([&](TCustomScope*, long double) { ++Warnings; });
    Ring->SetOnAlarm([&](TCustomScope*, long double) { ++Alarms; });
    Ring->SetValue(1);
    // Each dot k stands for k·50/30.
    EXPECT_TRUE(ColourAt(9 * 10, 49, Green));   // 16.7
    EXPECT_TRUE(ColourAt(9 * 22, 49, Yellow));  // 36.7
    EXPECT_TRUE(ColourAt(9 * 26, 49, Yellow));  // 43.3
    EXPECT_TRUE(ColourAt(9 * 28, 49, Red));     // 46.7
    // Dots from 35 to 45 warn, from 45 on alarm: at least 5 and 2 of them per drawing.
    EXPECT_GE(Warnings, 5);
    EXPECT_GE(Alarms, 2);
    const int W1 = Warnings;
    Ring->SetValue(2);
    EXPECT_EQ(Warnings, 2 * W1);  // every drawing classifies every dot again
}

// ---- The sector (rsSector) -----------------------------------------------------------------

struct SectorCase {
    const char* Name;
    long double Value;
    TColor Pale;
    double Inside;   // an angle inside the sector
    double Outside;  // one outside it
    double Needle;   // the needle's angle
};

class RingSectorTest : public RingFixture, public ::testing::WithParamInterface<SectorCase> {};

TEST_P(RingSectorTest, PaleSectorNeedleAndZeroMark)
{
    const SectorCase& P = GetParam();
    SetRange(50, -50);
    Ring->SetStyle(rsSector);
    Ring->SetValue(P.Value);
    EXPECT_TRUE(ColourAt(P.Inside, 22, P.Pale, 0));
    EXPECT_FALSE(ColourAt(P.Outside, 22, P.Pale, 2));
    EXPECT_TRUE(ColourAt(P.Needle, 28, clBlack));
    EXPECT_TRUE(ColourAt(0, 25, clBlack));          // zero mark
    EXPECT_TRUE(ColourAt(P.Outside, 35, clBlack));  // inner circle outlined
    // No arc, as rsArc draws it.
    EXPECT_FALSE(ColourAt(P.Inside, 43, Green, 2));
    EXPECT_FALSE(ColourAt(P.Inside, 43, Blue, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, RingSectorTest,
                         ::testing::Values(SectorCase{"Positive", 25, PaleGreen, 60, 200, 135},
                                           SectorCase{"Negative", -25, PaleBlue, -60, 160, -135},
                                           SectorCase{"PositiveFull", 50, PaleGreen, 200, -45, 270}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RingFixture, SectorTextsAvoidTheNeedle)
{
    SetRange(50, -50);
    Ring->SetStyle(rsSector);
    const int H = Ring->WorkBitmap().Canvas().TextHeight(QStringLiteral("0"));
    // Left of the centre, below and above it, clear of the needle for these values.
    auto Below = [&] { return AnyIn(55 - 24, 55 + 3, 55 - 2, 55 + 2 + H, clBlack); };
    auto Above = [&] { return AnyIn(55 - 24, 55 - H - 4, 55 - 2, 55 - 3, clBlack); };
    Ring->SetValue(5);  // needle above the horizontal
    EXPECT_TRUE(Below());
    EXPECT_FALSE(Above());
    Ring->SetValue(-5);  // needle below
    EXPECT_FALSE(Below());
    EXPECT_TRUE(Above());
}

// ---- Face --------------------------------------------------------------------------------

struct FaceCase {
    bool Transparent;
    TColor Between;  // a point between the two circles
    TColor Centre;   // a point inside the inner circle
};

class RingFaceTest : public RingFixture, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(RingFaceTest, TwoOutlinesOrAFilledDisc)
{
    SetRange(50, -50);
    Ring->SetTransparent(GetParam().Transparent);
    EXPECT_TRUE(ColourAt(180, 54.5, clBlack));  // outer circle
    EXPECT_TRUE(ColourAt(200, 35, clBlack));    // inner circle
    EXPECT_EQ(Img.Picture().Pixel(PX(225, 45), PY(225, 45)), GetParam().Between);
    EXPECT_EQ(Img.Picture().Pixel(PX(120, 25), PY(120, 25)), GetParam().Centre);
    // Outside the disc, in the square's corner, the picture shows in both cases.
    EXPECT_EQ(Img.Picture().Pixel(RL + 3, RT + 3), Paper);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingFaceTest,
                         ::testing::Values(FaceCase{true, Paper, Paper}, FaceCase{false, Face, Face}));

TEST_F(RingFixture, OtherStylesShowFaceAndScaleOnly)
{
    SetRange(50, -50);
    for (int St : {0, 1, 4, 255}) {
        Ring->SetStyle(std::uint8_t(St));
        Ring->SetValue(25 + St % 2);
        EXPECT_TRUE(ColourAt(90, 49, Green)) << St;          // scale
        EXPECT_TRUE(ColourAt(180, 54.5, clBlack)) << St;     // face
        EXPECT_FALSE(ColourAt(45, 43, Green, 2)) << St;      // no arc
        EXPECT_FALSE(AnyIn(30, 40, 80, 70, clBlack)) << St;  // no text inside the inner circle
    }
}

TEST_F(RingFixture, CompactChangesNothing)
{
    SetRange(50, -50);
    Ring->SetValue(20);
    const QImage Before = Img.Picture().Image().copy();
    Ring->SetCompact(true);
    EXPECT_EQ(Ring->Width(), 110);
    EXPECT_EQ(Ring->Height(), 110);
    EXPECT_TRUE(Img.Picture().Image() == Before) << DescribeDifference(Img.Picture().Image(), Before);
}

// Names are trimmed and cut to 8 characters before they are drawn.
struct NameCase {
    const char* Given;
    const char* Drawn;
    bool Same;  // whether the two draw the same pixels
};

class RingNameTest : public RingFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RingNameTest, DrawnAsTrimmedAndCut)
{
    Ring->SetName(QString::fromUtf8(GetParam().Drawn));
    const QImage Expected = Img.Picture().Image().copy();
    Ring->SetName(QString::fromUtf8(GetParam().Given));
    EXPECT_EQ(Img.Picture().Image() == Expected, GetParam().Same);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingNameTest,
                         ::testing::Values(NameCase{"  Ring  ", "Ring", true}, NameCase{"\tRing\r\n", "Ring", true},
                                           NameCase{"ABCDEFGHIJK", "ABCDEFGH", true},
                                           NameCase{"   ABCDEFGHIJ", "ABCDEFGH", true}, NameCase{"Gnir", "Ring", false},
                                           NameCase{"ABCDEFG", "ABCDEFGH", false}));

TEST_F(RingFixture, ValueTextFollowsTheLocaleSeparator)
{
    SetRange(50, -50);
    Ring->SetValue(12.5L);
    const QImage Point = Img.Picture().Image().copy();
    {
        LocaleGuard Comma{QLocale(QLocale::German)};
        Ring->Redraw();
        EXPECT_FALSE(Img.Picture().Image() == Point);
    }
    Ring->Redraw();
    EXPECT_TRUE(Img.Picture().Image() == Point);
}

TEST_F(RingFixture, ThrowingHandlersDoNotStopTheDrawing)
{
    SetRange(50, -50);
    Ring->SetEndPosBound(45);
    Ring->SetControlMode(vcThreshold);
    Ring->SetOnAlarm([](TCustomScope*, long double) { throw std::runtime_error("handler"); });
    EXPECT_NO_THROW(Ring->SetValue(48));
    EXPECT_TRUE(ColourAt(200, 43, Red));  // the arc was drawn to its end
    EXPECT_TRUE(ColourAt(9 * 28, 49, Red));
}

TEST_F(RingFixture, DestructionRestoresThePicture)
{
    SetRange(50, -50);
    Ring->SetStyle(rsSector);
    Ring->SetValue(-20);
    Ring.reset();
    for (int Y = 0; Y < 160; ++Y)
        for (int X = 0; X < 200; ++X)
            ASSERT_EQ(Img.Picture().Pixel(X, Y), Paper) << X << "," << Y;
}
