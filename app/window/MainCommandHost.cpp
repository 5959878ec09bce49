// What the editing commands (app/commands/EditCommands.h) ask of the window.
#include "app/window/Main.h"
#include "app/window/StatusBar.h"
#include "app/Utf8Text.h"

void TForm1::EndDragInPlace()
{
    FDragTool.EndInPlace();
}

void TForm1::DeleteCurrent()
{
    bttFreeClick();
}

void TForm1::ShowResult(const QString& Text)
{
    StatusBar1->ShowResult(Text);
}

void TForm1::RunStep(const std::function<void()>& Body, const QString& StepName, const QString& MergeKey)
{
    RunCommand(Body, StepName, MergeKey);
}

void TForm1::SayRefused(const QString& Why, const QString& Kept)
{
    FPrompt.MessageBox(Why);
    // The box shows the kept value again; the status bar keeps what happened to the typed one.
    StatusBar1->ShowResult(Why + Text(" Осталось: %1.").arg(Kept));
}
