#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <vector>

// Where a dragged indicator's top left corner goes when it snaps: the arithmetic alone, in
// picture pixels. An edge or centre of the indicator near an edge or centre of another (left,
// middle, right; top, middle, bottom) lines up with it; failing that, the corner goes to the
// nearest point of the grid. Each axis snaps on its own.
struct TSnapRequest {
    QPoint Corner;              // where the pointer puts the corner
    QSize Size;                 // the dragged indicator's
    std::vector<QRect> Others;  // the other indicators shown, in painting order
    int GridStep = 8;           // below 1: no grid
    double Reach = 6;           // how near an edge or centre must be to pull
    QSize Limit;                // corners from (0, 0) to Limit, both included, are places
};

struct TSnapResult {
    QPoint Corner;
    // The lines the indicator now shares with others: x of each vertical guide, y of each
    // horizontal one, ascending. The grid shows none.
    std::vector<int> Columns;
    std::vector<int> Rows;
};

inline constexpr int DefaultGridStep = 8;
inline constexpr int MinGridStep = 1;
inline constexpr int MaxGridStep = 256;
// How near, in screen pixels, an edge pulls at any zoom.
inline constexpr int SnapScreenReach = 6;

// A place a snap would put outside the limit is not taken: that axis keeps the pointer's.
TSnapResult SnapCorner(const TSnapRequest& Request);

// Alt or Shift held during a drag turns the menu's choice round (either, not both in turn).
bool SnapWanted(bool MenuOn, Qt::KeyboardModifiers Modifiers);

// The reach in picture pixels of ScreenPixels at Zoom.
double SnapReach(int ScreenPixels, double Zoom);
