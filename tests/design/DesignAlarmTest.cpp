/*
 * Tests how the alarm object of an indicator in a design file is read, written and refused,
 * starting each time from the AlarmExample text, edited by string replacement where a case needs
 * it. A design with an alarm round-trips as version 3 byte for byte. Dropping the only alarm makes
 * the writer fall back to version 2 with no alarm key. Keys left out take defaults. Each malformed
 * alarm is refused with an error that names the file, the indicator and the key path, and the
 * writer refuses a value in the same terms a reader would.
 */
#include "design/DesignFile.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A version 3 design: the first indicator has an alarm object, the second none.
const char AlarmExample[] = R"json({
  "format": "scopebench-design",
  "version": 3,
  "picture": "panel.jpg",
  "indicators": [
    {
      "id": "pressure",
      "kind": "line",
      "left": 40,
      "top": 40,
      "name": "Давление",
      "units": "кПа",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": -100,
      "max": 100,
      "begNeg": -50,
      "endNeg": -80,
      "begPos": 50,
      "endPos": 80,
      "mode": "threshold",
      "filter": 5,
      "source": {
        "kind": "mqtt",
        "topic": "plant/boiler/pressure",
        "field": "",
        "staleAfter": 10
      },
      "alarm": {
        "enabled": true,
        "delayOn": 2,
        "delayOff": 0.5,
        "deadband": 1.5
      }
    },
    {
      "id": "level",
      "kind": "ring",
      "left": 60,
      "top": 50,
      "name": "Уровень",
      "units": "",
      "style": 1,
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
      "source": null
    }
  ]
}
)json";

// Every read uses the same path, so the tests can check that error messages name the file.
std::optional<TScopeDesign> Read(const QByteArray& Bytes, TDesignError& Error)
{
    return DesignFromBytes(Bytes, QStringLiteral("/папка/пульт.scope"), Error);
}

TEST(DesignAlarm, ReadAndWrittenAsVersionThreeByteForByte)
{
    TDesignError Error;
    const auto Design = Read(AlarmExample, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    ASSERT_TRUE(Design->Indicators[0].Alarm);
    EXPECT_EQ(*Design->Indicators[0].Alarm, (TAlarmDesign{true, 2, 0.5L, 1.5L}));
    EXPECT_FALSE(Design->Indicators[1].Alarm);
    EXPECT_EQ(DesignWriteVersion(*Design), 3);
    const auto Bytes = DesignToBytes(*Design, QStringLiteral("x.scope"), Error);
    ASSERT_TRUE(Bytes);
    // Byte-for-byte equality means the writer must reproduce the example's key order, two-space
    // indentation, number forms such as 2 and 0.5, and the trailing newline.
    EXPECT_EQ(*Bytes, QByteArray(AlarmExample));
}

TEST(DesignAlarm, WithoutAlarmWrittenAsVersionTwoThatOlderProgramsRead)
{
    TDesignError Error;
    auto Design = Read(AlarmExample, Error);
    ASSERT_TRUE(Design);
    // With no indicator holding an alarm, the writer falls back to version 2 and writes no alarm
    // key.
    Design->Indicators[0].Alarm.reset();
    const auto Bytes = DesignToBytes(*Design, QStringLiteral("x.scope"), Error);
    ASSERT_TRUE(Bytes);
    EXPECT_TRUE(Bytes->contains("\"version\": 2,"));
    EXPECT_FALSE(Bytes->contains("alarm"));
    const auto Again = Read(*Bytes, Error);
    ASSERT_TRUE(Again);
    // The version-2 bytes must read back to a design equal to the edited one.
    EXPECT_EQ(*Again, *Design);
}

TEST(DesignAlarm, KeysLeftOutTakeTheDefaults)
{
    QByteArray Bytes(AlarmExample);
    // Only delayOn is left in the alarm object, set to 3; the rest take their defaults, enabled
    // true and zero for delayOff and deadband.
    Bytes.replace("\"enabled\": true,\n        \"delayOn\": 2,\n        \"delayOff\": 0.5,\n        \"deadband\": 1.5",
                  "\"delayOn\": 3");
    TDesignError Error;
    const auto Design = Read(Bytes, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    EXPECT_EQ(*Design->Indicators[0].Alarm, (TAlarmDesign{true, 3, 0, 0}));
}

// One way of spoiling the example: From is replaced by To, and the read must fail with Key as
// Error.Key and with Says inside the message; Name becomes the test's name.
struct TBadAlarm {
    const char* Name;
    const char* From;
    const char* To;
    const char* Key;
    const char* Says;
};

class BadAlarmTest : public ::testing::TestWithParam<TBadAlarm> {};

TEST_P(BadAlarmTest, IsRefusedNamingTheFileTheIndicatorAndTheKey)
{
    const TBadAlarm& Row = GetParam();
    QByteArray Bytes(AlarmExample);
    // The edit must find its text, or the row would test the unchanged example.
    ASSERT_TRUE(Bytes.contains(Row.From)) << Row.From;
    Bytes.replace(Row.From, Row.To);
    // A version-2 file names no source kind: only the alarm is left to refuse.
    if (Bytes.contains("\"version\": 2"))
        Bytes.replace("\"kind\": \"mqtt\",\n        ", "");
    TDesignError Error;
    EXPECT_FALSE(Read(Bytes, Error));
    EXPECT_EQ(Error.Key.toStdString(), Row.Key);
    const QString Message = Error.Message;
    EXPECT_TRUE(Message.contains(QStringLiteral("/папка/пульт.scope"))) << Message.toStdString();
    // Besides the file, the message must quote the key path in «».
    EXPECT_TRUE(Message.contains(QStringLiteral("«%1»").arg(QLatin1String(Row.Key)))) << Message.toStdString();
    EXPECT_TRUE(Message.contains(QString::fromUtf8(Row.Says))) << Message.toStdString();
}

// NotAnObject keeps the JSON valid by making alarm a boolean and moving the object to a key x.
// DeadbandHuge writes a number too large to hold. DelayTooLong is one past the top of the range
// the message states.
INSTANTIATE_TEST_SUITE_P(Cases, BadAlarmTest,
                         ::testing::Values(TBadAlarm{"InVersionTwo", "\"version\": 3", "\"version\": 2",
                                                     "indicators[0].alarm", "неизвестный ключ"},
                                           TBadAlarm{"NotAnObject", "\"alarm\": {", "\"alarm\": true, \"x\": {",
                                                     "indicators[0].alarm", "ожидается объект"},
                                           TBadAlarm{"EnabledString", "\"enabled\": true", "\"enabled\": \"yes\"",
                                                     "indicators[0].alarm.enabled", "true или false"},
                                           TBadAlarm{"DelayNegative", "\"delayOn\": 2", "\"delayOn\": -1",
                                                     "indicators[0].alarm.delayOn", "индикатор «pressure»"},
                                           TBadAlarm{"DelayTooLong", "\"delayOff\": 0.5", "\"delayOff\": 86401",
                                                     "indicators[0].alarm.delayOff", "от 0 до 86400"},
                                           TBadAlarm{"DeadbandNegative", "\"deadband\": 1.5", "\"deadband\": -0.1",
                                                     "indicators[0].alarm.deadband", "индикатор «pressure»"},
                                           TBadAlarm{"DeadbandHuge", "\"deadband\": 1.5", "\"deadband\": 1e99999",
                                                     "indicators[0].alarm.deadband", "слишком велико"},
                                           TBadAlarm{"UnknownKey", "\"deadband\": 1.5",
                                                     "\"deadband\": 1.5, \"sound\": 1", "indicators[0].alarm.sound",
                                                     "неизвестный ключ"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DesignAlarm, AWriteIsRefusedWhereAReadWouldBe)
{
    TDesignError Error;
    auto Design = Read(AlarmExample, Error);
    ASSERT_TRUE(Design);
    // Infinity can be set in memory but not written: the writer refuses it with the key a reader
    // would report and with the indicator's id in the message.
    Design->Indicators[0].Alarm->Deadband = std::numeric_limits<long double>::infinity();
    EXPECT_FALSE(DesignToBytes(*Design, QStringLiteral("x.scope"), Error));
    EXPECT_EQ(Error.Key, QStringLiteral("indicators[0].alarm.deadband"));
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("pressure")));
}

}  // namespace
