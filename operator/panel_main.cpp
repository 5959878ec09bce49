// scopebench-panel: a design's panel driven by live values, in a window or with no window.
#include "graphics/HeadlessProgram.h"
#include "operator/PanelProgram.h"
#include "operator/window/PanelWindowProgram.h"

int main(int argc, char** argv)
{
    // Decided before any application exists: the headless mode must never need a display.
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    if (PanelWantsWindow(Arguments))
        return RunPanelWindow(argc, argv);
    return RunHeadlessProgram(argc, argv, RunPanelProgram);
}
