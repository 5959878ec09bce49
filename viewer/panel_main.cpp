// scopebench-panel: a design's panel driven by live values, with no window.
#include "graphics/Fonts.h"
#include "viewer/PanelProgram.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Qt's own notes about the session are not the user's business; real warnings still go out.
void QuietHandler(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (Type == QtDebugMsg || Type == QtInfoMsg || Message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    // Headless: no display is needed, and no window is opened.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietHandler);
    QGuiApplication App(argc, argv);
    RegisterApplicationFonts();
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    const int Status = RunPanelProgram(App.arguments(), Out, Err);
    Out.flush();
    Err.flush();
    return Status;
}
