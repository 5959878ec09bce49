// The snapping arithmetic: the grid, the others' edges and centres, the reach at a zoom, places
// off the picture, the guide lines, and Alt or Shift turning the menu's choice round.
#include "app/tools/Snap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Each SnapRow drives one SnapCorner call for a 40 × 20 indicator on a 640 × 480 picture. The
// pointer's corner, the other indicators, the grid step and the reach go in; the corner it settles
// on and the columns and rows of guide lines come out. A line of another indicator within the
// reach wins over the grid, and a place past the picture's far edge is not taken. SnapWanted and
// SnapReach are checked on their own, from the menu, the held keys and the zoom.
struct SnapRow {
    const char* Name;
    QPoint Corner;
    std::vector<QRect> Others;
    int Grid;
    double Reach;
    QPoint Want;
    std::vector<int> Columns;
    std::vector<int> Rows;
};

// Lets test output name a failing row by its Name instead of dumping the struct's bytes.
void PrintTo(const SnapRow& Row, std::ostream* Out)
{
    *Out << Row.Name;
}

// The dragged indicator is 40 × 20 on a picture of 640 × 480.
const QRect Other(100, 200, 50, 30);  // lines at x 100, 125, 150 and y 200, 215, 230

// Worked cases at step 8: 12 is 1.5 steps, so it goes up to 16. 148 would go to 152 on the grid,
// but the other's right edge at 150 is only 2 away and wins. 157 is 7 from 150, past the reach of
// 6, so the grid gives 160. At step 96, 637 would round to 672, beyond 640, so x stays, while 477
// rounds to 480 and is taken.
const SnapRow SnapRows[] = {
    {"GridRoundsToTheNearestPoint", {11, 29}, {}, 8, 6, {8, 32}, {}, {}},
    {"GridHalvesGoUp", {12, 4}, {}, 8, 6, {16, 8}, {}, {}},
    {"GridOfAnyStep", {50, 13}, {}, 7, 6, {49, 14}, {}, {}},
    {"NoGridLeavesThePointer", {11, 29}, {}, 0, 6, {11, 29}, {}, {}},
    {"LeftEdgeToTheOthersRight", {153, 7}, {Other}, 8, 6, {150, 8}, {150}, {}},
    {"RightEdgeToTheOthersLeft", {57, 300}, {Other}, 8, 6, {60, 304}, {100}, {}},
    {"BottomToTheOthersTop", {300, 177}, {Other}, 8, 6, {304, 180}, {}, {200}},
    {"CentreToCentre", {106, 207}, {Other}, 8, 6, {105, 205}, {125}, {215}},
    {"AnEdgeWinsOverTheGridOffIt", {148, 100}, {Other}, 8, 6, {150, 104}, {150}, {}},
    {"BeyondTheReachTheGrid", {157, 100}, {Other}, 8, 6, {160, 104}, {}, {}},
    // 6 screen pixels: 1.5 picture pixels at 400 %, 24 at 25 %.
    {"ZoomedInTheReachIsShort", {153, 100}, {Other}, 0, 1.5, {153, 100}, {}, {}},
    {"ZoomedOutTheReachIsLong", {170, 100}, {Other}, 0, 24, {150, 100}, {150}, {}},
    {"TheNearestOfTwoOthers", {154, 100}, {Other, QRect(156, 0, 10, 10)}, 8, 6, {156, 104}, {156}, {}},
    {"EveryLineSharedIsGuided", {101, 0}, {Other, QRect(100, 100, 40, 30)}, 8, 6, {100, 0}, {100, 120, 140}, {}},
    {"APullOffThePictureIsNotTaken", {-17, 100}, {QRect(20, 300, 30, 30)}, 8, 6, {-17, 104}, {}, {}},
    {"TheFarEdgeOfThePictureIsAPlace", {637, 478}, {}, 8, 6, {640, 480}, {}, {}},
    {"PastTheFarEdgeTheGridIsNotTaken", {637, 477}, {}, 96, 6, {637, 480}, {}, {}},
};

class SnapCornerTest : public ::testing::TestWithParam<SnapRow> {};

TEST_P(SnapCornerTest, PutsTheCornerAndTheGuides)
{
    const SnapRow& R = GetParam();
    TSnapRequest Request;
    Request.Corner = R.Corner;
    Request.Size = QSize(40, 20);
    Request.Others = R.Others;
    Request.GridStep = R.Grid;
    Request.Reach = R.Reach;
    Request.Limit = QSize(640, 480);
    const TSnapResult Got = SnapCorner(Request);
    EXPECT_EQ(Got.Corner, R.Want);
    EXPECT_EQ(Got.Columns, R.Columns);
    EXPECT_EQ(Got.Rows, R.Rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapCornerTest, ::testing::ValuesIn(SnapRows),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Alt or Shift flips the menu's choice once, even when both are held; Control alone leaves the
// choice as it is.
TEST(SnapSwitchTest, AltOrShiftTurnsTheMenusChoiceRound)
{
    const struct {
        bool MenuOn;
        Qt::KeyboardModifiers Held;
        bool Want;
    } Cases[] = {
        {false, Qt::NoModifier, false},
        {false, Qt::AltModifier, true},
        {true, Qt::NoModifier, true},
        {true, Qt::AltModifier, false},
        {false, Qt::ShiftModifier, true},
        {true, Qt::ShiftModifier, false},
        {true, Qt::ShiftModifier | Qt::ControlModifier, false},
        {true, Qt::ControlModifier, true},
        {false, Qt::AltModifier | Qt::ShiftModifier, true},
        {true, Qt::AltModifier | Qt::ShiftModifier, false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(SnapWanted(C.MenuOn, C.Held), C.Want) << C.MenuOn << " " << C.Held.toInt();
}

TEST(SnapSwitchTest, TheReachIsTheSameOnTheScreenAtEveryZoom)
{
    EXPECT_DOUBLE_EQ(SnapReach(6, 1), 6);
    EXPECT_DOUBLE_EQ(SnapReach(6, 4), 1.5);
    EXPECT_DOUBLE_EQ(SnapReach(6, 0.25), 24);
    EXPECT_DOUBLE_EQ(SnapReach(6, 1.0 / 32), 192);
}

}  // namespace
