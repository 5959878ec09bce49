/*
 * Turns the check tool's command line into TCheckOptions, or into one message naming the first
 * fault. ParseCheckOptions registers every entry of ValueOptions with a QCommandLineParser and
 * runs UnknownOption over the raw arguments. ReadValues then hands each value, in the order given,
 * to its entry's reader. Each reader checks one value and writes it into TCheckOptions: the
 * repeatable options append, while the others overwrite, so the last one given wins. The readers
 * share Count for ranged numbers and FileName for file names, and the help text describes the same
 * options.
 */
#include "check/CheckOptions.h"

#include "check/CheckNumbers.h"
#include "design/DesignFile.h"
#include "check/ContactSheet.h"

#include <QCommandLineParser>
#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// The ceiling on --ticks: one trillion ticks.
constexpr unsigned long long MaxTicksOption = 1'000'000'000'000ULL;

bool Count(const QString& Name, const QString& Text, unsigned long long Min, unsigned long long Max, std::uint64_t& Out,
           QString& Error)
{
    // ParseCount enforces Max and Min is checked here. Either fault gives the same message with
    // the whole range, so "0" for --hold is answered with the range from 1 to 1000000000.
    const std::optional<unsigned long long> V = ParseCount(Text, Max);
    if (!V || *V < Min) {
        Error = QStringLiteral("Параметр %1: «%2» — нужно целое число от %3 до %4.").arg(Name, Text).arg(Min).arg(Max);
        return false;
    }
    Out = *V;
    return true;
}

// Each reader takes one value of its option, "--name" as written, and names it in a fault.
using TValueReader = bool (*)(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error);

bool ReadSignal(const QString&, const QString& Value, TCheckOptions& O, QString& Error)
{
    // "ID=SPEC" when the '=' comes before the kind's ':' (a csv file's name may hold an '=').
    const qsizetype Eq = Value.indexOf(QLatin1Char('='));
    // For "csv:a=b.csv" the ':' at 3 precedes the '=' at 5, so the whole text is the common
    // signal. "T1=ramp:0:10:1" splits into id "T1" and spec "ramp:0:10:1". A common signal given
    // twice keeps the last.
    const qsizetype Colon = Value.indexOf(QLatin1Char(':'));
    if (Eq < 0 || (Colon >= 0 && Colon < Eq)) {
        O.Signal = Value;
        return true;
    }
    const QString Id = Value.left(Eq);
    if (!IsIndicatorId(Id)) {
        Error = QStringLiteral("Параметр --signal: «%1» — «%2» не годится в id индикатора; нужно SPEC или ID=SPEC.")
                    .arg(Value, Id);
        return false;
    }
    O.IndicatorSignals.push_back({Id, Value.mid(Eq + 1)});
    return true;
}

bool ReadNoise(const QString&, const QString& Value, TCheckOptions& O, QString& Error)
{
    const std::optional<long double> P = ParseReal(Value);
    // Both ends are allowed, so 0 and 200 pass; giving the option also switches noise on.
    if (!P || *P < 0 || *P > 200) {
        Error = QStringLiteral("Параметр --noise: «%1» — нужен процент от 0 до 200.").arg(Value);
        return false;
    }
    O.Noise = true;
    O.NoisePercent = *P;
    return true;
}

bool ReadSeed(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    std::uint64_t S = 0;
    // Any 32-bit value, 0 included, is a seed; the range check means the cast below loses no bits.
    if (!Count(Name, Value, 0, std::numeric_limits<std::uint32_t>::max(), S, Error))
        return false;
    O.Seed = std::uint32_t(S);
    return true;
}

bool ReadTicks(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    std::uint64_t T = 0;
    if (!Count(Name, Value, 1, MaxTicksOption, T, Error))
        return false;
    O.Ticks = T;
    return true;
}

bool ReadHold(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    // Writes straight into O.Hold, which Count leaves untouched on failure.
    return Count(Name, Value, 1, 1'000'000'000, O.Hold, Error);
}

bool ReadFrames(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    return Count(Name, Value, 1, 10'000, O.Frames, Error);
}

bool FileName(const QString& Name, const QString& Value, QString& Out, QString& Error)
{
    // A blank name is refused, but a good name is kept as given, spaces included.
    if (Value.trimmed().isEmpty()) {
        Error = QStringLiteral("Параметру %1 нужно имя файла.").arg(Name);
        return false;
    }
    Out = Value;
    return true;
}

bool ReadTimeline(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    return FileName(Name, Value, O.Timeline, Error);
}

bool ReadSheet(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    if (!FileName(Name, Value, O.Sheet, Error))
        return false;
    // Refused before the run: a sheet in a format other than its name says misleads whoever opens it.
    if (!SheetFormatOf(Value)) {
        Error = QStringLiteral("Параметр %1: «%2» — %3.").arg(Name, Value, SheetNameRule());
        return false;
    }
    return true;
}

bool ReadExpect(const QString&, const QString& Value, TCheckOptions& O, QString& Error)
{
    // The last '=' splits, so a value may carry its own sign but not an '='; a ':' before the
    // value ends the indicator's id.
    const qsizetype Eq = Value.lastIndexOf(QLatin1Char('='));
    const qsizetype Colon = Value.indexOf(QLatin1Char(':'));
    // The value starts after a ':' only when that ':' comes before the last '='. "1.5=alarm" has
    // no ':', so Start is 0 and Id is empty. "T1:-2,5=warning" gives Start 3, Id "T1", value
    // "-2,5" and zone "warning". In "5=a:b" the ':' follows the '=', so Start stays 0 and "a:b"
    // fails as a zone.
    const qsizetype Start = Colon >= 0 && (Eq < 0 || Colon < Eq) ? Colon + 1 : 0;
    TExpectation E;
    E.Text = Value;
    // Start - 1 is the ':' itself, so Id is the text before it, and it is empty when Start is 0.
    E.Id = Value.left(std::max<qsizetype>(Start - 1, 0));
    if (Start > 0 && !IsIndicatorId(E.Id)) {
        Error = QStringLiteral("Параметр --expect: «%1» — «%2» не годится в id индикатора; нужно ID:ЗНАЧЕНИЕ=ЗОНА.")
                    .arg(Value, E.Id);
        return false;
    }
    // With no '=' after Start, as in "T1:alarm" or the empty value of "T1:=alarm", X is none and
    // the zone is never parsed.
    const std::optional<long double> X =
        Eq > Start ? ParseReal(QStringView(Value).mid(Start, Eq - Start)) : std::nullopt;
    if (!X || !ParseZoneToken(QStringView(Value).mid(Eq + 1), E.Zone)) {
        Error = QStringLiteral("Параметр --expect: «%1» — нужно ЗНАЧЕНИЕ=ЗОНА, зона одна из "
                               "positive, negative, warning, alarm, off.")
                    .arg(Value);
        return false;
    }
    E.Value = *X;
    O.Expectations.push_back(E);
    return true;
}

bool ReadAlarmLog(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    return FileName(Name, Value, O.AlarmLog, Error);
}

bool ReadExpectAlarm(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    // The last ':' splits, so "P1:alarm" gives id "P1" and zone "alarm". Only the four listed
    // zones are taken, not positive or negative. With no ':' the pieces are the empty id and the
    // whole text, which is refused below.
    const qsizetype Colon = Value.lastIndexOf(QLatin1Char(':'));
    TAlarmExpectation E{Value, Value.left(std::max<qsizetype>(Colon, 0)), Value.mid(Colon + 1)};
    const QStringList Zones{"warning", "alarm", "off", "error"};
    if (Colon < 0 || !IsIndicatorId(E.Id) || !Zones.contains(E.Zone)) {
        Error = QStringLiteral("Параметр %1: «%2» — нужно ID:ЗОНА, зона одна из warning, alarm, off, error.")
                    .arg(Name, Value);
        return false;
    }
    O.AlarmExpectations.push_back(E);
    return true;
}

bool ReadExpectNoAlarm(const QString& Name, const QString& Value, TCheckOptions& O, QString& Error)
{
    // Repeats are appended as given, duplicates included.
    if (!IsIndicatorId(Value)) {
        Error = QStringLiteral("Параметр %1: «%2» не годится в id индикатора.").arg(Name, Value);
        return false;
    }
    O.NoAlarmIds.push_back(Value);
    return true;
}

struct TValueOption {
    const char* Name;
    TValueReader Read;
};

// Every entry is registered with the parser as an option taking a value, passed by UnknownOption
// and dispatched by ReadValues. A new value option needs an entry here and a reader of the
// TValueReader shape.
const TValueOption ValueOptions[] = {{"signal", ReadSignal},
                                     {"noise", ReadNoise},
                                     {"seed", ReadSeed},
                                     {"ticks", ReadTicks},
                                     {"hold", ReadHold},
                                     {"timeline", ReadTimeline},
                                     {"sheet", ReadSheet},
                                     {"frames", ReadFrames},
                                     {"expect", ReadExpect},
                                     {"alarm-log", ReadAlarmLog},
                                     {"expect-alarm", ReadExpectAlarm},
                                     {"expect-no-alarm", ReadExpectNoAlarm}};

const TValueOption* FindValueOption(QStringView Name)
{
    for (const TValueOption& Option : ValueOptions)
        if (Name == QLatin1String(Option.Name))
            return &Option;
    return nullptr;
}

// The first option the program does not offer, as the user wrote it: "--name" without its value,
// or a whole single-dash word (the one short option is -h, so "-hh" is not two of it). Walks the
// arguments as the parser does, so a value such as "--timeline -x" is not taken for an option.
QString UnknownOption(const QStringList& Args)
{
    // For ["d.scope", "--ticks", "5", "-v"] the walk skips "d.scope", takes "--ticks" as known,
    // skips its value "5", then returns "-v". For "--seed=3" only "--seed" is checked and nothing
    // is skipped, as the value is inside the word. A lone "-" is passed over as a plain argument.
    for (qsizetype I = 0; I < Args.size(); ++I) {
        const QString& Arg = Args[I];
        if (Arg == QLatin1String("-h") || Arg == QLatin1String("--help") || Arg == QLatin1String("--version")
            || !Arg.startsWith(QLatin1Char('-')) || Arg.size() == 1)
            continue;
        if (!Arg.startsWith(QLatin1String("--")))
            return Arg;
        // "--" alone is an unknown option here, not the end of the options.
        const qsizetype Eq = Arg.indexOf(QLatin1Char('='));
        QString Name = Eq < 0 ? Arg : Arg.left(Eq);
        if (!FindValueOption(QStringView(Name).mid(2)))
            return Name;
        // Only a "--name" word without '=' takes the next argument as its value, as the parser
        // does.
        if (Eq < 0)
            ++I;
    }
    return {};
}

// The values in the order they were given, each checked by its option's reader.
bool ReadValues(const QCommandLineParser& Parser, TCheckOptions& O, QString& Error)
{
    // The parser lists a name once for each time it was given, and values(Name) holds all its
    // values in order. Taken counts the uses of each name, so "--expect 1=alarm --seed 3 --expect
    // 2=warning" reads "1=alarm", then "3", then "2=warning". A fault in a value is therefore the
    // first in command-line order.
    QHash<QString, qsizetype> Taken;
    for (const QString& Name : Parser.optionNames()) {
        const TValueOption* Option = FindValueOption(Name);
        if (!Option)
            continue;  // -h, --help, --version
        const QString Value = Parser.values(Name).at(Taken[Name]++);
        if (!Option->Read(QStringLiteral("--") + Name, Value, O, Error))
            return false;
    }
    return true;
}

}  // namespace

bool ParseCheckOptions(const QStringList& Args, TCheckOptions& O, QString& Error)
{
    QCommandLineParser Parser;
    const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    Parser.addOption(Help);
    const QCommandLineOption Version(QStringLiteral("version"));
    Parser.addOption(Version);
    for (const TValueOption& Option : ValueOptions)
        Parser.addOption(QCommandLineOption(QString::fromLatin1(Option.Name), QString(), QStringLiteral("value")));
    Parser.addPositionalArgument(QStringLiteral("design"), QString());
    // parse treats the first element as the program's name, so one is put in front.
    const bool Parsed = Parser.parse(QStringList{QStringLiteral("scopebench-check")} + Args);

    // Checked before the parse result, because the parser also fails on an unknown option; this
    // way the message names that option first.
    if (const QString Unknown = UnknownOption(Args); !Unknown.isEmpty()) {
        Error = QStringLiteral("Неизвестный параметр «%1».").arg(Unknown);
        return false;
    }
    if (!Parsed) {
        // Every option is known, so the parser missed a value after the last argument.
        Error = QStringLiteral("Параметру %1 не хватает значения.").arg(Args.last());
        return false;
    }
    const QStringList Designs = Parser.positionalArguments();
    // Only one design is taken; the extra one is named in the message.
    if (Designs.size() > 1) {
        Error = QStringLiteral("Лишний аргумент «%1»: проект уже задан («%2»).").arg(Designs[1], Designs[0]);
        return false;
    }
    // Values are read before --help and --version are looked at, so a bad value is reported even
    // with --help.
    if (!ReadValues(Parser, O, Error))
        return false;
    O.Help = Parser.isSet(Help);
    O.Version = Parser.isSet(Version);
    // The design may be missing only when help or the version is asked for.
    if (Designs.isEmpty() && !O.Help && !O.Version) {
        Error = QStringLiteral("Не задан файл проекта (.scope).");
        return false;
    }
    // value(0) is empty when no design was given.
    O.Design = Designs.value(0);
    return true;
}

QString CheckHelpText()
{
    // The text lists the same value options as ValueOptions. Its stated defaults (sweep, a hold of
    // one tick, 24 frames) are TCheckOptions's initial values.
    return QStringLiteral(
        "Использование: scopebench-check DESIGN.scope [параметры]\n"
        "\n"
        "Прогоняет индикатор проекта через заданный сигнал без окна и экрана, такт за тактом,\n"
        "как таймер верстака (200 мс), и сообщает, что показал индикатор. Индикаторы проекта\n"
        "с несколькими идут вместе на одной картинке, каждый такт в порядке рисования.\n"
        "\n"
        "  --signal SPEC        сигнал (по умолчанию sweep) всех индикаторов без своего:\n"
        "      steps:V1,V2,…      каждое значение держится --hold тактов (при десятичной\n"
        "                         запятой значения разделяются «;»)\n"
        "      ramp:FROM:TO:STEP  от FROM до TO включительно\n"
        "      sine:AMPLITUDE:PERIOD[:OFFSET]  период в тактах; --ticks тактов (без него один период)\n"
        "      csv:FILE           одно значение в строке; допустимы заголовок и несколько\n"
        "                         столбцов (значение — последний)\n"
        "      sweep              min, max, каждая заданная граница и каждое из них\n"
        "                         ± (max − min) × 1e-6, по возрастанию, каждое --hold тактов\n"
        "      replay:FILE        запись (time_ms,indicator,value,quality): строка за такт,\n"
        "                         значение — в фильтр своего индикатора; только без шума\n"
        "                         и без сигналов отдельных индикаторов\n"
        "      Числа пишутся с «.» или «,».\n"
        "  --signal ID=SPEC     сигнал одного индикатора; прогон идёт до конца самого\n"
        "                       длинного, кончившийся держит последнее значение\n"
        "  --noise PERCENT      шум, как у флажка шума верстака (у него 10)\n"
        "  --seed N             зерно шума, для повторяемого прогона\n"
        "  --ticks N            не больше N тактов\n"
        "  --hold N             тактов на значение steps и sweep (по умолчанию 1)\n"
        "  --timeline FILE.csv  строка на такт: tick,time_ms,input,shown,zone,warning,alarm;\n"
        "                       с несколькими индикаторами и для replay — строка на индикатор\n"
        "                       за такт: tick,time_ms,indicator,input,shown,zone,warning,alarm\n"
        "  --sheet FILE         контактный лист: прямоугольник индикатора (всех индикаторов\n"
        "                       вместе) в выбранные такты; формат по имени: .png, .jpg или\n"
        "                       .jpeg, .bmp\n"
        "  --frames K           кадров на листе (по умолчанию 24): сначала смены зоны, затем\n"
        "                       равномерно\n"
        "  --expect VALUE=ZONE  проверить, что контроль значения проекта относит VALUE к зоне\n"
        "                       ZONE (можно повторять); в проекте с несколькими индикаторами\n"
        "                       только с id: --expect ID:VALUE=ZONE\n"
        "  --alarm-log FILE.csv журнал аварий, какой записала бы панель на этой записи\n"
        "                       (только с replay:FILE; время — time_ms записи, без квитирования):\n"
        "                       time_ms,indicator,event,zone,value,user,note\n"
        "  --expect-alarm ID:ZONE  проверить, что у индикатора ID была авария зоны ZONE\n"
        "                       (warning, alarm, off, error); только с replay:FILE\n"
        "  --expect-no-alarm ID проверить, что у индикатора ID аварии не было\n"
        "  --help               эта справка\n"
        "  --version            версия программы\n"
        "\n"
        "Зоны: positive, negative, warning, alarm; off — значение вне шкалы (красный цвет,\n"
        "без событий).\n"
        "Код выхода: 0 — все ожидания выполнены, 1 — какое-то нет (каждое названо в потоке\n"
        "ошибок), 2 — ошибка в параметрах или проект и картинку не удалось прочитать.\n");
}
