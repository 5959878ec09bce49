#pragma once

#include <QRect>

class QWidget;

// Wanted moved, and cut where it is bigger, so that it lies inside Area.
QRect KeptInside(const QRect& Wanted, const QRect& Area);

// Puts a tool window or dialog inside the screen that holds Main (its free area, the desktop's
// panels left out): where it is when it lies there, else moved in. A place remembered from a
// screen that is gone, or on another screen, is not kept. The frame the desktop draws around it is
// taken to be Main's.
void KeepOnScreenOf(QWidget& Window, const QWidget& Main);

// The same each time Window is shown or, shown, resized: after the toolkit has placed it (a dialog
// beside its parent).
void KeepOnScreenWhenShown(QWidget& Window, const QWidget& Main);
