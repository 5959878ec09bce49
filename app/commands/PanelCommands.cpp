// The panel's own editing commands: new ids, duplicates of the selection, and the indicator list's
// renaming and reordering.
#include "app/ScopeHandle.h"
#include "app/Utf8Text.h"
#include "app/commands/EditCommands.h"
#include "app/commands/Shifted.h"
#include "design/DesignFile.h"
#include "panel/Panel.h"

// Takes the lowest free "scopeN" from 1 up: with scope1 and scope3 on the panel it gives scope2.
QString TEditCommands::NewIndicatorId() const
{
    for (int N = 1;; ++N) {
        const QString Id = QStringLiteral("scope%1").arg(N);
        if (FHost.Panel().IndexOf(Id) < 0)
            return Id;
    }
}

void TEditCommands::DuplicateSelection()
{
    FHost.EndDragInPlace();
    if (!Scope)
        return;
    // Every selected one with its source, 10 pixels down and right; the copies become the
    // selection, the current one's copy current.
    TPanel& Panel = FHost.Panel();
    const QStringList Selected = FHost.SelectedIds();
    const QString From = Panel.CurrentId();
    QStringList Copies;
    QString CurrentCopy;
    // Goes over the designs in panel order, so the copies keep the relative order of their
    // sources. Each copy is added before the next NewIndicatorId call, so every copy gets a
    // distinct id.
    for (TIndicatorDesign Copy : Panel.Designs()) {
        if (!Selected.contains(Copy.Id))
            continue;
        const bool WasCurrent = Copy.Id == From;
        Copy.Id = NewIndicatorId();
        Copy.Left = Shifted(Copy.Left, 10);
        Copy.Top = Shifted(Copy.Top, 10);
        // A copy the panel refuses is skipped and stays out of the new selection.
        if (!Panel.Add(Copy, TRangeEntry::Exact))
            continue;
        Copies.append(Copy.Id);
        if (WasCurrent)
            CurrentCopy = Copy.Id;
    }
    // SelectGroup makes the last id current, so the current indicator's copy is moved to the end.
    if (!CurrentCopy.isEmpty()) {
        Copies.removeOne(CurrentCopy);
        Copies.append(CurrentCopy);
    }
    FHost.SelectGroup(Copies);
}

bool TEditCommands::RenameIndicator(const QString& Id, const QString& NewId)
{
    TPanel& Panel = FHost.Panel();
    // Renaming to the same id succeeds as a no-op. An unknown Id fails with no message.
    if (NewId == Id || Panel.IndexOf(Id) < 0)
        return NewId == Id;
    if (!IsIndicatorId(NewId)) {
        FHost.SayRefused(
            Text("Id «%1» не подходит: нужно от 1 до 64 знаков из латинских букв, цифр и _ - .").arg(NewId.left(80)),
            Id);
        return false;
    }
    // Checked only after the id's form, so a malformed id is refused for its form first.
    if (Panel.IndexOf(NewId) >= 0) {
        FHost.SayRefused(Text("Id «%1» уже есть у другого индикатора.").arg(NewId), Id);
        return false;
    }
    return Panel.Rename(Id, NewId);
}

void TEditCommands::RaiseIndicator(const QString& Id, int Steps)
{
    TPanel& Panel = FHost.Panel();
    const int Index = Panel.IndexOf(Id);
    // An unknown Id does nothing. Steps is added to the index as given; its sign picks the
    // direction.
    if (Index >= 0)
        Panel.Reorder(Id, Index + Steps);
}
