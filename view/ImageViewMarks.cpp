// The marks' frames: drawn over the picture at paint time, so that a thousand blinking ones cost
// only the repaint of their own places, never a composition of the picture.
#include "view/ImageView.h"
#include "view/ZoomMath.h"

#include <QPainter>

namespace {

// Screen pixels outside the rectangle: a dark line, the colour three wide, a dark line, then the
// rectangle; one more for the outer line's antialiasing-free rounding.
constexpr int Width = 3;
constexpr int Out = Width + 3;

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
    Painter.save();
    Painter.setBrush(Qt::NoBrush);
    for (const TMark& M : FMarks) {
        if (M.Blinks && !FMarkPhase)
            continue;
        const QRect Outer = MarkFrameRect(M.Rect);
        if (!Outer.intersects(Area))
            continue;
        // The colour between two dark lines: seen on any picture.
        const QRect Frame = Outer.adjusted(1, 1, -2, -2);  // a 1 pixel pen covers one more
        Painter.setPen(QPen(Qt::black, 1));
        Painter.drawRect(Frame);
        Painter.drawRect(Frame.adjusted(Width + 1, Width + 1, -Width - 1, -Width - 1));
        Painter.setPen(QPen(M.Color, Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const int Mid = 1 + Width / 2;
        Painter.drawRect(Frame.adjusted(Mid, Mid, -Mid, -Mid));
    }
    Painter.restore();
}
