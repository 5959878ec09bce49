// Lining up and spacing out rectangles: each way on one set with its exact corners, the odd
// pixels of equal spacing, overlapping ones, ties and sets too small to change.
#include "app/commands/Arrange.h"

#include <gtest/gtest.h>

namespace {

std::vector<QPoint> Corners(const std::vector<QRect>& Rects)
{
    std::vector<QPoint> Result;
    for (const QRect& R : Rects)
        Result.push_back(R.topLeft());
    return Result;
}

TEST(ArrangeTest, EachWayOnThreeRectanglesGivesTheseCorners)
{
    // Joint bounds: x 10..70, y 5..90.
    const std::vector<QRect> Rects{QRect(10, 20, 30, 40), QRect(50, 5, 20, 10), QRect(25, 60, 10, 30)};
    const struct {
        TArrange How;
        std::vector<QPoint> Expected;
    } Cases[] = {
        {TArrange::Left, {{10, 20}, {10, 5}, {10, 60}}},
        {TArrange::Right, {{40, 20}, {50, 5}, {60, 60}}},
        {TArrange::Top, {{10, 5}, {50, 5}, {25, 5}}},
        {TArrange::Bottom, {{10, 50}, {50, 80}, {25, 60}}},
        // Centres at 10 + (60 - width) / 2, rounded down.
        {TArrange::CentreAcross, {{25, 20}, {30, 5}, {35, 60}}},
        {TArrange::CentreDown, {{10, 27}, {50, 42}, {25, 32}}},
        // Left to right A, C, B with no room between them: they close up from the left.
        {TArrange::SpreadAcross, {{10, 20}, {50, 5}, {40, 60}}},
        // Top to bottom B, A, C with 5 pixels of room: gaps of 2 and 3.
        {TArrange::SpreadDown, {{10, 17}, {50, 5}, {25, 60}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.How));
        EXPECT_EQ(Arranged(Rects, C.How), C.Expected);
    }
}

TEST(ArrangeTest, SpacingOutOverlappingOnesRoundsTheirGapsDown)
{
    // 20 wide each over x 0..31: room -29, the gaps -15 and -14 (not -14 and -15).
    const std::vector<QRect> Rects{QRect(11, 0, 20, 10), QRect(0, 0, 20, 10), QRect(3, 0, 20, 10)};
    EXPECT_EQ(Arranged(Rects, TArrange::SpreadAcross), (std::vector<QPoint>{{11, 0}, {0, 0}, {5, 0}}));
}

TEST(ArrangeTest, TiesKeepTheirOrderAndTheOutermostStay)
{
    const std::vector<QRect> Rects{QRect(0, 0, 10, 10), QRect(0, 30, 10, 10), QRect(100, 0, 10, 10),
                                   QRect(0, 60, 10, 10)};
    // Room 110 - 40 = 70 over three gaps: 23, 23, 24; the two later ties follow the first.
    EXPECT_EQ(Arranged(Rects, TArrange::SpreadAcross), (std::vector<QPoint>{{0, 0}, {33, 30}, {100, 0}, {66, 60}}));
}

TEST(ArrangeTest, TooFewRectanglesStayWhereTheyAre)
{
    const std::vector<QRect> One{QRect(5, 6, 7, 8)};
    const std::vector<QRect> Two{QRect(5, 6, 7, 8), QRect(50, 60, 70, 80)};
    for (const TArrange How : {TArrange::Left, TArrange::Bottom, TArrange::CentreAcross, TArrange::SpreadDown})
        EXPECT_EQ(Arranged(One, How), Corners(One)) << int(How);
    EXPECT_EQ(Arranged(Two, TArrange::SpreadAcross), Corners(Two));
    EXPECT_EQ(Arranged(Two, TArrange::SpreadDown), Corners(Two));
    EXPECT_EQ(Arranged(Two, TArrange::Left), (std::vector<QPoint>{{5, 6}, {5, 60}}));
    EXPECT_TRUE(Arranged({}, TArrange::Right).empty());
}

}  // namespace
