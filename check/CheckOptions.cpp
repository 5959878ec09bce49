#include "check/CheckOptions.h"

#include "check/CheckNumbers.h"

#include <cmath>
#include <limits>

namespace {

constexpr unsigned long long MaxTicksOption = 1'000'000'000'000ULL;

bool Count(const QString& Name, const QString& Text, unsigned long long Min, unsigned long long Max, std::uint64_t& Out,
           QString& Error)
{
    const std::optional<unsigned long long> V = ParseCount(Text, Max);
    if (!V || *V < Min) {
        Error = QStringLiteral("Параметр %1: «%2» — нужно целое число от %3 до %4.").arg(Name, Text).arg(Min).arg(Max);
        return false;
    }
    Out = *V;
    return true;
}

}  // namespace

bool ParseCheckOptions(const QStringList& Args, TCheckOptions& O, QString& Error)
{
    bool HaveDesign = false;
    for (qsizetype I = 0; I < Args.size(); ++I) {
        const QString& Arg = Args[I];
        if (Arg == QLatin1String("--help") || Arg == QLatin1String("-h")) {
            O.Help = true;
            continue;
        }
        if (!Arg.startsWith(QLatin1String("--")) || Arg == QLatin1String("--")) {
            if (Arg.startsWith(QLatin1Char('-')) && Arg.size() > 1) {
                Error = QStringLiteral("Неизвестный параметр «%1».").arg(Arg);
                return false;
            }
            if (HaveDesign) {
                Error = QStringLiteral("Лишний аргумент «%1»: проект уже задан («%2»).").arg(Arg, O.Design);
                return false;
            }
            O.Design = Arg;
            HaveDesign = true;
            continue;
        }
        QString Name = Arg;
        std::optional<QString> Value;
        if (const qsizetype Eq = Arg.indexOf(QLatin1Char('=')); Eq > 0) {
            Name = Arg.left(Eq);
            Value = Arg.mid(Eq + 1);
        }
        static const QStringList Known{
            QStringLiteral("--signal"), QStringLiteral("--noise"),  QStringLiteral("--seed"),
            QStringLiteral("--ticks"),  QStringLiteral("--hold"),   QStringLiteral("--timeline"),
            QStringLiteral("--sheet"),  QStringLiteral("--frames"), QStringLiteral("--expect")};
        if (!Known.contains(Name)) {
            Error = QStringLiteral("Неизвестный параметр «%1».").arg(Name);
            return false;
        }
        if (!Value) {
            if (I + 1 >= Args.size()) {
                Error = QStringLiteral("Параметру %1 не хватает значения.").arg(Name);
                return false;
            }
            Value = Args[++I];
        }
        const QString& V = *Value;
        if (Name == QLatin1String("--signal")) {
            O.Signal = V;
        } else if (Name == QLatin1String("--noise")) {
            const std::optional<long double> P = ParseReal(V);
            if (!P || *P < 0 || *P > 200) {
                Error = QStringLiteral("Параметр --noise: «%1» — нужен процент от 0 до 200.").arg(V);
                return false;
            }
            O.Noise = true;
            O.NoisePercent = *P;
        } else if (Name == QLatin1String("--seed")) {
            std::uint64_t S = 0;
            if (!Count(Name, V, 0, std::numeric_limits<std::uint32_t>::max(), S, Error))
                return false;
            O.Seed = std::uint32_t(S);
        } else if (Name == QLatin1String("--ticks")) {
            std::uint64_t T = 0;
            if (!Count(Name, V, 1, MaxTicksOption, T, Error))
                return false;
            O.Ticks = T;
        } else if (Name == QLatin1String("--hold")) {
            if (!Count(Name, V, 1, 1'000'000'000, O.Hold, Error))
                return false;
        } else if (Name == QLatin1String("--frames")) {
            if (!Count(Name, V, 1, 10'000, O.Frames, Error))
                return false;
        } else if (Name == QLatin1String("--timeline") || Name == QLatin1String("--sheet")) {
            if (V.trimmed().isEmpty()) {
                Error = QStringLiteral("Параметру %1 нужно имя файла.").arg(Name);
                return false;
            }
            (Name == QLatin1String("--timeline") ? O.Timeline : O.Sheet) = V;
        } else {  // --expect
            const qsizetype Eq = V.lastIndexOf(QLatin1Char('='));
            TExpectation E;
            E.Text = V;
            const std::optional<long double> X = Eq > 0 ? ParseReal(QStringView(V).left(Eq)) : std::nullopt;
            if (!X || !ParseZoneToken(QStringView(V).mid(Eq + 1), E.Zone)) {
                Error = QStringLiteral("Параметр --expect: «%1» — нужно ЗНАЧЕНИЕ=ЗОНА, зона одна из "
                                       "positive, negative, warning, alarm, off.")
                            .arg(V);
                return false;
            }
            E.Value = *X;
            O.Expectations.push_back(E);
        }
    }
    if (!HaveDesign && !O.Help) {
        Error = QStringLiteral("Не задан файл проекта (.scope).");
        return false;
    }
    return true;
}

QString CheckHelpText()
{
    return QStringLiteral(
        "Использование: scopebench-check DESIGN.scope [параметры]\n"
        "\n"
        "Прогоняет индикатор проекта через заданный сигнал без окна и экрана, такт за тактом,\n"
        "как таймер верстака (200 мс), и сообщает, что показал индикатор.\n"
        "\n"
        "  --signal SPEC        сигнал (по умолчанию sweep):\n"
        "      steps:V1,V2,…      каждое значение держится --hold тактов (при десятичной\n"
        "                         запятой значения разделяются «;»)\n"
        "      ramp:FROM:TO:STEP  от FROM до TO включительно\n"
        "      sine:AMPLITUDE:PERIOD[:OFFSET]  период в тактах; --ticks тактов (без него один период)\n"
        "      csv:FILE           одно значение в строке; допустимы заголовок и несколько\n"
        "                         столбцов (значение — последний)\n"
        "      sweep              min, max, каждая заданная граница и каждое из них\n"
        "                         ± (max − min) × 1e-6, по возрастанию, каждое --hold тактов\n"
        "      Числа пишутся с «.» или «,».\n"
        "  --noise PERCENT      шум, как у флажка шума верстака (у него 10)\n"
        "  --seed N             зерно шума, для повторяемого прогона\n"
        "  --ticks N            не больше N тактов\n"
        "  --hold N             тактов на значение steps и sweep (по умолчанию 1)\n"
        "  --timeline FILE.csv  строка на такт: tick,time_ms,input,shown,zone,warning,alarm\n"
        "  --sheet FILE.png     контактный лист: прямоугольник индикатора в выбранные такты\n"
        "  --frames K           кадров на листе (по умолчанию 24): сначала смены зоны, затем\n"
        "                       равномерно\n"
        "  --expect VALUE=ZONE  проверить, что контроль значения проекта относит VALUE к зоне\n"
        "                       ZONE (можно повторять)\n"
        "  --help               эта справка\n"
        "\n"
        "Зоны: positive, negative, warning, alarm; off — значение вне шкалы (красный цвет,\n"
        "без событий).\n"
        "Код выхода: 0 — все ожидания выполнены, 1 — какое-то нет (каждое названо в потоке\n"
        "ошибок), 2 — ошибка в параметрах или проект и картинку не удалось прочитать.\n");
}
