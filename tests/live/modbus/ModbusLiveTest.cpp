// The Modbus source against a real server (pymodbus) on 127.0.0.1: every type and order, reads
// joined as planned and counted by the server, exceptions, a server killed and started again, and
// a server that accepts and never answers beside one that does.
#include "live/modbus/ModbusSource.h"

#include "live/LiveWait.h"
#include "support/ModbusServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

TModbusPoint Point(TModbusTable Table, int Address, TModbusType Type = TModbusType::Uint16,
                   TModbusOrder Order = TModbusOrder::ABCD)
{
    TModbusPoint P;
    P.Table = Table;
    P.Address = Address;
    P.Type = Type;
    P.Order = Order;
    return P;
}

TDeviceDesign Device(const TModbusServer& Server, const char* Id = "plc1", int Period = 100, int Timeout = 300)
{
    TDeviceDesign D;
    D.Id = QString::fromLatin1(Id);
    D.Url = Server.Url();
    D.Period = Period;
    D.Timeout = Timeout;
    return D;
}

// What a source handed on, by indicator.
struct TSeen {
    std::vector<TLiveEvent> Events;
    std::vector<TLinkStatus> Statuses;

    void Attach(TValueSource& Source)
    {
        Source.OnEvent = [this](const TLiveEvent& E) { Events.push_back(E); };
        Source.OnStatus = [this](const TLinkStatus& S) { Statuses.push_back(S); };
    }
    const TLiveEvent* Last(const QString& Id) const
    {
        for (auto It = Events.rbegin(); It != Events.rend(); ++It)
            if (It->Id == Id)
                return &*It;
        return nullptr;
    }
    int Values(const QString& Id) const
    {
        int Count = 0;
        for (const TLiveEvent& E : Events)
            Count += E.Id == Id && E.Value ? 1 : 0;
        return Count;
    }
    bool Has(const QString& Id, TValueQuality Q) const
    {
        const TLiveEvent* E = Last(Id);
        return E && E->Quality == Q;
    }
};

bool StartServer(TModbusServer& Server, const TModbusServer::TConfig& Config)
{
    QString Error;
    const bool Ok = Server.Start(Config, Error);
    EXPECT_TRUE(Ok) << Error.toStdString();
    return Ok;
}

// Registers as the decoding test knows them, at addresses of their own, and what each reads as.
struct TTypeCase {
    const char* Id;
    TModbusPoint Point;
    double Expected;
};

TEST(ModbusLive, EveryTypeAndOrderFromARealServer)
{
    using T = TModbusType;
    using O = TModbusOrder;
    constexpr auto H = TModbusTable::Holding;
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.Values = {QStringLiteral("h:0:FF85,FFFF"),
                     QStringLiteral("h:10:F8A4,32EB,32EB,F8A4,A4F8,EB32,EB32,A4F8"),
                     QStringLiteral("h:20:42F6,E979,E979,42F6,F642,79E9,79E9,F642"),
                     QStringLiteral("h:30:C0C8,1CD6,E631,F8A1,F8A1,E631,1CD6,C0C8"),
                     QStringLiteral("h:40:C8C0,D61C,31E6,A1F8,A1F8,31E6,D61C,C8C0"),
                     QStringLiteral("h:50:B2D0,5E00,8001"),
                     QStringLiteral("i:7:028A"),
                     QStringLiteral("c:3:1,0"),
                     QStringLiteral("d:9:1")};
    ASSERT_TRUE(StartServer(Server, Config));
    TModbusPoint Scaled = Point(TModbusTable::Input, 7, T::Int16);
    Scaled.Scale = 0.1;
    Scaled.Offset = -40;
    TModbusPoint Bit15 = Point(H, 52, T::Bool), Bit1 = Point(H, 52, T::Bool);
    Bit15.Bit = 15;
    Bit1.Bit = 1;
    const TTypeCase Cases[] = {
        {"int16", Point(H, 0, T::Int16), -123},
        {"uint16", Point(H, 1), 65535},
        {"int32.ABCD", Point(H, 10, T::Int32), -123456789},
        {"int32.CDAB", Point(H, 12, T::Int32, O::CDAB), -123456789},
        {"int32.BADC", Point(H, 14, T::Int32, O::BADC), -123456789},
        {"int32.DCBA", Point(H, 16, T::Int32, O::DCBA), -123456789},
        {"float32.ABCD", Point(H, 20, T::Float32), double(123.456f)},
        {"float32.CDAB", Point(H, 22, T::Float32, O::CDAB), double(123.456f)},
        {"float32.BADC", Point(H, 24, T::Float32, O::BADC), double(123.456f)},
        {"float32.DCBA", Point(H, 26, T::Float32, O::DCBA), double(123.456f)},
        {"float64.ABCD", Point(H, 30, T::Float64), -12345.6789},
        {"float64.CDAB", Point(H, 34, T::Float64, O::CDAB), -12345.6789},
        {"float64.BADC", Point(H, 40, T::Float64, O::BADC), -12345.6789},
        {"float64.DCBA", Point(H, 44, T::Float64, O::DCBA), -12345.6789},
        {"uint32", Point(H, 50, T::Uint32), 3000000000.0},
        {"bit15", Bit15, 1},
        {"bit1", Bit1, 0},
        {"scaled", Scaled, 25},
        {"coil.on", Point(TModbusTable::Coil, 3, T::Bool), 1},
        {"coil.off", Point(TModbusTable::Coil, 4, T::Bool), 0},
        {"discrete", Point(TModbusTable::Discrete, 9, T::Bool), 1},
    };
    std::vector<TModbusBinding> Bindings;
    for (const TTypeCase& C : Cases)
        Bindings.push_back({QString::fromLatin1(C.Id), C.Point, 0});
    TModbusSource Source(Device(Server), Bindings);
    TSeen Seen;
    Seen.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] {
        for (const TTypeCase& C : Cases)
            if (Seen.Values(QString::fromLatin1(C.Id)) == 0)
                return false;
        return true;
    }));
    for (const TTypeCase& C : Cases) {
        const TLiveEvent* E = Seen.Last(QString::fromLatin1(C.Id));
        ASSERT_TRUE(E && E->Value) << C.Id;
        EXPECT_DOUBLE_EQ(*E->Value, C.Expected) << C.Id;
        EXPECT_EQ(E->Quality, TValueQuality::Good) << C.Id;
        EXPECT_GT(E->WallMs, 0) << C.Id;
    }
    EXPECT_TRUE(Source.Reached());
    EXPECT_EQ(Seen.Statuses.back().State, TLinkState::Connected);
}

// Registers within the gap are one read, others apart; the server counts every read it serves,
// and a cycle never starts before its period.
TEST(ModbusLive, ReadsAreJoinedAsPlannedAndNeverMoreOftenThanThePeriod)
{
    TModbusServer Server;
    ASSERT_TRUE(StartServer(Server, {}));
    constexpr auto H = TModbusTable::Holding;
    const std::vector<TModbusBinding> Bindings{{QStringLiteral("a"), Point(H, 0), 0},
                                               {QStringLiteral("b"), Point(H, 2, TModbusType::Float32), 0},
                                               {QStringLiteral("c"), Point(H, 20), 0},
                                               {QStringLiteral("d"), Point(TModbusTable::Coil, 0), 0}};
    TDeviceDesign D = Device(Server);
    D.Gap = 1;  // a and b joined across register 1; c too far; the coil in a read of its own
    D.Period = 200;
    TModbusSource Source(D, Bindings);
    TSeen Seen;
    Seen.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error));
    ASSERT_EQ(Source.Reads().size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return Seen.Values(QStringLiteral("d")) > 0; }));
    const int First = Server.Reads();
    const QStringList Log = Server.ReadLog();
    EXPECT_TRUE(Log.contains(QStringLiteral("h 0 4"))) << Log.join(u';').toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("h 20 1")));
    EXPECT_TRUE(Log.contains(QStringLiteral("c 0 1")));
    RunEvents(1000);
    const int Cycles = (Server.Reads() - First) / 3;
    // About five periods passed: never more cycles than periods, and polling went on.
    EXPECT_LE(Cycles, 6);
    EXPECT_GE(Cycles, 3);
    // Unchanged values are not handed on again.
    EXPECT_EQ(Seen.Values(QStringLiteral("a")), 1);
    ASSERT_TRUE(Server.Set('h', 0, {7}));
    ASSERT_TRUE(WaitFor([&] { return Seen.Values(QStringLiteral("a")) == 2; }));
    EXPECT_EQ(*Seen.Last(QStringLiteral("a"))->Value, 7);
    EXPECT_EQ(Seen.Values(QStringLiteral("b")), 1);
}

// A joined read refused is asked point by point: only the refused indicator goes bad, naming the
// exception, the device and the address; a NaN is bad too.
TEST(ModbusLive, AnExceptionMakesExactlyTheRefusedIndicatorsBad)
{
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.Refused = {QStringLiteral("h:5")};
    Config.Values = {QStringLiteral("h:4:0004,0005,0006"), QStringLiteral("h:8:7FC0,0000")};
    ASSERT_TRUE(StartServer(Server, Config));
    constexpr auto H = TModbusTable::Holding;
    const std::vector<TModbusBinding> Bindings{{QStringLiteral("r4"), Point(H, 4), 0},
                                               {QStringLiteral("r5"), Point(H, 5), 0},
                                               {QStringLiteral("r6"), Point(H, 6), 0},
                                               {QStringLiteral("nan"), Point(H, 8, TModbusType::Float32), 0}};
    TModbusSource Source(Device(Server), Bindings);
    TSeen Seen;
    Seen.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error));
    ASSERT_TRUE(WaitFor([&] {
        return Seen.Has(QStringLiteral("r4"), TValueQuality::Good)
            && Seen.Has(QStringLiteral("r6"), TValueQuality::Good) && Seen.Has(QStringLiteral("r5"), TValueQuality::Bad)
            && Seen.Has(QStringLiteral("nan"), TValueQuality::Bad);
    }));
    EXPECT_EQ(*Seen.Last(QStringLiteral("r4"))->Value, 4);
    EXPECT_EQ(*Seen.Last(QStringLiteral("r6"))->Value, 6);
    const QString Reason = Seen.Last(QStringLiteral("r5"))->Reason;
    EXPECT_TRUE(Reason.contains(QStringLiteral("недопустимый адрес данных"))) << Reason.toStdString();
    EXPECT_TRUE(Reason.contains(QStringLiteral("plc1"))) << Reason.toStdString();
    EXPECT_TRUE(Reason.contains(QStringLiteral("адрес 5"))) << Reason.toStdString();
    EXPECT_TRUE(Seen.Last(QStringLiteral("nan"))->Reason.contains(QStringLiteral("NaN")));
    // From then on the split reads stand: the next cycles ask no joined read again.
    const int Before = Server.Reads();
    RunEvents(350);
    for (const QString& Read : Server.ReadLog().mid(Before))
        EXPECT_NE(Read, QStringLiteral("h 4 8"));
    EXPECT_EQ(Seen.Values(QStringLiteral("r4")), 1);
}

// Killed: every indicator offline, the status says so; started again: values back (the first
// one handed on though it did not change) within a period and the retry interval.
TEST(ModbusLive, AServerKilledAndStartedAgainHeals)
{
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.Values = {QStringLiteral("h:0:002A")};
    ASSERT_TRUE(StartServer(Server, Config));
    TModbusSource Source(Device(Server), {{QStringLiteral("v"), Point(TModbusTable::Holding, 0), 0}});
    TSeen Seen;
    Seen.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error));
    ASSERT_TRUE(WaitFor([&] { return Seen.Has(QStringLiteral("v"), TValueQuality::Good); }));
    Server.Kill();
    ASSERT_TRUE(WaitFor([&] { return Seen.Has(QStringLiteral("v"), TValueQuality::Offline); }, 3000));
    EXPECT_TRUE(Seen.Last(QStringLiteral("v"))->Reason.contains(QStringLiteral("plc1")));
    EXPECT_EQ(Seen.Statuses.back().State, TLinkState::Lost);
    RunEvents(1500);  // a failed attempt or two meanwhile
    ASSERT_TRUE(Server.Restart(Error)) << Error.toStdString();
    QElapsedTimer Back;
    Back.start();
    ASSERT_TRUE(WaitFor([&] { return Seen.Has(QStringLiteral("v"), TValueQuality::Good); }, 5000));
    EXPECT_LE(Back.elapsed(), 100 + 1000 + 900);  // a period and the retry interval, with room for a busy machine
    EXPECT_EQ(*Seen.Last(QStringLiteral("v"))->Value, 42);
    EXPECT_EQ(Seen.Values(QStringLiteral("v")), 2);
    EXPECT_EQ(Seen.Statuses.back().State, TLinkState::Connected);
}

// One device accepts and never answers: its indicators go offline after its timeout; the other
// device's values keep coming at its own pace meanwhile.
TEST(ModbusLive, ASilentDeviceGoesOfflineAndNeverDelaysAnother)
{
    TModbusServer Silent, Live;
    TModbusServer::TConfig Quiet;
    Quiet.Silent = true;
    ASSERT_TRUE(StartServer(Silent, Quiet));
    ASSERT_TRUE(StartServer(Live, {}));
    TModbusSource Stalled(Device(Silent, "stalled", 100, 2000),
                          {{QStringLiteral("s"), Point(TModbusTable::Holding, 0), 0}});
    TModbusSource Running(Device(Live, "running", 100, 400),
                          {{QStringLiteral("r"), Point(TModbusTable::Holding, 0), 0}});
    TSeen SeenStalled, SeenRunning;
    SeenStalled.Attach(Stalled);
    SeenRunning.Attach(Running);
    QString Error;
    ASSERT_TRUE(Stalled.Start(Error));
    ASSERT_TRUE(Running.Start(Error));
    ASSERT_TRUE(WaitFor([&] { return SeenRunning.Has(QStringLiteral("r"), TValueQuality::Good); }));
    ASSERT_TRUE(WaitFor([&] { return Stalled.RequestsSent() > 0; }));
    EXPECT_TRUE(Stalled.Reached());  // it accepted the connection
    // While the silent device times out and reconnects, the other's changes arrive in a period or two.
    for (int I = 1; I <= 5; ++I) {
        ASSERT_TRUE(Live.Set('h', 0, {quint16(I)}));
        QElapsedTimer Took;
        Took.start();
        ASSERT_TRUE(WaitFor([&] {
            const TLiveEvent* E = SeenRunning.Last(QStringLiteral("r"));
            return E && E->Value && *E->Value == I;
        }));
        // Far below the silent device's timeout, which a shared wait would add.
        EXPECT_LE(Took.elapsed(), 1000) << I;
    }
    ASSERT_TRUE(WaitFor([&] {
        return SeenStalled.Has(QStringLiteral("s"), TValueQuality::Offline)
            && SeenStalled.Last(QStringLiteral("s"))->Reason.contains(QStringLiteral("нет ответа за 2000 мс"));
    }));
}

// RTU over a pair of pseudo-terminals joined by socat: the server on one end, the source on the other.
TEST(ModbusLive, RtuThroughAPseudoTerminalPair)
{
    const QString Socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (Socat.isEmpty())
        GTEST_SKIP() << "socat is not installed";
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Ours = Dir.filePath(QStringLiteral("ours")), Theirs = Dir.filePath(QStringLiteral("theirs"));
    QProcess Pair;
    Pair.start(Socat, {QStringLiteral("pty,raw,echo=0,link=") + Ours, QStringLiteral("pty,raw,echo=0,link=") + Theirs});
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Ours) && QFileInfo::exists(Theirs); }, 5000));
    TModbusServer Server;
    TModbusServer::TConfig Config;
    Config.SerialPath = Theirs;
    Config.Values = {QStringLiteral("h:0:F8A4,32EB"), QStringLiteral("c:5:1")};
    ASSERT_TRUE(StartServer(Server, Config));
    TDeviceDesign D;
    D.Id = QStringLiteral("meter");
    D.Url = QStringLiteral("modbus+rtu://") + Ours + QStringLiteral("?baud=19200&parity=N&data=8&stop=1");
    D.Period = 100;
    TModbusSource Source(D, {{QStringLiteral("v"), Point(TModbusTable::Holding, 0, TModbusType::Int32), 0},
                             {QStringLiteral("c"), Point(TModbusTable::Coil, 5, TModbusType::Bool), 0}});
    TSeen Seen;
    Seen.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error)) << Error.toStdString();
    EXPECT_EQ(Source.Name(), Ours);
    ASSERT_TRUE(WaitFor([&] { return Seen.Values(QStringLiteral("v")) > 0 && Seen.Values(QStringLiteral("c")) > 0; }));
    EXPECT_EQ(*Seen.Last(QStringLiteral("v"))->Value, -123456789);
    EXPECT_EQ(*Seen.Last(QStringLiteral("c"))->Value, 1);
    Source.Stop();
    Server.Kill();
    Pair.kill();
    Pair.waitForFinished(5000);
}

}  // namespace
