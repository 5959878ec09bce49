#include "operator/window/PanelWindowProgram.h"

#include "graphics/Fonts.h"
#include "prompts/WidgetPrompt.h"
#include "pictureview/QuitAfterFirstPaint.h"
#include "operator/MemoryTrim.h"
#include "operator/PanelOptions.h"
#include "operator/QuitSignals.h"
#include "operator/window/PanelWindow.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Usage = 2;

// Without a screen Qt would abort with a note of its own; the user gets ours and the way out.
bool HasScreen()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt's own texts (the file dialog's buttons, the standard buttons) in Russian, whatever the
// locale; they stay English only when Qt's translations are not installed.
void InstallQtRussian(QApplication& App)
{
    auto* Translator = new QTranslator(&App);
    if (Translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        App.installTranslator(Translator);
    else
        delete Translator;
}

}  // namespace

bool PanelWantsWindow(const QStringList& Arguments)
{
    TPanelOptions O;
    QString Error;
    return ParsePanelOptions(Arguments, O, Error) && !O.Help && !O.Headless;
}

int RunPanelWindow(int argc, char** argv)
{
    if (!HasScreen()) {
        std::fputs("Нет экрана для окна панели (не задан DISPLAY): задайте его или запустите программу "
                   "с параметром --headless.\n",
                   stderr);
        return Usage;
    }
    QApplication App(argc, argv);
    App.setApplicationName(QStringLiteral("scopebench-panel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("scopebench-panel"));
    InstallQtRussian(App);
    RegisterApplicationFonts();
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    TPanelOptions O;
    QString Error;
    ParsePanelOptions(App.arguments(), O, Error);  // read once already, without an error

    TPanelWindow Window(O, Out, Err);
    TWidgetPrompt Prompt(&Window);
    Window.SetPrompt(Prompt);
    // Started from the menu: the design is asked for, and a wrong one said in a box as well.
    const bool Asked = O.Design.isEmpty();
    if (Asked && (!Prompt.OpenDesignDialog(QDir::homePath(), O.Design) || O.Design.isEmpty()))
        return 0;
    if (!Window.OpenDesign(O.Design, Error)) {
        Err << Error << "\n";
        if (Asked)
            Prompt.ErrorBox(Error);
        return Usage;
    }
    if (O.Fullscreen)
        Window.ToggleFullScreen();
    TQuitAfterFirstPaint QuitAfterPaint;
    if (qEnvironmentVariableIsSet("SCOPEBENCH_EXIT_AFTER_SHOW"))
        Window.installEventFilter(&QuitAfterPaint);
    Window.show();
    TQuitSignals Signals;
    Signals.OnQuit = [&Window] { Window.close(); };
    const TMemoryTrim Trim;
    QTimer Timer;
    Timer.setSingleShot(true);
    QObject::connect(&Timer, &QTimer::timeout, &Window, [&Window] { Window.close(); });
    if (O.Duration > 0)
        Timer.start(int(std::min(std::llround(O.Duration * 1000), qint64(INT32_MAX))));
    QApplication::exec();
    const int Status = Window.Finish();
    Out.flush();
    Err.flush();
    return Status;
}
