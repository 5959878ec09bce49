#include "graphics/HeadlessProgram.h"

#include "graphics/Fonts.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// Qt's own notes about the session (no runtime folder and the like) are not the user's business
// on a command line; real warnings still go to the error stream.
void QuietHandler(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (Type == QtDebugMsg || Type == QtInfoMsg || Message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
}

}  // namespace

int RunHeadlessProgram(int argc, char** argv, const THeadlessBody& Body)
{
    // No display needed, and no window is ever opened.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietHandler);
    QGuiApplication App(argc, argv);
    RegisterApplicationFonts();
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    const int Status = Body(App.arguments(), Out, Err);
    Out.flush();
    Err.flush();
    return Status;
}
