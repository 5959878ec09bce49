// The mouse on the picture goes to the drag tool; what the tool asks of the window is here.
#include "app/window/Main.h"

void TForm1::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y)
{
    FDragTool.MouseDown(Shift, X, Y);
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    FDragTool.MouseMove(Shift, X, Y);
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    FDragTool.MouseUp();
}

void TForm1::DragBegins()
{
    FCommands.BeginDragStep();
}

void TForm1::DragPlaced()
{
    FCommands.EndDragStep();
}

void TForm1::ShowDragPoint(int X, int Y)
{
    stxtXBeg->setText(QString::number(X));
    stxtYBeg->setText(QString::number(Y));
}
