// The marks' frames: drawn over the picture at paint time, so that a thousand blinking ones cost
// only the repaint of their own places, never a composition of the picture.
#include "pictureview/ImageView.h"
#include "pictureview/ZoomMath.h"

#include <QPainter>

namespace {

// Screen pixels outside the rectangle: a dark line, the colour three wide, a dark line.
constexpr int Width = 3;
constexpr int Out = Width + 2;

// A band Thick pixels wide just inside R.
void Ring(QPainter& Painter, const QRect& R, int Thick, const QColor& Color)
{
    Painter.fillRect(QRect(R.left(), R.top(), R.width(), Thick), Color);
    Painter.fillRect(QRect(R.left(), R.bottom() - Thick + 1, R.width(), Thick), Color);
    Painter.fillRect(QRect(R.left(), R.top() + Thick, Thick, R.height() - 2 * Thick), Color);
    Painter.fillRect(QRect(R.right() - Thick + 1, R.top() + Thick, Thick, R.height() - 2 * Thick), Color);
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
    for (const TMark& M : FMarks) {
        if (M.Blinks && !FMarkPhase)
            continue;
        const QRect Outer = MarkFrameRect(M.Rect);
        if (!Outer.intersects(Area))
            continue;
        // The colour between two dark lines: seen on any picture.
        Ring(Painter, Outer, 1, Qt::black);
        Ring(Painter, Outer.adjusted(1, 1, -1, -1), Width, M.Color);
        Ring(Painter, Outer.adjusted(Width + 1, Width + 1, -Width - 1, -Width - 1), 1, Qt::black);
    }
}
