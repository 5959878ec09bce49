#include "app/window/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool InstallRussianTexts(QCoreApplication& App)
{
    // The name, not the display name: a display name would be appended to every window's caption.
    App.setApplicationName(QString::fromLatin1(ProgramName));

    // One translator for the program's life; installing again changes nothing.
    static QPointer<QTranslator> Installed;
    if (Installed)
        return true;
    auto* Translator = new QTranslator(&App);
    if (!Translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete Translator;
        return false;
    }
    App.installTranslator(Translator);
    Installed = Translator;
    return true;
}
