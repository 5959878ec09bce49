/*
 * Checks TCanvas::CopyRect between bitmaps and within one: equal-size copies clipped on both
 * sides, stretching by whole factors, overlapping areas, empty or reversed rectangles, and
 * rectangles one pixel apart in size, which copy unscaled. A parameterised test saves an area of a
 * random picture into a bitmap one pixel larger, paints over the area and copies it back,
 * expecting the original bit for bit. Destinations are pre-filled with Untouched so that any write
 * where no source pixel exists shows up.
 */
#include "support/Pixels.h"

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <gtest/gtest.h>

namespace {

// Background for destinations: a pixel still holding it was not written by CopyRect.
constexpr TColor Untouched = 0x123456;

// An indicator's area of the picture, saved into a bitmap one pixel larger and written back.
struct Area {
    const char* Name;
    TRect R;
};

void PrintTo(const Area& C, std::ostream* Os)
{
    *Os << C.Name;
}

class SaveRestore : public ::testing::TestWithParam<Area> {};

TEST_P(SaveRestore, ComesBackBitForBit)
{
    const TRect R = GetParam().R;
    TBitmap Picture(50, 40);
    pixels::FillRandom(Picture, 99);
    const QImage Original = pixels::Snapshot(Picture);

    // One pixel larger in each direction than R, yet the copy into it must still be one to one.
    TBitmap Saved(R.Width() + 1, R.Height() + 1);
    pixels::Fill(Saved, Untouched);
    // Saved's extra row and column have no matching picture pixel and are not checked.
    Saved.Canvas().CopyRect(Rect(0, 0, Saved.Width(), Saved.Height()), Picture.Canvas(), R);

    // Pixels that exist in the picture arrive unshifted; the rest of the bitmap is left alone.
    for (int Y = 0; Y < R.Height(); ++Y)
        for (int X = 0; X < R.Width(); ++X) {
            const int PX = R.Left + X, PY = R.Top + Y;
            // Parts of R off the 50 x 40 picture must keep Untouched rather than receive the black
            // that Pixel reads there.
            const bool Inside = PX >= 0 && PY >= 0 && PX < 50 && PY < 40;
            ASSERT_EQ(Saved.Pixel(X, Y), Inside ? Picture.Pixel(PX, PY) : Untouched) << X << "," << Y;
        }

    // Paint over the area, then restore it.
    Picture.Canvas().Brush().SetColor(0x00FF00);
    // Overwrites R so that only the copy back can restore it; Original is compared over the whole
    // picture, so the restore must not spill outside R either.
    Picture.Canvas().Rectangle(R);
    Picture.Canvas().CopyRect(R, Saved.Canvas(), Rect(0, 0, Saved.Width(), Saved.Height()));
    EXPECT_FALSE(pixels::Changed(Original, Picture));
}

// OverBottomRight, Rect(40, 33, 61, 47), keeps only its 10 x 7 top-left part on the 50 x 40
// picture; OverTopLeft keeps its bottom-right part.
INSTANTIATE_TEST_SUITE_P(
    Areas, SaveRestore,
    ::testing::Values(Area{"Inside", Rect(5, 6, 30, 20)}, Area{"TouchingRightAndBottom", Rect(20, 25, 50, 40)},
                      Area{"OverTopLeft", Rect(-7, -4, 12, 9)}, Area{"OverBottomRight", Rect(40, 33, 61, 47)},
                      Area{"WiderThanPicture", Rect(-5, 10, 60, 15)}, Area{"OnePixel", Rect(9, 9, 10, 10)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A drawing one pixel larger than the area arrives unscaled: its last row and column are left out.
TEST(CopyRect, OneLargerSourceArrivesUnscaled)
{
    // One destination inside and two crossing edges, each given a source one pixel larger in both
    // directions.
    for (const TRect Dest : {Rect(4, 3, 30, 21), Rect(-6, -2, 10, 8), Rect(35, 30, 60, 48)}) {
        TBitmap Work(Dest.Width() + 1, Dest.Height() + 1);
        pixels::FillRandom(Work, 3);
        TBitmap Picture(40, 36);
        pixels::FillRandom(Picture, 4);
        const QImage Before = pixels::Snapshot(Picture);
        Picture.Canvas().CopyRect(Dest, Work.Canvas(), Rect(0, 0, Work.Width(), Work.Height()));
        for (int Y = 0; Y < Picture.Height(); ++Y)
            for (int X = 0; X < Picture.Width(); ++X) {
                const bool InDest = X >= Dest.Left && X < Dest.Right && Y >= Dest.Top && Y < Dest.Bottom;
                // Unscaled: destination (X, Y) takes Work pixel (X - Left, Y - Top), so Work's
                // last column and row are never used; pixels outside Dest keep the snapshot.
                const TColor Expected = InDest ? Work.Pixel(X - Dest.Left, Y - Dest.Top) : pixels::At(Before, X, Y);
                ASSERT_EQ(Picture.Pixel(X, Y), Expected) << Dest << " at " << X << "," << Y;
            }
    }
}

TEST(CopyRect, EqualSizesCopyOneToOneWithClipping)
{
    TBitmap Source(20, 16);
    pixels::FillRandom(Source, 11);
    // The second pair starts the destination off the top-left and runs the source past the 20 x 16
    // source's bottom-right; the third does the reverse.
    for (const auto& [Dest, From] :
         {std::pair{Rect(2, 3, 12, 9), Rect(5, 4, 15, 10)}, std::pair{Rect(-3, -2, 8, 6), Rect(14, 12, 25, 20)},
          std::pair{Rect(10, 8, 30, 22), Rect(-4, -5, 16, 9)}}) {
        TBitmap Dst(18, 14);
        pixels::Fill(Dst, Untouched);
        Dst.Canvas().CopyRect(Dest, Source.Canvas(), From);
        for (int Y = 0; Y < Dst.Height(); ++Y)
            for (int X = 0; X < Dst.Width(); ++X) {
                // Equal sizes map one to one: with Dest at (2, 3) and From at (5, 4), destination
                // (2, 3) reads source (5, 4).
                const int SX = X - Dest.Left + From.Left, SY = Y - Dest.Top + From.Top;
                const bool InDest = X >= Dest.Left && X < Dest.Right && Y >= Dest.Top && Y < Dest.Bottom;
                // A destination pixel changes only when both it and its source pixel exist;
                // otherwise it stays Untouched.
                const bool HasSource = SX >= 0 && SY >= 0 && SX < 20 && SY < 16;
                ASSERT_EQ(Dst.Pixel(X, Y), InDest && HasSource ? Source.Pixel(SX, SY) : Untouched)
                    << Dest << " from " << From << " at " << X << "," << Y;
            }
    }
}

TEST(CopyRect, DoublingRepeatsEachPixelAndHalvingTakesOne)
{
    TBitmap Source(6, 5);
    pixels::FillRandom(Source, 21);
    TBitmap Big(12, 10);
    // Twice the size both ways: each source pixel becomes a 2 x 2 block, so Big (X, Y) equals
    // Source (X / 2, Y / 2).
    Big.Canvas().CopyRect(Rect(0, 0, 12, 10), Source.Canvas(), Rect(0, 0, 6, 5));
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 12; ++X)
            ASSERT_EQ(Big.Pixel(X, Y), Source.Pixel(X / 2, Y / 2)) << X << "," << Y;

    TBitmap Small(6, 5);
    // Halving picks one pixel per 2 x 2 block; as each block holds a single value here, Small must
    // equal Source.
    Small.Canvas().CopyRect(Rect(0, 0, 6, 5), Big.Canvas(), Rect(0, 0, 12, 10));
    EXPECT_FALSE(pixels::Changed(Source.Image(), Small));
}

TEST(CopyRect, WithinOneBitmapReadsBeforeWriting)
{
    TBitmap B(20, 12);
    pixels::FillRandom(B, 8);
    const QImage Before = pixels::Snapshot(B);
    // Overlapping areas, shifted down and right, then stretched.
    B.Canvas().CopyRect(Rect(3, 2, 18, 11), B.Canvas(), Rect(1, 1, 16, 10));
    for (int Y = 2; Y < 11; ++Y)
        for (int X = 3; X < 18; ++X)
            ASSERT_EQ(B.Pixel(X, Y), pixels::At(Before, X - 2, Y - 1)) << X << "," << Y;

    pixels::FillRandom(B, 9);
    const QImage Again = pixels::Snapshot(B);
    // The top-left 10 x 6 quarter is stretched over the whole bitmap, overwriting its own source
    // while reading it.
    B.Canvas().CopyRect(Rect(0, 0, 20, 12), B.Canvas(), Rect(0, 0, 10, 6));
    for (int Y = 0; Y < 12; ++Y)
        for (int X = 0; X < 20; ++X)
            ASSERT_EQ(B.Pixel(X, Y), pixels::At(Again, X / 2, Y / 2)) << X << "," << Y;
}

TEST(CopyRect, EmptyOrReversedRectanglesCopyNothing)
{
    TBitmap Source(8, 8);
    pixels::FillRandom(Source, 1);
    TBitmap Dst(8, 8);
    pixels::Fill(Dst, Untouched);
    // Zero width, zero height, reversed corners on either side, and a source lying wholly right of
    // the 8-wide source.
    for (const auto& [Dest, From] :
         {std::pair{Rect(0, 0, 0, 8), Rect(0, 0, 8, 8)}, std::pair{Rect(0, 0, 8, 8), Rect(0, 0, 8, 0)},
          std::pair{Rect(8, 8, 0, 0), Rect(0, 0, 8, 8)}, std::pair{Rect(0, 0, 8, 8), Rect(8, 8, 0, 0)},
          std::pair{Rect(0, 0, 8, 8), Rect(8, 0, 16, 8)}})
        Dst.Canvas().CopyRect(Dest, Source.Canvas(), From);
    // All 64 pixels must keep Untouched, so reversed corners are not swapped into a valid area
    // here, unlike Rectangle's.
    EXPECT_EQ(pixels::Count(Dst, Untouched), 64);
}

}  // namespace
