// The devices and the Modbus and quality keys of a version 3 design: read, written back byte for
// byte, every bad key refused naming the file, the indicator and the key.
#include "design/DesignFile.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Every kind of source: Modbus with all its keys, with a bit, a coil, and MQTT with a quality field.
const char ModbusExample[] = R"json({
  "format": "scopebench-design",
  "version": 3,
  "picture": "plant.jpg",
  "indicators": [
    {
      "id": "flow",
      "kind": "line",
      "left": 0,
      "top": 0,
      "name": "Расход",
      "units": "м³/ч",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": 0,
      "max": 100,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 0,
      "endPos": 0,
      "mode": "off",
      "filter": 0,
      "source": {
        "kind": "modbus",
        "device": "plc1",
        "address": 10,
        "table": "holding",
        "type": "float32",
        "order": "CDAB",
        "scale": 0.1,
        "offset": -40,
        "staleAfter": 5
      }
    },
    {
      "id": "alarm.bit",
      "kind": "switch",
      "left": 0,
      "top": 0,
      "name": "",
      "units": "",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": 0,
      "max": 1,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 0,
      "endPos": 0,
      "mode": "off",
      "filter": 0,
      "source": {
        "kind": "modbus",
        "device": "meter",
        "address": 3,
        "table": "input",
        "type": "bool",
        "order": "ABCD",
        "bit": 15,
        "scale": 1,
        "offset": 0,
        "staleAfter": 0
      }
    },
    {
      "id": "remote",
      "kind": "line",
      "left": 0,
      "top": 0,
      "name": "",
      "units": "",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": 0,
      "max": 1,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 0,
      "endPos": 0,
      "mode": "off",
      "filter": 0,
      "source": {
        "kind": "mqtt",
        "topic": "scopebench/plant/flow",
        "field": "/value",
        "qualityField": "/quality",
        "staleAfter": 0
      }
    }
  ],
  "devices": [
    {
      "id": "plc1",
      "url": "modbus+tcp://127.0.0.1:1502",
      "unit": 1,
      "period": 1000,
      "timeout": 1000,
      "gap": 0
    },
    {
      "id": "meter",
      "url": "modbus+rtu:///dev/ttyUSB0?baud=9600&parity=N&data=8&stop=2",
      "unit": 247,
      "period": 50,
      "timeout": 60000,
      "gap": 16
    }
  ]
}
)json";

// Passes DesignFromBytes a fixed path with Cyrillic folder and file names, so each error test can
// check that the message carries the path exactly as the reader was given it.
std::optional<TScopeDesign> Read(const QByteArray& Bytes, TDesignError& Error)
{
    return DesignFromBytes(Bytes, QStringLiteral("/папка/завод.scope"), Error);
}

// The full round trip. The example is read, values from all three indicators and both devices are
// spot-checked, and DesignToBytes must reproduce the literal exactly. The writer is therefore held
// to key order, indentation, number forms such as 0.1 and -40, and the newline after the closing
// brace. A design with devices and Modbus sources must come out as version 3.
TEST(ModbusDesign, ReadsEveryKeyAndWritesItBackByteForByte)
{
    TDesignError Error;
    const std::optional<TScopeDesign> Design = Read(ModbusExample, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    ASSERT_EQ(Design->Devices.size(), 2u);
    EXPECT_EQ(Design->Devices[1].Unit, 247);
    EXPECT_EQ(Design->Devices[1].Gap, 16);
    const TSourceDesign& Flow = *Design->Indicators[0].Source;
    EXPECT_EQ(Flow.Kind, TSourceProtocol::Modbus);
    EXPECT_EQ(Flow.Modbus.Type, TModbusType::Float32);
    EXPECT_EQ(Flow.Modbus.Order, TModbusOrder::CDAB);
    EXPECT_EQ(Flow.Modbus.Address, 10);
    EXPECT_EQ(Flow.StaleAfter, 5);
    EXPECT_EQ(Design->Indicators[1].Source->Modbus.Bit, 15);
    EXPECT_EQ(Design->Indicators[2].Source->QualityField, QStringLiteral("/quality"));
    EXPECT_EQ(DesignWriteVersion(*Design), 3);
    const std::optional<QByteArray> Bytes = DesignToBytes(*Design, QStringLiteral("x.scope"), Error);
    ASSERT_TRUE(Bytes) << Error.Message.toStdString();
    // Comparing as std::string lets gtest print both whole texts when they differ.
    EXPECT_EQ(Bytes->toStdString(), std::string(ModbusExample));
}

// Removes the optional keys from the flow source and from device plc1, then expects the defaults:
// order ABCD, scale 1, offset 0, bit -1 (no bit), staleAfter 0. It also expects a device equal to
// one built from its id and url alone.
TEST(ModbusDesign, LeftOutKeysTakeTheirDefaults)
{
    QByteArray Bytes(ModbusExample);
    // Cuts order, scale, offset and staleAfter, and drops the comma after type because type
    // becomes the last key of the source. If the whitespace in the pattern stops matching the
    // literal, QByteArray::replace leaves the text unchanged and the test fails on the
    // expectations below rather than here.
    Bytes.replace(
        "\"type\": \"float32\",\n        \"order\": \"CDAB\",\n        \"scale\": 0.1,\n        \"offset\": -40,\n"
        "        \"staleAfter\": 5\n",
        "\"type\": \"int32\"\n");
    // Removes unit, period, timeout and gap together with the comma before them, so url is left as
    // the last key of plc1.
    Bytes.replace(",\n      \"unit\": 1,\n      \"period\": 1000,\n      \"timeout\": 1000,\n      \"gap\": 0", "");
    TDesignError Error;
    const std::optional<TScopeDesign> Design = Read(Bytes, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    const TModbusSourceDesign& M = Design->Indicators[0].Source->Modbus;
    EXPECT_EQ(M.Order, TModbusOrder::ABCD);
    EXPECT_EQ(M.Scale, 1);
    EXPECT_EQ(M.Offset, 0);
    EXPECT_EQ(M.Bit, -1);
    EXPECT_EQ(Design->Indicators[0].Source->StaleAfter, 0);
    // The two-field initializer leaves the other device fields at their in-class defaults, so the
    // reader's defaults for absent keys must equal those.
    EXPECT_EQ(Design->Devices[0],
              (TDeviceDesign{QStringLiteral("plc1"), QStringLiteral("modbus+tcp://127.0.0.1:1502")}));
}

// Removes everything a version 3 file needs: the devices, both Modbus indicators, and any quality
// field. The one remaining source is built from topic, field and staleAfter only. The writer must
// then fall back to version 2 and write neither a source kind nor a devices key.
TEST(ModbusDesign, ADesignWithoutTheNewKeysStaysVersionTwo)
{
    TDesignError Error;
    TScopeDesign Design = *Read(ModbusExample, Error);
    Design.Devices.clear();
    Design.Indicators.resize(1);
    Design.Indicators[0].Source = TSourceDesign{QStringLiteral("plant/t"), QStringLiteral("/v"), 0};
    const std::optional<QByteArray> Bytes = DesignToBytes(Design, QStringLiteral("x.scope"), Error);
    ASSERT_TRUE(Bytes);
    EXPECT_TRUE(Bytes->contains("\"version\": 2,")) << Bytes->toStdString();
    EXPECT_FALSE(Bytes->contains("\"kind\": \"mqtt\""));
    EXPECT_FALSE(Bytes->contains("devices"));
    // A version 2 file knows none of them.
    QByteArray Old(*Bytes);
    // A kind key added to the version 2 text must be refused at indicators[0].source.kind, so
    // which keys the reader accepts depends on the version the file declares.
    Old.replace("\"field\": \"/v\"", "\"field\": \"/v\", \"kind\": \"mqtt\"");
    EXPECT_FALSE(Read(Old, Error));
    EXPECT_EQ(Error.Key, QStringLiteral("indicators[0].source.kind"));
    // A quality field alone makes it version 3.
    Design.Indicators[0].Source->QualityField = QStringLiteral("/q");
    EXPECT_EQ(DesignWriteVersion(Design), 3);
}

// Name labels the row in failure output. From is replaced by To in the example; when From is
// empty, To is the whole file. Key is the dotted path the error must report, and Says is a
// fragment the message must contain.
struct TBadRow {
    const char* Name;
    const char* From;
    const char* To;
    const char* Key;
    const char* Says;
};

// Each row breaks one thing. Some rows are not plain range checks. WidePastTheEnd puts a float32
// at address 65535, which is in range by itself but is refused. OrderOfAWord gives int16 an order
// the test expects only 32- and 64-bit types to take. CoilAsNumber reads a coil as uint16 and is
// refused at type. BoolScaled scales a bool by 2. OffsetTooLarge uses 1e99999, a number too large
// to hold. DevicesInVersionTwo turns the devices key unknown by changing only the version.
const TBadRow BadRows[] = {
    {"KindUnknown", "\"kind\": \"modbus\",\n        \"device\": \"plc1\"",
     "\"kind\": \"opc\",\n        \"device\": \"plc1\"", "indicators[0].source.kind", "\"opc\" не существует"},
    {"DeviceMissing", "\"device\": \"plc1\",\n", "", "indicators[0].source.device", "отсутствует"},
    {"DeviceUnknown", "\"device\": \"plc1\"", "\"device\": \"plc9\"", "indicators[0].source.device",
     "индикатор «flow»: устройства «plc9» нет в devices"},
    {"TableMissing", "\"table\": \"holding\",\n", "", "indicators[0].source.table", "отсутствует"},
    {"TableUnknown", "\"holding\"", "\"memory\"", "indicators[0].source.table", "\"memory\" не существует"},
    {"AddressMissing", "\"address\": 10,\n", "", "indicators[0].source.address", "отсутствует"},
    {"AddressTooLarge", "\"address\": 10", "\"address\": 65536", "indicators[0].source.address", "от 0 до 65535"},
    {"AddressNegative", "\"address\": 10", "\"address\": -1", "indicators[0].source.address", "от 0 до 65535"},
    {"WidePastTheEnd", "\"address\": 10", "\"address\": 65535", "indicators[0].source.address", "65535"},
    {"TypeUnknown", "\"float32\"", "\"float16\"", "indicators[0].source.type", "\"float16\" не существует"},
    {"OrderUnknown", "\"CDAB\"", "\"ACBD\"", "indicators[0].source.order", "не существует"},
    {"OrderOfAWord", "\"float32\"", "\"int16\"", "indicators[0].source.order", "32- и 64-битным"},
    {"ScaleAString", "\"scale\": 0.1", "\"scale\": \"x\"", "indicators[0].source.scale", "ожидается число"},
    {"OffsetTooLarge", "\"offset\": -40", "\"offset\": 1e99999", "indicators[0].source.offset", "слишком велико"},
    {"StaleNegative", "\"staleAfter\": 5", "\"staleAfter\": -5", "indicators[0].source.staleAfter", "не меньше 0"},
    {"ModbusUnknownKey", "\"staleAfter\": 5", "\"staleAfter\": 5, \"topic\": \"a\"", "indicators[0].source.topic",
     "неизвестный ключ"},
    {"BitTooLarge", "\"bit\": 15", "\"bit\": 16", "indicators[1].source.bit", "от 0 до 15"},
    {"BitOfAFloat", "\"type\": \"bool\"", "\"type\": \"float32\"", "indicators[1].source.bit", "бит"},
    {"CoilAsNumber",
     "\"table\": \"input\",\n        \"type\": \"bool\",\n        \"order\": \"ABCD\",\n        \"bit\": 15,",
     "\"table\": \"coil\",\n        \"type\": \"uint16\",", "indicators[1].source.type", "\"bool\""},
    {"BoolScaled", "\"bit\": 15,\n        \"scale\": 1", "\"bit\": 15,\n        \"scale\": 2",
     "indicators[1].source.scale", "1 или 0"},
    {"QualityFieldNoSlash", "\"/quality\"", "\"quality\"", "indicators[2].source.qualityField", "указатель JSON"},
    {"QualityFieldNumber", "\"/quality\"", "1", "indicators[2].source.qualityField", "ожидается строка"},
    {"DevicesAnObject", "",
     R"({"format": "scopebench-design", "version": 3, "picture": "", "indicators": [], "devices": {}})", "devices",
     "ожидается массив"},
    {"DeviceIdBad", "\"id\": \"meter\"", "\"id\": \"счётчик\"", "devices[1].id", "от 1 до 64"},
    {"DeviceIdRepeated", "\"id\": \"meter\"", "\"id\": \"plc1\"", "devices[1].id", "уже есть у devices[0]"},
    {"UrlMissing", "\"url\": \"modbus+tcp://127.0.0.1:1502\",\n", "", "devices[0].url", "отсутствует"},
    {"UrlScheme", "modbus+tcp://127.0.0.1:1502", "mqtt://127.0.0.1:1502", "devices[0].url", "modbus+tcp://"},
    {"UrlNoHost", "modbus+tcp://127.0.0.1:1502", "modbus+tcp://:1502", "devices[0].url", "узел"},
    {"UrlPortZero", "modbus+tcp://127.0.0.1:1502", "modbus+tcp://127.0.0.1:0", "devices[0].url", "узел"},
    {"UrlPortTooLarge", "modbus+tcp://127.0.0.1:1502", "modbus+tcp://127.0.0.1:70000", "devices[0].url", "не разобран"},
    {"UrlTcpPath", "modbus+tcp://127.0.0.1:1502", "modbus+tcp://127.0.0.1:1502/x", "devices[0].url", "узел"},
    {"RtuNoPath", "modbus+rtu:///dev/ttyUSB0", "modbus+rtu://", "devices[1].url", "последовательному порту"},
    {"RtuParity", "parity=N", "parity=X", "devices[1].url", "«parity» = «X»"},
    {"RtuBaud", "baud=9600", "baud=fast", "devices[1].url", "скорость «fast»"},
    {"RtuUnknownParameter", "stop=2", "stop=2&flow=rts", "devices[1].url", "«flow»"},
    {"UnitTooLarge", "\"unit\": 247", "\"unit\": 256", "devices[1].unit", "от 0 до 255"},
    {"PeriodTooShort", "\"period\": 50", "\"period\": 49", "devices[1].period", "от 50 до 3600000"},
    {"PeriodTooLong", "\"period\": 50", "\"period\": 3600001", "devices[1].period", "от 50 до 3600000"},
    {"TimeoutTooShort", "\"timeout\": 1000", "\"timeout\": 99", "devices[0].timeout", "от 100 до 60000"},
    {"TimeoutTooLong", "\"timeout\": 60000", "\"timeout\": 60001", "devices[1].timeout", "от 100 до 60000"},
    {"GapTooWide", "\"gap\": 16", "\"gap\": 17", "devices[1].gap", "от 0 до 16"},
    {"GapAReal", "\"gap\": 16", "\"gap\": 1.5", "devices[1].gap", "целое число"},
    {"DeviceUnknownKey", "\"gap\": 16", "\"gap\": 16, \"slave\": 2", "devices[1].slave", "неизвестный ключ"},
    {"DevicesInVersionTwo", "\"version\": 3", "\"version\": 2", "devices", "неизвестный ключ"},
};

TEST(ModbusDesign, ABadKeyIsRefusedNamingTheFileTheIndicatorAndTheKey)
{
    for (const TBadRow& Row : BadRows) {
        // An empty From: the whole text is To.
        QByteArray Bytes(*Row.From ? ModbusExample : Row.To);
        // Catches a From that no longer matches the example. Without it the text would stay valid,
        // and the row would fail for the wrong reason or not at all.
        ASSERT_TRUE(Bytes.contains(Row.From)) << Row.Name;
        if (*Row.From)
            Bytes.replace(Row.From, Row.To);
        TDesignError Error;
        EXPECT_FALSE(Read(Bytes, Error)) << Row.Name;
        EXPECT_EQ(Error.Key.toStdString(), Row.Key) << Row.Name;
        const std::string Message = Error.Message.toStdString();
        // Every refusal must name three things: the path as passed to Read, the key inside «»
        // quotes, and the row's fragment. All rows share one test, so each expectation streams
        // Row.Name to show which row failed.
        EXPECT_NE(Message.find("/папка/завод.scope"), std::string::npos) << Row.Name << ": " << Message;
        EXPECT_NE(Message.find(std::string("«") + Row.Key + "»"), std::string::npos) << Row.Name << ": " << Message;
        EXPECT_NE(Message.find(Row.Says), std::string::npos) << Row.Name << ": " << Message;
    }
}

// Mirrors the read table on the write side. Each row damages a freshly read design in memory, and
// DesignToBytes must refuse it with the key a read would report and with the write path in the
// message. A NaN scale cannot be written in JSON, so it can only reach the writer this way.
TEST(ModbusDesign, AWriteIsRefusedWhereAReadWouldBe)
{
    struct TRow {
        const char* Name;
        std::function<void(TScopeDesign&)> Spoil;
        const char* Key;
    };
    const TRow Rows[] = {
        {"UnknownDevice", [](TScopeDesign& D) { D.Devices.erase(D.Devices.begin()); }, "indicators[0].source.device"},
        {"RepeatedDevice", [](TScopeDesign& D) { D.Devices[1].Id = D.Devices[0].Id; }, "devices[1].id"},
        {"BadUrl", [](TScopeDesign& D) { D.Devices[0].Url = QStringLiteral("tcp://x"); }, "devices[0].url"},
        {"Period", [](TScopeDesign& D) { D.Devices[0].Period = 10; }, "devices[0].period"},
        {"NanScale",
         [](TScopeDesign& D) { D.Indicators[0].Source->Modbus.Scale = std::numeric_limits<long double>::quiet_NaN(); },
         "indicators[0].source.scale"},
        {"Bit", [](TScopeDesign& D) { D.Indicators[1].Source->Modbus.Bit = 16; }, "indicators[1].source.bit"},
        {"QualityField", [](TScopeDesign& D) { D.Indicators[2].Source->QualityField = QStringLiteral("q"); },
         "indicators[2].source.qualityField"},
    };
    for (const TRow& R : Rows) {
        TDesignError Error;
        // The example is read again for each row because Spoil changes the design in place.
        std::optional<TScopeDesign> Design = Read(ModbusExample, Error);
        ASSERT_TRUE(Design);
        R.Spoil(*Design);
        EXPECT_FALSE(DesignToBytes(*Design, QStringLiteral("x.scope"), Error)) << R.Name;
        EXPECT_EQ(Error.Key.toStdString(), R.Key) << R.Name;
        EXPECT_TRUE(Error.Message.contains(QStringLiteral("x.scope"))) << R.Name;
    }
}

// Checks ParseModbusUrl's defaults. A TCP URL with no port gets 502. An RTU URL with an empty host
// takes the path as the serial port, reads parity and data bits from the query, and gets 19200
// baud and 1 stop bit for the parameters it leaves out.
TEST(ModbusUrl, TcpAndRtuForms)
{
    QString Problem;
    const std::optional<TModbusUrl> Tcp = ParseModbusUrl(QStringLiteral("modbus+tcp://plc.local"), Problem);
    ASSERT_TRUE(Tcp);
    EXPECT_FALSE(Tcp->Rtu);
    EXPECT_EQ(Tcp->Host, QStringLiteral("plc.local"));
    EXPECT_EQ(Tcp->Port, 502);
    const std::optional<TModbusUrl> Rtu =
        ParseModbusUrl(QStringLiteral("modbus+rtu:///dev/ttyS1?parity=O&data=7"), Problem);
    ASSERT_TRUE(Rtu);
    EXPECT_TRUE(Rtu->Rtu);
    EXPECT_EQ(Rtu->SerialPort, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(Rtu->Baud, 19200);
    EXPECT_EQ(Rtu->Parity, 'O');
    EXPECT_EQ(Rtu->DataBits, 7);
    EXPECT_EQ(Rtu->StopBits, 1);
}

}  // namespace
