/*
 * Checks how TCanvas paints rectangles, ellipses, lines, arcs and pies on a TBitmap, pixel by
 * pixel. Parameterised rule cases draw one figure with a known pen and brush on a plain 24 x 20
 * bitmap and check its bounding box, sample pixels in pen, brush and paper colour, and that no
 * other colour appears. Further tests cover pen width, arc direction, not-xor drawing, dotted
 * frames, extreme and huge coordinates and a bitmap with no pixels. One rule holds throughout: the
 * right and bottom edges of a box and the last point of a line are left out.
 */
#include "support/Pixels.h"

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

// Three distinct colours, so every pixel can be classed as pen, brush or untouched.
constexpr TColor Paper = 0x808080;
constexpr TColor Ink = 0x0000FF;
constexpr TColor Fill = 0x00FF00;

struct Point {
    int X, Y;
};

// One figure rule: Box is nullopt when Draw must leave every pixel as Paper, and the three lists
// name sample pixels only.
struct RuleCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    std::optional<TRect> Box;    // bounding box of everything painted
    std::vector<Point> InkAt;    // pixels in the pen colour
    std::vector<Point> FillAt;   // pixels in the brush colour
    std::vector<Point> PaperAt;  // pixels left alone
};

void PrintTo(const RuleCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class SurfaceRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SurfaceRules, PaintsExactlyTheFigure)
{
    const RuleCase& C = GetParam();
    TBitmap B(24, 20);
    // Paper everywhere first, so pixels::Painted gives the box around whatever Draw changed.
    pixels::Fill(B, Paper);
    TCanvas& Canvas = B.Canvas();
    Canvas.Pen().SetColor(Ink);
    Canvas.Brush().SetColor(Fill);
    C.Draw(Canvas);

    // Painted gives the box around pixels that are no longer Paper, or nullopt when none are.
    EXPECT_EQ(pixels::Painted(B, Paper), C.Box);
    for (const Point& P : C.InkAt)
        EXPECT_EQ(B.Pixel(P.X, P.Y), Ink) << P.X << "," << P.Y;
    for (const Point& P : C.FillAt)
        EXPECT_EQ(B.Pixel(P.X, P.Y), Fill) << P.X << "," << P.Y;
    for (const Point& P : C.PaperAt)
        EXPECT_EQ(B.Pixel(P.X, P.Y), Paper) << P.X << "," << P.Y;
    // Figures are never smoothed: only the pen, brush and untouched pixels exist.
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X) {
            const TColor P = B.Pixel(X, Y);
            ASSERT_TRUE(P == Paper || P == Ink || P == Fill) << X << "," << Y;
        }
}

// Rectangle(0, 0, 10, 10) paints rows and columns 0 to 9: (9, 9) is pen, (10, 10) paper. Swapped
// corners are normalised, zero width paints nothing and a one-pixel-wide rectangle is all outline.
// A line leaves out its last point: (8, 12) to (8, 2) paints rows 12 down to 3, and in a polyline
// each later segment starts on the previous end. The dotted line paints every other pixel from its
// start, columns 2, 4 up to 10, so its box ends at 11.
INSTANTIATE_TEST_SUITE_P(
    Figures, SurfaceRules,
    ::testing::Values(
        RuleCase{"RectangleRightBottomOutside", [](TCanvas& C) { C.Rectangle(0, 0, 10, 10); }, Rect(0, 0, 10, 10),
                 {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {9, 5}}, {{1, 1}, {8, 8}}, {{10, 0}, {0, 10}, {10, 10}}},
        RuleCase{"RectangleFromTRect", [](TCanvas& C) { C.Rectangle(Rect(3, 4, 8, 6)); }, Rect(3, 4, 8, 6),
                 {{3, 4}, {7, 5}}, {}, {{8, 5}, {3, 6}}},
        RuleCase{"RectangleCornersSwapped", [](TCanvas& C) { C.Rectangle(10, 10, 0, 0); }, Rect(0, 0, 10, 10),
                 {{0, 0}, {9, 9}}, {{5, 5}}, {{10, 10}}},
        RuleCase{"RectangleClearPenFillsWholeBox",
                 [](TCanvas& C) { C.Pen().SetStyle(psClear); C.Rectangle(2, 2, 6, 5); }, Rect(2, 2, 6, 5), {},
                 {{2, 2}, {5, 4}, {3, 3}}, {{6, 4}, {5, 5}}},
        RuleCase{"RectangleClearBrushLeavesInside",
                 [](TCanvas& C) { C.Brush().SetStyle(bsClear); C.Rectangle(2, 2, 12, 8); }, Rect(2, 2, 12, 8),
                 {{2, 2}, {11, 7}}, {}, {{3, 3}, {10, 6}, {6, 5}}},
        RuleCase{"RectangleOnePixelWide", [](TCanvas& C) { C.Rectangle(4, 4, 5, 9); }, Rect(4, 4, 5, 9),
                 {{4, 4}, {4, 8}}, {}, {{5, 4}, {4, 9}}},
        RuleCase{"RectangleEmptyPaintsNothing", [](TCanvas& C) { C.Rectangle(4, 4, 4, 9); }, std::nullopt, {}, {}, {}},
        RuleCase{"BothClearPaintsNothing",
                 [](TCanvas& C) { C.Pen().SetStyle(psClear); C.Brush().SetStyle(bsClear); C.Rectangle(1, 1, 9, 9); C.Ellipse(1, 1, 9, 9); },
                 std::nullopt, {}, {}, {}},
        RuleCase{"EllipseInItsBox", [](TCanvas& C) { C.Ellipse(2, 3, 14, 11); }, Rect(2, 3, 14, 11),
                 {{2, 7}, {13, 7}, {8, 3}, {8, 10}}, {{8, 7}}, {{2, 3}, {13, 10}, {14, 7}, {8, 11}}},
        RuleCase{"EllipseCornersInEitherOrder", [](TCanvas& C) { C.Ellipse(14, 3, 2, 11); }, Rect(2, 3, 14, 11),
                 {{2, 7}, {13, 7}}, {{8, 7}}, {{14, 7}}},
        RuleCase{"EllipseClearBrush", [](TCanvas& C) { C.Brush().SetStyle(bsClear); C.Ellipse(2, 2, 16, 16); },
                 Rect(2, 2, 16, 16), {{2, 9}}, {}, {{9, 9}, {5, 9}}},
        RuleCase{"EllipseClearPen", [](TCanvas& C) { C.Pen().SetStyle(psClear); C.Ellipse(2, 2, 16, 16); },
                 Rect(2, 2, 16, 16), {}, {{2, 9}, {9, 2}, {9, 9}}, {{2, 2}}},
        RuleCase{"LineLeavesEndPoint", [](TCanvas& C) { C.MoveTo(1, 1); C.LineTo(8, 1); }, Rect(1, 1, 8, 2),
                 {{1, 1}, {7, 1}}, {}, {{8, 1}}},
        RuleCase{"LineBackwardsLeavesEndPoint", [](TCanvas& C) { C.MoveTo(8, 12); C.LineTo(8, 2); }, Rect(8, 3, 9, 13),
                 {{8, 12}, {8, 3}}, {}, {{8, 2}}},
        RuleCase{"DiagonalLine", [](TCanvas& C) { C.MoveTo(2, 2); C.LineTo(7, 7); }, Rect(2, 2, 7, 7),
                 {{2, 2}, {4, 4}, {6, 6}}, {}, {{7, 7}, {3, 2}}},
        RuleCase{"PolylineJoins", [](TCanvas& C) { C.MoveTo(2, 2); C.LineTo(6, 2); C.LineTo(6, 6); },
                 Rect(2, 2, 7, 6), {{6, 2}, {6, 5}}, {}, {{6, 6}}},
        RuleCase{"ClearPenLinePaintsNothing", [](TCanvas& C) { C.Pen().SetStyle(psClear); C.MoveTo(1, 1); C.LineTo(9, 9); },
                 std::nullopt, {}, {}, {}},
        RuleCase{"DottedLineAlternates", [](TCanvas& C) { C.Pen().SetStyle(psDot); C.MoveTo(2, 5); C.LineTo(12, 5); },
                 Rect(2, 5, 11, 6), {{2, 5}, {4, 5}, {10, 5}}, {}, {{3, 5}, {5, 5}, {11, 5}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Surface, LineMovesThePenPosition)
{
    TBitmap B(10, 10);
    TCanvas& C = B.Canvas();
    C.MoveTo(1, 2);
    EXPECT_EQ(C.PenPosX(), 1);
    // The position follows LineTo even to a point off the bitmap, so a following LineTo starts
    // there.
    C.LineTo(-5, 7);
    EXPECT_EQ(C.PenPosX(), -5);
    EXPECT_EQ(C.PenPosY(), 7);
}

// The state of a new canvas, which other tests rely on when they set only some properties.
TEST(Surface, DefaultsAreABlackPenAndAWhiteBrush)
{
    TBitmap B(4, 4);
    TCanvas& C = B.Canvas();
    EXPECT_EQ(C.Pen().Color(), clBlack);
    EXPECT_EQ(C.Pen().Width(), 1);
    EXPECT_EQ(C.Pen().Style(), psSolid);
    EXPECT_EQ(C.Pen().Mode(), pmCopy);
    EXPECT_EQ(C.Brush().Color(), clWhite);
    EXPECT_EQ(C.Brush().Style(), bsSolid);
}

// A pen of width w across a horizontal and a vertical line covers w rows or columns.
class PenWidth : public ::testing::TestWithParam<int> {};

TEST_P(PenWidth, CoversThatManyPixelsAcrossALine)
{
    const int W = GetParam();
    TBitmap B(30, 30);
    pixels::Fill(B, Paper);
    TCanvas& C = B.Canvas();
    C.Pen().SetWidth(W);
    C.Pen().SetColor(Ink);
    C.MoveTo(5, 10);
    // A horizontal line through row 10: counting pen pixels down column 15 gives the pen's
    // thickness, and row 10 itself must be among them.
    C.LineTo(25, 10);
    int Rows = 0;
    for (int Y = 0; Y < 30; ++Y)
        Rows += B.Pixel(15, Y) == Ink;
    EXPECT_EQ(Rows, W);
    EXPECT_EQ(B.Pixel(15, 10), Ink);

    pixels::Fill(B, Paper);
    C.MoveTo(15, 2);
    // The same for a vertical line through column 15, counted along row 20.
    C.LineTo(15, 28);
    int Cols = 0;
    for (int X = 0; X < 30; ++X)
        Cols += B.Pixel(X, 20) == Ink;
    EXPECT_EQ(Cols, W);
    EXPECT_EQ(B.Pixel(15, 20), Ink);
}

INSTANTIATE_TEST_SUITE_P(Widths, PenWidth, ::testing::Values(1, 2, 3, 5));

TEST(Surface, ThickPenTurnsATinyEllipseIntoADot)
{
    // How the dial marks its scale: a 2 x 2 box given bottom-left to top-right, pen width 3.
    TBitmap B(20, 20);
    pixels::Fill(B, Paper);
    TCanvas& C = B.Canvas();
    C.Pen().SetWidth(3);
    C.Pen().SetColor(Ink);
    C.Brush().SetStyle(bsClear);
    const int Cx = 9, Cy = 11;
    // The corners are given bottom-left then top-right and are normalised; a width-3 pen around
    // this 2 x 2 box must leave a solid square 3 or 4 pixels wide within two pixels of (9, 11).
    C.Ellipse(Cx - 1, Cy + 1, Cx + 1, Cy - 1);
    const auto Box = pixels::Painted(B, Paper);
    ASSERT_TRUE(Box);
    EXPECT_GE(Box->Width(), 3);
    EXPECT_LE(Box->Width(), 4);
    EXPECT_GE(Box->Height(), 3);
    EXPECT_LE(Box->Height(), 4);
    EXPECT_GE(Box->Left, Cx - 2);
    EXPECT_LE(Box->Right, Cx + 2);
    EXPECT_GE(Box->Top, Cy - 2);
    EXPECT_LE(Box->Bottom, Cy + 2);
    // Solid: every pixel of its box in the pen colour.
    EXPECT_EQ(pixels::Count(B, Ink), Box->Width() * Box->Height());
}

TEST(Surface, ThickPenIsClippedAtTheEdges)
{
    TBitmap B(10, 10);
    pixels::Fill(B, Paper);
    TCanvas& C = B.Canvas();
    C.Pen().SetWidth(3);
    C.Pen().SetColor(Ink);
    C.Brush().SetStyle(bsClear);
    // The outline lies one pixel outside; the pen still reaches the edge rows and columns.
    C.Rectangle(-1, -1, 11, 11);
    EXPECT_EQ(B.Pixel(0, 0), Ink);
    EXPECT_EQ(B.Pixel(9, 9), Ink);
    EXPECT_EQ(B.Pixel(5, 0), Ink);
    // With the brush clear the interior stays, and (1, 5) shows the width-3 pen reaches only one
    // pixel inward from the outline at column -1.
    EXPECT_EQ(B.Pixel(5, 5), Paper);
    EXPECT_EQ(B.Pixel(1, 5), Paper);
}

// Arcs and pies on a 40 x 40 box centred at (20, 20); the quadrants are the four 20 x 20 squares.
struct SweepCase {
    const char* Name;
    Point Start, End;
    bool Quadrants[4];  // upper right, upper left, lower left, lower right
};

void PrintTo(const SweepCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

// Each case draws on a fresh 40 x 40 paper bitmap whose centre (20, 20) splits it into the four
// quadrants that Quadrant numbers.
class ArcSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    TBitmap B{40, 40};
    TCanvas& C = B.Canvas();

    void SetUp() override
    {
        pixels::Fill(B, Paper);
        C.Pen().SetColor(Ink);
        C.Brush().SetColor(Fill);
    }

    // X >= 20 with Y < 20 is quadrant 0, upper right; the numbers run counter-clockwise, in the
    // order of Quadrants.
    static int Quadrant(int X, int Y) { return X >= 20 ? (Y < 20 ? 0 : 3) : (Y < 20 ? 1 : 2); }

    // Colour appears in no quadrant outside the sweep, and at least AtLeast times in each inside it.
    void ExpectOnlyInSweep(TColor Colour, int AtLeast)
    {
        int N[4] = {0, 0, 0, 0};
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < 40; ++X)
                if (B.Pixel(X, Y) == Colour)
                    ++N[Quadrant(X, Y)];
        for (int Q = 0; Q < 4; ++Q)
            if (GetParam().Quadrants[Q])
                EXPECT_GE(N[Q], AtLeast) << "quadrant " << Q;
            else
                EXPECT_EQ(N[Q], 0) << "quadrant " << Q;
    }
};

TEST_P(ArcSweep, ArcRunsCounterClockwise)
{
    const SweepCase& S = GetParam();
    C.Arc(0, 0, 40, 40, S.Start.X, S.Start.Y, S.End.X, S.End.Y);
    // A quarter of this circle crosses 20 rows and 20 columns, so a drawn quadrant holds at least
    // 20 pen pixels.
    ExpectOnlyInSweep(Ink, 20);
    // An arc is only the curve: the centre stays.
    EXPECT_EQ(B.Pixel(20, 20), Paper);
}

TEST_P(ArcSweep, PieFillsTheSectorOnly)
{
    const SweepCase& S = GetParam();
    C.Pie(0, 0, 40, 40, S.Start.X, S.Start.Y, S.End.X, S.End.Y);
    // A quarter disk of radius 20 holds about 314 of a quadrant's 400 pixels, so 150 brush pixels
    // show the sector is filled, not only outlined.
    ExpectOnlyInSweep(Fill, 150);
    ExpectOnlyInSweep(Ink, 20);
}

// Start and end points give only directions from the centre: ThreeToTwelve sweeps
// counter-clockwise from 3 to 12 o'clock, the upper right alone, and TwelveToThree the other
// three. Far points such as (20, 5000) for 6 o'clock and (-7000, 20) for 9 o'clock give the same
// directions, so six to nine covers lower right, upper right and upper left.
INSTANTIATE_TEST_SUITE_P(
    Directions, ArcSweep,
    ::testing::Values(SweepCase{"ThreeToTwelve", {40, 20}, {20, 0}, {true, false, false, false}},
                      SweepCase{"TwelveToThree", {20, 0}, {40, 20}, {false, true, true, true}},
                      SweepCase{"NineToThree", {0, 20}, {40, 20}, {false, false, true, true}},
                      SweepCase{"ThreeToNine", {40, 20}, {0, 20}, {true, true, false, false}},
                      SweepCase{"SixToNineFromFarPoints", {20, 5000}, {-7000, 20}, {true, true, false, true}},
                      SweepCase{"NineToSixFromFarPoints", {-7000, 20}, {20, 5000}, {false, false, true, false}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Surface, SameStartAndEndRayDrawsNothing)
{
    TBitmap B(40, 40);
    pixels::Fill(B, Paper);
    TCanvas& C = B.Canvas();
    C.Pen().SetColor(Ink);
    C.Brush().SetColor(Fill);
    // Start and end on one ray give an empty sweep, not a full circle, for Arc and Pie alike.
    C.Arc(0, 0, 40, 40, 40, 10, 40, 10);
    C.Pie(0, 0, 40, 40, 40, 10, 40, 10);
    // Two points on the same ray count as the same direction.
    C.Pie(0, 0, 40, 40, 30, 15, 40, 10);
    // From the centre (20, 20), (30, 15) and (40, 10) are offsets (10, -5) and (20, -10), one
    // direction, so all three calls paint nothing.
    EXPECT_FALSE(pixels::Painted(B, Paper));
}

TEST(Surface, PieClosesWithBothRadii)
{
    TBitmap B(40, 40);
    pixels::Fill(B, Paper);
    TCanvas& C = B.Canvas();
    C.Pen().SetColor(Ink);
    C.Brush().SetColor(Fill);
    // From 3 o'clock to 12 o'clock: the upper-right quarter, outlined along both radii as well as
    // the curve, with (28, 12) inside filled.
    C.Pie(0, 0, 40, 40, 40, 20, 20, 0);
    // The radius along 3 o'clock and the one along 12 o'clock are outlined.
    EXPECT_EQ(B.Pixel(30, 19), Ink);
    EXPECT_EQ(B.Pixel(20, 10), Ink);
    EXPECT_EQ(B.Pixel(28, 12), Fill);
}

// Not-xor: the same figure drawn twice leaves every pixel as it was, whatever the picture.
struct XorCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
};

void PrintTo(const XorCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class NotXor : public ::testing::TestWithParam<XorCase> {};

TEST_P(NotXor, DrawnTwiceRestoresThePicture)
{
    // Widths 1 to 3 include thick pens; each figure must change something on its first draw, so an
    // empty figure cannot pass.
    for (int Width : {1, 2, 3}) {
        TBitmap B(48, 40);
        pixels::FillRandom(B, 7u + unsigned(Width));
        const QImage Before = pixels::Snapshot(B);
        TCanvas& C = B.Canvas();
        C.Pen().SetMode(pmNotXor);
        C.Pen().SetWidth(Width);
        C.Pen().SetColor(0x3399CC);
        C.Brush().SetColor(0xC0FFEE);
        GetParam().Draw(C);
        EXPECT_TRUE(pixels::Changed(Before, B)) << "width " << Width;
        // Not-xor sets a pixel to the inverse of pen colour xor pixel; a second such step on the
        // same pixels gives back the original.
        GetParam().Draw(C);
        EXPECT_FALSE(pixels::Changed(Before, B)) << "width " << Width;
    }
}

// Figures crossing the 48 x 40 bitmap's edges or filling most of it; Lines joins two segments at
// (47, 13).
INSTANTIATE_TEST_SUITE_P(Figures, NotXor,
                         ::testing::Values(XorCase{"Rectangle", [](TCanvas& C) { C.Rectangle(-3, 5, 30, 45); }},
                                           XorCase{"Ellipse", [](TCanvas& C) { C.Ellipse(4, 4, 44, 30); }},
                                           XorCase{"Pie", [](TCanvas& C) { C.Pie(4, 4, 44, 36, 44, 4, 4, 36); }},
                                           XorCase{"Arc", [](TCanvas& C) { C.Arc(4, 4, 44, 36, 4, 36, 44, 4); }},
                                           XorCase{"Lines",
                                                   [](TCanvas& C) {
                                                       C.MoveTo(0, 0);
                                                       C.LineTo(47, 13);
                                                       C.LineTo(3, 39);
                                                   }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Surface, DottedNotXorFrameInvertsItsDotsOnly)
{
    TBitmap B(60, 50);
    pixels::FillRandom(B, 42);
    const QImage Before = pixels::Snapshot(B);
    TCanvas& C = B.Canvas();
    // The drag frame: default black pen and white brush, dotted, not-xor.
    C.Pen().SetStyle(psDot);
    C.Pen().SetMode(pmNotXor);
    const TRect Frame = Rect(5, 7, 45, 37);
    // With the default black pen, not-xor turns a pixel into ~(0 ^ pixel), its inverse; the
    // interior must stay as it was despite the solid white brush.
    C.Rectangle(Frame);

    int Inverted = 0, Gaps = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X) {
            const TColor Was = pixels::At(Before, X, Y), Now = B.Pixel(X, Y);
            // The frame is the rectangle's outermost rows and columns, the right and bottom ones
            // being Right - 1 and Bottom - 1.
            const bool OnFrame = ((X == Frame.Left || X == Frame.Right - 1) && Y >= Frame.Top && Y < Frame.Bottom)
                              || ((Y == Frame.Top || Y == Frame.Bottom - 1) && X >= Frame.Left && X < Frame.Right);
            if (!OnFrame) {
                ASSERT_EQ(Now, Was) << X << "," << Y;
                continue;
            }
            if (Now == Was) {
                ++Gaps;
            } else {
                // Only 24 colour bits count, so the inverse is masked: 0x123456 becomes 0xEDCBA9.
                ASSERT_EQ(Now, ~Was & 0xFFFFFF) << X << "," << Y;
                ++Inverted;
            }
        }
    // Dotted: about every other pixel of the frame.
    const int Perimeter = 2 * (Frame.Width() + Frame.Height()) - 4;
    EXPECT_GT(Inverted, Perimeter / 3);
    EXPECT_GT(Gaps, Perimeter / 3);

    // The same frame drawn again restores the picture.
    C.Rectangle(Frame);
    EXPECT_FALSE(pixels::Changed(Before, B));
}

// No coordinate may reach outside the bitmap, crash or hang.
TEST(Surface, ExtremeCoordinatesAreSafe)
{
    // The extremes of int, values near them and small values that fall inside the 16 x 12 bitmap,
    // so spans such as INT_MAX - INT_MIN that do not fit in an int come up often.
    const int Values[] = {INT_MIN, INT_MIN + 1, -1000000000, -70000,     -1,          0,
                          3,       15,          70000,       1000000000, INT_MAX - 1, INT_MAX};
    std::mt19937 Gen(1234);
    auto Any = [&] { return Values[Gen() % std::size(Values)]; };
    TBitmap B(16, 12);
    TBitmap Other(9, 7);
    pixels::FillRandom(Other, 5);
    std::vector<TRect> Reports;
    // Reports are collected over all 400 rounds and checked afterwards to be non-empty and inside
    // the bitmap.
    B.OnChange = [&](const TRect& R) { Reports.push_back(R); };
    TCanvas& C = B.Canvas();
    for (int Round = 0; Round < 400; ++Round) {
        C.Pen().SetWidth(1 + Round % 4);
        C.Pen().SetStyle(Round % 5 == 0 ? psDot : psSolid);
        C.Pen().SetMode(Round % 3 == 0 ? pmNotXor : pmCopy);
        C.Brush().SetStyle(Round % 2 ? bsSolid : bsClear);
        C.Pen().SetColor(Gen() & 0xFFFFFF);
        C.Brush().SetColor(Gen() & 0xFFFFFF);
        C.Rectangle(Any(), Any(), Any(), Any());
        C.Ellipse(Any(), Any(), Any(), Any());
        C.Arc(Any(), Any(), Any(), Any(), Any(), Any(), Any(), Any());
        C.Pie(Any(), Any(), Any(), Any(), Any(), Any(), Any(), Any());
        C.MoveTo(Any(), Any());
        C.LineTo(Any(), Any());
        C.TextOut(Any(), Any(), QStringLiteral("0,5"));
        C.CopyRect(Rect(Any(), Any(), Any(), Any()), Other.Canvas(), Rect(Any(), Any(), Any(), Any()));
        // B's canvas also serves as the source, with extreme rectangles into Other.
        Other.Canvas().CopyRect(Rect(Any(), Any(), Any(), Any()), C, Rect(Any(), Any(), Any(), Any()));
        B.SetPixel(Any(), Any(), 0);
        // Whatever point is read, in range or not, the top byte must be clear.
        EXPECT_EQ(B.Pixel(Any(), Any()) & 0xFF000000u, 0u);
    }
    for (const TRect& R : Reports) {
        ASSERT_GE(R.Left, 0);
        ASSERT_GE(R.Top, 0);
        ASSERT_LE(R.Right, 16);
        ASSERT_LE(R.Bottom, 12);
        ASSERT_LT(R.Left, R.Right);
        ASSERT_LT(R.Top, R.Bottom);
    }
}

// Figures whose far-away coordinates still cross the bitmap land exactly where they should.
TEST(Surface, HugeFiguresClipExactly)
{
    TBitmap B(16, 12);
    TCanvas& C = B.Canvas();
    C.Brush().SetColor(Fill);

    pixels::Fill(B, Paper);
    // Full-range corners put the outline off every side, so the brush covers all 192 pixels.
    C.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(pixels::Count(B, Fill), 16 * 12);

    pixels::Fill(B, Paper);
    // The huge ellipse is centred near the origin, so the whole bitmap lies in its fill.
    C.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(pixels::Count(B, Fill), 16 * 12);

    // The left edge of a huge rectangle runs down column 3.
    pixels::Fill(B, Paper);
    // With the default black pen, column 3 is the outline, column 2 lies outside and column 4 is
    // filled, on every row.
    C.Rectangle(3, INT_MIN, INT_MAX, INT_MAX);
    for (int Y = 0; Y < 12; ++Y) {
        EXPECT_EQ(B.Pixel(3, Y), clBlack);
        EXPECT_EQ(B.Pixel(2, Y), Paper);
        EXPECT_EQ(B.Pixel(4, Y), Fill);
    }

    // Slope exactly 1: the diagonal through the origin.
    pixels::Fill(B, Paper);
    // From (INT_MIN + 1, INT_MIN + 1) the line passes exactly through (0, 0), so only pixels with
    // X == Y take the pen colour.
    C.MoveTo(INT_MIN + 1, INT_MIN + 1);
    C.LineTo(INT_MAX, INT_MAX);
    for (int Y = 0; Y < 12; ++Y)
        for (int X = 0; X < 16; ++X)
            EXPECT_EQ(B.Pixel(X, Y), X == Y ? clBlack : Paper) << X << "," << Y;

    // A huge pie from 3 o'clock to 12 o'clock around (0, 12) covers the bitmap above that row.
    pixels::Fill(B, Paper);
    // The pen is cleared so the count below is the fill alone.
    C.Pen().SetStyle(psClear);
    // 12 + 2000000000 still fits an int; the sector holds points with X >= 0 and Y <= 12 within
    // the radius, which includes all 16 x 12 pixels.
    C.Pie(-2000000000, 12 - 2000000000, 2000000000, 12 + 2000000000, 2000000000, 12, 0, 12 - 2000000000);
    EXPECT_EQ(pixels::Count(B, Fill), 16 * 12);
}

TEST(Surface, EmptyBitmapIgnoresEverything)
{
    // A default bitmap has no pixels: no operation, as target or as copy source, may report a
    // change or give it a size.
    TBitmap Empty;
    TBitmap Other(4, 4);
    int Reports = 0;
    Empty.OnChange = [&](const TRect&) { ++Reports; };
    TCanvas& C = Empty.Canvas();
    C.Rectangle(0, 0, 10, 10);
    C.Ellipse(0, 0, 10, 10);
    C.Pie(0, 0, 10, 10, 10, 5, 5, 0);
    C.MoveTo(0, 0);
    C.LineTo(5, 5);
    C.TextOut(0, 0, QStringLiteral("x"));
    C.CopyRect(Rect(0, 0, 4, 4), Other.Canvas(), Rect(0, 0, 4, 4));
    Other.Canvas().CopyRect(Rect(0, 0, 4, 4), C, Rect(0, 0, 4, 4));
    EXPECT_EQ(Reports, 0);
    EXPECT_EQ(Empty.Width(), 0);
}

}  // namespace
