/*
 * Turns a failed command-line parse into a Russian message that quotes the offending option
 * through Excerpt, and builds the valued and help options the programs declare.
 */
#include "graphics/ParserError.h"

#include "graphics/Excerpt.h"

#include <QCommandLineParser>

QString ParserError(const QCommandLineParser& Parser)
{
    // An unknown option is reported first; any other failure is read as a missing value, naming
    // the option found between the first pair of single quotes in the parser's English text.
    if (!Parser.unknownOptionNames().isEmpty())
        return QStringLiteral("Неизвестный параметр «%1».").arg(Excerpt(Parser.unknownOptionNames().first()));
    // "Missing value after '--mqtt'.": the option's name is between the quotes.
    return QStringLiteral("Параметр %1 задан без значения.").arg(Excerpt(Parser.errorText().section(u'\'', 1, 1)));
}

QCommandLineOption ValuedOption(const char* Name)
{
    return QCommandLineOption(QLatin1String(Name), QString(), QStringLiteral("V"));
}

QCommandLineOption HelpOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}
