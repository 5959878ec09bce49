// The Modbus source against a server that answers with garbage: random bytes, other transactions'
// ids, frames cut short, a frame of the protocol's full 260 bytes that is not what was asked, a
// length field that lies either way, and a server that accepts and closes at once. Each time the
// source must neither crash nor stall its thread, turn the device's indicators offline or bad with
// a reason, never hand on a value made of garbage, and show the true values again once the server
// answers properly. The server is the test's own (QTcpServer on 127.0.0.1 at a free port): only
// one of our own can send what no real device should.
#include "live/modbus/ModbusSource.h"

#include "live/LiveWait.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <vector>

namespace {

enum class TAnswer { Proper, RandomBytes, WrongId, CutShort, ShortData, Full260, LengthLong, LengthZero, Closes };

constexpr int RegisterBase = 4100;  // register N holds RegisterBase + N

QByteArray Word(int Value)
{
    QByteArray W(2, '\0');
    W[0] = char((Value >> 8) & 0xFF);
    W[1] = char(Value & 0xFF);
    return W;
}

// The MBAP header: transaction id, protocol 0, the length field, the unit id.
QByteArray Header(int Id, int Length, char Unit)
{
    return Word(Id) + Word(0) + Word(Length) + QByteArray(1, Unit);
}

// A server that takes Modbus TCP requests and answers them as Mode says; Proper answers a read of
// holding registers with their values.
class THostileServer : public QObject {
public:
    TAnswer Mode = TAnswer::Proper;
    int HostileAnswers = 0;  // requests answered (or connections closed) in a hostile mode
    int Accepted = 0;

    bool Listen() { return FServer.listen(QHostAddress::LocalHost, 0); }
    int Port() const { return FServer.serverPort(); }

    THostileServer()
    {
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
    }
    ~THostileServer() override
    {
        // The sockets go before the buffers they would clear on the way out.
        for (QTcpSocket* Socket : FServer.findChildren<QTcpSocket*>()) {
            Socket->disconnect(this);
            delete Socket;
        }
    }

private:
    void Accept()
    {
        while (QTcpSocket* Socket = FServer.nextPendingConnection()) {
            ++Accepted;
            QObject::connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
                FBuffers.erase(Socket);
                Socket->deleteLater();
            });
            if (Mode == TAnswer::Closes) {
                ++HostileAnswers;
                Socket->abort();
                continue;
            }
            QObject::connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { Take(Socket); });
        }
    }

    void Take(QTcpSocket* Socket)
    {
        QByteArray& Buffer = FBuffers[Socket];
        Buffer += Socket->readAll();
        // A request: the 7-byte header, then the length field's bytes less the unit id.
        while (Buffer.size() >= 7) {
            const int Length = (quint8(Buffer[4]) << 8) | quint8(Buffer[5]);
            if (Length < 1 || Length > 254) {
                Socket->abort();
                return;
            }
            if (Buffer.size() < 6 + Length)
                return;
            const QByteArray Request = Buffer.left(6 + Length);
            Buffer.remove(0, 6 + Length);
            if (Mode == TAnswer::Closes) {
                ++HostileAnswers;
                Socket->abort();
                return;
            }
            Socket->write(Answer(Request));
        }
    }

    QByteArray Answer(const QByteArray& Request)
    {
        const int Id = (quint8(Request[0]) << 8) | quint8(Request[1]);
        const char Unit = Request[6];
        const int Start = Request.size() >= 12 ? (quint8(Request[8]) << 8) | quint8(Request[9]) : 0;
        const int Count = Request.size() >= 12 ? (quint8(Request[10]) << 8) | quint8(Request[11]) : 0;
        QByteArray Data;
        for (int I = 0; I < Count; ++I)
            Data += Word(RegisterBase + Start + I);
        const QByteArray Pdu = QByteArray(1, '\x03') + QByteArray(1, char(Data.size())) + Data;
        if (Mode == TAnswer::Proper)
            return Header(Id, 1 + int(Pdu.size()), Unit) + Pdu;
        ++HostileAnswers;
        switch (Mode) {
        case TAnswer::RandomBytes: {
            QByteArray Noise(97, '\0');
            for (char& C : Noise)
                C = char(FRandom.bounded(256));
            return Noise;
        }
        case TAnswer::WrongId: return Header(Id + 1000, 1 + int(Pdu.size()), Unit) + Pdu;
        case TAnswer::CutShort: return (Header(Id, 1 + int(Pdu.size()), Unit) + Pdu).left(9);
        case TAnswer::ShortData: {
            // A complete frame whose byte count promises more data than it holds.
            const QByteArray Short = Pdu.left(Pdu.size() - 2);
            return Header(Id, 1 + int(Short.size()), Unit) + Short;
        }
        case TAnswer::Full260: {
            const QByteArray Big = QByteArray(1, '\x03') + QByteArray(1, char(250)) + QByteArray(250, '\x5A');
            return Header(Id, 1 + int(Big.size()), Unit) + Big;
        }
        case TAnswer::LengthLong: return Header(Id, 2000, Unit) + Pdu;
        case TAnswer::LengthZero: return Header(Id, 0, Unit) + Pdu;
        default: return {};
        }
    }

    QTcpServer FServer;
    std::map<QTcpSocket*, QByteArray> FBuffers;
    QRandomGenerator FRandom{37};
};

TModbusPoint Holding(int Address)
{
    TModbusPoint P;
    P.Table = TModbusTable::Holding;
    P.Address = Address;
    P.Type = TModbusType::Uint16;
    return P;
}

// What the source handed on: the last event of each indicator, and whether garbage ever became a
// good value.
struct TWatch {
    std::map<QString, TLiveEvent> Last;
    bool Armed = false;  // in a hostile phase: every good value is a fault
    int GoodInHostile = 0;

    void Attach(TValueSource& Source)
    {
        Source.OnEvent = [this](const TLiveEvent& E) {
            Last[E.Id] = E;
            if (Armed && E.Quality == TValueQuality::Good)
                ++GoodInHostile;
        };
    }
    bool All(const std::vector<QString>& Ids, bool Good) const
    {
        for (const QString& Id : Ids) {
            const auto It = Last.find(Id);
            if (It == Last.end() || (It->second.Quality == TValueQuality::Good) != Good)
                return false;
        }
        return true;
    }
};

struct TGarbageCase {
    const char* Name;
    TAnswer Mode;
};

class ModbusGarbage : public testing::TestWithParam<TGarbageCase> {};

TEST_P(ModbusGarbage, NeverTakenAndHealedOnceTheServerAnswersProperly)
{
    THostileServer Server;
    ASSERT_TRUE(Server.Listen());
    TDeviceDesign Device;
    Device.Id = QStringLiteral("plc1");
    Device.Url = QStringLiteral("modbus+tcp://127.0.0.1:%1").arg(Server.Port());
    Device.Period = 100;
    Device.Timeout = 300;
    // Registers 0, 1 and 2 in one read; a fast retry keeps the test short (the policy's own
    // intervals are the live test's and the soak's).
    std::vector<TModbusBinding> Bindings = {{QStringLiteral("a"), Holding(0), 0},
                                            {QStringLiteral("b"), Holding(1), 0},
                                            {QStringLiteral("c"), Holding(2), 0}};
    const std::vector<QString> Ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TModbusSource Source(Device, Bindings, TRetryPolicy{100, 10000, 100, 100});
    TWatch Watch;
    Watch.Attach(Source);
    QString Error;
    ASSERT_TRUE(Source.Start(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Watch.All(Ids, true); }, 5000));

    Server.Mode = GetParam().Mode;
    Watch.Armed = true;
    ASSERT_TRUE(WaitFor([&] { return Watch.All(Ids, false); }, 5000)) << "the indicators stayed good";
    // A few more rounds of garbage (reconnects, timeouts) before the server mends.
    RunEvents(800);
    EXPECT_GT(Server.HostileAnswers, 1);
    EXPECT_EQ(Watch.GoodInHostile, 0) << "garbage was taken for a value";
    for (const QString& Id : Ids) {
        const TLiveEvent& E = Watch.Last[Id];
        EXPECT_TRUE(E.Quality == TValueQuality::Offline || E.Quality == TValueQuality::Bad);
        EXPECT_FALSE(E.Reason.isEmpty()) << Id.toStdString();
        EXPECT_TRUE(E.Reason.contains(QStringLiteral("plc1"))) << E.Reason.toStdString();
    }

    Watch.Armed = false;
    Server.Mode = TAnswer::Proper;
    ASSERT_TRUE(WaitFor([&] { return Watch.All(Ids, true); }, 5000)) << "the values did not come back";
    for (std::size_t I = 0; I < Ids.size(); ++I)
        EXPECT_EQ(Watch.Last[Ids[I]].Value, double(RegisterBase + int(I)));
    Source.Stop();
}

const TGarbageCase GarbageCases[] = {
    {"RandomBytes", TAnswer::RandomBytes},    {"WrongTransactionId", TAnswer::WrongId},
    {"FrameCutShort", TAnswer::CutShort},     {"DataShorterThanItsCount", TAnswer::ShortData},
    {"Frame260Bytes", TAnswer::Full260},      {"LengthFieldTooLong", TAnswer::LengthLong},
    {"LengthFieldZero", TAnswer::LengthZero}, {"AcceptsAndCloses", TAnswer::Closes},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModbusGarbage, testing::ValuesIn(GarbageCases),
                         [](const testing::TestParamInfo<TGarbageCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
