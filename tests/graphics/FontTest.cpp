/*
 * Checks TFont and text drawn through TCanvas: points become pixel sizes at 96 dots per inch, the
 * family falls back when the wanted one is missing, measured width and height grow with text, bold
 * and size, and TextOut paints only glyph pixels, in the font colour, clipped exactly at the
 * bitmap's edges.
 */
#include "support/Pixels.h"

#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"

#include <QFile>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(Font, PointsAreDrawnAtNinetySixDpi)
{
    // A new font is Tahoma at 8 points.
    TFont F;
    EXPECT_EQ(F.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(F.Size(), 8);
    for (const auto& [Points, Pixels] :
         {std::pair{8, 11}, std::pair{9, 12}, std::pair{10, 13}, std::pair{12, 16}, std::pair{1, 1}}) {
        F.SetSize(Points);
        EXPECT_EQ(F.PixelSize(), Pixels) << Points << " pt";
        EXPECT_EQ(F.ToQFont().pixelSize(), Pixels) << Points << " pt";
    }
}

TEST(Font, TahomaWhereInstalledElseDejaVuSans)
{
    TFont F;
    // Tahoma counts as installed when its font file exists at that path; otherwise the family
    // resolves to DejaVu Sans, as does any family that does not exist.
    const bool HaveTahoma = QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    EXPECT_EQ(QFontInfo(F.ToQFont()).family(), HaveTahoma ? QStringLiteral("Tahoma") : QStringLiteral("DejaVu Sans"));
    F.SetName(QStringLiteral("No Such Family 123"));
    EXPECT_EQ(F.ToQFont().family(), QStringLiteral("DejaVu Sans"));
}

TEST(Font, MetricsOfTheCanvasFont)
{
    TBitmap B(10, 10);
    TCanvas& C = B.Canvas();
    // One line's height must be at least the pixel size, 11 for the default 8 pt.
    const int H = C.TextHeight(QStringLiteral("0"));
    EXPECT_GT(H, 0);
    EXPECT_GE(H, C.Font().PixelSize());
    EXPECT_EQ(C.TextWidth(QString()), 0);
    const int Regular = C.TextWidth(QStringLiteral("123,123"));
    EXPECT_GT(Regular, 0);
    // One more character widens the text, and below bold widens the same text.
    EXPECT_GT(C.TextWidth(QStringLiteral("123,1234")), Regular);
    C.Font().SetBold(true);
    EXPECT_GT(C.TextWidth(QStringLiteral("123,123")), Regular);
    C.Font().SetBold(false);
    C.Font().SetSize(16);
    EXPECT_GT(C.TextHeight(QStringLiteral("0")), H);
}

TEST(Font, TextPaintsOnlyItsGlyphsInTheFontColour)
{
    TBitmap B(80, 30);
    pixels::FillRandom(B, 5);
    const QImage Before = pixels::Snapshot(B);
    TCanvas& C = B.Canvas();
    C.Font().SetColor(0x0000FF);
    // A solid brush must not paint a text background.
    C.Brush().SetStyle(bsSolid);
    const QString Text = QStringLiteral("I  0,5 W");
    const int X = 10, Y = 7;
    C.TextOut(X, Y, Text);

    // Changed gives the bounding box of pixels differing from the snapshot, or nothing when none
    // differ.
    const auto Box = pixels::Changed(Before, B);
    ASSERT_TRUE(Box);
    // Top-left at (X, Y), within the measured box.
    EXPECT_GE(Box->Left, X);
    EXPECT_GE(Box->Top, Y);
    EXPECT_LE(Box->Right, X + C.TextWidth(Text));
    EXPECT_LE(Box->Bottom, Y + C.TextHeight(Text));
    int Kept = 0;
    // Inside the box each pixel is either unchanged or exactly the font colour, so glyphs are not
    // smoothed and no background is painted.
    for (int PY = Box->Top; PY < Box->Bottom; ++PY)
        for (int PX = Box->Left; PX < Box->Right; ++PX) {
            const TColor Now = B.Pixel(PX, PY);
            if (Now == pixels::At(Before, PX, PY))
                ++Kept;
            else
                ASSERT_EQ(Now, 0x0000FFu) << PX << "," << PY;
        }
    // The gaps between the letters keep the picture.
    EXPECT_GT(Kept, Box->Width() * Box->Height() / 2);
}

TEST(Font, TextClipsAtEveryEdge)
{
    TBitmap Whole(60, 20);
    // The reference drawing at the origin; new bitmaps start white, which the expected clWhite
    // below relies on.
    Whole.Canvas().TextOut(0, 0, QStringLiteral("0,5"));
    const QImage Full = pixels::Snapshot(Whole);
    // The same text shifted partly off the bitmap shows exactly the part that stays on it.
    for (const auto& [DX, DY] : {std::pair{-4, 0}, std::pair{0, -5}, std::pair{52, 3}, std::pair{5, 14}}) {
        TBitmap B(60, 20);
        B.Canvas().TextOut(DX, DY, QStringLiteral("0,5"));
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 60; ++X) {
                // Each pixel must match the reference at (X - DX, Y - DY), or stay white where the
                // reference has no pixel: shifted by (52, 3) only the first 8 columns of the text
                // can show.
                const int SX = X - DX, SY = Y - DY;
                const TColor Expected = SX >= 0 && SY >= 0 && SX < 60 && SY < 20 ? pixels::At(Full, SX, SY) : clWhite;
                ASSERT_EQ(B.Pixel(X, Y), Expected) << DX << "," << DY << " at " << X << "," << Y;
            }
    }
}

}  // namespace
