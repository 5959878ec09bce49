/*
 * Checks the numeric helpers the indicators share: colour packing, rounding with halves to even
 * and saturation at the 64-bit and 32-bit limits, the joint sine and cosine, and fixed-point
 * formatting. The formatting cases pin QLocale's default through LocaleGuard for each case. One
 * test also changes the C library's numeric locale to show that it has no effect on the decimal
 * separator.
 */
#include "ScopeTestSupport.h"

#include "scopes/ScopeUTL.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace scopetest;

// Red sits in the low byte, green in the next and blue in the third, so blue 255 packs to 255 *
// 65536 = 16711680; the top byte stays zero even for white.
TEST(RGBColorTest, PacksRedLowBlueHigh)
{
    EXPECT_EQ(RGBColor(255, 0, 0), 255u);
    EXPECT_EQ(RGBColor(0, 0, 255), 16711680u);
    EXPECT_EQ(RGBColor(0, 255, 0), 65280u);
    EXPECT_EQ(RGBColor(1, 2, 3), 1u + 2u * 256u + 3u * 65536u);
    EXPECT_EQ(RGBColor(255, 255, 255) >> 24, 0u);
}

struct RoundCase {
    long double X;
    std::int64_t Expected;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, NearestWithHalvesToEven)
{
    // The input is streamed as a double only so that a failure message names the case.
    EXPECT_EQ(Round(GetParam().X), GetParam().Expected) << double(GetParam().X);
}

// NaN gives 0, and anything past the int64 range, the infinities included, gives the nearest
// limit. 4503599627370496 is 2^52, where a double can no longer hold a .5 fraction, so these two
// ties exercise the long double path: 2^52 + 0.5 goes to 2^52 and 2^52 + 1.5 goes to 2^52 + 2.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundTest,
    ::testing::Values(
        RoundCase{0.5L, 0}, RoundCase{1.5L, 2}, RoundCase{2.5L, 2}, RoundCase{-0.5L, 0}, RoundCase{-1.5L, -2},
        RoundCase{-2.5L, -2}, RoundCase{2.4999L, 2}, RoundCase{2.5001L, 3}, RoundCase{-7.6L, -8}, RoundCase{48.4L, 48},
        // Halves that only the extended precision holds exactly.
        RoundCase{4503599627370496.5L, 4503599627370496}, RoundCase{4503599627370497.5L, 4503599627370498},
        RoundCase{std::numeric_limits<long double>::quiet_NaN(), 0},
        RoundCase{1e30L, std::numeric_limits<std::int64_t>::max()},
        RoundCase{-1e30L, std::numeric_limits<std::int64_t>::min()},
        RoundCase{9223372036854775807.0L, std::numeric_limits<std::int64_t>::max()},
        RoundCase{std::numeric_limits<long double>::infinity(), std::numeric_limits<std::int64_t>::max()},
        RoundCase{-std::numeric_limits<long double>::infinity(), std::numeric_limits<std::int64_t>::min()}));

TEST(Round32Test, SaturatesToThirtyTwoBits)
{
    // Saturation happens before the tie rule matters: 3e9 becomes INT32_MAX.
    EXPECT_EQ(Round32(3e9L), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Round32(-3e9L), std::numeric_limits<std::int32_t>::min());
    // 2147483646.5 is a tie between two in-range integers and goes to the even one, and -42.5 goes
    // to -42.
    EXPECT_EQ(Round32(2147483646.5L), 2147483646);
    EXPECT_EQ(Round32(-42.5L), -42);
}

TEST(SinCosTest, AgreesWithSeparateEvaluationAtDialAngles)
{
    // Angles are the multiples of PiDiv20 from -40 to 40. S and C start at 7, so a SinCos that
    // left either output unwritten would fail.
    for (int K = -40; K <= 40; ++K) {
        const long double A = K * PiDiv20;
        long double S = 7, C = 7;
        SinCos(A, S, C);
        EXPECT_NEAR(double(S), std::sin(double(A)), 1e-15) << K;
        EXPECT_NEAR(double(C), std::cos(double(A)), 1e-15) << K;
    }
}

struct FormatCase {
    const char* Locale;
    long double Value;
    int Width;
    int Decimals;
    const char* Expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, FixedPointWithLocaleSeparator)
{
    const FormatCase& P = GetParam();
    // The guard restores the previous default when the case ends, so the locale chosen here does
    // not carry into later tests.
    LocaleGuard Pin{QLocale(QString::fromLatin1(P.Locale))};
    EXPECT_EQ(FormatFloat(P.Value, P.Width, P.Decimals), QString::fromUtf8(P.Expected));
}

// Width is the least field width, padded with leading spaces, and longer numbers are not cut:
// 123456.789 takes 10 characters against a width of 6. -0.00004 rounds to -0.0000, keeps its sign
// and is padded to 8 as " -0.0000".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTest,
    ::testing::Values(FormatCase{"C", 0, 6, 3, " 0.000"}, FormatCase{"C", 0, 8, 4, "  0.0000"},
                      FormatCase{"C", -12.5L, 6, 3, "-12.500"}, FormatCase{"C", 123456.789L, 6, 3, "123456.789"},
                      FormatCase{"C", 1.00006L, 8, 4, "  1.0001"}, FormatCase{"C", -0.00004L, 8, 4, " -0.0000"},
                      FormatCase{"de_DE", 3.25L, 6, 3, " 3,250"}, FormatCase{"de_DE", -47.5L, 8, 4, "-47,5000"},
                      FormatCase{"ru_RU", 0.125L, 6, 3, " 0,125"}, FormatCase{"en_US", 0.125L, 6, 3, " 0.125"}));

TEST(FormatFloatLocaleTest, IgnoresTheProcessNumericLocale)
{
    // Only QLocale picks the separator, whatever the C library was told.
    LocaleGuard Pin{QLocale::c()};
    // The current name is copied into a std::string before setlocale is called again, because the
    // pointer it returns may be overwritten by the next call; the saved name is restored at the
    // end.
    const char* Old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string Saved = Old ? Old : "C";
    // If neither comma-decimal locale is installed, the first check is skipped and only the
    // C-locale check below runs.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
        EXPECT_EQ(FormatFloat(1.5L, 6, 3), QStringLiteral(" 1.500"));
    }
    std::setlocale(LC_NUMERIC, Saved.c_str());
    EXPECT_EQ(FormatFloat(1.5L, 6, 3), QStringLiteral(" 1.500"));
}
