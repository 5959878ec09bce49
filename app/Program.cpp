// The workbench program: one window until the user closes it.
#include "app/AppIcon.h"
#include "app/Main.h"
#include "graphics/Fonts.h"
#include "imaging/WidgetPrompt.h"

#include <QApplication>
#include <QEvent>
#include <exception>

namespace {

// The last line of defence: an exception that leaves any event handler is shown in an error box
// and the program goes on. The window's own handlers report theirs before it gets here.
class TWorkbenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (const std::exception& Error) {
            Report(QString::fromUtf8(Error.what()));
        } catch (...) {
            Report(QStringLiteral("Неизвестная ошибка"));
        }
        return false;
    }

private:
    void Report(const QString& Text) noexcept
    {
        if (Reporting)
            return;
        Reporting = true;
        try {
            TWidgetPrompt(activeWindow()).ErrorBox(Text);
        } catch (...) {
        }
        Reporting = false;
    }

    bool Reporting = false;
};

// The start-up benchmark's exit: with SCOPEBENCH_EXIT_AFTER_SHOW set, the program quits once its
// window (children included, in the same pass) has first been painted.
class TQuitAfterFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    TWorkbenchApplication App(argc, argv);
    RegisterApplicationFonts();
    App.setWindowIcon(ScopeBenchIcon());
    TWidgetPrompt Prompt;
    TForm1 Window(Prompt);
    TQuitAfterFirstPaint QuitAfterPaint;
    if (qEnvironmentVariableIsSet("SCOPEBENCH_EXIT_AFTER_SHOW"))
        Window.installEventFilter(&QuitAfterPaint);
    Window.show();
    return App.exec();
}
