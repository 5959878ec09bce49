// The design as a file would keep it, the mark of unsaved changes and the question about them,
// and what undo shows of the design it puts back (app/commands/EditCommands.h).
#include "app/window/Main.h"

#include "app/window/BusyCursor.h"
#include "app/window/StatusBar.h"
#include "app/Utf8Text.h"

#include <QCloseEvent>
#include <QFileInfo>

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
    actUndo->setEnabled(FCommands.History().CanUndo());
    actUndo->setText(FCommands.History().CanUndo() ? Text("Отменить ") + FCommands.History().NextUndo().Name
                                                   : Text("Отменить"));
    actRedo->setEnabled(FCommands.History().CanRedo());
    actRedo->setText(FCommands.History().CanRedo() ? Text("Повторить ") + FCommands.History().NextRedo().Name
                                                   : Text("Повторить"));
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
