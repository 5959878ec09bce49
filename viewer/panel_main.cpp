// scopebench-panel: a design's panel driven by live values, in a window or with no window.
#include "graphics/HeadlessProgram.h"
#include "viewer/PanelProgram.h"
#include "viewer/window/PanelWindowProgram.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // Payloads of a few hundred kilobytes come and go all day. By default the allocator raises its
    // threshold for mapping such blocks each time one is freed, and from then on keeps them in
    // the heap, where a burst of them leaves the resident set high for good. A fixed threshold
    // gives every one back when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Decided before any application exists: the headless mode must never need a display.
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    if (PanelWantsWindow(Arguments))
        return RunPanelWindow(argc, argv);
    return RunHeadlessProgram(argc, argv, RunPanelProgram);
}
