// The workbench program: one window until the user closes it.
#include "app/AppIcon.h"
#include "app/Main.h"
#include "app/Translations.h"
#include "graphics/Fonts.h"
#include "imaging/WidgetPrompt.h"

#include <QApplication>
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

}  // namespace

int main(int argc, char** argv)
{
    TWorkbenchApplication App(argc, argv);
    RegisterApplicationFonts();
    InstallRussianTexts(App);
    App.setWindowIcon(ScopeBenchIcon());
    TWidgetPrompt Prompt;
    TForm1 Window(Prompt);
    Window.show();
    return App.exec();
}
