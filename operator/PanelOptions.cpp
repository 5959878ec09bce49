#include "operator/PanelOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A number as a command line writes it: with a point, whatever the locale.
bool ParseNumber(const QString& Text, double& Value)
{
    const std::string Bytes = Text.trimmed().toStdString();
    const char* End = Bytes.data() + Bytes.size();
    const auto [Stop, Code] = std::from_chars(Bytes.data(), End, Value);
    return !Bytes.empty() && Code == std::errc() && Stop == End && std::isfinite(Value);
}

bool CheckNumbers(const QCommandLineParser& Parser, TPanelOptions& O, QString& Error)
{
    if (Parser.isSet(QStringLiteral("duration"))
        && (!ParseNumber(Parser.value(QStringLiteral("duration")), O.Duration) || O.Duration <= 0)) {
        Error = QStringLiteral("Параметр --duration «%1»: нужно положительное число секунд.")
                    .arg(Parser.value(QStringLiteral("duration")));
        return false;
    }
    if (Parser.isSet(QStringLiteral("speed"))
        && (!ParseNumber(Parser.value(QStringLiteral("speed")), O.Speed) || O.Speed < 1)) {
        Error = QStringLiteral("Параметр --speed «%1»: нужно число не меньше 1.")
                    .arg(Parser.value(QStringLiteral("speed")));
        return false;
    }
    if (Parser.isSet(QStringLiteral("qos"))) {
        const QString Q = Parser.value(QStringLiteral("qos"));
        if (Q != QLatin1String("0") && Q != QLatin1String("1")) {
            Error = QStringLiteral("Параметр --qos «%1»: допустимы только 0 и 1.").arg(Q);
            return false;
        }
        O.Qos = Q.toInt();
    }
    if (Parser.isSet(QStringLiteral("keepalive"))) {
        const QString K = Parser.value(QStringLiteral("keepalive"));
        bool Whole = false;
        O.KeepAlive = K.trimmed().toInt(&Whole);
        if (!Whole || O.KeepAlive < 5 || O.KeepAlive > 65535) {
            Error = QStringLiteral("Параметр --keepalive «%1»: нужно целое число секунд от 5 до 65535.").arg(K);
            return false;
        }
    }
    return true;
}

bool CheckCombination(const QCommandLineParser& Parser, const TPanelOptions& O, QString& Error)
{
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
        Error = QStringLiteral("Снимок «%1»: расширение должно быть .png.").arg(O.Snapshot);
    return Error.isEmpty();
}

QString ParserError(const QCommandLineParser& Parser)
{
    // The parser's own reasons are English: say it in the user's words.
    if (!Parser.unknownOptionNames().isEmpty())
        return QStringLiteral("Неизвестный параметр «%1».").arg(Parser.unknownOptionNames().first());
    // "Missing value after '--mqtt'.": the option's name is between the quotes.
    return QStringLiteral("Параметр %1 задан без значения.").arg(Parser.errorText().section(u'\'', 1, 1));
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
        "  --duration СЕКУНДЫ    завершить работу через столько секунд\n"
        "  --record ЗАПИСЬ.csv   записывать значения и смены качества\n"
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
        "  -h, --help            эта справка\n"
        "Код выхода: 0 — успешно; 2 — ошибка в параметрах, проекте или картинке;\n"
        "3 — брокер так и не стал доступен или отказал во входе.\n");
}

bool ParsePanelOptions(const QStringList& Arguments, TPanelOptions& O, QString& Error)
{
    QCommandLineParser Parser;
    const auto Valued = [](const char* Name) {
        return QCommandLineOption(QLatin1String(Name), QString(), QStringLiteral("V"));
    };
    Parser.addOptions({Valued("mqtt"), Valued("replay"), Valued("speed"),
                       QCommandLineOption(QStringLiteral("headless")), QCommandLineOption(QStringLiteral("fullscreen")),
                       Valued("duration"), Valued("record"), Valued("snapshot"), Valued("cafile"), Valued("qos"),
                       Valued("keepalive"), Valued("http"), Valued("token"), Valued("alarm-log"), Valued("ack-key"),
                       QCommandLineOption(QStringLiteral("no-sound")),
                       QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")})});
    if (!Parser.parse(Arguments)) {
        Error = ParserError(Parser);
        return false;
    }
    O.Help = Parser.isSet(QStringLiteral("help"));
    if (O.Help)
        return true;
    const QStringList Positional = Parser.positionalArguments();
    O.Headless = Parser.isSet(QStringLiteral("headless"));
    // The window, started from the menu with no file, asks for the design itself.
    if (Positional.size() > 1 || (Positional.isEmpty() && O.Headless)) {
        Error = QStringLiteral("Нужен один аргумент, проект, а задано: %1.").arg(Positional.size());
        return false;
    }
    O.Design = Positional.value(0);
    O.Mqtt = Parser.value(QStringLiteral("mqtt"));
    O.Replay = Parser.value(QStringLiteral("replay"));
    O.Fullscreen = Parser.isSet(QStringLiteral("fullscreen"));
    O.Record = Parser.value(QStringLiteral("record"));
    O.Snapshot = Parser.value(QStringLiteral("snapshot"));
    O.CaFile = Parser.value(QStringLiteral("cafile"));
    O.Http = Parser.value(QStringLiteral("http"));
    if (Parser.isSet(QStringLiteral("token")))
        O.Token = Parser.value(QStringLiteral("token"));
    O.AlarmLog = Parser.value(QStringLiteral("alarm-log"));
    if (Parser.isSet(QStringLiteral("ack-key")))
        O.AckKey = Parser.value(QStringLiteral("ack-key"));
    O.NoSound = Parser.isSet(QStringLiteral("no-sound"));
    return CheckNumbers(Parser, O, Error) && CheckCombination(Parser, O, Error);
}
