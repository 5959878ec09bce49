/*
 * Parses a device's modbus+tcp or modbus+rtu address into TModbusUrl, and checks a device's and a
 * Modbus source's settings, each check returning its first problem as a key and a Russian reason.
 * DeviceProblem checks the id, then runs ParseModbusUrl on the address, then checks the numeric
 * ranges. ParseModbusUrl chooses the RTU or TCP rules by scheme. ParseRtu validates the serial
 * path and query, using SerialSetting to read each optional parameter over its default.
 */
#include "design/ModbusDesign.h"

#include "design/DesignFile.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace {

// An absent parameter succeeds and leaves Out at its default. An empty Allowed list accepts any
// text, which is how baud is left to the numeric check in ParseRtu.
bool SerialSetting(const QUrlQuery& Query, const QString& Name, const QStringList& Allowed, QString& Out,
                   QString& Problem)
{
    if (!Query.hasQueryItem(Name))
        return true;
    const QString Value = Query.queryItemValue(Name);
    if (!Allowed.isEmpty() && !Allowed.contains(Value)) {
        Problem = QStringLiteral("параметр «%1» = «%2» не годится (возможны %3)").arg(Name, Value, Allowed.join(u", "));
        return false;
    }
    Out = Value;
    return true;
}

bool ParseRtu(const QUrl& Parsed, TModbusUrl& Url, QString& Problem)
{
    Url.Rtu = true;
    Url.SerialPort = Parsed.path();
    if (!Parsed.host().isEmpty() || !Url.SerialPort.startsWith(u'/') || Url.SerialPort.size() < 2) {
        Problem =
            QStringLiteral("после modbus+rtu:// ожидается путь к последовательному порту: modbus+rtu:///dev/ttyUSB0");
        return false;
    }
    const QUrlQuery Query(Parsed);
    for (const auto& [Name, Value] : Query.queryItems())
        if (Name != u"baud" && Name != u"parity" && Name != u"data" && Name != u"stop") {
            Problem = QStringLiteral("неизвестный параметр «%1» (возможны baud, parity, data, stop)").arg(Name);
            return false;
        }
    // The defaults come from TModbusUrl's Baud and Parity, so "?parity=N" alone gives 19200 baud,
    // N, 8 data bits and 1 stop bit.
    QString Baud = QString::number(Url.Baud), Parity = QString(QChar(Url.Parity)), Data = QStringLiteral("8"),
            Stop = QStringLiteral("1");
    if (!SerialSetting(Query, QStringLiteral("baud"), {}, Baud, Problem)
        || !SerialSetting(Query, QStringLiteral("parity"),
                          {QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O")}, Parity, Problem)
        || !SerialSetting(Query, QStringLiteral("data"), {QStringLiteral("7"), QStringLiteral("8")}, Data, Problem)
        || !SerialSetting(Query, QStringLiteral("stop"), {QStringLiteral("1"), QStringLiteral("2")}, Stop, Problem))
        return false;
    bool Ok = false;
    // Text that is not a number fails toInt and gets the same range message as an out-of-range
    // number.
    Url.Baud = Baud.toInt(&Ok);
    if (!Ok || Url.Baud < 300 || Url.Baud > 4000000) {
        Problem = QStringLiteral("скорость «%1» вне диапазона от 300 до 4000000").arg(Baud);
        return false;
    }
    Url.Parity = char(Parity[0].unicode());
    Url.DataBits = Data.toInt();
    Url.StopBits = Stop.toInt();
    return true;
}

}  // namespace

std::optional<TModbusUrl> ParseModbusUrl(const QString& Text, QString& Problem)
{
    const QUrl Parsed(Text, QUrl::StrictMode);
    TModbusUrl Url;
    if (!Parsed.isValid()) {
        Problem = QStringLiteral("адрес «%1» не разобран").arg(Text.left(200));
        return std::nullopt;
    }
    if (Parsed.scheme() == u"modbus+rtu") {
        if (!ParseRtu(Parsed, Url, Problem))
            return std::nullopt;
        return Url;
    }
    if (Parsed.scheme() != u"modbus+tcp") {
        Problem = QStringLiteral("адрес «%1» начинается не с modbus+tcp:// или modbus+rtu://").arg(Text.left(200));
        return std::nullopt;
    }
    Url.Host = Parsed.host();
    // Without a port the default 502 is used, and an explicit port 0 fails the check below. After
    // the host, only an empty path or "/" is accepted.
    Url.Port = Parsed.port(502);
    if (Url.Host.isEmpty() || Url.Port < 1 || !Parsed.userInfo().isEmpty()
        || (!Parsed.path().isEmpty() && Parsed.path() != u"/") || Parsed.hasQuery() || Parsed.hasFragment()) {
        Problem = QStringLiteral("адрес «%1» не годится: ожидается modbus+tcp://узел[:порт]").arg(Text.left(200));
        return std::nullopt;
    }
    return Url;
}

TModbusProblem DeviceProblem(const TDeviceDesign& D)
{
    if (!IsIndicatorId(D.Id))
        return {QStringLiteral("id"),
                QStringLiteral("id «%1» не годится: нужно от 1 до %2 знаков из A–Z, a–z, 0–9, «_», «-», «.»")
                    .arg(D.Id.left(IndicatorIdMaxLength + 1))
                    .arg(IndicatorIdMaxLength)};
    QString Problem;
    if (!ParseModbusUrl(D.Url, Problem))
        return {QStringLiteral("url"), Problem};
    const auto Range = [](const char* Key, int Value, int Min, int Max) -> TModbusProblem {
        if (Value >= Min && Value <= Max)
            return {};
        return {QString::fromLatin1(Key),
                QStringLiteral("число %1 вне допустимого диапазона от %2 до %3").arg(Value).arg(Min).arg(Max)};
    };
    // All four checks are evaluated, and the first failing one in this order is returned. Period
    // 20, for example, gives key "period" with the range 50 to 3600000.
    for (const TModbusProblem& P :
         {Range("unit", D.Unit, 0, DeviceMaxUnit), Range("period", D.Period, DeviceMinPeriod, DeviceMaxPeriod),
          Range("timeout", D.Timeout, DeviceMinTimeout, DeviceMaxTimeout), Range("gap", D.Gap, 0, DeviceMaxGap)})
        if (!P.Key.isEmpty())
            return P;
    return {};
}

TModbusProblem ModbusSourceProblem(const TModbusSourceDesign& S)
{
    if (S.Device.isEmpty())
        return {QStringLiteral("device"), QStringLiteral("устройство не указано")};
    if (S.Address < 0 || S.Address > 65535)
        return {QStringLiteral("address"), QStringLiteral("адрес %1 вне диапазона от 0 до 65535").arg(S.Address)};
    // Coils and discrete inputs hold single bits, so they are read only as bool. Bit selects a bit
    // only within a register read as bool.
    const bool BitTable = S.Table == TModbusTable::Coil || S.Table == TModbusTable::Discrete;
    if (BitTable && S.Type != TModbusType::Bool)
        return {QStringLiteral("type"), QStringLiteral("катушки и дискретные входы читаются только как \"bool\"")};
    if (S.Bit >= 0 && (BitTable || S.Type != TModbusType::Bool))
        return {QStringLiteral("bit"),
                QStringLiteral("бит выбирается только из регистра (holding, input) типа \"bool\"")};
    if (S.Bit > 15)
        return {QStringLiteral("bit"), QStringLiteral("бит %1 вне диапазона от 0 до 15").arg(S.Bit)};
    // The number of registers the value spans: 4 for float64, 2 for the 32-bit types, 1 otherwise.
    // A float64 at address 65534 would reach 65537 and is refused.
    const int Width = S.Type == TModbusType::Float64 ? 4
                    : S.Type == TModbusType::Int32 || S.Type == TModbusType::Uint32 || S.Type == TModbusType::Float32
                        ? 2
                        : 1;
    if (S.Address + Width - 1 > 65535)
        return {
            QStringLiteral("address"),
            QStringLiteral("значение в %1 регистрах с адреса %2 выходит за регистр 65535").arg(Width).arg(S.Address)};
    // Word order matters only for values spanning several registers, so single-register types must
    // keep ABCD.
    if (Width == 1 && S.Order != TModbusOrder::ABCD)
        return {QStringLiteral("order"), QStringLiteral("порядок слов задаётся только 32- и 64-битным типам")};
    if (!std::isfinite(S.Scale))
        return {QStringLiteral("scale"), QStringLiteral("ожидается конечное число")};
    if (!std::isfinite(S.Offset))
        return {QStringLiteral("offset"), QStringLiteral("ожидается конечное число")};
    if (S.Type == TModbusType::Bool && (S.Scale != 1 || S.Offset != 0))
        return {QStringLiteral("scale"), QStringLiteral("значение \"bool\" — всегда 1 или 0, без масштаба и смещения")};
    return {};
}
