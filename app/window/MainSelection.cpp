// Several indicators at once: the window's selection, which the drag tool's clicks and bands change
// (app/tools/DragTool.h), and the keys that move it.
#include "app/window/Main.h"

#include <QKeyEvent>

// Walks the panel's indicators in order, so the ids come in panel order rather than the order they
// were selected; selected ids the panel no longer has are left out.
QStringList TForm1::SelectedIds() const
{
    QStringList Result;
    for (int I = 0; I < FPanel->Count(); ++I)
        if (FSelected.contains(FPanel->IdAt(I)))
            Result.append(FPanel->IdAt(I));
    return Result;
}

// Keeps only the ids the panel finds, each once, in their given order; an empty result returns
// false and leaves the selection as it was, otherwise the last id becomes the current indicator
// and SelectIndicator's result is returned.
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
    // Drops the ids the panel no longer has, then adds the current indicator, so a current
    // indicator is always among the selected ones.
    FSelected.removeIf([this](const QString& Id) { return !FPanel->Find(Id); });
    const QString Current = FPanel->CurrentId();
    if (!Current.isEmpty() && !FSelected.contains(Current))
        FSelected.append(Current);
}

bool TForm1::Image1Key(const QKeyEvent& Event)
{
    if (Event.type() != QEvent::KeyPress) {
        // Holding an arrow down is one move; the step ends when it is let go.
        if (!Event.isAutoRepeat())
            FCommands.History().EndBurst();
        return false;
    }
    // No nudging without a scope, or while a drag or a band is under way.
    if (!Scope || Dragging || FDragTool.Banding())
        return false;
    // The keypad flag is masked off so that the keypad's arrows count as plain arrows.
    const Qt::KeyboardModifiers Mods = Event.modifiers() & ~Qt::KeypadModifier;
    if (Mods != Qt::NoModifier && Mods != Qt::ShiftModifier)
        return false;
    // Shift+Left, for example, calls NudgeSelection(-10, 0); Left alone calls NudgeSelection(-1,
    // 0).
    const int Step = Mods == Qt::ShiftModifier ? 10 : 1;
    switch (Event.key()) {
    case Qt::Key_Left: FCommands.NudgeSelection(-Step, 0); return true;
    case Qt::Key_Right: FCommands.NudgeSelection(Step, 0); return true;
    case Qt::Key_Up: FCommands.NudgeSelection(0, -Step); return true;
    case Qt::Key_Down: FCommands.NudgeSelection(0, Step); return true;
    case Qt::Key_Escape:
        // Escape only narrows a selection of two or more to the current indicator; otherwise it
        // returns false and the key is not taken.
        if (FSelected.size() < 2 || Mods != Qt::NoModifier)
            return false;
        FSelected = QStringList{FPanel->CurrentId()};
        UpdateSelectionFrame();
        return true;
    default: return false;
    }
}
