/*
 * Turns the command-line arguments into THistoryToolOptions: it registers the valued options and
 * help, parses them, then checks, in this order, the single positional command, the required
 * history source and the optional time bounds. It stops at the first failure and leaves a Russian
 * reason in Error. Help is checked before anything else, so a request for help succeeds with no
 * command or source. ReadTime and ReadCommand each fill one part of the options and report through
 * the same Error.
 */
#include "historytool/HistoryToolOptions.h"

#include "graphics/ParserError.h"
#include "historytool/HistoryTime.h"

#include <QCommandLineParser>

namespace {

// An absent option leaves Time as it was and counts as success. A present one must pass
// ParseHistoryTime. On failure Time is left empty and Error names the option and the first 100
// characters of its text.
bool ReadTime(const QCommandLineParser& Parser, const char* Name, std::optional<qint64>& Time, QString& Error)
{
    if (!Parser.isSet(QLatin1String(Name)))
        return true;
    const QString Text = Parser.value(QLatin1String(Name));
    Time = ParseHistoryTime(Text);
    if (!Time)
        Error = QStringLiteral("Параметр --%1 «%2»: нужно время в миллисекундах от 1970 года или в ISO 8601 "
                               "(например 2026-12-13T08:00:00Z).")
                    .arg(QLatin1String(Name), Text.left(100));
    return Time.has_value();
}

bool ReadCommand(const QStringList& Positional, THistoryToolOptions& O, QString& Error)
{
    // Zero commands, or two such as "export check", both fail here, and the message gives the
    // count found.
    if (Positional.size() != 1) {
        Error = QStringLiteral("Нужна одна команда — export, alarms или check, а задано: %1.").arg(Positional.size());
        return false;
    }
    const QString C = Positional.first();
    if (C == QLatin1String("export"))
        O.Command = THistoryToolOptions::TCommand::Export;
    else if (C == QLatin1String("alarms"))
        O.Command = THistoryToolOptions::TCommand::Alarms;
    else if (C == QLatin1String("check"))
        O.Command = THistoryToolOptions::TCommand::Check;
    else {
        // Only the first 100 characters of the unknown word are quoted, so a long argument cannot
        // flood the message.
        Error = QStringLiteral("Неизвестная команда «%1»: есть export, alarms и check.").arg(C.left(100));
        return false;
    }
    return true;
}

}  // namespace

QString HistoryToolUsage()
{
    return QStringLiteral("Использование: scopebench-history export|alarms|check --history ИСТОЧНИК [параметры]\n"
                          "  export   значения и смены качества в формате записи (time_ms,indicator,value,quality)\n"
                          "  alarms   строки журнала тревог (time_ms,indicator,event,zone,value,user,note)\n"
                          "  check    проверить хранилище и вывести число строк\n"
                          "  --history ФАЙЛ.sqlite | postgresql://пользователь@узел[:порт]/база\n"
                          "  --from ВРЕМЯ          с этого времени (миллисекунды от 1970 года или ISO 8601)\n"
                          "  --to ВРЕМЯ            до этого времени (не включая его)\n"
                          "  --id ID               только этот индикатор (можно повторять)\n"
                          "  --panel-name ИМЯ      строки этой панели в общем хранилище\n"
                          "  -h, --help            эта справка\n"
                          "time_ms в выгрузке отсчитывается от --from, а без него — от первой строки.\n"
                          "Код выхода: 0 — успешно; 2 — ошибка (причина в потоке ошибок).\n");
}

bool ParseHistoryToolOptions(const QStringList& Arguments, THistoryToolOptions& O, QString& Error)
{
    QCommandLineParser Parser;
    const auto Valued = ValuedOption;
    Parser.addOptions(
        {Valued("history"), Valued("from"), Valued("to"), Valued("id"), Valued("panel-name"), HelpOption()});
    if (!Parser.parse(Arguments)) {
        Error = ParserError(Parser);
        return false;
    }
    // Help is read before the command and the source, so "scopebench-history --help" needs
    // neither.
    O.Help = Parser.isSet(QStringLiteral("help"));
    if (O.Help)
        return true;
    if (!ReadCommand(Parser.positionalArguments(), O, Error))
        return false;
    O.History = Parser.value(QStringLiteral("history"));
    // A value made only of blanks counts as missing, the same as an absent --history.
    if (O.History.trimmed().isEmpty()) {
        Error = QStringLiteral("Нужен параметр --history: файл хранилища или адрес postgresql://.");
        return false;
    }
    // --id may be repeated; every occurrence is kept in order, and the list is empty when none is
    // given.
    O.Ids = Parser.values(QStringLiteral("id"));
    O.PanelName = Parser.value(QStringLiteral("panel-name"));
    // --from is read before --to. A bad --from returns at once, so Error names only the first bad
    // option.
    if (!ReadTime(Parser, "from", O.FromMs, Error) || !ReadTime(Parser, "to", O.ToMs, Error))
        return false;
    // This check runs only when both bounds are set. Equal bounds are rejected because --to is
    // exclusive: from=to=1000 would select no row.
    if (O.FromMs && O.ToMs && *O.ToMs <= *O.FromMs) {
        Error = QStringLiteral("Параметр --to должен быть позже --from.");
        return false;
    }
    return true;
}
