#include "scopes/ValueNoise.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool SameBits(long double A, long double B)
{
    return std::memcmp(&A, &B, 10) == 0;
}

// The window's noise before it moved here, so a seeded check run keeps matching it.
TEST(ValueNoise, TheWindowsTenPercentBitForBit)
{
    for (const long double U : {0.0L, 0.1L, 0.5L, 0.123456789L, 0.75L, BelowOne(1.0L)})
        for (const int Position : {-100, -7, 0, 1, 33, 100}) {
            EXPECT_TRUE(SameBits(AddNoise(Position, U), (U * 0.1L - 0.05L + 1.0L) * Position))
                << double(U) << " " << Position;
        }
}

TEST(ValueNoise, TheFactorStaysInItsBand)
{
    EXPECT_EQ(AddNoise(200, 0, 50), 150);
    EXPECT_EQ(AddNoise(200, 0.5L, 50), 200);
    // The top of the band is open only before rounding: the last draw may land on it.
    EXPECT_LE(AddNoise(200, BelowOne(1.0L), 50), 250);
    EXPECT_GT(AddNoise(200, BelowOne(1.0L), 50), 249.99L);
    EXPECT_EQ(AddNoise(200, 0.25L, 0), 200);
    EXPECT_LT(BelowOne(1.0L), 1.0L);
    EXPECT_EQ(BelowOne(0.5L), 0.5L);
}

}  // namespace
