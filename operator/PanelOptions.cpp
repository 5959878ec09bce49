/*
 * Turns scopebench-panel's command line into TPanelOptions and refuses any value out of range, or
 * any combination that cannot work, with one Russian reason. ParsePanelOptions reads the flags and
 * the single design argument. CheckNumbers then checks the numeric options and hands on to
 * CheckHistory, and CheckCombination checks the options against each other last. The first failure
 * stops the chain with Error set. PanelUsage is the help text printed with such an error or for
 * --help.
 */
#include "operator/PanelOptions.h"

#include "graphics/Excerpt.h"
#include "graphics/ParserError.h"
#include "live/modbus/ModbusSources.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A number as a command line writes it: with a point, whatever the locale.
bool ParseNumber(const QString& Text, double& Value)
{
    // from_chars ignores the locale, so "2.5" reads the same everywhere, and trimming allows
    // surrounding spaces. The checks refuse an empty text, trailing characters as in "2.5s", and
    // inf or nan, which from_chars would accept; a leading "+" is refused by from_chars itself.
    const std::string Bytes = Text.trimmed().toStdString();
    const char* End = Bytes.data() + Bytes.size();
    const auto [Stop, Code] = std::from_chars(Bytes.data(), End, Value);
    return !Bytes.empty() && Code == std::errc() && Stop == End && std::isfinite(Value);
}

bool CheckHistory(const QCommandLineParser& Parser, TPanelOptions& O, QString& Error)
{
    O.History = Parser.value(QStringLiteral("history"));
    O.PanelName = Parser.value(QStringLiteral("panel-name")).trimmed();
    // Only a --history given as nothing but spaces is refused; an absent option leaves History
    // empty, which means the design's default file.
    if (Parser.isSet(QStringLiteral("history")) && O.History.trimmed().isEmpty()) {
        Error = QStringLiteral("Параметр --history задан пустым: нужен файл, адрес postgresql:// или none.");
        return false;
    }
    // The name was trimmed above, so "  " counts as empty; the 200 is counted in QString's UTF-16
    // units.
    if (Parser.isSet(QStringLiteral("panel-name")) && (O.PanelName.isEmpty() || O.PanelName.size() > 200)) {
        Error = QStringLiteral("Параметр --panel-name: нужно непустое имя не длиннее 200 знаков.");
        return false;
    }
    if (Parser.isSet(QStringLiteral("keep-days"))) {
        const QString K = Parser.value(QStringLiteral("keep-days"));
        bool Whole = false;
        // toInt fails on "7.5" or "", leaving Whole false; the range then refuses 0 and anything
        // past 36500 days, a hundred years.
        O.KeepDays = K.trimmed().toInt(&Whole);
        if (!Whole || O.KeepDays < 1 || O.KeepDays > 36500) {
            Error = QStringLiteral("Параметр --keep-days «%1»: нужно целое число дней от 1 до 36500.").arg(K);
            return false;
        }
    }
    if (Parser.isSet(QStringLiteral("history-mode"))) {
        const QString M = Parser.value(QStringLiteral("history-mode"));
        // The match is exact and case-sensitive, so "Read" is refused; without the option
        // HistoryRead keeps false, meaning write.
        if (M != QLatin1String("read") && M != QLatin1String("write")) {
            Error = QStringLiteral("Параметр --history-mode «%1»: допустимы только read и write.").arg(M);
            return false;
        }
        O.HistoryRead = M == QLatin1String("read");
    }
    return true;
}

bool CheckNumbers(const QCommandLineParser& Parser, TPanelOptions& O, QString& Error)
{
    // An explicit 0 is refused: only an absent --duration gives the default 0, running until a
    // signal. The top, 2147483 s, is 2147483000 ms, still below INT32_MAX (2147483647).
    if (Parser.isSet(QStringLiteral("duration"))
        && (!ParseNumber(Parser.value(QStringLiteral("duration")), O.Duration) || O.Duration <= 0
            || O.Duration > PanelMaxDurationSeconds)) {
        // Precision 0 in 'f' format prints the limit as 2147483, with no decimals.
        Error = QStringLiteral("Параметр --duration «%1»: нужно положительное число секунд, не больше %2.")
                    .arg(Excerpt(Parser.value(QStringLiteral("duration"))))
                    .arg(PanelMaxDurationSeconds, 0, 'f', 0);
        return false;
    }
    // Anything below 1 is refused, so playback runs at real time or faster; 1.5 passes.
    if (Parser.isSet(QStringLiteral("speed"))
        && (!ParseNumber(Parser.value(QStringLiteral("speed")), O.Speed) || O.Speed < 1)) {
        Error = QStringLiteral("Параметр --speed «%1»: нужно число не меньше 1.")
                    .arg(Excerpt(Parser.value(QStringLiteral("speed"))));
        return false;
    }
    if (Parser.isSet(QStringLiteral("qos"))) {
        const QString Q = Parser.value(QStringLiteral("qos"));
        // The value is compared as text, so "00" or " 1" is refused, and toInt below only ever
        // sees "0" or "1".
        if (Q != QLatin1String("0") && Q != QLatin1String("1")) {
            Error = QStringLiteral("Параметр --qos «%1»: допустимы только 0 и 1.").arg(Excerpt(Q));
            return false;
        }
        O.Qos = Q.toInt();
    }
    if (Parser.isSet(QStringLiteral("keepalive"))) {
        const QString K = Parser.value(QStringLiteral("keepalive"));
        bool Whole = false;
        O.KeepAlive = K.trimmed().toInt(&Whole);
        // The upper bound is the largest value MQTT's two-byte keep-alive field holds.
        if (!Whole || O.KeepAlive < 5 || O.KeepAlive > 65535) {
            Error =
                QStringLiteral("Параметр --keepalive «%1»: нужно целое число секунд от 5 до 65535.").arg(Excerpt(K));
            return false;
        }
    }
    // History options are checked only after the numbers, so a bad --duration is the reason
    // reported even when --history is wrong too.
    return CheckHistory(Parser, O, Error);
}

// Whether two names reach one file (through links, too, when it exists).
bool SameFile(const QString& A, const QString& B)
{
    const QFileInfo First(A);
    const QFileInfo Second(B);
    // Equal absolute paths mean one file even before it exists, as with a --record not yet
    // written. Canonical paths, which resolve symbolic links, are compared only when both files
    // exist, since canonicalFilePath is empty for a missing file.
    if (First.absoluteFilePath() == Second.absoluteFilePath())
        return true;
    return First.exists() && Second.exists() && First.canonicalFilePath() == Second.canonicalFilePath();
}

bool CheckCombination(const QCommandLineParser& Parser, const TPanelOptions& O, QString& Error)
{
    // Only the first rule broken is reported, in this order. --speed is tested with isSet, not by
    // its value, so even "--speed 1" without --replay is refused.
    if (!O.Mqtt.isEmpty() && !O.Replay.isEmpty())
        Error = QStringLiteral("Параметры --mqtt и --replay вместе не задаются: нужен один из них.");
    else if (O.Fullscreen && O.Headless)
        Error = QStringLiteral("Параметр --fullscreen относится к окну и с --headless не задаётся.");
    else if (Parser.isSet(QStringLiteral("speed")) && O.Replay.isEmpty())
        Error = QStringLiteral("Параметр --speed задаётся только вместе с --replay.");
    else if ((!O.CaFile.isEmpty() || Parser.isSet(QStringLiteral("qos")) || Parser.isSet(QStringLiteral("keepalive")))
             && O.Mqtt.isEmpty())
        Error = QStringLiteral("Параметры --cafile, --qos и --keepalive задаются только вместе с --mqtt.");
    else if (!O.Snapshot.isEmpty() && QFileInfo(O.Snapshot).suffix().toLower() != QLatin1String("png"))
        Error = QStringLiteral("Снимок «%1»: расширение должно быть .png.").arg(Excerpt(O.Snapshot));
    else if (O.Append && O.Record.isEmpty())
        Error = QStringLiteral("Параметр --append задаётся только вместе с --record.");
    else if (!O.Record.isEmpty() && !O.Replay.isEmpty() && SameFile(O.Record, O.Replay))
        Error = QStringLiteral("Запись «%1» воспроизводится и не может одновременно записываться: задайте для --record "
                               "другой файл.")
                    .arg(Excerpt(O.Record));
    // This relies on Error arriving empty; a text already in it would read as a failure.
    return Error.isEmpty();
}

}  // namespace

QString PanelUsage()
{
    return QStringLiteral(
        "Использование: scopebench-panel ПРОЕКТ.scope [--mqtt АДРЕС | --replay ЗАПИСЬ.csv [--speed X]] [параметры]\n"
        "Показывает панель проекта с живыми значениями в окне или без окна (--headless).\n"
        "  --mqtt mqtt[s]://[пользователь@]узел[:порт]  брокер; пароль — из SCOPEBENCH_MQTT_PASSWORD\n"
        "  --replay ЗАПИСЬ.csv   воспроизвести запись вместо брокера\n"
        "  --speed X             скорость воспроизведения (не меньше 1)\n"
        "  --headless            без окна и без экрана\n"
        "  --fullscreen          окно во весь экран (F11 переключает)\n"
        "  --duration СЕКУНДЫ    завершить работу через столько секунд (не больше 2147483)\n"
        "  --record ЗАПИСЬ.csv   записывать значения и смены качества (существующий файл не заменяется)\n"
        "  --append              дописывать в существующую запись --record\n"
        "  --snapshot СНИМОК.png в конце записать снимок панели\n"
        "  --cafile ФАЙЛ         сертификаты для mqtts (PEM)\n"
        "  --qos 0|1             QoS подписки\n"
        "  --keepalive СЕКУНДЫ   интервал проверки связи с брокером (5–65535, по умолчанию 30)\n"
        "  --http [АДРЕС:]ПОРТ   показывать панель в браузере (по умолчанию 127.0.0.1)\n"
        "  --token КЛЮЧ          ключ доступа для браузера (или SCOPEBENCH_PANEL_TOKEN)\n"
        "  --alarm-log ЖУРНАЛ.csv  дописывать в журнал каждую смену состояния аварий\n"
        "  --ack-key КЛЮЧ        ключ квитирования для браузера (или SCOPEBENCH_ACK_KEY);\n"
        "                        без него страница только показывает аварии\n"
        "  --no-sound            без звука аварий (без окна звука нет всегда)\n"
        "  --history ФАЙЛ.sqlite | postgresql://пользователь@узел[:порт]/база | none\n"
        "                        где хранить историю значений (по умолчанию — файл проекта\n"
        "                        в $XDG_DATA_HOME/scopebench/history; при --replay — нигде)\n"
        "  --keep-days N         сколько дней хранить историю (по умолчанию 30)\n"
        "  --panel-name ИМЯ      имя панели в общей истории (по умолчанию — имя файла проекта)\n"
        "  --history-mode read   только читать историю для трендов, ничего не записывая\n"
        "  --device id=АДРЕС     адрес устройства Modbus на этот запуск (modbus+tcp://узел[:порт] или\n"
        "                        modbus+rtu:///dev/порт?baud=...), можно несколько раз\n"
        "  --publish mqtt://[пользователь@]узел[:порт]  публиковать значения устройств Modbus на брокер\n"
        "  --publish-prefix ПРЕФИКС  начало тем публикации (по умолчанию scopebench/<имя проекта>)\n"
        "  -h, --help            эта справка\n"
        "Код выхода: 0 — успешно; 2 — ошибка в параметрах, проекте или картинке;\n"
        "3 — брокер или устройство так и не стали доступны, или брокер отказал во входе.\n");
}

bool ParsePanelOptions(const QStringList& Arguments, TPanelOptions& O, QString& Error)
{
    QCommandLineParser Parser;
    const auto Valued = ValuedOption;
    Parser.addOptions({Valued("mqtt"),
                       Valued("replay"),
                       Valued("speed"),
                       QCommandLineOption(QStringLiteral("headless")),
                       QCommandLineOption(QStringLiteral("fullscreen")),
                       Valued("duration"),
                       Valued("record"),
                       QCommandLineOption(QStringLiteral("append")),
                       Valued("snapshot"),
                       Valued("cafile"),
                       Valued("qos"),
                       Valued("keepalive"),
                       Valued("http"),
                       Valued("token"),
                       Valued("alarm-log"),
                       Valued("ack-key"),
                       QCommandLineOption(QStringLiteral("no-sound")),
                       Valued("history"),
                       Valued("keep-days"),
                       Valued("panel-name"),
                       Valued("history-mode"),
                       Valued("device"),
                       Valued("publish"),
                       Valued("publish-prefix"),
                       HelpOption()});
    // Parsing fails on an unknown option or an option missing its value; ParserError turns that
    // into the reason.
    if (!Parser.parse(Arguments)) {
        Error = ParserError(Parser);
        return false;
    }
    // --help wins over everything: nothing else is read or checked, so "--help --qos 7" still
    // prints the help.
    O.Help = Parser.isSet(QStringLiteral("help"));
    if (O.Help)
        return true;
    const QStringList Positional = Parser.positionalArguments();
    O.Headless = Parser.isSet(QStringLiteral("headless"));
    // The window, started from the menu with no file, asks for the design itself.
    if (Positional.size() > 1 || (Positional.isEmpty() && O.Headless)) {
        // The count goes into the message, e.g. 2 for two designs, 0 for --headless with none.
        Error = QStringLiteral("Нужен один аргумент, проект, а задано: %1.").arg(Positional.size());
        return false;
    }
    O.Design = Positional.value(0);
    O.Mqtt = Parser.value(QStringLiteral("mqtt"));
    O.Replay = Parser.value(QStringLiteral("replay"));
    O.Fullscreen = Parser.isSet(QStringLiteral("fullscreen"));
    O.Record = Parser.value(QStringLiteral("record"));
    O.Append = Parser.isSet(QStringLiteral("append"));
    O.Snapshot = Parser.value(QStringLiteral("snapshot"));
    O.CaFile = Parser.value(QStringLiteral("cafile"));
    O.Http = Parser.value(QStringLiteral("http"));
    // Token and AckKey are set only when given, so "--token=" is an empty key distinct from none;
    // StartHttp falls back to the environment only when they are unset.
    if (Parser.isSet(QStringLiteral("token")))
        O.Token = Parser.value(QStringLiteral("token"));
    O.AlarmLog = Parser.value(QStringLiteral("alarm-log"));
    if (Parser.isSet(QStringLiteral("ack-key")))
        O.AckKey = Parser.value(QStringLiteral("ack-key"));
    O.NoSound = Parser.isSet(QStringLiteral("no-sound"));
    O.Publish = Parser.value(QStringLiteral("publish"));
    O.PublishPrefix = Parser.value(QStringLiteral("publish-prefix"));
    // A prefix without --publish is refused before any device or number is checked.
    if (!O.PublishPrefix.isEmpty() && O.Publish.isEmpty()) {
        Error = QStringLiteral("Параметр --publish-prefix задаётся только вместе с --publish.");
        return false;
    }
    // Each --device adds one entry to O.Devices, and the first bad one stops the parse.
    for (const QString& Device : Parser.values(QStringLiteral("device")))
        if (!ParseDeviceOption(Device, O.Devices, Error))
            return false;
    // && stops at the first group that fails, so CheckCombination sees only options whose values
    // were all accepted.
    return CheckNumbers(Parser, O, Error) && CheckCombination(Parser, O, Error);
}
