// The workbench program: one window until the user closes it.
#include "app/window/AppIcon.h"
#include "app/window/Main.h"
#include "pictureview/QuitAfterFirstPaint.h"
#include "app/window/Translations.h"
#include "codecs/SystemReason.h"
#include "graphics/Fonts.h"
#include "prompts/WidgetPrompt.h"
#include "design/ScopeFromDesign.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#ifndef SCOPEBENCH_VERSION
#error "SCOPEBENCH_VERSION must be defined by the build"
#endif

namespace {

constexpr int ExitUsage = 2;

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
            Report(ExceptionText(Error));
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
        } catch (...) {}
        Reporting = false;
    }

    bool Reporting = false;
};

void Print(std::FILE* Stream, const QString& Text)
{
    std::fputs(Text.toUtf8().constData(), Stream);
}

// What the command line asks for once it has been read without errors.
struct TStartRequest {
    QString File;  // a picture or design to open after the default picture; empty for none
};

QString HelpText()
{
    return QStringLiteral("Использование: scopebench [ПАРАМЕТР] [ФАЙЛ]\n"
                          "Утилита для проектирования параметров и проверки индикаторов мгновенных значений.\n"
                          "\n"
                          "  ФАЙЛ           картинка JPEG или BMP, открывается вместо картинки по умолчанию,\n"
                          "                 или проект (*.scope): картинка и индикатор на ней\n"
                          "  -h, --help     показать эту справку и выйти\n"
                          "      --version  показать версию и выйти\n");
}

// Reads the command line before any window system is touched, so --help and --version work
// without a display. Gives the exit status when the program is to stop here.
std::optional<int> ReadCommandLine(const QStringList& Arguments, TStartRequest& Request)
{
    QCommandLineParser Parser;
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption Version(QStringLiteral("version"));
    Parser.addOption(Help);
    Parser.addOption(Version);
    Parser.addPositionalArgument(QStringLiteral("file"), QString());

    if (!Parser.parse(Arguments)) {
        // The options take no values, so an unknown option is the only way to fail here.
        const QStringList Unknown = Parser.unknownOptionNames();
        const QString Name = Unknown.isEmpty() ? QString() : Unknown.first();
        const QString Dashes = Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        Print(stderr, (Name.isEmpty() ? QStringLiteral("scopebench: неверная командная строка\n")
                                      : QStringLiteral("scopebench: неизвестный параметр «%1%2»\n").arg(Dashes, Name))
                          + QStringLiteral("Справка: scopebench --help\n"));
        return ExitUsage;
    }
    if (Parser.isSet(Help)) {
        Print(stdout, HelpText());
        return EXIT_SUCCESS;
    }
    if (Parser.isSet(Version)) {
        Print(stdout, QStringLiteral("scopebench " SCOPEBENCH_VERSION "\n"));
        return EXIT_SUCCESS;
    }
    const QStringList Files = Parser.positionalArguments();
    if (Files.size() > 1) {
        Print(stderr, QStringLiteral("scopebench: можно открыть только один файл, лишний: «%1»\n"
                                     "Справка: scopebench --help\n")
                          .arg(Files.at(1)));
        return ExitUsage;
    }
    if (!Files.isEmpty())
        Request.File = QFileInfo(Files.first()).absoluteFilePath();
    return std::nullopt;
}

// The window looks for its pictures in PICTUREs/ under ExeDir(). A build tree keeps them beside
// the program; an installed program keeps them under share/, as the file-system layout wants.
void FindPictures()
{
    const QString ProgramDir = QCoreApplication::applicationDirPath();
    const QString Default = QStringLiteral("/PICTUREs/Default.jpg");
    if (QFileInfo::exists(ProgramDir + Default))
        return;
    const QString Shared = QDir::cleanPath(ProgramDir + QStringLiteral("/../share/scopebench"));
    if (QFileInfo::exists(Shared + Default))
        SetExeDir(Shared);
}

// For checks of an installed copy with no one at the screen (SCOPEBENCH_QUIT_AFTER_START set):
// messages go to standard error instead of boxes, and once the window has been shown the
// program prints the size of its picture and exits, with status 1 when any error came up.
class TConsolePrompt : public TPrompt {
public:
    int Errors = 0;

    void ErrorBox(const QString& Text) override
    {
        ++Errors;
        Print(stderr, QStringLiteral("scopebench: ") + Text + QLatin1Char('\n'));
    }
    bool YesNoBox(const QString& Text) override
    {
        Print(stderr, QStringLiteral("scopebench: ") + Text + QStringLiteral(" — нет\n"));
        return false;
    }
    void MessageBox(const QString& Text) override
    {
        Print(stderr, QStringLiteral("scopebench: ") + Text + QLatin1Char('\n'));
    }
    bool SaveFileDialog(const QString&, QString&, int&) override { return false; }
    bool OpenFileDialog(const QString&, const QString&, QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    QStringList Arguments;
    for (int I = 0; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    TStartRequest Request;
    if (const std::optional<int> Status = ReadCommandLine(Arguments, Request))
        return *Status;

    TWorkbenchApplication App(argc, argv);
    RegisterApplicationFonts();
    InstallRussianTexts(App);
    App.setWindowIcon(ScopeBenchIcon());
    FindPictures();

    const bool QuitAfterStart = qEnvironmentVariableIsSet("SCOPEBENCH_QUIT_AFTER_START");
    TWidgetPrompt WidgetPrompt;
    TConsolePrompt ConsolePrompt;
    TForm1 Window(QuitAfterStart ? static_cast<TPrompt&>(ConsolePrompt) : WidgetPrompt);
    TQuitAfterFirstPaint QuitAfterPaint;
    if (qEnvironmentVariableIsSet("SCOPEBENCH_EXIT_AFTER_SHOW"))
        Window.installEventFilter(&QuitAfterPaint);
    Window.show();
    if (!Request.File.isEmpty())
        Window.OpenFile(Request.File);

    if (QuitAfterStart) {
        QTimer::singleShot(0, &App, [&] {
            const TBitmap& Picture = Window.Image1->Image()->Picture();
            Print(stdout, QStringLiteral("Картинка %1 x %2\n").arg(Picture.Width()).arg(Picture.Height()));
            if (Scope) {
                const std::optional<TScopeKind> Kind = ScopeKindOf(*Scope);
                Print(stdout, QStringLiteral("Индикатор %1 в %2, %3\n")
                                  .arg(Kind ? ScopeKindName(*Kind) : QStringLiteral("?"))
                                  .arg(Scope->Left())
                                  .arg(Scope->Top()));
            }
            App.exit(ConsolePrompt.Errors == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
        });
    }
    return App.exec();
}
