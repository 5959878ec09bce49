// Placing the indicator with the mouse: a dotted frame follows the pointer over the picture
// and the indicator lands where the button is let go. A press on an indicator that is not the
// current one only selects it.
#include "app/window/Main.h"

#include "graphics/TCanvas.h"
#include "scopes/CustomScope01.h"

#include <algorithm>
#include <climits>
#include <utility>

TDragState StartDragState()
{
    // No drag, no frame on the picture, the origin.
    return {.Dragging = false, .FrameShown = false, .XBeg = 0, .YBeg = 0, .FrameRect = TRect()};
}

bool Dragging = StartDragState().Dragging;
bool FrameShown = StartDragState().FrameShown;
std::int32_t XBeg = StartDragState().XBeg;
std::int32_t YBeg = StartDragState().YBeg;
TRect FrameRect = StartDragState().FrameRect;

namespace {

int Saturated(long long Value)
{
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

}  // namespace

void SetDragState(const TDragState& State)
{
    Dragging = State.Dragging;
    FrameShown = State.FrameShown;
    XBeg = State.XBeg;
    YBeg = State.YBeg;
    FrameRect = State.FrameRect;
}

void TForm1::DrawDragFrame(const TRect& R)
{
    // Dotted and not-xor: the dots invert the picture, the inside stays, and drawing the
    // same frame again restores every pixel.
    TCanvas& Canvas = Image1->Image()->Canvas();
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(R);
}

void TForm1::EraseDragFrame()
{
    if (!FrameShown)
        return;
    DrawDragFrame(FrameRect);
    EraseGroupFrames();
    FrameShown = false;
    Image1->SetOutline(TRect());
}

void TForm1::KeepHiddenWhileDragging()
{
    if (!Dragging || !Scope) {
        ResumePanelBlink();
        return;
    }
    if (Scope->Visible())
        EditCurrent([](TCustomScope& Current) { Current.SetVisible(false); });
    // A blinking switch would show itself under the frame and save the frame's dots with
    // the picture; it blinks again once it is placed.
    Scope->StopBlinking();
    // The others' blink recomposes the picture around them: it would wipe the frame's dots and
    // the frame's erasing would then put them back inverted.
    FPanel->BlinkTimer().stop();
}

void TForm1::EndDragInPlace()
{
    if (!Dragging || !Scope)
        return;
    Dragging = false;
    EraseDragFrame();
    Image1->SetGuides({}, {});
    Image1->Image()->Canvas().Pen().SetMode(pmCopy);
    EditCurrent([](TCustomScope& Current) { Current.SetVisible(true); });
    ResumePanelBlink();
}

void TForm1::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y)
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
        if (Hit >= 0 && &FPanel->At(Hit) != Scope.get()) {
            SelectIndicator(FPanel->IdAt(Hit));
            FPressSelected = true;
            return;
        }
    }
    if (!Scope)
        return;
    // Another button during a drag: the frame goes before the drag starts afresh.
    EraseDragFrame();
    if (!Dragging) {
        FDragBefore = TakeSnapshot();
        FDragRecording = true;
    }
    EditCurrent([](TCustomScope& Current) { Current.SetVisible(false); });
    Dragging = true;
    const QPoint Corner = DragCorner(Shift, X, Y);
    XBeg = Corner.x();
    YBeg = Corner.y();
    TCanvas& Canvas = Image1->Image()->Canvas();
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetMode(pmNotXor);
    FrameShown = false;
    KeepHiddenWhileDragging();
    UpdateSelectionFrame();
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (FBanding) {
        MoveBand(X, Y);
        return;
    }
    if (!Scope || !Dragging)
        return;
    const QPoint Corner = DragCorner(Shift, X, Y);
    if (Corner.x() == XBeg && Corner.y() == YBeg)
        return;
    EraseDragFrame();
    XBeg = Corner.x();
    YBeg = Corner.y();
    FrameRect =
        Rect(XBeg, YBeg, Saturated((long long)XBeg + Scope->Width()), Saturated((long long)YBeg + Scope->Height()));
    DrawDragFrame(FrameRect);
    DrawGroupFrames();
    FrameShown = true;
    // Zoomed out, the frame's single pixels fade; the view outlines it on the screen as well.
    Image1->SetOutline(FrameRect);
    stxtXBeg->setText(QString::number(XBeg));
    stxtYBeg->setText(QString::number(YBeg));
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (FBanding) {
        EndBand();
        return;
    }
    // The press only selected an indicator: nothing moves.
    if (std::exchange(FPressSelected, false))
        return;
    if (!Scope)
        return;
    Dragging = false;
    EraseDragFrame();
    Image1->SetGuides({}, {});
    Image1->Image()->Canvas().Pen().SetMode(pmCopy);
    const int WasLeft = Scope->Left();
    const int WasTop = Scope->Top();
    EditCurrent([](TCustomScope& Current) {
        Current.SetPosition(XBeg, YBeg);
        Current.SetVisible(true);
    });
    MoveOthersBy((long long)Scope->Left() - WasLeft, (long long)Scope->Top() - WasTop);
    ResumePanelBlink();
    UpdateSelectionFrame();
    if (std::exchange(FDragRecording, false))
        RecordStep(QString::fromUtf8("перемещение"), FDragBefore);
}
