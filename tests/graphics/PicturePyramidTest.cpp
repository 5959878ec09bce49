// The reduced copies of a picture: their sizes, their rounding, and updates that give the same
// bytes as a rebuild.
#include "graphics/PicturePyramid.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// Fills every row's width × 3 bytes from a seeded generator, leaving row padding alone; equal
// seeds give equal pictures.
QImage RandomPicture(int Width, int Height, unsigned Seed)
{
    QImage Picture(Width, Height, QImage::Format_RGB888);
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Line = Picture.scanLine(Y);
        for (int X = 0; X < Width * 3; ++X)
            Line[X] = uchar(Random());
    }
    return Picture;
}

// Levels compared row by row: the bytes past a row's end are padding.
::testing::AssertionResult SameLevels(const TPicturePyramid& A, const TPicturePyramid& B)
{
    // Levels run from 1 to Levels(); the first mismatch is named by level and row, comparing only
    // the width × 3 pixel bytes of each RGB888 row.
    if (A.Levels() != B.Levels())
        return ::testing::AssertionFailure() << A.Levels() << " levels against " << B.Levels();
    for (int N = 1; N <= A.Levels(); ++N) {
        const QImage &LA = A.Level(N), &LB = B.Level(N);
        if (LA.size() != LB.size())
            return ::testing::AssertionFailure() << "level " << N << " differs in size";
        for (int Y = 0; Y < LA.height(); ++Y)
            if (std::memcmp(LA.constScanLine(Y), LB.constScanLine(Y), size_t(LA.width()) * 3) != 0)
                return ::testing::AssertionFailure() << "level " << N << " differs in row " << Y;
    }
    return ::testing::AssertionSuccess();
}

// Each level halves the one above, rounding up: 5 x 3 gives 3 x 2, 2 x 1, then 1 x 1, where it
// stops, and a 1 x 1 picture has no levels. 3000 x 2250 stops after five levels at 94 x 71 though
// it is not yet one pixel.
TEST(PicturePyramidTest, LevelsHalveRoundingUpUntilAPixelOrTheLastZoom)
{
    const struct {
        int Width, Height;
        std::vector<QSize> Sizes;
    } Cases[] = {
        {1, 1, {}},
        {2, 1, {{1, 1}}},
        {5, 3, {{3, 2}, {2, 1}, {1, 1}}},
        {1, 9, {{1, 5}, {1, 3}, {1, 2}, {1, 1}}},
        {3000, 2250, {{1500, 1125}, {750, 563}, {375, 282}, {188, 141}, {94, 71}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << "x" << C.Height);
        QImage Picture(C.Width, C.Height, QImage::Format_RGB888);
        Picture.fill(Qt::gray);
        TPicturePyramid Pyramid;
        Pyramid.Rebuild(Picture);
        ASSERT_EQ(Pyramid.Levels(), int(C.Sizes.size()));
        for (int N = 1; N <= Pyramid.Levels(); ++N)
            EXPECT_EQ(Pyramid.Level(N).size(), C.Sizes[size_t(N - 1)]) << "level " << N;
        // SourceSize records the size of the picture the levels were built from.
        EXPECT_EQ(Pyramid.SourceSize(), Picture.size());
    }
}

TEST(PicturePyramidTest, EachPixelIsTheRoundedMeanOfTheBlockItCovers)
{
    // A 3 x 3 picture, one channel shown (all three carry the same numbers): the first level has
    // a full block, two half blocks at the edges and the lone corner.
    const int Values[3][3] = {{0, 1, 10}, {2, 4, 11}, {200, 255, 7}};
    // qRgb with three equal parts puts the same number in each channel, so reading red stands for
    // all three.
    QImage Picture(3, 3, QImage::Format_RGB888);
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 3; ++X)
            Picture.setPixel(X, Y, qRgb(Values[Y][X], Values[Y][X], Values[Y][X]));
    TPicturePyramid Pyramid;
    Pyramid.Rebuild(Picture);
    // 3 x 3 halves to 2 x 2 and then to 1 x 1: two levels.
    ASSERT_EQ(Pyramid.Levels(), 2);
    const QImage& Half = Pyramid.Level(1);
    // (0+1+2+4+2)/4, (10+11+1)/2, (200+255+1)/2, 7
    EXPECT_EQ(qRed(Half.pixel(0, 0)), 2);
    EXPECT_EQ(qRed(Half.pixel(1, 0)), 11);
    EXPECT_EQ(qRed(Half.pixel(0, 1)), 228);
    EXPECT_EQ(qRed(Half.pixel(1, 1)), 7);
    // (2+11+228+7+2)/4
    EXPECT_EQ(qRed(Pyramid.Level(2).pixel(0, 0)), 62);
    // The channels are kept apart.
    Picture.setPixel(2, 2, qRgb(7, 8, 9));
    Pyramid.Rebuild(Picture);
    EXPECT_EQ(Pyramid.Level(1).pixel(1, 1), qRgb(7, 8, 9));
}

TEST(PicturePyramidTest, UpdatesOfChangedRectanglesGiveTheBytesOfARebuild)
{
    // Odd and even sizes, rectangles inside, on the edges, of one pixel and reaching outside.
    const struct {
        int Width, Height;
        TRect Changed;
    } Cases[] = {
        {64, 48, {10, 10, 20, 17}}, {67, 45, {0, 0, 1, 1}},        {67, 45, {66, 44, 67, 45}},
        {67, 45, {33, 0, 34, 45}},  {67, 45, {-5, -5, 200, 3}},    {130, 1, {7, 0, 9, 1}},
        {1, 130, {0, 63, 1, 66}},   {259, 131, {31, 15, 97, 130}}, {259, 131, {1, 1, 2, 2}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << "x" << C.Height << " at " << C.Changed.Left << ","
                                        << C.Changed.Top << " " << C.Changed.Width() << "x" << C.Changed.Height());
        QImage Picture = RandomPicture(C.Width, C.Height, 1);
        TPicturePyramid Updated;
        Updated.Rebuild(Picture);
        const QImage Other = RandomPicture(C.Width, C.Height, 2);
        // Only the part of Changed inside the picture is replaced, so (-5, -5, 200, 3) replaces
        // the first three rows.
        for (int Y = std::max(C.Changed.Top, 0); Y < std::min(C.Changed.Bottom, C.Height); ++Y)
            for (int X = std::max(C.Changed.Left, 0); X < std::min(C.Changed.Right, C.Width); ++X)
                Picture.setPixel(X, Y, Other.pixel(X, Y));
        // Update is given the whole Changed rectangle, parts outside the picture included, and
        // must clip it itself.
        Updated.Update(Picture, C.Changed);
        TPicturePyramid Rebuilt;
        Rebuilt.Rebuild(Picture);
        // Byte equality with a fresh rebuild means Update recomputes every affected block on every
        // level, odd-sized edges included.
        EXPECT_TRUE(SameLevels(Updated, Rebuilt));
    }
}

TEST(PicturePyramidTest, ManySmallUpdatesStayEqualToARebuild)
{
    // As indicators change a picture: many small rectangles, one after another.
    QImage Picture = RandomPicture(203, 117, 3);
    TPicturePyramid Updated;
    Updated.Rebuild(Picture);
    std::mt19937 Random(4);
    // 200 rectangles of 1 to 40 by 1 to 30 pixels, each filled with one colour, cut at the right
    // and bottom edges, and passed to Update before the next.
    for (int Step = 0; Step < 200; ++Step) {
        const int L = int(Random() % 203), T = int(Random() % 117);
        const TRect R = Rect(L, T, L + 1 + int(Random() % 40), T + 1 + int(Random() % 30));
        const QRgb Colour = Random() & 0xFFFFFF;
        for (int Y = R.Top; Y < std::min(R.Bottom, 117); ++Y)
            for (int X = R.Left; X < std::min(R.Right, 203); ++X)
                Picture.setPixel(X, Y, Colour);
        Updated.Update(Picture, R);
    }
    TPicturePyramid Rebuilt;
    Rebuilt.Rebuild(Picture);
    EXPECT_TRUE(SameLevels(Updated, Rebuilt));
}

TEST(PicturePyramidTest, AnUpdateFromAPictureOfAnotherSizeRebuilds)
{
    TPicturePyramid Pyramid;
    Pyramid.Rebuild(RandomPicture(40, 30, 5));
    const QImage Bigger = RandomPicture(90, 70, 6);
    // The pyramid was built from a 40 x 30 picture; an update from 90 x 70 must rebuild
    // everything, since its one-pixel rectangle says nothing about the rest.
    Pyramid.Update(Bigger, Rect(0, 0, 1, 1));
    TPicturePyramid Rebuilt;
    Rebuilt.Rebuild(Bigger);
    EXPECT_EQ(Pyramid.SourceSize(), QSize(90, 70));
    EXPECT_TRUE(SameLevels(Pyramid, Rebuilt));

    // Clear leaves no levels.
    Pyramid.Clear();
    EXPECT_EQ(Pyramid.Levels(), 0);
    // Cleared, an update rebuilds from the picture it is given.
    Pyramid.Update(Bigger, Rect(0, 0, 1, 1));
    EXPECT_TRUE(SameLevels(Pyramid, Rebuilt));
}

}  // namespace
