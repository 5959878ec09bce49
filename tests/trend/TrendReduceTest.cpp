#include "trend/TrendBands.h"
#include "trend/TrendReduce.h"

#include <gtest/gtest.h>

namespace {

TTrendColumn Column(qint64 FromMs, double Min, double Max)
{
    return {FromMs, Min, Max, 1};
}

// 1,000 store columns of 10 ms folded into 10 pixels: each pixel holds the exact extremes of its
// hundred, a one-column spike among them too.
TEST(TrendReduce, EveryPixelKeepsTheExtremesOfItsColumnsSoASpikeSurvives)
{
    TTrend T;
    for (int I = 0; I < 1000; ++I)
        T.Columns.push_back(Column(I * 10, 10, 11));
    T.Columns[437] = Column(4370, 10, 95);   // a spike up in pixel 4
    T.Columns[912] = Column(9120, -40, 11);  // and one down in pixel 9
    const std::vector<TTrendPixel> P = ReduceTrend(T, 0, 10000, 10);
    ASSERT_EQ(P.size(), 10u);
    for (int X = 0; X < 10; ++X) {
        SCOPED_TRACE(X);
        EXPECT_TRUE(P[X].Has);
        EXPECT_FALSE(P[X].Gap);
        EXPECT_EQ(P[X].Max, X == 4 ? 95 : 11);
        EXPECT_EQ(P[X].Min, X == 9 ? -40 : 10);
    }
}

TEST(TrendReduce, GapsMarkTheColumnsTheyTouchAndColumnsOutsideAreLeftOut)
{
    TTrend T;
    T.Columns = {Column(-500, 1, 1), Column(50, 2, 2), Column(950, 3, 3), Column(1000, 9, 9)};
    // Stale from 200 to 450 (the first good value at 450), offline from 700 past the end.
    T.Gaps = {{200, 450, TValueQuality::Stale}, {700, 5000, TValueQuality::Offline}};
    const std::vector<TTrendPixel> P = ReduceTrend(T, 0, 1000, 10);
    ASSERT_EQ(P.size(), 10u);
    const bool Gap[10] = {false, false, true, true, true, false, false, true, true, true};
    for (int X = 0; X < 10; ++X) {
        SCOPED_TRACE(X);
        EXPECT_EQ(P[X].Gap, Gap[X]);
        EXPECT_EQ(P[X].Has, X == 0 || X == 9);
    }
    EXPECT_EQ(P[0].Max, 2);  // the column before the range is not in pixel 0
    EXPECT_EQ(P[9].Max, 3);  // the one at the range's end is not in pixel 9
    EXPECT_TRUE(ReduceTrend(T, 0, 1000, 0).empty());
    EXPECT_TRUE(ReduceTrend(T, 1000, 1000, 10).empty());
}

// Scale -100..100; negative bounds -50 (start) and -80 (end), positive 50 and 80.
TEST(TrendBands, TheControlsOwnZonesFromTheScalesBottomToItsTop)
{
    const TZoneBounds B{-100, 100, -50, -80, 50, 80};
    const struct {
        const char* Name;
        TValueControl Mode;
        TZoneBounds Bounds;
        std::vector<TTrendBand> Want;
    } Rows[] = {
        {"Threshold",
         vcThreshold,
         B,
         {{-100, -80, TTrendZone::Alarm},
          {-80, -50, TTrendZone::Warning},
          {-50, 50, TTrendZone::Normal},
          {50, 80, TTrendZone::Warning},
          {80, 100, TTrendZone::Alarm}}},
        {"Tolerance",
         vcTolerance,
         B,
         {{-100, -80, TTrendZone::Alarm},
          {-80, -50, TTrendZone::Normal},
          {-50, 50, TTrendZone::Alarm},
          {50, 80, TTrendZone::Normal},
          {80, 100, TTrendZone::Alarm}}},
        {"NoControl", vcOff, B, {{-100, 100, TTrendZone::Normal}}},
        {"OnlyThePositiveSideControlled",
         vcThreshold,
         {0, 10, 0, 0, 6, 8},
         {{0, 6, TTrendZone::Normal}, {6, 8, TTrendZone::Warning}, {8, 10, TTrendZone::Alarm}}},
        {"NoScale", vcThreshold, {5, 5, 0, 0, 1, 2}, {}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(TrendBands(Row.Mode, Row.Bounds), Row.Want);
    }
    EXPECT_EQ(TrendZoneOf(vcThreshold, B, 85), TTrendZone::Alarm);
    EXPECT_EQ(TrendZoneOf(vcThreshold, B, -60), TTrendZone::Warning);
    EXPECT_EQ(TrendZoneOf(vcThreshold, B, 10), TTrendZone::Normal);
}

}  // namespace
