#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

// Lining up and spacing out several rectangles (the selected indicators), as the «Расположение»
// menu does it. Edges and centres line up with the rectangles' joint bounds; equal spacing keeps
// the outermost two in place and shares the room between neighbours, the first gaps taking the
// odd pixels last (the gap after the I-th one ends at floor(I * Room / (N - 1))).
enum class TArrange {
    Left,
    Right,
    Top,
    Bottom,
    CentreAcross,  // the horizontal centres on one vertical line
    CentreDown,    // the vertical centres on one horizontal line
    SpreadAcross,
    SpreadDown,
};

// How many rectangles the way needs to change anything: 2 to line up, 3 to space out.
int ArrangeMinimum(TArrange How);

// The new top-left corner of each rectangle, in the order given. Fewer rectangles than
// ArrangeMinimum stay where they are.
std::vector<QPoint> Arranged(const std::vector<QRect>& Rects, TArrange How);
