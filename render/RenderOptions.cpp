/*
 * Turns the render program's command line into TRenderOptions, with every failure reported as a
 * Russian sentence in Error. ParseRenderOptions runs QCommandLineParser and rewrites its English
 * failures, stops early for --help, then checks the two positional arguments and the output's
 * extension through RenderFormatOf. Only after that does it hand the --value and --quality lists
 * to their own parsers. Each --value and --quality parser checks the ID=text shape and the text
 * itself, and appends pairs to Options in command-line order.
 */
#include "render/RenderOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A value as a command line writes it: a decimal number with a point, whatever the locale.
bool ParseValue(const QString& Text, long double& Value)
{
    // Blanks around the number are trimmed away. std::from_chars ignores the locale, so "1,5"
    // stops at the comma and is refused while "1.5" gives 1.5.
    const std::string Bytes = Text.trimmed().toStdString();
    const char* End = Bytes.data() + Bytes.size();
    const auto [Stop, Code] = std::from_chars(Bytes.data(), End, Value);
    // Stop == End refuses trailing text such as "12abc". isfinite refuses "inf" and "nan", which
    // from_chars itself would accept.
    return !Bytes.empty() && Code == std::errc() && Stop == End && std::isfinite(Value);
}

bool ParseValues(const QStringList& Given, TRenderOptions& Options, QString& Error)
{
    for (const QString& Item : Given) {
        // The split is at the first '=', so "a=b=3" gives ID "a" and the non-number "b=3".
        const qsizetype Eq = Item.indexOf(u'=');
        long double Value = 0;
        // A negative Eq means there is no '=', and zero means an empty ID as in "=5". Both are
        // shape errors.
        if (Eq <= 0) {
            Error = QStringLiteral("Параметр --value «%1»: нужно ID=ЧИСЛО.").arg(Item);
            return false;
        }
        if (!ParseValue(Item.mid(Eq + 1), Value)) {
            Error = QStringLiteral("Параметр --value «%1»: «%2» — не число.").arg(Item, Item.mid(Eq + 1));
            return false;
        }
        // A repeated ID is kept twice, in order. Pairs appended before a later bad item stay in
        // Options even though the call fails.
        Options.Values.emplace_back(Item.left(Eq), Value);
    }
    return true;
}

// Good is no option: an indicator is drawn good unless told otherwise.
bool ParseQualities(const QStringList& Given, TRenderOptions& Options, QString& Error)
{
    for (const QString& Item : Given) {
        const qsizetype Eq = Item.indexOf(u'=');
        if (Eq <= 0) {
            Error = QStringLiteral("Параметр --quality «%1»: нужно ID=stale, ID=bad или ID=offline.").arg(Item);
            return false;
        }
        const QString Token = Item.mid(Eq + 1);
        const std::optional<TValueQuality> Quality = QualityFromToken(Token);
        // A token that names the good quality is refused like an unknown one, since good is what
        // an indicator already shows.
        if (!Quality || *Quality == TValueQuality::Good) {
            Error = QStringLiteral("Параметр --quality «%1»: «%2» — не stale, bad или offline.").arg(Item, Token);
            return false;
        }
        Options.Qualities.emplace_back(Item.left(Eq), *Quality);
    }
    return true;
}

// The parser fails without naming the option whose value is missing: it is the last argument.
QString MissingValue(const QStringList& Arguments)
{
    // With no unknown option, a failed parse here can only be a value-taking option at the very
    // end. "--quality" as the last argument gets its own message, and anything else is taken to be
    // --value.
    if (!Arguments.isEmpty() && Arguments.last() == QLatin1String("--quality"))
        return QStringLiteral("Параметр --quality без значения: нужно --quality ID=stale|bad|offline.");
    return QStringLiteral("Параметр --value без значения: нужно --value ID=ЧИСЛО.");
}

}  // namespace

bool RenderFormatOf(const QString& Output, TRenderFormat& Format)
{
    // suffix() is the text after the last dot, lowercased, so "A.PNG" and "x.tar.png" both give
    // png. A name without a dot yields an empty suffix and false.
    const QString Ext = QFileInfo(Output).suffix().toLower();
    if (Ext == QLatin1String("png"))
        Format = TRenderFormat::Png;
    else if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg"))
        Format = TRenderFormat::Jpeg;
    else if (Ext == QLatin1String("bmp"))
        Format = TRenderFormat::Bmp;
    else
        return false;
    return true;
}

QString RenderUsage()
{
    return QStringLiteral(
        "Использование: scopebench-render ПРОЕКТ.scope КАРТИНКА.{png,jpg,bmp} [--value ID=ЧИСЛО]...\n"
        "       [--quality ID=stale|bad|offline]... [--crop]\n"
        "Записывает картинку проекта со всеми индикаторами.\n"
        "  --value ID=ЧИСЛО  показать у индикатора ID это значение (без фильтра); можно повторять\n"
        "  --quality ID=КАЧЕСТВО  нарисовать индикатор ID так, как выглядит значение: устарело (stale),\n"
        "                    ошибка в данных (bad), нет связи (offline); можно повторять\n"
        "  --crop            записать только прямоугольник, где видны индикаторы\n"
        "  -h, --help        эта справка\n"
        "Код выхода: 0 — картинка записана; 2 — ошибка (файл не создаётся).\n");
}

bool ParseRenderOptions(const QStringList& Arguments, TRenderOptions& Options, QString& Error)
{
    QCommandLineParser Parser;
    const QCommandLineOption Value(QStringLiteral("value"), QString(), QStringLiteral("ID=V"));
    const QCommandLineOption Quality(QStringLiteral("quality"), QString(), QStringLiteral("ID=Q"));
    const QCommandLineOption Crop(QStringLiteral("crop"));
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    Parser.addOptions({Value, Quality, Crop, Help});
    // parse() only reports and never exits the process. It skips the first argument as the
    // program's name.
    if (!Parser.parse(Arguments)) {
        // The parser's own reasons are English: say it in the user's words.
        Error = Parser.unknownOptionNames().isEmpty()
                  ? MissingValue(Arguments)
                  : QStringLiteral("Неизвестный параметр «%1».").arg(Parser.unknownOptionNames().first());
        return false;
    }
    Options.Help = Parser.isSet(Help);
    // Help returns before the positional check, so "--help" alone succeeds and the other options
    // stay unread.
    if (Options.Help)
        return true;
    Options.Crop = Parser.isSet(Crop);
    const QStringList Positional = Parser.positionalArguments();
    // Because the program name was skipped, exactly the design and the picture must remain, for
    // example "a.scope b.png".
    if (Positional.size() != 2) {
        Error = QStringLiteral("Нужны два аргумента, проект и картинка, а задано: %1.").arg(Positional.size());
        return false;
    }
    Options.Design = Positional[0];
    Options.Output = Positional[1];
    TRenderFormat Format;
    // The format itself is dropped here; the caller derives it again from Output.
    if (!RenderFormatOf(Options.Output, Format)) {
        Error = QStringLiteral("Картинка «%1»: расширение должно быть .png, .jpg или .bmp.").arg(Options.Output);
        return false;
    }
    // Values are read before qualities, and the first bad item of either list ends the parse with
    // its message.
    return ParseValues(Parser.values(Value), Options, Error) && ParseQualities(Parser.values(Quality), Options, Error);
}
