// The zoom ladder, the fitted zoom and the mapping between view and picture pixels.
#include "pictureview/ZoomMath.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomMathTest, StepsClimbTheLadderAndStopAtTheLimits)
{
    const struct {
        double From, In, Out;
    } Cases[] = {
        {1.0, 1.5, 2.0 / 3},
        {MaxZoom, MaxZoom, 6.0},
        {MinZoom, 1.0 / 24, MinZoom},
        {0.0357, 1.0 / 24, MinZoom},
        {2.7, 3.0, 2.0},
        {1.0 / 3, 0.5, 0.25},
        // A fitted zoom a rounding error off a step is that step.
        {0.25 * (1 + 1e-12), 1.0 / 3, 1.0 / 6},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.From);
        EXPECT_DOUBLE_EQ(ZoomStepIn(C.From), C.In);
        EXPECT_DOUBLE_EQ(ZoomStepOut(C.From), C.Out);
    }
    // From 100 % in to the top and out to the bottom, every step on the way.
    int In = 0, Out = 0;
    // Counting from 1.0, six steps in reach MaxZoom and ten steps out reach MinZoom; a step that
    // stalled short of a limit would keep either loop from ending.
    for (double Z = 1.0; Z < MaxZoom; Z = ZoomStepIn(Z))
        ++In;
    for (double Z = 1.0; Z > MinZoom; Z = ZoomStepOut(Z))
        ++Out;
    EXPECT_EQ(In, 6);
    EXPECT_EQ(Out, 10);
}

TEST(ZoomMathTest, FitTakesTheTighterSideWithinTheLimits)
{
    // The fit is the smaller of room over picture across width and height, then clamped. For
    // 12000x9000 in 835x321, 835/12000 ≈ 0.0696 and 321/9000 ≈ 0.0357, so the height wins; 100x50
    // in 1000x1000 would be 10 and is cut to MaxZoom; an empty picture or room gives 1.0.
    const struct {
        QSize Picture, Room;
        double Zoom;
    } Cases[] = {
        {{12000, 9000}, {835, 321}, 321.0 / 9000}, {{800, 100}, {400, 400}, 0.5}, {{100, 50}, {1000, 1000}, MaxZoom},
        {{100000, 10}, {100, 100}, MinZoom},       {{0, 0}, {100, 100}, 1.0},     {{100, 100}, {0, 0}, 1.0},
    };
    for (const auto& C : Cases)
        EXPECT_DOUBLE_EQ(FitZoom(C.Picture, C.Room), C.Zoom) << C.Picture.width() << "x" << C.Picture.height();
    // The fitted picture fits: no scroll bar for a rounding error.
    const double Fit = FitZoom({12000, 9000}, {835, 321});
    // 9000 * (321/9000) can land a hair above 321 in floating point, and ScaledExtent rounds up,
    // so this guards against one pixel too many.
    EXPECT_LE(ScaledExtent(9000, Fit), 321);
    EXPECT_LE(ScaledExtent(12000, Fit), 835);
}

TEST(ZoomMathTest, ViewAndPicturePixelsMapBothWays)
{
    // View coordinates divided by the zoom are floored, not truncated: -0.5 at 1.0 gives -1, 10.9
    // at 0.25 is 43.6 and gives 43, and 7 at 1/3 must still give 21.
    const struct {
        double Zoom;
        double View;
        int Picture;
    } Points[] = {
        {1.0, 10.7, 10},  {1.0, -0.5, -1},    {4.0, 7.0, 1},     {4.0, 8.0, 2},   {0.25, 10.0, 40},
        {0.25, 10.9, 43}, {1.0 / 3, 7.0, 21}, {2.0 / 3, 2.0, 3}, {8.0, -1.0, -1},
    };
    for (const auto& P : Points)
        EXPECT_EQ(PictureCoordinate(P.View, P.Zoom), P.Picture) << P.Zoom << " " << P.View;

    // The expected view rectangles round outward: at 0.25 the edges 0.75, 1, 2.5, 5 become 0, 1,
    // 3, 5, a 3x4 QRect.
    const struct {
        double Zoom;
        TRect Picture;
        QRect View;
    } Rects[] = {
        {1.0, {3, 4, 10, 20}, {3, 4, 7, 16}},
        {2.0, {3, 4, 10, 20}, {6, 8, 14, 32}},
        {0.25, {3, 4, 10, 20}, {0, 1, 3, 4}},
        {1.5, {1, 1, 2, 2}, {1, 1, 2, 2}},
    };
    for (const auto& R : Rects)
        EXPECT_EQ(ScreenRectOf(R.Picture, R.Zoom), R.View) << R.Zoom;
    EXPECT_EQ(ScaledExtent(177, 1.0), 177);
    // 177 * 0.25 is 44.25 and comes back as 45.
    EXPECT_EQ(ScaledExtent(177, 0.25), 45);
    EXPECT_EQ(ScaledExtent(177, 3.0), 531);
}

TEST(ZoomMathTest, ReducedZoomsDrawFromTheSmallestCopyAtOrAboveThem)
{
    // The expected levels fit copies halved per level, taking the smallest not below the zoom: 1/3
    // takes level 1 since a quarter is below it, 0.0357 takes level 4, and the level is capped at
    // Levels.
    const struct {
        double Zoom;
        int Levels, Level;
    } Cases[] = {
        {1.0, 5, 0},    {2.0 / 3, 5, 0}, {0.5, 5, 1},     {1.0 / 3, 5, 1}, {0.25, 5, 2},
        {0.0357, 5, 4}, {MinZoom, 5, 5}, {MinZoom, 2, 2}, {0.25, 0, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(PyramidLevelFor(C.Zoom, C.Levels), C.Level) << C.Zoom << " of " << C.Levels;
}

}  // namespace
