// scopebench-check: runs a design's indicator through a scripted signal with no window.
#include "check/CheckProgram.h"
#include "graphics/Fonts.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display needed, and no window is ever opened.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    RegisterApplicationFonts();
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    const int Status = RunCheckProgram(App.arguments().mid(1), Out, Err);
    Out.flush();
    Err.flush();
    return Status;
}
