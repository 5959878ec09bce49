#pragma once

#include "app/commands/Arrange.h"
#include "app/commands/CommandHost.h"

#include <QStringList>
#include <map>

// The editing commands on the selection and the current indicator, on the window only through TCommandHost. The window
// runs each as one step of undo.
class TEditCommands {
public:
    explicit TEditCommands(TCommandHost& Host) : FHost(Host) {}

    // ArrangeCommands.cpp: the selection moved, lined up or spaced out (Arrange.h).
    void NudgeSelection(int Dx, int Dy);
    void ArrangeSelection(TArrange How);
    // GroupCommands.cpp: the commands on the whole selection; undo takes each back as one step.
    void DeleteSelectionClick();
    void RaiseSelectionClick();
    void LowerSelectionClick();
    // ClipboardCommands.cpp: the selected indicators through the system clipboard as design text
    // (IndicatorClipboard.h). Pasted ones get ids of their own and become the selection.
    void CopyClick();
    void PasteClick();
    // PlaceCommands.cpp: the current indicator's units, left and top as typed in the tool window;
    // false when refused (shown, named) or there is no indicator.
    bool TypeUnits(const QString& Text);
    bool TypeLeft(const QString& Text);
    bool TypeTop(const QString& Text);
    // UndoCommands.cpp: undo and redo of the design's changes, each command one step.
    void UndoClick();
    void RedoClick();
    const TEditHistory& History() const { return FHistory; }
    TEditHistory& History() { return FHistory; }
    TDesignSnapshot TakeSnapshot() const;
    // Pushes a step named Name when the design now differs from Before.
    void RecordStep(const QString& Name, const TDesignSnapshot& Before, const QString& MergeKey = QString());
    // A drag begins (the design before it kept) and ends placed: one step.
    void BeginDragStep();
    void EndDragStep();
    void DropDragStep() { FDragRecording = false; }  // a drag cut short is no step

private:
    bool TypePlace(const QString& Text, bool Horizontal);
    // ClipboardCommands.cpp: pasted indicators moved into the picture together.
    void KeepWithinPicture(const QStringList& Ids);

    // UndoCommands.cpp
    void RestoreSnapshot(const TDesignSnapshot& Snapshot);
    // Undo (or redo) of Step: only the indicators it touched go back, the others stay as they are.
    void RestoreStep(const TEditStep& Step, bool Undo);
    void AddKeepingValue(const TIndicatorDesign& Indicator, const std::map<QString, long double>& Values);

    TCommandHost& FHost;
    TEditHistory FHistory;
    TDesignSnapshot FDragBefore;
    bool FDragRecording = false;  // a drag is under way and FDragBefore holds the design before it
};
