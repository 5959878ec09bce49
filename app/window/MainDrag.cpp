// The mouse on the picture goes to the drag tool; what the tool asks of the window is here.
#include "app/window/Main.h"

#include <utility>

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
    FDragBefore = TakeSnapshot();
    FDragRecording = true;
}

void TForm1::DragPlaced()
{
    if (std::exchange(FDragRecording, false))
        RecordStep(QString::fromUtf8("перемещение"), FDragBefore);
}

void TForm1::ShowDragPoint(int X, int Y)
{
    stxtXBeg->setText(QString::number(X));
    stxtYBeg->setText(QString::number(Y));
}
