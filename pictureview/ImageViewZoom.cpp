// Zooming the view: its size follows the zoom, and its scroll area keeps the anchor in place.
#include "pictureview/ImageView.h"

#include "pictureview/ZoomMath.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// The scroll value that puts picture coordinate Anchor / Old back at view-port coordinate
// OnScreen at zoom New. Zoomed in, the value keeps the very pixel under the anchor when one does.
int ScrollFor(double Anchor, double OnScreen, double Old, double New)
{
    const double Target = Anchor / Old * New - OnScreen;
    int Value = int(std::lround(Target));
    const int Pixel = PictureCoordinate(Anchor, Old);
    const int Low = int(std::ceil(Pixel * New - OnScreen));
    const int High = int(std::ceil((Pixel + 1) * New - OnScreen)) - 1;
    if (Low <= High)
        Value = std::clamp(Value, Low, High);
    return Value;
}

}  // namespace

QAbstractScrollArea* TImageView::ScrollArea() const
{
    QWidget* Viewport = parentWidget();
    auto* Area = Viewport ? qobject_cast<QAbstractScrollArea*>(Viewport->parentWidget()) : nullptr;
    return Area && Area->viewport() == Viewport ? Area : nullptr;
}

QPoint TImageView::PictureAt(const QPointF& Point) const
{
    return QPoint(PictureCoordinate(Point.x(), FZoom), PictureCoordinate(Point.y(), FZoom));
}

void TImageView::SetZoomAt(double Value, const QPointF& Anchor)
{
    Value = ClampZoom(Value);
    if (Value == FZoom)
        return;
    // The copies first: when there is no memory for them, the zoom stays as it was.
    if (PyramidLevelFor(Value, TPicturePyramid::MaxLevels) > 0)
        CurrentPyramid();
    QAbstractScrollArea* Area = ScrollArea();
    const QPointF OnScreen = Area ? mapTo(Area->viewport(), Anchor) : Anchor;
    const double Old = FZoom;
    FZoom = Value;
    resize(ScaledSize());
    update();
    if (Area) {
        QScrollBar* H = Area->horizontalScrollBar();
        QScrollBar* V = Area->verticalScrollBar();
        H->setValue(ScrollFor(Anchor.x(), OnScreen.x(), Old, Value));
        V->setValue(ScrollFor(Anchor.y(), OnScreen.y(), Old, Value));
    }
    if (OnZoomChange)
        OnZoomChange();
}

void TImageView::SetZoom(double Value)
{
    SetZoomAt(Value, ZoomAnchor());
}

void TImageView::ZoomIn()
{
    SetZoomAt(ZoomStepIn(FZoom), ZoomAnchor());
}

void TImageView::ZoomOut()
{
    SetZoomAt(ZoomStepOut(FZoom), ZoomAnchor());
}

void TImageView::ZoomToFit()
{
    QAbstractScrollArea* Area = ScrollArea();
    const QSize Room = Area ? Area->maximumViewportSize() : size();
    SetZoomAt(FitZoom(QSize(FImage.Width(), FImage.Height()), Room), QPointF(0, 0));
}

QPointF TImageView::ZoomAnchor() const
{
    QAbstractScrollArea* Area = ScrollArea();
    const QWidget* Frame = Area ? Area->viewport() : static_cast<const QWidget*>(this);
    const QPoint Pointer = Frame->mapFromGlobal(QCursor::pos());
    if (Frame->rect().contains(Pointer))
        return mapFrom(Frame, QPointF(Pointer));
    return mapFrom(Frame, QRectF(Frame->rect()).center());
}
