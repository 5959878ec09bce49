// scopebench-panel with Modbus devices and no broker: values from a real server (pymodbus) are
// recorded under the indicators' ids; --device gives a device another address for the run; a
// device never reached ends the run with exit 3.
#include "design/DesignFile.h"
#include "live/recording/RecordingReader.h"
#include "support/ModbusServer.h"
#include "support/MosquittoBroker.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder holding a 300×120 picture and a design, panel.scope,
// whose one device plc1 points at a local port nothing listens on. Both indicators read plc1:
// level as an Int16 at address 0 and flow as a Float32 at address 1. Only a --device override can
// therefore make the device reachable.
class PanelModbus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(WriteBytes(Path("panel.jpg"), EncodeJpeg(SmoothPicture(300, 120), 90, false)));
        // Closed listens on a port the system picks just long enough to learn its number, and is
        // destroyed when SetUp returns, so ClosedUrl names a port that was free a moment ago and
        // now refuses connections.
        QTcpServer Closed;
        ASSERT_TRUE(Closed.listen(QHostAddress::LocalHost, 0));
        ClosedUrl = QStringLiteral("modbus+tcp://127.0.0.1:%1").arg(Closed.serverPort());
        TScopeDesign D;
        D.Picture = Path("panel.jpg");
        D.Devices = {TDeviceDesign{QStringLiteral("plc1"), ClosedUrl, 1, 100, 500, 0}};
        for (const auto& [Id, Address, Type] :
             {std::tuple{"level", 0, TModbusType::Int16}, std::tuple{"flow", 1, TModbusType::Float32}}) {
            TIndicatorDesign I;
            I.Id = QString::fromLatin1(Id);
            I.Kind = skLine;
            // Left places level at 0 and flow at 100, so the two indicators do not sit on top of
            // each other.
            I.Left = Address * 100;
            I.Range = {-1000, 1000, 0, 0, 0, 0};
            TSourceDesign S;
            S.Kind = TSourceProtocol::Modbus;
            S.Modbus.Device = QStringLiteral("plc1");
            S.Modbus.Address = Address;
            S.Modbus.Type = Type;
            I.Source = S;
            D.Indicators.push_back(I);
        }
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(D, Path("panel.scope"), Error)) << Error.Message.toStdString();
    }
    QString Path(const char* Name) const { return Dir.filePath(QString::fromLatin1(Name)); }

    // Runs the panel program headless for two seconds on panel.scope, with Extra added after the
    // fixed arguments; stderr comes back in Err and replaces whatever an earlier call left there.
    int Run(const QStringList& Extra, QString& Err)
    {
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY the child finds no screen, so only the headless path is run.
        Env.remove(QStringLiteral("DISPLAY"));
        P.setProcessEnvironment(Env);
        P.start(QStringLiteral(PANEL_PROGRAM), QStringList{Path("panel.scope"), QStringLiteral("--headless"),
                                                           QStringLiteral("--duration"), QStringLiteral("2")}
                                                   + Extra);
        // EXPECT rather than ASSERT: a run that hangs past 60 s is reported, yet its exit status
        // and stderr are still read.
        EXPECT_TRUE(P.waitForFinished(60000));
        Err = QString::fromUtf8(P.readAllStandardError());
        // A crash gives -1, which none of the expected exit codes (0, 2 or 3) can match.
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    QTemporaryDir Dir;
    QString ClosedUrl;
};

TEST_F(PanelModbus, ValuesFromADeviceAtTheRunsAddressAreRecordedByIndicator)
{
    // The server is given register values that the checks below expect to read back as -123 for
    // level and as 123.456f for flow, whose Float32 spans two 16-bit registers from address 1.
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.Values = {QStringLiteral("h:0:FF85,42F6,E979")};
    QString Error;
    ASSERT_TRUE(Server.Start(Config, Error)) << Error.toStdString();
    QString Err;
    // The design's own address is the closed port, so a zero exit here shows that the --device
    // address was the one used.
    ASSERT_EQ(Run({QStringLiteral("--device"), QStringLiteral("plc1=") + Server.Url(), QStringLiteral("--record"),
                   Path("rec.csv")},
                  Err),
              0)
        << Err.toStdString();
    const std::optional<std::vector<TRecordingRow>> Rows = ReadRecording(Path("rec.csv"), Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    std::optional<double> Level, Flow;
    int LevelRows = 0;
    // Scans the whole recording; Level and Flow end with the last value seen for each id, and rows
    // without a value are skipped.
    for (const TRecordingRow& R : *Rows) {
        if (R.Id == u"level" && R.Value) {
            Level = R.Value;
            ++LevelRows;
        }
        if (R.Id == u"flow" && R.Value)
            Flow = R.Value;
    }
    EXPECT_EQ(Level, -123);
    // A Float32 widened to double is not exactly 123.456, so the expected value goes through the
    // same float conversion.
    EXPECT_EQ(Flow, double(123.456f));
    // Polled every 100 ms for two seconds, an unchanged value is recorded once.
    EXPECT_EQ(LevelRows, 1);
    // Two seconds of polling must have produced several reads at the server, even though only one
    // level row was written.
    EXPECT_GT(Server.Reads(), 5);
}

TEST_F(PanelModbus, ADeviceNeverReachedExitsThreeNamingIt)
{
    QString Err;
    // With no --device, plc1 keeps the design's closed address; exit 3 sets a device never reached
    // apart from the usage errors (2) below.
    EXPECT_EQ(Run({}, Err), 3) << Err.toStdString();
    EXPECT_TRUE(Err.contains(QStringLiteral("plc1"))) << Err.toStdString();
    // A bad --device is a usage error naming the option.
    EXPECT_EQ(Run({QStringLiteral("--device"), QStringLiteral("plc1=tcp://x")}, Err), 2);
    EXPECT_TRUE(Err.contains(QStringLiteral("--device"))) << Err.toStdString();
    // plc9 is not a device in the design, so mapping it is a usage error even with an address of
    // the design's own form, and the message names plc9.
    EXPECT_EQ(Run({QStringLiteral("--device"), QStringLiteral("plc9=") + ClosedUrl}, Err), 2);
    EXPECT_TRUE(Err.contains(QStringLiteral("plc9"))) << Err.toStdString();
}

// One poller, many screens: the values read go to the broker, retained, with their quality; the
// default prefix is scopebench/<design name>.
TEST_F(PanelModbus, PublishesEveryValueReadRetainedWithItsQuality)
{
    TMosquittoBroker Broker;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.Values = {QStringLiteral("h:0:FF85,42F6,E979")};
    ASSERT_TRUE(Server.Start(Config, Error)) << Error.toStdString();
    QString Err;
    // With no --publish-prefix the topics fall under scopebench/panel, the design file being
    // panel.scope.
    ASSERT_EQ(Run({QStringLiteral("--device"), QStringLiteral("plc1=") + Server.Url(), QStringLiteral("--publish"),
                   Broker.Url()},
                  Err),
              0)
        << Err.toStdString();
    // The retained messages outlive the run: a new subscriber gets them at once.
    QProcess Sub;
    // The subscriber starts only after the run has exited, so it can receive retained messages
    // alone; -v prints each topic before its payload, -C 2 stops after the two messages and -W 10
    // gives up after ten seconds.
    Sub.start(QStringLiteral("mosquitto_sub"),
              {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(Broker.Port()),
               QStringLiteral("-t"), QStringLiteral("scopebench/panel/#"), QStringLiteral("-v"), QStringLiteral("-C"),
               QStringLiteral("2"), QStringLiteral("-W"), QStringLiteral("10")});
    ASSERT_TRUE(Sub.waitForFinished(20000));
    const QString Got = QString::fromUtf8(Sub.readAllStandardOutput());
    EXPECT_TRUE(
        Got.contains(QStringLiteral("scopebench/panel/level {\"value\": -123, \"quality\": \"good\", \"time_ms\": ")))
        << Got.toStdString();
    // Only the start of the flow payload is checked, since a Float32 widened to double can carry
    // digits past 123.456.
    EXPECT_TRUE(Got.contains(QStringLiteral("scopebench/panel/flow {\"value\": 123.456"))) << Got.toStdString();
    // The device gone: the run publishes its indicators offline, with the last good value.
    Server.Kill();
    // The killed server's URL now refuses connections, so this run never reaches plc1 and ends
    // with 3; its topics go under the prefix other.
    ASSERT_EQ(Run({QStringLiteral("--device"), QStringLiteral("plc1=") + Server.Url(), QStringLiteral("--publish"),
                   Broker.Url(), QStringLiteral("--publish-prefix"), QStringLiteral("other")},
                  Err),
              3);
    // Sub is reused; without -v it prints the payload alone, so startsWith can check the JSON from
    // its first character.
    Sub.start(QStringLiteral("mosquitto_sub"),
              {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(Broker.Port()),
               QStringLiteral("-t"), QStringLiteral("other/level"), QStringLiteral("-C"), QStringLiteral("1"),
               QStringLiteral("-W"), QStringLiteral("10")});
    ASSERT_TRUE(Sub.waitForFinished(20000));
    EXPECT_TRUE(Sub.readAllStandardOutput().startsWith("{\"value\": null, \"quality\": \"offline\""));
}

}  // namespace
