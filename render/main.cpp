// scopebench-render: writes a design's picture with every indicator at its value.
#include "graphics/HeadlessProgram.h"
#include "render/RenderProgram.h"

int main(int argc, char** argv)
{
    return RunHeadlessProgram(argc, argv, RunRenderProgram);
}
