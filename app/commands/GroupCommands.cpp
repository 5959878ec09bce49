// Delete, raise and lower on every selected indicator at once.
#include "app/commands/EditCommands.h"
#include "app/ScopeHandle.h"

void TEditCommands::DeleteSelectionClick()
{
    if (!Scope)
        return;
    for (const QString& Id : FHost.SelectedIds())
        if (Id != FHost.Panel().CurrentId())
            FHost.Panel().Remove(Id);
    // The current one last, as its own button deletes it.
    FHost.DeleteCurrent();
}

void TEditCommands::RaiseSelectionClick()
{
    // From the top down each selected one passes the unselected one above it; a run of
    // selected ones at the top stays, and the selected keep their order among themselves.
    const QStringList Selected = FHost.SelectedIds();
    for (int I = FHost.Panel().Count() - 2; I >= 0; --I) {
        const QString Id = FHost.Panel().IdAt(I);
        if (Selected.contains(Id) && !Selected.contains(FHost.Panel().IdAt(I + 1)))
            FHost.Panel().Reorder(Id, I + 1);
    }
}

void TEditCommands::LowerSelectionClick()
{
    const QStringList Selected = FHost.SelectedIds();
    for (int I = 1; I < FHost.Panel().Count(); ++I) {
        const QString Id = FHost.Panel().IdAt(I);
        if (Selected.contains(Id) && !Selected.contains(FHost.Panel().IdAt(I - 1)))
            FHost.Panel().Reorder(Id, I - 1);
    }
}
