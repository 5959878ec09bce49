// The selection moved by the arrow keys, lined up or spaced out.
#include "app/commands/EditCommands.h"
#include "app/Utf8Text.h"
#include "panel/Panel.h"

#include <algorithm>
#include <climits>

namespace {

int Shifted(int Value, long long By)
{
    return int(std::clamp<long long>(Value + By, INT_MIN, INT_MAX));
}

}  // namespace

void TEditCommands::NudgeSelection(int Dx, int Dy)
{
    // Each press is a move; presses while the key is held merge into one step.
    const QStringList Ids = FHost.SelectedIds();
    FHost.RunStep(
        [&] {
            for (const QString& Id : Ids)
                FHost.Panel().Edit(
                    Id, [&](TCustomScope& S) { S.SetPosition(Shifted(S.Left(), Dx), Shifted(S.Top(), Dy)); });
            FHost.ShowCurrentOnPanel();
        },
        Text("перемещение"), QStringLiteral("nudge:") + Ids.join(u','));
}

void TEditCommands::ArrangeSelection(TArrange How)
{
    FHost.EndDragInPlace();
    const QStringList Ids = FHost.SelectedIds();
    std::vector<QRect> Rects;
    for (const QString& Id : Ids) {
        const TCustomScope* S = FHost.Panel().Find(Id);
        Rects.emplace_back(S->Left(), S->Top(), S->Width(), S->Height());
    }
    const std::vector<QPoint> To = Arranged(Rects, How);
    for (qsizetype I = 0; I < Ids.size(); ++I) {
        const QPoint At = To[std::size_t(I)];
        if (At != Rects[std::size_t(I)].topLeft())
            FHost.Panel().Edit(Ids[I], [&](TCustomScope& S) { S.SetPosition(At.x(), At.y()); });
    }
    FHost.ShowCurrentOnPanel();
}
