// scopebench-check: runs a design's indicator through a scripted signal with no window.
#include "check/CheckProgram.h"
#include "graphics/HeadlessProgram.h"

int main(int argc, char** argv)
{
    return RunHeadlessProgram(argc, argv, [](const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
        return RunCheckProgram(Arguments.mid(1), Out, Err);
    });
}
