// The marks' frames: drawn over the picture at paint time, so that a thousand blinking ones cost
// only the repaint of their own places, never a composition of the picture.
#include "pictureview/ImageView.h"
#include "pictureview/ZoomMath.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Screen pixels outside the rectangle: a dark line, the colour three wide, a dark line.
constexpr int Width = 3;
constexpr int Out = Width + 2;

// A band Thick pixels wide just inside R, as four rectangles added to Rects.
void Ring(std::vector<QRect>& Rects, const QRect& R, int Thick)
{
    Rects.emplace_back(R.left(), R.top(), R.width(), Thick);
    Rects.emplace_back(R.left(), R.bottom() - Thick + 1, R.width(), Thick);
    Rects.emplace_back(R.left(), R.top() + Thick, Thick, R.height() - 2 * Thick);
    Rects.emplace_back(R.right() - Thick + 1, R.top() + Thick, Thick, R.height() - 2 * Thick);
}

void FillAll(QPainter& Painter, const std::vector<QRect>& Rects, const QColor& Color)
{
    Painter.setBrush(Color);
    Painter.drawRects(Rects.data(), int(Rects.size()));
}

}  // namespace

QRect TImageView::MarkFrameRect(const QRect& R) const
{
    const TRect Picture{R.left(), R.top(), R.right() + 1, R.bottom() + 1};
    return ScreenRectOf(Picture, FZoom).adjusted(-Out, -Out, Out, Out);
}

void TImageView::SetMarks(QList<TMark> Marks)
{
    Marks.removeIf([](const TMark& M) { return M.Rect.isEmpty(); });
    if (Marks == FMarks)
        return;
    for (const TMark& M : std::as_const(FMarks))
        update(MarkFrameRect(M.Rect));
    FMarks = std::move(Marks);
    for (const TMark& M : std::as_const(FMarks))
        update(MarkFrameRect(M.Rect));
}

void TImageView::SetMarkPhase(bool On)
{
    if (On == FMarkPhase)
        return;
    FMarkPhase = On;
    for (const TMark& M : std::as_const(FMarks))
        if (M.Blinks)
            update(MarkFrameRect(M.Rect));
}

void TImageView::PaintMarks(QPainter& Painter, const QRect& Area) const
{
    if (FMarks.isEmpty())
        return;
    // One fill a colour, the dark bands first: a thousand frames are eight thousand rectangles.
    std::vector<QRect> Dark;
    std::vector<std::pair<QColor, std::vector<QRect>>> Coloured;
    for (const TMark& M : FMarks) {
        if (M.Blinks && !FMarkPhase)
            continue;
        const QRect Outer = MarkFrameRect(M.Rect);
        if (!Outer.intersects(Area))
            continue;
        auto It = std::find_if(Coloured.begin(), Coloured.end(), [&M](const auto& C) { return C.first == M.Color; });
        if (It == Coloured.end())
            It = Coloured.insert(Coloured.end(), {M.Color, {}});
        // The colour between two dark lines, seen on any picture: a dark band under the colour, so
        // that each row of a side is two spans, not three.
        Ring(Dark, Outer, Out);
        Ring(It->second, Outer.adjusted(1, 1, -1, -1), Width);
    }
    Painter.save();
    Painter.setPen(Qt::NoPen);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    FillAll(Painter, Dark, Qt::black);
    for (const auto& [Color, Rects] : Coloured)
        FillAll(Painter, Rects, Color);
    Painter.restore();
}
