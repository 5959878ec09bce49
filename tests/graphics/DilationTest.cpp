#include "graphics/Dilation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using raster::Box;
using raster::i64;
using raster::Mask;
using raster::PenShape;

// The pen's square as drawn for a width: the same split of the width as the canvas makes.
PenShape ShapeOfWidth(int Width)
{
    return {Width / 2, (Width - 1) / 2};
}

// A random path: its box anywhere around the bitmap, partly or wholly off it, sparse or dense.
Mask RandomPath(std::mt19937& Gen, const Box& Bitmap)
{
    auto Pick = [&](i64 Lo, i64 Hi) { return std::uniform_int_distribution<i64>(Lo, Hi)(Gen); };
    const i64 L = Pick(-40, Bitmap.R + 10), T = Pick(-40, Bitmap.B + 10);
    // Some masks one pixel thin, like an outline's straight side.
    const i64 W = Pick(0, 4) == 0 ? 1 : Pick(1, 50), H = Pick(0, 4) == 0 ? 1 : Pick(1, 50);
    Mask Path(Box{L, T, L + W, T + H});
    const double Density = std::uniform_real_distribution<double>(0.0, 1.0)(Gen);
    std::bernoulli_distribution On(Density * Density);  // mostly sparse
    for (std::uint8_t& B : Path.Bits)
        B = On(Gen) ? 1 : 0;
    return Path;
}

// The pen's reach by its definition: an output pixel is set when a path pixel lies within
// Before to its right and below, within After to its left and above.
bool Reached(const Mask& Path, const PenShape& S, i64 X, i64 Y)
{
    const Box& P = Path.Area;
    for (i64 PY = std::max(Y - S.After, P.T); PY <= std::min(Y + S.Before, P.B - 1); ++PY)
        for (i64 PX = std::max(X - S.After, P.L); PX <= std::min(X + S.Before, P.R - 1); ++PX)
            if (Path.Row(PY)[PX - P.L])
                return true;
    return false;
}

void ExpectSameMask(const Mask& Got, const Mask& Want, const std::string& What)
{
    ASSERT_EQ(Got.Area.L, Want.Area.L) << What;
    ASSERT_EQ(Got.Area.T, Want.Area.T) << What;
    ASSERT_EQ(Got.Area.R, Want.Area.R) << What;
    ASSERT_EQ(Got.Area.B, Want.Area.B) << What;
    ASSERT_EQ(Got.Bits, Want.Bits) << What;
}

class DilationAlgorithms : public ::testing::TestWithParam<int> {};

// The dilation picks stamping or sweeping by a guess at their cost; each figure test meets
// only one of them, so here both run on the same masks.
TEST_P(DilationAlgorithms, StampsAndSweepsGiveTheSamePixels)
{
    const int Width = GetParam();
    const PenShape S = ShapeOfWidth(Width);
    std::mt19937 Gen(unsigned(Width) * 7919u);
    for (int Case = 0; Case < 60; ++Case) {
        const Box Bitmap{0, 0, std::uniform_int_distribution<i64>(1, 64)(Gen),
                         std::uniform_int_distribution<i64>(1, 64)(Gen)};
        const Mask Path = RandomPath(Gen, Bitmap);
        const std::string What = "width " + std::to_string(Width) + ", case " + std::to_string(Case);

        const Mask Stamps = raster::DilateByStamps(Path, S, Bitmap);
        const Mask Sweeps = raster::DilateBySweeps(Path, S, Bitmap);
        ExpectSameMask(Sweeps, Stamps, What);
        ExpectSameMask(raster::Dilate(Path, S, Bitmap), Stamps, What);

        // Both could be wrong alike: hold them to the definition, on the bitmap and nowhere else.
        const Box& Out = Stamps.Area;
        EXPECT_TRUE(Out.Empty() || (Out.L >= 0 && Out.T >= 0 && Out.R <= Bitmap.R && Out.B <= Bitmap.B)) << What;
        for (i64 Y = Out.T; Y < Out.B; ++Y)
            for (i64 X = Out.L; X < Out.R; ++X)
                ASSERT_EQ(Stamps.Row(Y)[X - Out.L] != 0, Reached(Path, S, X, Y)) << What << " at " << X << "," << Y;
        for (i64 Y = Bitmap.T; Y < Bitmap.B; ++Y)
            for (i64 X = Bitmap.L; X < Bitmap.R; ++X)
                if (X < Out.L || X >= Out.R || Y < Out.T || Y >= Out.B) {
                    ASSERT_FALSE(Reached(Path, S, X, Y)) << What << " misses " << X << "," << Y;
                }
    }
}

// 1 copies the path; 2 reaches one way only; odd and even widths split the square differently;
// 255 and 256 are wider than any bitmap here.
INSTANTIATE_TEST_SUITE_P(PenWidths, DilationAlgorithms, ::testing::Values(1, 2, 3, 4, 7, 8, 31, 64, 255, 256));

}  // namespace
