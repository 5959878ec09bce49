// Placing the indicator with the mouse: a dotted frame follows the pointer over the picture
// and the indicator lands where the button is let go. A press on an indicator that is not the
// current one only selects it.
#include "app/tools/DragTool.h"

#include "app/tools/Snap.h"
#include "panel/Panel.h"
#include "pictureview/ImageView.h"
#include "scopes/CustomScope01.h"

#include <algorithm>
#include <climits>
#include <utility>

TDragState StartDragState()
{
    // No drag, no frame on the picture, the origin.
    return {.Dragging = false, .FrameShown = false, .XBeg = 0, .YBeg = 0, .FrameRect = TRect()};
}

TDragState TDragTool::State = StartDragState();

bool& Dragging = TDragTool::State.Dragging;
bool& FrameShown = TDragTool::State.FrameShown;
std::int32_t& XBeg = TDragTool::State.XBeg;
std::int32_t& YBeg = TDragTool::State.YBeg;
TRect& FrameRect = TDragTool::State.FrameRect;

namespace {

int Saturated(long long Value)
{
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

}  // namespace

void SetDragState(const TDragState& State)
{
    TDragTool::State = State;
}

TCustomScope* TDragTool::Current() const
{
    return FHost.Panel().Current();
}

int TDragTool::IndicatorAt(int X, int Y) const
{
    const TPanel& Panel = FHost.Panel();
    for (int I = Panel.Count() - 1; I >= 0; --I) {
        const TCustomScope& Candidate = Panel.At(I);
        const TRect B = Candidate.BoundsRect();
        if (Candidate.Visible() && X >= B.Left && X < B.Right && Y >= B.Top && Y < B.Bottom)
            return I;
    }
    return -1;
}

void TDragTool::DrawFrame(const TRect& R)
{
    // Dotted and not-xor: the dots invert the picture, the inside stays, and drawing the
    // same frame again restores every pixel.
    TCanvas& Canvas = FHost.View().Image()->Canvas();
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(R);
}

void TDragTool::EraseFrame()
{
    if (!FrameShown)
        return;
    DrawFrame(FrameRect);
    EraseGroupFrames();
    FrameShown = false;
    FHost.View().SetOutline(TRect());
}

void TDragTool::KeepHidden()
{
    TCustomScope* Scope = Current();
    if (!Dragging || !Scope) {
        FHost.ResumePanelBlink();
        return;
    }
    if (Scope->Visible())
        FHost.EditCurrent([](TCustomScope& Dragged) { Dragged.SetVisible(false); });
    // A blinking switch would show itself under the frame and save the frame's dots with
    // the picture; it blinks again once it is placed.
    Scope->StopBlinking();
    // The others' blink recomposes the picture around them: it would wipe the frame's dots and
    // the frame's erasing would then put them back inverted.
    FHost.Panel().BlinkTimer().stop();
}

void TDragTool::EndInPlace()
{
    if (!Dragging || !Current())
        return;
    Dragging = false;
    EraseFrame();
    FHost.View().SetGuides({}, {});
    FHost.View().Image()->Canvas().Pen().SetMode(pmCopy);
    FHost.EditCurrent([](TCustomScope& Dragged) { Dragged.SetVisible(true); });
    FHost.ResumePanelBlink();
}

QPoint TDragTool::Corner(Qt::KeyboardModifiers Shift, int X, int Y)
{
    const TCustomScope* Scope = Current();
    TImageView& View = FHost.View();
    if (!Scope || !SnapWanted(FHost.SnapChecked(), Shift)) {
        View.SetGuides({}, {});
        return QPoint(X, Y);
    }
    TSnapRequest Request;
    Request.Corner = QPoint(X, Y);
    Request.Size = QSize(Scope->Width(), Scope->Height());
    // The selected ones move with the dragged one: nothing to line up with.
    const QStringList Moving = FHost.SelectedIds();
    const TPanel& Panel = FHost.Panel();
    for (int I = 0; I < Panel.Count(); ++I) {
        const TCustomScope& Other = Panel.At(I);
        if (&Other == Scope || !Other.Visible() || Moving.contains(Panel.IdAt(I)))
            continue;
        const TRect B = Other.BoundsRect();
        Request.Others.emplace_back(B.Left, B.Top, B.Width(), B.Height());
    }
    Request.GridStep = FHost.GridStep();
    // The same distance on the screen at every zoom.
    Request.Reach = SnapReach(SnapScreenReach, View.Zoom());
    // The places the indicator takes (TCustomScope::SetPosition).
    Request.Limit = QSize(View.Image()->Width(), View.Image()->Height());
    const TSnapResult Snapped = SnapCorner(Request);
    View.SetGuides(Snapped.Columns, Snapped.Rows);
    return Snapped.Corner;
}

void TDragTool::MouseDown(Qt::KeyboardModifiers Shift, int X, int Y)
{
    FPressSelected = false;
    if (FBanding)
        return;
    if (!Dragging && SelectionPress(Shift, X, Y)) {
        FPressSelected = !FBanding;
        return;
    }
    if (!Dragging) {
        const int Hit = IndicatorAt(X, Y);
        if (Hit >= 0 && &FHost.Panel().At(Hit) != Current()) {
            FHost.SelectIndicator(FHost.Panel().IdAt(Hit));
            FPressSelected = true;
            return;
        }
    }
    if (!Current())
        return;
    // Another button during a drag: the frame goes before the drag starts afresh.
    EraseFrame();
    if (!Dragging)
        FHost.DragBegins();
    FHost.EditCurrent([](TCustomScope& Dragged) { Dragged.SetVisible(false); });
    Dragging = true;
    const QPoint At = Corner(Shift, X, Y);
    XBeg = At.x();
    YBeg = At.y();
    TCanvas& Canvas = FHost.View().Image()->Canvas();
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    FrameShown = false;
    KeepHidden();
    FHost.UpdateSelectionFrame();
}

void TDragTool::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (FBanding) {
        MoveBand(X, Y);
        return;
    }
    const TCustomScope* Scope = Current();
    if (!Scope || !Dragging)
        return;
    const QPoint At = Corner(Shift, X, Y);
    if (At.x() == XBeg && At.y() == YBeg)
        return;
    EraseFrame();
    XBeg = At.x();
    YBeg = At.y();
    FrameRect =
        Rect(XBeg, YBeg, Saturated((long long)XBeg + Scope->Width()), Saturated((long long)YBeg + Scope->Height()));
    DrawFrame(FrameRect);
    DrawGroupFrames();
    FrameShown = true;
    // Zoomed out, the frame's single pixels fade; the view outlines it on the screen as well.
    FHost.View().SetOutline(FrameRect);
    FHost.ShowDragPoint(XBeg, YBeg);
}

void TDragTool::MouseUp()
{
    if (FBanding) {
        EndBand();
        return;
    }
    // The press only selected an indicator: nothing moves.
    if (std::exchange(FPressSelected, false))
        return;
    const TCustomScope* Scope = Current();
    if (!Scope)
        return;
    Dragging = false;
    EraseFrame();
    FHost.View().SetGuides({}, {});
    FHost.View().Image()->Canvas().Pen().SetMode(pmCopy);
    const int WasLeft = Scope->Left();
    const int WasTop = Scope->Top();
    FHost.EditCurrent([](TCustomScope& Dragged) {
        Dragged.SetPosition(XBeg, YBeg);
        Dragged.SetVisible(true);
    });
    MoveOthersBy((long long)Scope->Left() - WasLeft, (long long)Scope->Top() - WasTop);
    FHost.ResumePanelBlink();
    FHost.UpdateSelectionFrame();
    FHost.DragPlaced();
}
