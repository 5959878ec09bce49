// Delete, raise and lower on every selected indicator at once.
#include "app/window/Main.h"

void TForm1::DeleteSelectionClick()
{
    if (!Scope)
        return;
    for (const QString& Id : SelectedIds())
        if (Id != FPanel->CurrentId())
            FPanel->Remove(Id);
    // The current one last, as its own button deletes it.
    bttFreeClick();
}

void TForm1::RaiseSelectionClick()
{
    // From the top down each selected one passes the unselected one above it; a run of
    // selected ones at the top stays, and the selected keep their order among themselves.
    const QStringList Selected = SelectedIds();
    for (int I = FPanel->Count() - 2; I >= 0; --I) {
        const QString Id = FPanel->IdAt(I);
        if (Selected.contains(Id) && !Selected.contains(FPanel->IdAt(I + 1)))
            FPanel->Reorder(Id, I + 1);
    }
}

void TForm1::LowerSelectionClick()
{
    const QStringList Selected = SelectedIds();
    for (int I = 1; I < FPanel->Count(); ++I) {
        const QString Id = FPanel->IdAt(I);
        if (Selected.contains(Id) && !Selected.contains(FPanel->IdAt(I - 1)))
            FPanel->Reorder(Id, I - 1);
    }
}
