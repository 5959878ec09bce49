// scopebench-panel: a design's panel driven by live values, with no window.
#include "graphics/HeadlessProgram.h"
#include "viewer/PanelProgram.h"

int main(int argc, char** argv)
{
    return RunHeadlessProgram(argc, argv, RunPanelProgram);
}
