/*
 * SelectFrames chooses which ticks of a run get a picture. Ticks where the zone changes come
 * first, the earliest of them when there are too many. Any frames left over are spread evenly over
 * the ticks not yet chosen. MakeContactSheet lays the chosen frames on the grid SheetGrid gives,
 * each with a caption from FrameCaption, and the tests read pixels back from the sheet.
 */
#include "check/ContactSheet.h"
#include "check/FrameSelection.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using Ticks = std::vector<std::uint64_t>;

TEST(FrameSelection, ZoneChangesFirstThenEvenlySpread)
{
    struct Row {
        Ticks Changes;
        std::uint64_t Count;
        std::uint64_t Frames;
        Ticks Want;
    };
    // With changes at 0 and 50 in 101 ticks and one frame left, the 99 unchosen ticks are 1..49
    // and 51..100. The middle one, at index 49 of that list, is tick 51, not tick 50.
    const Row Rows[] = {
        {{0}, 5, 24, {0, 1, 2, 3, 4}},       // a short run: every tick
        {{0}, 101, 5, {0, 1, 34, 67, 100}},  // spread over the ticks left: first and last
        {{0, 5}, 100, 4, {0, 1, 5, 99}},
        {{0, 3, 7}, 10, 2, {0, 3}},  // more changes than frames: the earliest
        {{0, 3, 7}, 10, 3, {0, 3, 7}},
        {{0, 1, 2}, 3, 24, {0, 1, 2}},
        {{}, 10, 1, {4}},  // one place left: the middle one
        {{0, 50}, 101, 3, {0, 50, 51}},
        {{}, 0, 24, {}},
    };
    for (const Row& R : Rows)
        EXPECT_EQ(SelectFrames(R.Changes, R.Count, R.Frames), R.Want) << R.Count << " ticks, " << R.Frames;
}

TEST(FrameSelection, LongRunsGiveExactlyKDistinctFramesInOrder)
{
    const Ticks Changes{0, 17, 18, 19, 500, 999'999};
    for (const std::uint64_t K : {1u, 6u, 7u, 24u, 100u}) {
        const Ticks T = SelectFrames(Changes, 1'000'000, K);
        ASSERT_EQ(T.size(), K);
        EXPECT_TRUE(std::is_sorted(T.begin(), T.end()));
        EXPECT_EQ(std::set<std::uint64_t>(T.begin(), T.end()).size(), K);
        for (std::size_t I = 0; I < std::min<std::size_t>(K, Changes.size()); ++I) {
            EXPECT_TRUE(std::binary_search(T.begin(), T.end(), Changes[I])) << Changes[I];
        }
        // With six changes, a K of 7 leaves one free frame, which goes to the middle. From 8 on
        // there are two or more free frames, and the last unchosen tick, 999998, is among them.
        if (K > Changes.size() + 1) {
            EXPECT_TRUE(std::binary_search(T.begin(), T.end(), 999'998u));  // the last free tick
        }
    }
}

TEST(ContactSheet, GridHoldsEveryFrameWithItsCaption)
{
    std::vector<TSheetFrame> Frames;
    for (int I = 0; I < 7; ++I) {
        TSheetFrame F;
        F.Record.Tick = std::uint64_t(I * 10);
        F.Record.Input = 1.5L * I;
        F.Record.Shown = 1.25L * I;
        F.Record.Zone = I % 2 ? std::optional<TValueZone>(vzAlarm) : std::nullopt;
        F.Picture = QImage(60, 40, QImage::Format_RGB888);
        F.Picture.fill(QColor(0, 0, 255));
        Frames.push_back(F);
    }
    const QImage Sheet = MakeContactSheet(Frames);
    const TSheetGrid G = SheetGrid(7, 60, 40);
    ASSERT_GE(G.Columns, 2);
    // The grid is the narrowest that holds all seven frames: one column fewer would not fit them.
    EXPECT_EQ(G.Columns * G.Rows >= 7 && (G.Columns - 1) * G.Rows < 7, true);
    EXPECT_EQ(Sheet.size(), QSize(G.Columns * G.CellWidth, G.Rows * G.CellHeight));

    for (int I = 0; I < 7; ++I) {
        // Cells run left to right, then down. The frame is probed 6 pixels in from the cell's
        // corner, plus half of its 60 × 40 size.
        const int X = I % G.Columns * G.CellWidth;
        const int Y = I / G.Columns * G.CellHeight;
        // The frame itself, in its place.
        EXPECT_EQ(Sheet.pixelColor(X + 6 + 30, Y + 6 + 20), QColor(0, 0, 255)) << I;
        // Each of the four caption lines has ink.
        for (int L = 0; L < 4; ++L) {
            int Dark = 0;
            // Each caption line is 14 pixels tall, counted from CaptionTop; a pixel counts as ink
            // when its lightness is under 100.
            for (int Py = Y + G.CaptionTop + L * 14; Py < Y + G.CaptionTop + (L + 1) * 14; ++Py)
                for (int Px = X; Px < X + G.CellWidth; ++Px)
                    Dark += Sheet.pixelColor(Px, Py).lightness() < 100;
            EXPECT_GT(Dark, 5) << "frame " << I << " line " << L;
        }
    }
    // No eighth cell: the rest of the last row stays blank.
    const int Cells = G.Columns * G.Rows;
    if (Cells > 7) {
        const int X = 7 % G.Columns * G.CellWidth;
        const int Y = 7 / G.Columns * G.CellHeight;
        EXPECT_EQ(Sheet.pixelColor(X + 20, Y + G.CaptionTop + 5), QColor(255, 255, 255));
    }

    TTickRecord R;
    R.Tick = 12;
    R.Input = 50;
    R.Shown = 47.5L;
    R.Zone = vzWarning;
    // Whole numbers print without a decimal point, and the zone prints under its English name.
    EXPECT_EQ(FrameCaption(R), (QStringList{"такт 12", "вход 50", "показ 47.5", "warning"}));
    // An empty list gives a null image, not a sheet with no cells.
    EXPECT_TRUE(MakeContactSheet({}).isNull());
}

}  // namespace
