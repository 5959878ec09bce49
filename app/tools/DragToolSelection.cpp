// The drag tool's part in the selection: Shift or Ctrl with a click or a band drawn over the
// picture, and the others selected following a drag of the current one.
#include "app/tools/DragTool.h"

#include "panel/Panel.h"
#include "pictureview/ImageView.h"
#include "scopes/CustomScope01.h"

#include <algorithm>
#include <climits>

namespace {

int Shifted(int Value, long long By)
{
    return int(std::clamp<long long>(Value + By, INT_MIN, INT_MAX));
}

bool Touches(const TRect& B, const QRect& Band)
{
    return B.Left <= Band.right() && Band.left() < B.Right && B.Top <= Band.bottom() && Band.top() < B.Bottom;
}

}  // namespace

bool TDragTool::SelectionPress(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!(Shift & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const int Hit = IndicatorAt(X, Y);
    if (Hit < 0) {
        FBanding = true;
        FBandAdds = Shift & Qt::ShiftModifier;
        FBandFrom = FBandTo = QPoint(X, Y);
        FHost.View().SetBandRect(BandRect());
        return true;
    }
    QStringList& Selected = FHost.Selection();
    const QString Id = FHost.Panel().IdAt(Hit);
    if (!Selected.contains(Id)) {
        // Added, and current, so the controls show what was clicked last.
        Selected.append(Id);
        FHost.SelectIndicator(Id);
        return true;
    }
    if (Selected.size() == 1)
        return true;  // the only one stays selected: the current one always is
    Selected.removeOne(Id);
    if (Id == FHost.Panel().CurrentId())
        FHost.SelectIndicator(Selected.last());
    else
        FHost.UpdateSelectionFrame();
    return true;
}

QRect TDragTool::BandRect() const
{
    // Both corners inside, whichever way it was drawn (normalized() would leave one out).
    return QRect(QPoint(std::min(FBandFrom.x(), FBandTo.x()), std::min(FBandFrom.y(), FBandTo.y())),
                 QPoint(std::max(FBandFrom.x(), FBandTo.x()), std::max(FBandFrom.y(), FBandTo.y())));
}

void TDragTool::MoveBand(int X, int Y)
{
    FBandTo = QPoint(X, Y);
    FHost.View().SetBandRect(BandRect());
}

void TDragTool::EndBand()
{
    FBanding = false;
    const QRect Band = BandRect();
    FHost.View().SetBandRect(QRect());
    const TPanel& Panel = FHost.Panel();
    QStringList Caught;
    for (int I = 0; I < Panel.Count(); ++I)
        if (Panel.At(I).Visible() && Touches(Panel.At(I).BoundsRect(), Band))
            Caught.append(Panel.IdAt(I));
    if (Caught.isEmpty())
        return;
    // Those added keep the current one as it is; a new selection makes its topmost current.
    if (FBandAdds && Current()) {
        QStringList& Selected = FHost.Selection();
        for (const QString& Id : std::as_const(Caught))
            if (!Selected.contains(Id))
                Selected.append(Id);
        FHost.UpdateSelectionFrame();
        return;
    }
    FHost.SelectGroup(Caught);
}

// ---- The others following a drag ----

void TDragTool::DrawGroupFrames()
{
    FGroupFrames.clear();
    const TCustomScope* Scope = Current();
    if (!Scope)
        return;
    const long long Dx = (long long)FrameRect.Left - Scope->Left();
    const long long Dy = (long long)FrameRect.Top - Scope->Top();
    for (const QString& Id : FHost.SelectedIds()) {
        const TCustomScope* Other = FHost.Panel().Find(Id);
        if (Other == Scope)
            continue;
        const int L = Shifted(Other->Left(), Dx);
        const int T = Shifted(Other->Top(), Dy);
        FGroupFrames.push_back(Rect(L, T, Shifted(L, Other->Width()), Shifted(T, Other->Height())));
        DrawFrame(FGroupFrames.back());
    }
}

void TDragTool::EraseGroupFrames()
{
    // Each frame inverts its dots: drawn again, in any order, the picture is as it was.
    for (const TRect& R : FGroupFrames)
        DrawFrame(R);
    FGroupFrames.clear();
}

void TDragTool::MoveOthersBy(long long Dx, long long Dy)
{
    if (!Current() || (Dx == 0 && Dy == 0))
        return;
    TPanel& Panel = FHost.Panel();
    for (const QString& Id : FHost.SelectedIds()) {
        if (Id == Panel.CurrentId())
            continue;
        Panel.Edit(
            Id, [&](TCustomScope& Other) { Other.SetPosition(Shifted(Other.Left(), Dx), Shifted(Other.Top(), Dy)); });
    }
}
