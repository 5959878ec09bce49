// Several indicators at once: the window's selection, added to by Shift or Ctrl with a click or
// a band drawn over the picture, and the others selected following a drag of the current one.
#include "app/window/Main.h"

#include "graphics/TCanvas.h"

#include <QKeyEvent>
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

QStringList TForm1::SelectedIds() const
{
    QStringList Result;
    for (int I = 0; I < FPanel->Count(); ++I)
        if (FSelected.contains(FPanel->IdAt(I)))
            Result.append(FPanel->IdAt(I));
    return Result;
}

bool TForm1::SelectGroup(const QStringList& Ids)
{
    QStringList Known;
    for (const QString& Id : Ids)
        if (FPanel->Find(Id) && !Known.contains(Id))
            Known.append(Id);
    if (Known.isEmpty())
        return false;
    FSelected = Known;
    return SelectIndicator(Known.last());
}

void TForm1::KeepSelection()
{
    FSelected.removeIf([this](const QString& Id) { return !FPanel->Find(Id); });
    const QString Current = FPanel->CurrentId();
    if (!Current.isEmpty() && !FSelected.contains(Current))
        FSelected.append(Current);
}

bool TForm1::SelectionPress(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!(Shift & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const int Hit = IndicatorAt(X, Y);
    if (Hit < 0) {
        FBanding = true;
        FBandAdds = Shift & Qt::ShiftModifier;
        FBandFrom = FBandTo = QPoint(X, Y);
        Image1->SetBandRect(BandRect());
        return true;
    }
    const QString Id = FPanel->IdAt(Hit);
    if (!FSelected.contains(Id)) {
        // Added, and current, so the controls show what was clicked last.
        FSelected.append(Id);
        SelectIndicator(Id);
        return true;
    }
    if (FSelected.size() == 1)
        return true;  // the only one stays selected: the current one always is
    FSelected.removeOne(Id);
    if (Id == FPanel->CurrentId())
        SelectIndicator(FSelected.last());
    else
        UpdateSelectionFrame();
    return true;
}

QRect TForm1::BandRect() const
{
    // Both corners inside, whichever way it was drawn (normalized() would leave one out).
    return QRect(QPoint(std::min(FBandFrom.x(), FBandTo.x()), std::min(FBandFrom.y(), FBandTo.y())),
                 QPoint(std::max(FBandFrom.x(), FBandTo.x()), std::max(FBandFrom.y(), FBandTo.y())));
}

void TForm1::MoveBand(int X, int Y)
{
    FBandTo = QPoint(X, Y);
    Image1->SetBandRect(BandRect());
}

void TForm1::EndBand()
{
    FBanding = false;
    const QRect Band = BandRect();
    Image1->SetBandRect(QRect());
    QStringList Caught;
    for (int I = 0; I < FPanel->Count(); ++I)
        if (FPanel->At(I).Visible() && Touches(FPanel->At(I).BoundsRect(), Band))
            Caught.append(FPanel->IdAt(I));
    if (Caught.isEmpty())
        return;
    // Those added keep the current one as it is; a new selection makes its topmost current.
    if (FBandAdds && Scope) {
        for (const QString& Id : std::as_const(Caught))
            if (!FSelected.contains(Id))
                FSelected.append(Id);
        UpdateSelectionFrame();
        return;
    }
    SelectGroup(Caught);
}

bool TForm1::Image1Key(const QKeyEvent& Event)
{
    if (Event.type() != QEvent::KeyPress) {
        // Holding an arrow down is one move; the step ends when it is let go.
        if (!Event.isAutoRepeat())
            FHistory.EndBurst();
        return false;
    }
    if (!Scope || Dragging || FBanding)
        return false;
    const Qt::KeyboardModifiers Mods = Event.modifiers() & ~Qt::KeypadModifier;
    if (Mods != Qt::NoModifier && Mods != Qt::ShiftModifier)
        return false;
    const int Step = Mods == Qt::ShiftModifier ? 10 : 1;
    switch (Event.key()) {
    case Qt::Key_Left: NudgeSelection(-Step, 0); return true;
    case Qt::Key_Right: NudgeSelection(Step, 0); return true;
    case Qt::Key_Up: NudgeSelection(0, -Step); return true;
    case Qt::Key_Down: NudgeSelection(0, Step); return true;
    case Qt::Key_Escape:
        if (FSelected.size() < 2 || Mods != Qt::NoModifier)
            return false;
        FSelected = QStringList{FPanel->CurrentId()};
        UpdateSelectionFrame();
        return true;
    default: return false;
    }
}

// ---- The others following a drag ----

void TForm1::DrawGroupFrames()
{
    FGroupFrames.clear();
    if (!Scope)
        return;
    const long long Dx = (long long)FrameRect.Left - Scope->Left();
    const long long Dy = (long long)FrameRect.Top - Scope->Top();
    for (const QString& Id : SelectedIds()) {
        const TCustomScope* Other = FPanel->Find(Id);
        if (Other == Scope.get())
            continue;
        const int L = Shifted(Other->Left(), Dx);
        const int T = Shifted(Other->Top(), Dy);
        FGroupFrames.push_back(Rect(L, T, Shifted(L, Other->Width()), Shifted(T, Other->Height())));
        DrawDragFrame(FGroupFrames.back());
    }
}

void TForm1::EraseGroupFrames()
{
    // Each frame inverts its dots: drawn again, in any order, the picture is as it was.
    for (const TRect& R : FGroupFrames)
        DrawDragFrame(R);
    FGroupFrames.clear();
}

void TForm1::MoveOthersBy(long long Dx, long long Dy)
{
    if (!Scope || (Dx == 0 && Dy == 0))
        return;
    for (const QString& Id : SelectedIds()) {
        if (Id == FPanel->CurrentId())
            continue;
        FPanel->Edit(
            Id, [&](TCustomScope& Other) { Other.SetPosition(Shifted(Other.Left(), Dx), Shifted(Other.Top(), Dy)); });
    }
}
