// Undo and redo: every command that changes the design is a step holding the design before and
// after it and the indicators it touched; undoing puts back only those, recomposing around them
// (a step that changed the picture composes the panel from scratch).
#include "app/commands/EditCommands.h"
#include "graphics/TCanvas.h"
#include "panel/Panel.h"

#include <map>
#include <utility>

TDesignSnapshot TEditCommands::TakeSnapshot() const
{
    TScopeDesign Design = FHost.CurrentDesign();
    std::map<QString, long double> Values;
    for (int I = 0; I < FHost.Panel().Count(); ++I)
        Values[FHost.Panel().IdAt(I)] = FHost.Panel().At(I).Value();
    return {.Base = FHost.Panel().Base().Image(),
            .PictureFile = std::move(Design.Picture),
            .Indicators = std::move(Design.Indicators),
            .Current = FHost.Panel().CurrentId(),
            .Selected = FHost.Selection(),
            .Values = std::move(Values),
            .Devices = std::move(Design.Devices)};
}

void TEditCommands::RecordStep(const QString& Name, const TDesignSnapshot& Before, const QString& MergeKey)
{
    TDesignSnapshot After = TakeSnapshot();
    if (After.SameDesign(Before))
        return;
    FHistory.Push({.Name = Name, .MergeKey = MergeKey, .Before = Before, .After = std::move(After), .Changes = {}});
    FHost.ShowEditState();
}

void TEditCommands::RestoreSnapshot(const TDesignSnapshot& Snapshot)
{
    FHost.EndDragInPlace();
    FDragRecording = false;
    // Values are no part of the design: each indicator that stays goes on showing its own, one
    // that comes back the one it showed.
    std::map<QString, long double> Values = Snapshot.Values;
    for (int I = 0; I < FHost.Panel().Count(); ++I)
        Values[FHost.Panel().IdAt(I)] = FHost.Panel().At(I).Value();
    FHost.Panel().Clear();
    if (FHost.Panel().Base().Image() != Snapshot.Base) {
        FHost.Panel().SetBase(Snapshot.Base);
        FHost.SetImageSizeToPicture();
    }
    for (const TIndicatorDesign& Indicator : Snapshot.Indicators)
        AddKeepingValue(Indicator, Values);
    FHost.ShowRestored(Snapshot);
}

void TEditCommands::AddKeepingValue(const TIndicatorDesign& Indicator, const std::map<QString, long double>& Values)
{
    // Exact: a bound left outside a range narrowed later comes back where it was.
    TCustomScope* Added = FHost.Panel().Add(Indicator, TRangeEntry::Exact);
    const auto Kept = Values.find(Indicator.Id);
    if (Added && Kept != Values.end() && Added->Value() != Kept->second)
        FHost.Panel().Show(Indicator.Id, Kept->second);
}

void TEditCommands::RestoreStep(const TEditStep& Step, bool Undo)
{
    const TDesignSnapshot& Target = Undo ? Step.Before : Step.After;
    FHost.Panel().SetDevices(Target.Devices);
    if (FHost.Panel().Base().Image() != Target.Base) {
        RestoreSnapshot(Target);
        return;
    }
    FHost.EndDragInPlace();
    FDragRecording = false;
    std::map<QString, long double> Values = Target.Values;
    for (const TIndicatorChange& Change : Step.Changes)
        if (const TCustomScope* Now = FHost.Panel().Find(Change.Id))
            Values[Change.Id] = Now->Value();
    // Every touched indicator out first, so that an id one of them gives up is free for another.
    for (const TIndicatorChange& Change : Step.Changes)
        FHost.Panel().Remove(Change.Id);
    for (const TIndicatorChange& Change : Step.Changes)
        if (const std::optional<TIndicatorDesign>& Design = Undo ? Change.Before : Change.After)
            AddKeepingValue(*Design, Values);
    bool Same = FHost.Panel().Count() == int(Target.Indicators.size());
    for (int I = 0; Same && I < FHost.Panel().Count(); ++I) {
        const QString& Id = Target.Indicators[std::size_t(I)].Id;
        if (FHost.Panel().IdAt(I) != Id)
            Same = FHost.Panel().Reorder(Id, I) && FHost.Panel().IdAt(I) == Id;
    }
    if (!Same) {
        RestoreSnapshot(Target);  // the panel was not the step's other side: the whole design then
        return;
    }
    FHost.ShowRestored(Target);
}

void TEditCommands::UndoClick()
{
    if (FHistory.CanUndo())
        RestoreStep(FHistory.Undo(), true);
}

void TEditCommands::RedoClick()
{
    if (FHistory.CanRedo())
        RestoreStep(FHistory.Redo(), false);
}

void TEditCommands::BeginDragStep()
{
    FDragBefore = TakeSnapshot();
    FDragRecording = true;
}

void TEditCommands::EndDragStep()
{
    if (std::exchange(FDragRecording, false))
        RecordStep(QString::fromUtf8("перемещение"), FDragBefore);
}
