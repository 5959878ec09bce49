/*
 * Checks that a TBitmap reports, through its OnChange callback, the rectangles that pixel writes,
 * figures, copies, resizes and assignments touch, and also covers resizing, assignment and
 * out-of-range pixel access. The parameterised cases run one operation on a 30 x 20 bitmap and
 * compare the reported list, order included, with an expected list. A randomised test instead
 * checks that every changed pixel lies in some reported rectangle and that each report is
 * non-empty and inside the bitmap. The callback is attached only after the setup fill, so setup
 * drawing is never counted. A TImage test checks that a control forwards its picture's reports and
 * keeps its own size apart from the picture's.
 */
#include "support/Pixels.h"

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"
#include "graphics/TImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One parameterised case: Do runs on the bitmap and Expected lists the reports it must cause, in
// order; an empty list means the operation must report nothing at all.
struct ReportCase {
    const char* Name;
    std::function<void(TBitmap&)> Do;
    std::vector<TRect> Expected;
};

// Lets gtest name a failing case by its Name instead of printing the raw bytes of the
// std::function inside it.
void PrintTo(const ReportCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class ChangeReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ChangeReports, NameTheTouchedRectangle)
{
    TBitmap B(30, 20);
    // Filled before OnChange is set, so the fill's own reports are never collected.
    pixels::Fill(B, 0x808080);
    std::vector<TRect> Got;
    // Reports are appended in order, so the comparison also fails when an operation reports the
    // same area twice or splits it into pieces.
    B.OnChange = [&](const TRect& R) { Got.push_back(R); };
    GetParam().Do(B);
    EXPECT_EQ(Got, GetParam().Expected);
}

// Rectangles are right- and bottom-exclusive: SetPixel(4, 5) reports Rect(4, 5, 5, 6), one pixel.
// Work wholly outside the 30 x 20 bitmap reports nothing and work partly outside reports only the
// clipped part, so Rectangle(-5, 10, 40, 30) gives Rect(0, 10, 30, 20). A quarter arc from 3
// o'clock to 12 o'clock reports only the upper-right quarter of its box. Resizing reports the
// whole new picture, unless the size stays the same or the new picture has no pixels.
INSTANTIATE_TEST_SUITE_P(
    Operations, ChangeReports,
    ::testing::Values(
        ReportCase{"SetPixel", [](TBitmap& B) { B.SetPixel(4, 5, 0); }, {Rect(4, 5, 5, 6)}},
        ReportCase{"SetPixelOutside", [](TBitmap& B) { B.SetPixel(30, 5, 0); }, {}},
        ReportCase{"Rectangle", [](TBitmap& B) { B.Canvas().Rectangle(2, 3, 7, 9); }, {Rect(2, 3, 7, 9)}},
        ReportCase{"RectangleClipped", [](TBitmap& B) { B.Canvas().Rectangle(-5, 10, 40, 30); }, {Rect(0, 10, 30, 20)}},
        ReportCase{"RectangleOutside", [](TBitmap& B) { B.Canvas().Rectangle(31, 0, 40, 30); }, {}},
        ReportCase{"ThickPenReachesOutTheBox",
                   [](TBitmap& B) {
                       // A width-3 pen reaches one pixel past the outline on each side, so the
                       // 5..10 box reports 4..11.
                       B.Canvas().Pen().SetWidth(3);
                       B.Canvas().Rectangle(5, 5, 10, 10);
                   },
                   {Rect(4, 4, 11, 11)}},
        ReportCase{"Ellipse", [](TBitmap& B) { B.Canvas().Ellipse(3, 2, 13, 12); }, {Rect(3, 2, 13, 12)}},
        ReportCase{"Line",
                   [](TBitmap& B) {
                       // A line leaves out its end point, so (1, 1) to (5, 1) covers columns 1 to
                       // 4 of row 1, hence Rect(1, 1, 5, 2).
                       B.Canvas().MoveTo(1, 1);
                       B.Canvas().LineTo(5, 1);
                   },
                   {Rect(1, 1, 5, 2)}},
        ReportCase{"ZeroLengthLine",
                   [](TBitmap& B) {
                       // Start and end coincide, so nothing is drawn and nothing is reported.
                       B.Canvas().MoveTo(1, 1);
                       B.Canvas().LineTo(1, 1);
                   },
                   {}},
        ReportCase{
            "ArcQuarter", [](TBitmap& B) { B.Canvas().Arc(0, 0, 20, 20, 20, 10, 10, 0); }, {Rect(10, 0, 20, 10)}},
        ReportCase{"CopyRectClipped",
                   [](TBitmap& B) {
                       // The destination hangs over the top and right edges, so only columns
                       // 25..29 of rows 0..6 are reported.
                       TBitmap S(10, 10);
                       B.Canvas().CopyRect(Rect(25, -3, 35, 7), S.Canvas(), Rect(0, 0, 10, 10));
                   },
                   {Rect(25, 0, 30, 7)}},
        ReportCase{"CopyRectFromOutsideTheSource",
                   [](TBitmap& B) {
                       // The source area starts at column 10 of a 10-wide source, so no source
                       // pixel exists and the destination is neither changed nor reported.
                       TBitmap S(10, 10);
                       B.Canvas().CopyRect(Rect(0, 0, 10, 10), S.Canvas(), Rect(10, 0, 20, 10));
                   },
                   {}},
        ReportCase{"Resize", [](TBitmap& B) { B.SetWidth(12); }, {Rect(0, 0, 12, 20)}},
        ReportCase{"ResizeToSameSize", [](TBitmap& B) { B.SetSize(30, 20); }, {}},
        ReportCase{"ResizeToNothing", [](TBitmap& B) { B.SetHeight(0); }, {}},
        ReportCase{"Assign",
                   [](TBitmap& B) {
                       // Assigning reports the whole new 7 x 4 picture, not the old 30 x 20 area.
                       TBitmap S(7, 4);
                       B.Assign(S);
                   },
                   {Rect(0, 0, 7, 4)}},
        ReportCase{
            "AssignImage", [](TBitmap& B) { B.AssignImage(QImage(9, 8, QImage::Format_RGB32)); }, {Rect(0, 0, 9, 8)}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Every pixel an operation changes lies in a rectangle it reported; reports stay in the bitmap.
TEST(ChangeReports, CoverEveryChangedPixel)
{
    // Coordinates from Coord run from -10 to 49 against this 40 x 30 bitmap, so figures land
    // inside, across the edges or wholly outside.
    TBitmap B(40, 30);
    TBitmap Other(25, 25);
    // Random content, so that copies from Other actually change pixels.
    pixels::FillRandom(Other, 2);
    std::vector<TRect> Got;
    B.OnChange = [&](const TRect& R) { Got.push_back(R); };
    // A fixed seed makes every failing round reproducible by its number.
    std::mt19937 Gen(77);
    auto Coord = [&] { return int(Gen() % 60) - 10; };
    TCanvas& C = B.Canvas();
    for (int Round = 0; Round < 300; ++Round) {
        // Snapshot and report list are renewed each round, so each operation is judged only by its
        // own reports.
        const QImage Before = pixels::Snapshot(B);
        Got.clear();
        // Pen width cycles 1 to 3, not-xor every fourth round, clear every seventh and dotted
        // every fifth, so reports are checked against wide, inverting and broken pens as well as
        // plain ones.
        C.Pen().SetWidth(1 + Round % 3);
        C.Pen().SetColor(Gen() & 0xFFFFFF);
        C.Pen().SetMode(Round % 4 == 0 ? pmNotXor : pmCopy);
        C.Pen().SetStyle(Round % 7 == 0 ? psClear : Round % 5 == 0 ? psDot : psSolid);
        C.Brush().SetColor(Gen() & 0xFFFFFF);
        C.Font().SetColor(Gen() & 0xFFFFFF);
        // Round % 7 picks the operation, so each of the seven kinds runs 42 or 43 times over the
        // 300 rounds.
        switch (Round % 7) {
        case 0: C.Rectangle(Coord(), Coord(), Coord(), Coord()); break;
        case 1: C.Ellipse(Coord(), Coord(), Coord(), Coord()); break;
        case 2: C.Arc(Coord(), Coord(), Coord(), Coord(), Coord(), Coord(), Coord(), Coord()); break;
        case 3: C.Pie(Coord(), Coord(), Coord(), Coord(), Coord(), Coord(), Coord(), Coord()); break;
        case 4:
            C.MoveTo(Coord(), Coord());
            C.LineTo(Coord(), Coord());
            break;
        case 5: C.TextOut(Coord(), Coord(), QStringLiteral("W 0,5")); break;
        case 6:
            C.CopyRect(Rect(Coord(), Coord(), Coord(), Coord()), Other.Canvas(),
                       Rect(Coord(), Coord(), Coord(), Coord()));
            break;
        }
        // Each report must be non-empty and inside the 40 x 30 bitmap; ASSERT stops at the first
        // bad one with its round.
        for (const TRect& R : Got) {
            ASSERT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Right <= 40 && R.Bottom <= 30 && R.Left < R.Right
                        && R.Top < R.Bottom)
                << "round " << Round << ": " << R;
        }
        // A pixel that differs from the snapshot must lie in at least one report of this round;
        // reports larger than the change are allowed.
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 40; ++X) {
                if (pixels::At(Before, X, Y) == B.Pixel(X, Y))
                    continue;
                bool Covered = false;
                for (const TRect& R : Got)
                    Covered = Covered || (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom);
                ASSERT_TRUE(Covered) << "round " << Round << " pixel " << X << "," << Y;
            }
    }
}

TEST(Bitmap, ResizeKeepsThePixelsThatStayAndAddsWhite)
{
    // A 6 x 5 random picture is widened to 9 and cut to 3 rows: columns 0..5 of rows 0..2 keep
    // their values and the three new columns are white.
    TBitmap B(6, 5);
    pixels::FillRandom(B, 3);
    const QImage Before = pixels::Snapshot(B);
    B.SetWidth(9);
    B.SetHeight(3);
    ASSERT_EQ(B.Width(), 9);
    ASSERT_EQ(B.Height(), 3);
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 9; ++X)
            EXPECT_EQ(B.Pixel(X, Y), X < 6 ? pixels::At(Before, X, Y) : clWhite) << X << "," << Y;
    // A negative width becomes 0 while the height is still set to 7.
    B.SetSize(-4, 7);
    EXPECT_EQ(B.Width(), 0);
    EXPECT_EQ(B.Height(), 7);

    // Width first, height later, as a new bitmap is sized.
    TBitmap Fresh;
    // With height 0 the bitmap has no pixels, yet the width 11 is kept and used once the height is
    // set.
    Fresh.SetWidth(11);
    EXPECT_EQ(Fresh.Width(), 11);
    Fresh.SetHeight(4);
    ASSERT_EQ(Fresh.Height(), 4);
    EXPECT_EQ(Fresh.Image().width(), 11);
    EXPECT_EQ(Fresh.Pixel(10, 3), clWhite);
}

TEST(Bitmap, AbsurdSizeFailsAndKeepsThePicture)
{
    TBitmap B(4, 4);
    pixels::FillRandom(B, 6);
    const QImage Before = pixels::Snapshot(B);
    // The INT_MAX x INT_MAX allocation fails with bad_alloc, and the width and every pixel must be
    // as before, so a failed resize loses nothing.
    EXPECT_THROW(B.SetSize(INT_MAX, INT_MAX), std::bad_alloc);
    ASSERT_EQ(B.Width(), 4);
    EXPECT_FALSE(pixels::Changed(Before, B));
}

TEST(Bitmap, PixelsOutsideReadAsBlackAndIgnoreWrites)
{
    // Reads out of range give 0 and writes there are dropped; the INT_MIN and INT_MAX pair checks
    // the bounds test at the extremes of int.
    TBitmap B(3, 3);
    pixels::Fill(B, 0xABCDEF);
    for (const auto& [X, Y] :
         {std::pair{-1, 0}, std::pair{0, -1}, std::pair{3, 0}, std::pair{0, 3}, std::pair{INT_MIN, INT_MAX}}) {
        EXPECT_EQ(B.Pixel(X, Y), 0u);
        B.SetPixel(X, Y, 0);
    }
    // All 9 pixels of the 3 x 3 bitmap must keep the fill after the outside writes.
    EXPECT_EQ(pixels::Count(B, 0xABCDEF), 9);
}

TEST(Bitmap, ColourBytesAreRedGreenBlue)
{
    TBitmap B(1, 1);
    // TColor keeps red in its low byte: 0x0A0B0C is red 0x0C, green 0x0B, blue 0x0A, and
    // Format_RGB888 stores the bytes red, green, blue.
    B.SetPixel(0, 0, 0x0A0B0C);
    const uchar* P = B.Image().constScanLine(0);
    EXPECT_EQ(B.Image().format(), QImage::Format_RGB888);
    EXPECT_EQ(P[0], 0x0C);
    EXPECT_EQ(P[1], 0x0B);
    EXPECT_EQ(P[2], 0x0A);
}

TEST(Bitmap, AssignCopiesImageAndSizeButKeepsItsCanvas)
{
    TBitmap Source(5, 4);
    pixels::FillRandom(Source, 10);
    TBitmap B(2, 2);
    // The canvas object and its pen and font settings must survive Assign, so a reference to the
    // canvas taken before stays valid.
    TCanvas* Canvas = &B.Canvas();
    B.Canvas().Font().SetSize(12);
    B.Canvas().Pen().SetColor(0x00FF00);
    // The source's different font size must not be carried over by Assign.
    Source.Canvas().Font().SetSize(20);
    B.Assign(Source);
    EXPECT_EQ(B.Width(), 5);
    EXPECT_EQ(B.Height(), 4);
    EXPECT_FALSE(pixels::Changed(Source.Image(), B));
    EXPECT_EQ(&B.Canvas(), Canvas);
    EXPECT_EQ(B.Canvas().Font().Size(), 12);
    EXPECT_EQ(B.Canvas().Pen().Color(), 0x00FF00u);

    // A deep copy: neither side sees the other's later drawings.
    B.SetPixel(0, 0, 0x111111);
    Source.SetPixel(1, 1, 0x222222);
    EXPECT_NE(Source.Pixel(0, 0), 0x111111u);
    EXPECT_NE(B.Pixel(1, 1), 0x222222u);
    // Different pixel buffers show the copy is deep rather than shared.
    EXPECT_NE(B.Image().constBits(), Source.Image().constBits());

    // Assigning a default-constructed bitmap shrinks B to 0 x 0.
    TBitmap Empty;
    B.Assign(Empty);
    EXPECT_EQ(B.Width(), 0);
    EXPECT_EQ(B.Height(), 0);
}

TEST(Bitmap, AssignImageConvertsAndNeverShares)
{
    // An ARGB32 image is converted to RGB888; QColor(10, 20, 30) reads back as TColor 0x1E140A,
    // blue 30 in the high byte and red 10 in the low.
    QImage Image(3, 2, QImage::Format_ARGB32);
    Image.fill(QColor(10, 20, 30));
    const QImage Kept = Image;
    TBitmap B;
    B.AssignImage(Image);
    EXPECT_EQ(B.Image().format(), QImage::Format_RGB888);
    EXPECT_EQ(B.Pixel(2, 1), 0x1E140Au);

    QImage Same(4, 4, QImage::Format_RGB888);
    Same.fill(Qt::black);
    // Holder shares Same's data through QImage's implicit sharing, so B must end up with its own
    // buffer rather than a second reference.
    const QImage Holder = Same;
    B.AssignImage(Same);
    // The caller's copy does not share the picture's pixels, so drawing never copies it whole.
    EXPECT_TRUE(B.Image().isDetached());
    B.SetPixel(0, 0, clWhite);
    EXPECT_EQ(Holder.pixelColor(0, 0), QColor(Qt::black));

    // Only 24 bits per pixel are kept: asking for 8 bits changes neither the reported format nor
    // the image.
    B.SetPixelFormat(pf8bit);
    EXPECT_EQ(B.PixelFormat(), pf24bit);
    EXPECT_EQ(B.Image().format(), QImage::Format_RGB888);
}

TEST(Image, ForwardsPictureChangesAndResizes)
{
    // The control starts 100 x 80 with an empty 0 x 0 picture.
    TImage Image(100, 80);
    EXPECT_EQ(Image.Width(), 100);
    EXPECT_EQ(Image.Height(), 80);
    EXPECT_EQ(Image.Picture().Width(), 0);
    EXPECT_EQ(Image.Picture().Height(), 0);

    std::vector<TRect> Changes;
    int Resizes = 0;
    Image.OnPictureChange = [&](const TRect& R) { Changes.push_back(R); };
    Image.OnResize = [&] { ++Resizes; };

    // The resize reports the whole 20 x 10 picture, then the rectangle 15..25 x 5..15 is reported
    // clipped to the picture as Rect(15, 5, 20, 10).
    Image.Picture().SetSize(20, 10);
    Image.Canvas().Rectangle(15, 5, 25, 15);
    EXPECT_EQ(Changes, (std::vector<TRect>{Rect(0, 0, 20, 10), Rect(15, 5, 20, 10)}));
    // The control's size is its own.
    EXPECT_EQ(Image.Width(), 100);

    // Setting the same width twice counts one resize, so OnResize fires only on a real change, two
    // in all with the height, while the picture stays 20 wide.
    Image.SetWidth(30);
    Image.SetWidth(30);
    Image.SetHeight(40);
    EXPECT_EQ(Resizes, 2);
    EXPECT_EQ(Image.Width(), 30);
    EXPECT_EQ(Image.Height(), 40);
    EXPECT_EQ(Image.Picture().Width(), 20);
}

}  // namespace
