// Undo and redo: every command that changes the design is a step holding the design before and
// after it and the indicators it touched; undoing puts back only those, recomposing around them
// (a step that changed the picture composes the panel from scratch). Also the mark of unsaved
// changes and the question about them.
#include "app/window/Main.h"

#include "app/window/BusyCursor.h"
#include "app/window/StatusBar.h"
#include "app/Utf8Text.h"
#include "graphics/TCanvas.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <map>

TScopeDesign TForm1::CurrentDesign() const
{
    TScopeDesign Design;
    Design.Picture = FPictureFile;
    Design.Indicators = FPanel->Designs();
    Design.Devices = FPanel->Devices();
    // A drag hides its indicator only until it lands, shown, wherever it goes.
    const QString Dragged = Dragging ? FPanel->CurrentId() : QString();
    for (TIndicatorDesign& Indicator : Design.Indicators)
        if (!Dragged.isEmpty() && Indicator.Id == Dragged)
            Indicator.Visible = true;
    return Design;
}

TDesignSnapshot TForm1::TakeSnapshot() const
{
    TScopeDesign Design = CurrentDesign();
    std::map<QString, long double> Values;
    for (int I = 0; I < FPanel->Count(); ++I)
        Values[FPanel->IdAt(I)] = FPanel->At(I).Value();
    return {.Base = FPanel->Base().Image(),
            .PictureFile = std::move(Design.Picture),
            .Indicators = std::move(Design.Indicators),
            .Current = FPanel->CurrentId(),
            .Selected = FSelected,
            .Values = std::move(Values),
            .Devices = std::move(Design.Devices)};
}

void TForm1::RecordStep(const QString& Name, const TDesignSnapshot& Before, const QString& MergeKey)
{
    TDesignSnapshot After = TakeSnapshot();
    if (After.SameDesign(Before))
        return;
    FHistory.Push({.Name = Name, .MergeKey = MergeKey, .Before = Before, .After = std::move(After), .Changes = {}});
    ShowEditState();
}

void TForm1::RestoreSnapshot(const TDesignSnapshot& Snapshot)
{
    FDragTool.EndInPlace();
    FDragRecording = false;
    // Values are no part of the design: each indicator that stays goes on showing its own, one
    // that comes back the one it showed.
    std::map<QString, long double> Values = Snapshot.Values;
    for (int I = 0; I < FPanel->Count(); ++I)
        Values[FPanel->IdAt(I)] = FPanel->At(I).Value();
    FPanel->Clear();
    if (FPanel->Base().Image() != Snapshot.Base) {
        FPanel->SetBase(Snapshot.Base);
        SetImageSizeToPicture();
    }
    for (const TIndicatorDesign& Indicator : Snapshot.Indicators)
        AddKeepingValue(Indicator, Values);
    ShowRestored(Snapshot);
}

void TForm1::AddKeepingValue(const TIndicatorDesign& Indicator, const std::map<QString, long double>& Values)
{
    // Exact: a bound left outside a range narrowed later comes back where it was.
    TCustomScope* Added = FPanel->Add(Indicator, TRangeEntry::Exact);
    const auto Kept = Values.find(Indicator.Id);
    if (Added && Kept != Values.end() && Added->Value() != Kept->second)
        FPanel->Show(Indicator.Id, Kept->second);
}

void TForm1::RestoreStep(const TEditStep& Step, bool Undo)
{
    const TDesignSnapshot& Target = Undo ? Step.Before : Step.After;
    FPanel->SetDevices(Target.Devices);
    if (FPanel->Base().Image() != Target.Base) {
        RestoreSnapshot(Target);
        return;
    }
    FDragTool.EndInPlace();
    FDragRecording = false;
    std::map<QString, long double> Values = Target.Values;
    for (const TIndicatorChange& Change : Step.Changes)
        if (const TCustomScope* Now = FPanel->Find(Change.Id))
            Values[Change.Id] = Now->Value();
    // Every touched indicator out first, so that an id one of them gives up is free for another.
    for (const TIndicatorChange& Change : Step.Changes)
        FPanel->Remove(Change.Id);
    for (const TIndicatorChange& Change : Step.Changes)
        if (const std::optional<TIndicatorDesign>& Design = Undo ? Change.Before : Change.After)
            AddKeepingValue(*Design, Values);
    bool Same = FPanel->Count() == int(Target.Indicators.size());
    for (int I = 0; Same && I < FPanel->Count(); ++I) {
        const QString& Id = Target.Indicators[std::size_t(I)].Id;
        if (FPanel->IdAt(I) != Id)
            Same = FPanel->Reorder(Id, I) && FPanel->IdAt(I) == Id;
    }
    if (!Same) {
        RestoreSnapshot(Target);  // the panel was not the step's other side: the whole design then
        return;
    }
    ShowRestored(Target);
}

void TForm1::ShowRestored(const TDesignSnapshot& Snapshot)
{
    FPictureFile = Snapshot.PictureFile;
    if (!FPictureFile.isEmpty())
        StatusBar1->ShowPicture(FPictureFile, Snapshot.Base.width(), Snapshot.Base.height());
    FSelected = Snapshot.Selected;
    if (!SelectIndicator(Snapshot.Current)) {
        MakeCurrent(QString());
        stxtXBeg->clear();
        stxtYBeg->clear();
        edSet->clear();
    }
    ShowEditState();
}

void TForm1::UndoClick()
{
    if (FHistory.CanUndo())
        RestoreStep(FHistory.Undo(), true);
}

void TForm1::RedoClick()
{
    if (FHistory.CanRedo())
        RestoreStep(FHistory.Redo(), false);
}

bool TForm1::Modified() const
{
    return !FDesignFile.isEmpty() && CurrentDesign() != FSavedDesign;
}

void TForm1::DesignFileMatches()
{
    FSavedDesign = CurrentDesign();
    ShowEditState();
}

void TForm1::ShowEditState()
{
    if (!FPanel || !actUndo)
        return;
    actUndo->setEnabled(FHistory.CanUndo());
    actUndo->setText(FHistory.CanUndo() ? Text("Отменить ") + FHistory.NextUndo().Name : Text("Отменить"));
    actRedo->setEnabled(FHistory.CanRedo());
    actRedo->setText(FHistory.CanRedo() ? Text("Повторить ") + FHistory.NextRedo().Name : Text("Повторить"));
    // Without a design file the title is the program's alone.
    QString Title = Text("  Утилита для проектирования параметров и проверки индикаторов мгновенных значений");
    if (!FDesignFile.isEmpty())
        Title += Text(" — ") + QFileInfo(FDesignFile).fileName() + (Modified() ? QStringLiteral("*") : QString());
    if (windowTitle() != Title)
        setWindowTitle(Title);
}

bool TForm1::AskToSaveChanges()
{
    if (!Modified())
        return true;
    const QString Question =
        Text("Проект «%1» изменён.\r\nСохранить изменения?").arg(QFileInfo(FDesignFile).fileName());
    switch (FIdlePrompt->SaveChangesBox(Question)) {
    case TPrompt::TSaveChoice::Save: return WriteDesign(FDesignFile);
    case TPrompt::TSaveChoice::Discard: return true;
    case TPrompt::TSaveChoice::Cancel: break;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    // An error while asking keeps the window: nothing unsaved may go unasked.
    bool Close = false;
    Guarded([&] { Close = AskToSaveChanges(); });
    if (Close)
        Event->accept();
    else
        Event->ignore();
}
