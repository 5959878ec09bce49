#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// The start-up figure's end: installed on a window, quits the program once that window (children
// included, in the same pass) has first been painted. The workbench and the benchmark's bare
// window and the panel program's window use the same one, so every side of the start-up figures
// stops at the same point.
class TQuitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};
