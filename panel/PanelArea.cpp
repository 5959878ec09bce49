/*
 * Rectangle arithmetic on TRects whose Right and Bottom edges are exclusive. A rectangle with no
 * width or height counts as empty. Clip and Intersect return TRect() rather than an inverted
 * rectangle. Closure starts a work list from the non-empty seeds and walks it breadth-first. Each
 * walked rectangle pulls in every unmarked input it overlaps, and In records which inputs joined.
 */
#include "panel/PanelArea.h"

#include <algorithm>

namespace panelarea {

bool Empty(const TRect& R)
{
    return R.Left >= R.Right || R.Top >= R.Bottom;
}

bool Overlap(const TRect& A, const TRect& B)
{
    // The comparisons are strict, so rectangles that only share an edge (A.Right 10, B.Left 10) do
    // not overlap. An empty rectangle overlaps nothing.
    return !Empty(A) && !Empty(B) && A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Clip(const TRect& R, int Width, int Height)
{
    // For example, R (-5, 3, 120, 50) with Width 100 and Height 40 becomes (0, 3, 100, 40).
    const TRect C = Rect(std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Width), std::min(R.Bottom, Height));
    return Empty(C) ? TRect() : C;
}

bool Contains(const TRect& Outer, const TRect& Inner)
{
    return Empty(Inner)
        || (!Empty(Outer) && Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Inner.Right <= Outer.Right
            && Inner.Bottom <= Outer.Bottom);
}

TRect Intersect(const TRect& A, const TRect& B)
{
    const TRect C = Rect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                         std::min(A.Bottom, B.Bottom));
    return Empty(C) ? TRect() : C;
}

std::vector<bool> Closure(const std::vector<TRect>& Rects, const std::vector<TRect>& Seeds, std::vector<TRect>& Area)
{
    std::vector<bool> In(Rects.size(), false);
    Area.clear();
    for (const TRect& S : Seeds)
        if (!Empty(S))
            Area.push_back(S);
    // Each rectangle joined is tested against the others once: a chain of overlaps is followed
    // to its end without going over the whole list again for every link.
    for (std::size_t Next = 0; Next < Area.size(); ++Next) {
        // R is a copy because push_back below may reallocate Area, which would leave a reference
        // dangling.
        const TRect R = Area[Next];
        for (std::size_t I = 0; I < Rects.size(); ++I) {
            // In keeps each input from entering Area twice, so the loop ends. Empty inputs never
            // overlap and stay false.
            if (In[I] || !Overlap(Rects[I], R))
                continue;
            In[I] = true;
            Area.push_back(Rects[I]);
        }
    }
    return In;
}

}  // namespace panelarea
