// The start-up figure's reference: a bare Qt program that shows an empty window of the given size
// and quits once it has first been painted. Usage: bench_bare_window WIDTH HEIGHT
#include "pictureview/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc != 3)
        return 2;
    QWidget Window;
    Window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    TQuitAfterFirstPaint Quit;
    Window.installEventFilter(&Quit);
    Window.show();
    return App.exec();
}
