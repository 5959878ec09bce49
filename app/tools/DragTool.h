#pragma once

#include "graphics/TCanvas.h"

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TCustomScope;
class TImageView;
class TPanel;

// The drag's state taken together.
struct TDragState {
    bool Dragging;
    bool FrameShown;
    std::int32_t XBeg;
    std::int32_t YBeg;
    TRect FrameRect;
};
// The drag's state a program starts with; every window's end puts it back, so the next
// window starts like the first.
TDragState StartDragState();
void SetDragState(const TDragState& State);

// The drag's state under the names the workbench has always read: the drag tool's, one set per
// program (TDragTool::State).
extern bool& Dragging;
extern bool& FrameShown;  // the drag frame is on the picture at FrameRect
extern std::int32_t& XBeg;
extern std::int32_t& YBeg;
extern TRect& FrameRect;  // where the shown frame was drawn

// What the drag tool needs of the window it works in: its panel and picture view, its
// selection, and the steps of undo and the controls that follow a drag.
class TDragHost {
public:
    virtual ~TDragHost() = default;
    virtual TPanel& Panel() const = 0;
    virtual TImageView& View() const = 0;
    // The selected ids, the current one among them; clicks and bands change it.
    virtual QStringList& Selection() = 0;
    virtual QStringList SelectedIds() const = 0;  // in painting order
    virtual bool SelectIndicator(const QString& Id) = 0;
    virtual bool SelectGroup(const QStringList& Ids) = 0;
    virtual void UpdateSelectionFrame() = 0;
    virtual void EditCurrent(const std::function<void(TCustomScope&)>& Change) = 0;
    virtual void ResumePanelBlink() = 0;
    // A drag begins (the design before it is kept) and ends with the indicator placed.
    virtual void DragBegins() = 0;
    virtual void DragPlaced() = 0;
    virtual void ShowDragPoint(int X, int Y) = 0;
    // The snap switch of the menu and the grid's step.
    virtual bool SnapChecked() const = 0;
    virtual int GridStep() const = 0;
};

// What the mouse does on the picture: a press on the current indicator drags it with a dotted
// frame to where the button is let go (snapped when asked), the others selected following it;
// a press on another selects it; Shift or Ctrl with a click adds an indicator to the selection or
// takes it out, and with a drag from the empty area draws a band that selects those it touches.
class TDragTool {
public:
    explicit TDragTool(TDragHost& Host) : FHost(Host) {}

    // The drag's state, one set per program, kept here rather than in any window.
    static TDragState State;

    void MouseDown(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUp();
    bool Banding() const { return FBanding; }
    void EraseFrame();
    // While a drag is under way only the frame draws on the picture.
    void KeepHidden();
    // The drag ends with the indicator shown where it was, as a drop there would leave it.
    void EndInPlace();

private:
    TCustomScope* Current() const;
    int IndicatorAt(int X, int Y) const;  // the topmost shown there, -1: none
    void DrawFrame(const TRect& R);
    // Where the pointer at X, Y puts the dragged indicator's corner, snapped when the menu's
    // switch (turned round by Alt) says so; shows the guide lines of the snap.
    QPoint Corner(Qt::KeyboardModifiers Shift, int X, int Y);
    bool SelectionPress(Qt::KeyboardModifiers Shift, int X, int Y);  // true: the press was the selection's
    QRect BandRect() const;
    void MoveBand(int X, int Y);
    void EndBand();
    // The others selected follow the dragged one: their frames, by the drag's offset from it.
    void DrawGroupFrames();
    void EraseGroupFrames();
    void MoveOthersBy(long long Dx, long long Dy);

    TDragHost& FHost;
    bool FPressSelected = false;  // the button went down on an indicator to select it, not to drag
    bool FBanding = false;        // a band is being drawn from FBandFrom
    bool FBandAdds = false;       // the band adds to the selection (Shift) rather than replacing it
    QPoint FBandFrom;
    QPoint FBandTo;
    std::vector<TRect> FGroupFrames;  // the others' drag frames as drawn on the picture
};
