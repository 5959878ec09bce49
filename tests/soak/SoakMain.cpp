// scopebench-soak: the helpers of scripts/soak-live.sh, one per subcommand, all on 127.0.0.1.
#include "soak/DeepPanel.h"
#include "soak/GarbagePublisher.h"
#include "soak/HostileActs.h"
#include "soak/HostileClients.h"
#include "soak/ModbusSoakJudge.h"
#include "soak/PageChurn.h"
#include "soak/SoakFiles.h"
#include "soak/StallProxy.h"
#include "soak/ValuePublisher.h"

#include "live/LiveClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Printed for any unknown command or wrong number of arguments; Run then returns 2.
constexpr const char* Usage =
    "Использование: scopebench-soak КОМАНДА ...\n"
    "  now                                      время по часам панели, мс\n"
    "  values ПОРТ СЕКУНДЫ В_СЕКУНДУ НАЧАЛО_МС ФАЙЛ_МЕТОК  значения с временем публикации\n"
    "  garbage ПОРТ СЕКУНДЫ ФАЙЛ_ОКОН           мусор на мусорные темы, сколько примет сокет\n"
    "  proxy ПОРТ ПОРТ_БРОКЕРА СЕКУНДЫ          посредник, замолкающий по SIGUSR1\n"
    "  pages ПОРТ ЧИСЛО СЕКУНДЫ ФАЙЛ            страницы, которые приходят и уходят\n"
    "  deep ПАПКА ЧИСЛО ПОРТ_БРОКЕРА             глубоко перекрытый проект и сохраняемые значения\n"
    "  attack ПОРТ СЕКУНДЫ [МЕДЛЕННЫХ [МС_НА_БАЙТ [СТРАНИЦ]]]  медленные клиенты (300, байт в секунду)\n"
    "                                           и нечитающие страницы (64)\n"
    "  acts ПОРТ КЛЮЧ ID ЖУРНАЛ СЕКУНДЫ В_СЕКУНДУ PID  враждебные /ack и /shelve\n"
    "  judge --recording ФАЙЛ --base МС --events ФАЙЛ --samples ФАЙЛ --markers ФАЙЛ --shown ФАЙЛ\n"
    "        --garbage ФАЙЛ --pages ФАЙЛ\n"
    "        [--keepalive С] [--warmup С] [--rss-growth %] [--flooded-page-printed]\n"
    "                                                     итоги и нарушения правил\n"
    "  modbus-judge --recording ФАЙЛ --base МС --events ФАЙЛ --samples ФАЙЛ --period МС --timeout МС\n"
    "                                           итоги устройств Modbus под сбоями\n";

// Exits with 0 when no rule is broken, 1 when one is, and 2 when an input file cannot be read.
// Figures are printed indented, and each failure is printed after a prefix.
int Judge(const QStringList& Arguments, QTextStream& Out)
{
    QCommandLineParser P;
    // Every one of these options takes a value. One left out reads as an empty string, so its
    // number comes out as 0.
    for (const char* Name : {"recording", "base", "events", "samples", "markers", "shown", "garbage", "pages",
                             "keepalive", "warmup", "rss-growth"})
        P.addOption(QCommandLineOption(QLatin1String(Name), QString(), QStringLiteral("V")));
    // A bare flag, tested with isSet.
    P.addOption(QCommandLineOption(QStringLiteral("flooded-page-printed")));
    // Arguments arrive as A.mid(1), so "judge" takes the place the parser treats as the program
    // name.
    P.parse(Arguments);
    TSoakInput In;
    TSoakRules Rules;
    In.ValueBaseMs = P.value(QStringLiteral("base")).toLongLong();
    Rules.KeepAliveSeconds = P.value(QStringLiteral("keepalive")).toInt();
    // Seconds may be fractional: 2.5 becomes 2500 ms.
    Rules.WarmupMs = qint64(P.value(QStringLiteral("warmup")).toDouble() * 1000);
    Rules.RssGrowthPercent = P.value(QStringLiteral("rss-growth")).toDouble();
    // Without the flag the steady page under garbage is judged; with it the page is only printed.
    Rules.JudgeFloodedPage = !P.isSet(QStringLiteral("flooded-page-printed"));
    QString Error;
    // Reading stops at the first file that fails, and Error then holds that file's message.
    if (!ReadSoakRecording(P.value(QStringLiteral("recording")), In.Rows, Error)
        || !ReadSoakEvents(P.value(QStringLiteral("events")), In.Events, Error)
        || !ReadSoakSamples(P.value(QStringLiteral("samples")), In.Samples, Error)
        || !ReadSoakTimes(P.value(QStringLiteral("markers")), In.MarkerPublished, Error)
        || !ReadSoakTimes(P.value(QStringLiteral("shown")), In.MarkerShown, Error)
        || !ReadSoakWindows(P.value(QStringLiteral("garbage")), In.Garbage, Error)
        || !ReadSoakWindows(P.value(QStringLiteral("pages")), In.Pages, Error)) {
        Out << Error << "\n";
        return 2;
    }
    const TSoakVerdict V = JudgeSoak(In, Rules);
    for (const QString& F : V.Figures)
        Out << "  " << F << "\n";
    for (const QString& F : V.Failures)
        Out << QStringLiteral("НАРУШЕНО: ") << F << "\n";
    return V.Failures.isEmpty() ? 0 : 1;
}

// Same pattern as Judge, with three files and the period and timeout as plain milliseconds.
int JudgeModbus(const QStringList& Arguments, QTextStream& Out)
{
    QCommandLineParser P;
    for (const char* Name : {"recording", "base", "events", "samples", "period", "timeout"})
        P.addOption(QCommandLineOption(QLatin1String(Name), QString(), QStringLiteral("V")));
    P.parse(Arguments);
    TModbusSoakInput In;
    TModbusSoakRules Rules;
    In.ClockBaseMs = P.value(QStringLiteral("base")).toLongLong();
    Rules.PeriodMs = P.value(QStringLiteral("period")).toLongLong();
    Rules.TimeoutMs = P.value(QStringLiteral("timeout")).toLongLong();
    QString Error;
    if (!ReadSoakRecording(P.value(QStringLiteral("recording")), In.Rows, Error)
        || !ReadSoakEvents(P.value(QStringLiteral("events")), In.Events, Error)
        || !ReadSoakSamples(P.value(QStringLiteral("samples")), In.Samples, Error)) {
        Out << Error << "\n";
        return 2;
    }
    const TSoakVerdict V = JudgeModbusSoak(In, Rules);
    for (const QString& F : V.Figures)
        Out << "  " << F << "\n";
    for (const QString& F : V.Failures)
        Out << QStringLiteral("НАРУШЕНО: ") << F << "\n";
    return V.Failures.isEmpty() ? 0 : 1;
}

// Dispatches on A.value(1) and the exact argument count, where A[0] is the program.
// QStringList::value yields an empty string past the end.
int Run(const QStringList& A, QTextStream& Out)
{
    const QString Command = A.value(1);
    // A non-number reads as 0.
    const auto Number = [&](int I) { return A.value(I).toDouble(); };
    if (Command == QLatin1String("now") && A.size() == 2) {
        Out << LiveNowMs() << "\n";
        return 0;
    }
    // Seven parts: program, command and five values, the last being the marker file.
    if (Command == QLatin1String("values") && A.size() == 7)
        return RunValuePublisher(int(Number(2)), Number(3), int(Number(4)), A.value(5).toLongLong(), A.value(6), Out);
    if (Command == QLatin1String("garbage") && A.size() == 5)
        return RunGarbagePublisher(int(Number(2)), Number(3), A.value(4), Out);
    if (Command == QLatin1String("proxy") && A.size() == 5)
        return RunStallProxy(int(Number(2)), int(Number(3)), Number(4), Out);
    if (Command == QLatin1String("pages") && A.size() == 6)
        return RunPageChurn(int(Number(2)), int(Number(3)), Number(4), A.value(5), Out);
    if (Command == QLatin1String("deep") && A.size() == 5)
        return RunDeepSetup(A.value(2), int(Number(3)), int(Number(4)), Out);
    // Takes two to five values. The optional ones fall back to THostileAttack's own defaults, and
    // every one is clamped: slow clients 0–2000, ms per byte 50–60 000, silent pages 0–1000.
    if (Command == QLatin1String("attack") && A.size() >= 4 && A.size() <= 7) {
        THostileAttack Attack;
        Attack.Slow = std::clamp(A.size() > 4 ? int(Number(4)) : Attack.Slow, 0, 2000);
        Attack.ByteMs = std::clamp(A.size() > 5 ? int(Number(5)) : Attack.ByteMs, 50, 60'000);
        Attack.Silent = std::clamp(A.size() > 6 ? int(Number(6)) : Attack.Silent, 0, 1000);
        return RunHostileClients(int(Number(2)), Number(3), Attack, Out);
    }
    if (Command == QLatin1String("acts") && A.size() == 9)
        return RunHostileActs(int(Number(2)), A.value(3), A.value(4), A.value(5), Number(6), int(Number(7)),
                              A.value(8).toLongLong(), Out);
    // judge and modbus-judge leave their arguments to QCommandLineParser, so no count is checked
    // here.
    if (Command == QLatin1String("judge"))
        return Judge(A.mid(1), Out);
    if (Command == QLatin1String("modbus-judge"))
        return JudgeModbus(A.mid(1), Out);
    Out << QString::fromUtf8(Usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Indicators are made only by "deep", and they need fonts: a GUI application (offscreen).
    const bool Gui = argc > 1 && std::strcmp(argv[1], "deep") == 0;
    // Exactly one application object is made, and it must exist before QCoreApplication::arguments
    // is read below.
    const std::unique_ptr<QCoreApplication> App =
        Gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream Out(stdout);
    const int Status = Run(QCoreApplication::arguments(), Out);
    // QTextStream buffers, so its output is flushed before the exit status is returned.
    Out.flush();
    return Status;
}
