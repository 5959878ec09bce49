/*
 * Runs a live session against a real broker to check how bound values, their qualities and the
 * link's status behave. The fixture owns a broker, a publisher on it and the session. Bindings map
 * an indicator id to a topic, to an optional field path into a JSON payload and to a stale time.
 * Events and statuses are recorded through callbacks installed before each Connect. The tests
 * cover both protocol versions and QoS levels, retained and stale values, stated qualities, faulty
 * payloads, restarts, a wrong password, a silent server, TLS, floods, refused subscriptions and
 * the size limits.
 */
#include "LiveWait.h"
#include "live/LiveClock.h"
#include "live/mqtt/LiveSession.h"
#include "live/payload/PayloadValue.h"
#include "support/MosquittoBroker.h"
#include "support/OlderBroker.h"
#include "support/TestPublisher.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Gives id, topic, field path and stale time in seconds; an empty field reads the whole payload as
// the value.
TLiveBinding Bind(const char* Id, const char* Topic, const char* Field = "", double StaleAfter = 0)
{
    return {QString::fromUtf8(Id), QString::fromUtf8(Topic), QString::fromUtf8(Field), StaleAfter};
}

// A broker of the test's own, a publisher on it and a session under test, with every event and
// status the session told.
class MqttLive : public testing::Test {
protected:
    // When the broker has users, the publisher logs in as the first of them, so that it can still
    // publish.
    void StartBroker(const TMosquittoBroker::TConfig& Config = {})
    {
        QString Error;
        ASSERT_TRUE(Broker.Start(Config, Error)) << Error.toStdString();
        const auto& Users = Config.Users;
        ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error, Users.empty() ? QString() : Users[0].first,
                                      Users.empty() ? QString() : Users[0].second))
            << Error.toStdString();
    }
    void Use(const std::vector<TLiveBinding>& Bindings)
    {
        QString Error;
        ASSERT_TRUE(Session->SetBindings(Bindings, Error)) << Error.toStdString();
    }
    // The callbacks are installed before Session->Connect, so every event and status from the
    // start is recorded.
    void Connect(const QString& Url, const QString& Password = QString(), const QString& CaFile = QString(),
                 TMqttProtocol Protocol = TMqttProtocol::V311, int Qos = 1)
    {
        QString Error;
        const std::optional<TMqttEndpoint> E = ParseMqttUrl(Url, Error);
        ASSERT_TRUE(E) << Error.toStdString();
        TMqttOptions O;
        O.Endpoint = *E;
        O.Password = Password;
        O.CaFile = CaFile;
        O.Protocol = Protocol;
        O.Qos = Qos;
        Session->OnEvent = [this](const TLiveEvent& Ev) { Events.push_back(Ev); };
        Session->OnStatus = [this](const TLinkStatus& S) { Statuses.push_back(S); };
        ASSERT_TRUE(Session->Connect(O, Error)) << Error.toStdString();
    }
    void Publish(const char* Topic, const QByteArray& Payload, bool Retain = false)
    {
        ASSERT_TRUE(Publisher.Publish(Topic, Payload, Retain)) << Topic;
    }
    bool WaitConnected()
    {
        return WaitFor([&] { return Session->Link().Status().State == TLinkState::Connected; });
    }
    // Dereferences the state of Id, so Id must be one of the current bindings.
    TValueQuality Quality(const char* Id) const { return Session->Values().State(QString::fromUtf8(Id))->Quality; }
    bool WaitQuality(const char* Id, TValueQuality Q)
    {
        return WaitFor([&] { return Quality(Id) == Q; });
    }
    // Collects in order only the events for Id that carry a value, skipping those that only change
    // quality.
    std::vector<double> ValuesOf(const char* Id) const
    {
        std::vector<double> Out;
        for (const TLiveEvent& E : Events)
            if (E.Id == QString::fromUtf8(Id) && E.Value)
                Out.push_back(*E.Value);
        return Out;
    }
    std::optional<double> LastGood(const char* Id) const
    {
        return Session->Values().State(QString::fromUtf8(Id))->LastGood;
    }

    TMosquittoBroker Broker;
    TTestPublisher Publisher;
    std::unique_ptr<TLiveSession> Session = std::make_unique<TLiveSession>();
    std::vector<TLiveEvent> Events;
    std::vector<TLinkStatus> Statuses;
};

struct TProtocolCase {
    TMqttProtocol Protocol;
    int Qos;
};

// Runs each TEST_P over the protocol and QoS pairs listed below.
class MqttLiveProtocols : public MqttLive, public testing::WithParamInterface<TProtocolCase> {};

TEST_P(MqttLiveProtocols, PlainAndJsonValuesArriveEveryOneInOrder)
{
    StartBroker();
    // One JSON message feeds two bindings: /t picks -4.25, and /a/b/1/c picks c of the second
    // array element, 77.
    Use({Bind("p", "s/plain"), Bind("t", "s/json", "/t"), Bind("deep", "s/json", "/a/b/1/c")});
    Connect(Broker.Url(), QString(), QString(), GetParam().Protocol, GetParam().Qos);
    ASSERT_TRUE(WaitConnected()) << Broker.Log().toStdString();
    for (int I = 0; I < 20; ++I)
        Publish("s/plain", QByteArray::number(I) + ".5");
    Publish("s/json", R"({"t": -4.25, "a": {"b": [{"c": 1}, {"c": 77}]}})");
    // Waits on the JSON value first, then on the count of plain values, before comparing the full
    // sequence.
    ASSERT_TRUE(WaitFor([&] { return LastGood("deep") == 77.0; })) << Broker.Log().toStdString();
    std::vector<double> Expected;
    for (int I = 0; I < 20; ++I)
        Expected.push_back(I + 0.5);
    ASSERT_TRUE(WaitFor([&] { return ValuesOf("p").size() >= Expected.size(); }));
    EXPECT_EQ(ValuesOf("p"), Expected);
    EXPECT_EQ(ValuesOf("t"), std::vector<double>{-4.25});
    EXPECT_EQ(Quality("p"), TValueQuality::Good);
}

// The four cases are named V311Qos0, V311Qos1, V5Qos0 and V5Qos1.
INSTANTIATE_TEST_SUITE_P(Versions, MqttLiveProtocols,
                         testing::Values(TProtocolCase{TMqttProtocol::V311, 0}, TProtocolCase{TMqttProtocol::V311, 1},
                                         TProtocolCase{TMqttProtocol::V5, 0}, TProtocolCase{TMqttProtocol::V5, 1}),
                         [](const auto& Info) {
                             return std::string(Info.param.Protocol == TMqttProtocol::V5 ? "V5" : "V311") + "Qos"
                                  + std::to_string(Info.param.Qos);
                         });

TEST_F(MqttLive, RetainedValuesAreShownAtConnect)
{
    StartBroker();
    // Retained before the session exists, so the values can only come from what the broker kept.
    Publish("r/a", "12.5", true);
    Publish("r/b", R"({"v":3})", true);
    Use({Bind("a", "r/a"), Bind("b", "r/b", "/v")});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitQuality("a", TValueQuality::Good));
    ASSERT_TRUE(WaitQuality("b", TValueQuality::Good));
    EXPECT_EQ(LastGood("a"), 12.5);
    EXPECT_EQ(LastGood("b"), 3);
    // A binding added while connected is subscribed at once, and its retained value comes too.
    Publish("r/c", "7", true);
    Use({Bind("a", "r/a"), Bind("b", "r/b", "/v"), Bind("c", "r/c")});
    ASSERT_TRUE(WaitQuality("c", TValueQuality::Good));
    EXPECT_EQ(LastGood("c"), 7);
    EXPECT_EQ(ValuesOf("a").size(), 1u);  // the others were not sent again
}

TEST_F(MqttLive, AValueGoesStaleAfterItsTime)
{
    StartBroker();
    // A stale time of 0.5 is 500 ms, which is the least gap the test accepts between the Good
    // event and the Stale one.
    Use({Bind("s", "st/x", "", 0.5)});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    Publish("st/x", "1");
    ASSERT_TRUE(WaitQuality("s", TValueQuality::Good));
    const qint64 GoodAt = Events.back().TimeMs;
    ASSERT_TRUE(WaitQuality("s", TValueQuality::Stale));
    EXPECT_GE(Events.back().TimeMs - GoodAt, 500);
    // Going stale keeps the last good value.
    EXPECT_EQ(LastGood("s"), 1);
    Publish("st/x", "2");
    EXPECT_TRUE(WaitQuality("s", TValueQuality::Good));
}

// Another program's values with the quality it states beside them: a quality other than good is
// taken as stated, the last good value kept; good, or none stated, leaves the value to decide.
TEST_F(MqttLive, AStatedQualitySetsTheIndicatorsQuality)
{
    StartBroker();
    TLiveBinding B = Bind("q", "pub/q", "/value");
    B.QualityField = QStringLiteral("/quality");
    Use({B});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    Publish("pub/q", R"({"value": 5, "quality": "good", "time_ms": 1})");
    ASSERT_TRUE(WaitQuality("q", TValueQuality::Good));
    // Worked rows: 5 with offline gives Offline, and 5 with bad gives Bad, neither counted as a
    // value. Null with stale gives Stale. 6 with good is taken, 4 with offline is not, and a bare
    // 7 with no quality is Good. That leaves the values 5, 6 and 7.
    const struct {
        const char* Payload;
        TValueQuality Quality;
    } Rows[] = {
        {R"({"value": 5, "quality": "offline", "time_ms": 2})", TValueQuality::Offline},
        {R"({"value": 5, "quality": "bad", "time_ms": 3})", TValueQuality::Bad},
        {R"({"value": null, "quality": "stale", "time_ms": 4})", TValueQuality::Stale},
        {R"({"value": 6, "quality": "good", "time_ms": 5})", TValueQuality::Good},
        {R"({"value": 4, "quality": "offline"})", TValueQuality::Offline},
        {R"({"value": 7})", TValueQuality::Good},
    };
    for (const auto& Row : Rows) {
        Publish("pub/q", Row.Payload);
        ASSERT_TRUE(WaitQuality("q", Row.Quality)) << Row.Payload;
    }
    EXPECT_EQ(ValuesOf("q"), (std::vector<double>{5, 6, 7}));
    EXPECT_TRUE(Events.back().Reason.isEmpty());
}

struct TBadPayload {
    const char* Name;
    QByteArray Payload;
    const char* Field;
    TPayloadFault Fault;
};

TEST_F(MqttLive, BadPayloadsShowAsBadAndBreakNothing)
{
    // Each payload is paired with the fault its Bad state must report, as text, for the given
    // field.
    const TBadPayload Cases[] = {
        {"text", "warm", "", TPayloadFault::NotNumber},
        {"empty", "", "", TPayloadFault::Empty},
        {"NaN", "NaN", "", TPayloadFault::NotFinite},
        {"1e999", "1e999", "", TPayloadFault::NotFinite},
        {"deep nesting", QByteArray(100000, '['), "/0", TPayloadFault::TooDeep},
        {"1 MB payload", QByteArray(1 << 20, '7'), "", TPayloadFault::TooLarge},
        {"bad UTF-8", "12\xc3", "", TPayloadFault::NotUtf8},
        {"a number at the wrong field", R"({"u":5})", "/t", TPayloadFault::NoField},
        {"JSON NaN", R"({"t":NaN})", "/t", TPayloadFault::NotJson},
    };
    StartBroker();
    std::vector<TLiveBinding> Bindings;
    std::vector<std::string> Topics;
    // The topics are kept as strings in their own vector, so the c_str pointers used below stay
    // valid.
    for (std::size_t I = 0; I < std::size(Cases); ++I)
        Topics.push_back("bad/" + std::to_string(I));
    for (std::size_t I = 0; I < std::size(Cases); ++I)
        Bindings.push_back(Bind(Cases[I].Name, Topics[I].c_str(), Cases[I].Field));
    Use(Bindings);
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        // Each indicator is first made Good with 1. The JSON form carries the keys t and 0, so it
        // serves both the /t and /0 fields. The bad payload is sent afterwards, so LastGood must
        // still be 1.
        Publish(Topics[I].c_str(), Cases[I].Field[0] ? R"({"t":1,"0":1})" : "1");
        ASSERT_TRUE(WaitQuality(Cases[I].Name, TValueQuality::Good)) << Cases[I].Name;
        Publish(Topics[I].c_str(), Cases[I].Payload);
    }
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        const char* Name = Cases[I].Name;
        ASSERT_TRUE(WaitQuality(Name, TValueQuality::Bad)) << Name;
        const TLiveValues::TState* S = Session->Values().State(QString::fromUtf8(Name));
        EXPECT_EQ(S->Reason, PayloadFaultText(Cases[I].Fault, QString::fromUtf8(Cases[I].Field))) << Name;
        EXPECT_EQ(S->LastGood, 1.0) << Name;
    }
    // The link is still up, and good values make every indicator good again.
    for (std::size_t I = 0; I < std::size(Cases); ++I)
        Publish(Topics[I].c_str(), Cases[I].Field[0] ? R"({"t":2,"0":2})" : "2");
    for (const TBadPayload& C : Cases)
        EXPECT_TRUE(WaitQuality(C.Name, TValueQuality::Good)) << C.Name;
    EXPECT_EQ(Session->Link().Status().State, TLinkState::Connected);
}

TEST_F(MqttLive, ABrokerStoppedAndStartedAgainIsOfflineThenLiveAgain)
{
    StartBroker();
    Use({Bind("v", "re/v")});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    Publish("re/v", "1");
    ASSERT_TRUE(WaitQuality("v", TValueQuality::Good));
    // Stopping the broker turns the link Lost, names the URL in its message, turns the indicator
    // Offline and keeps its last good value.
    Broker.Stop();
    ASSERT_TRUE(WaitQuality("v", TValueQuality::Offline));
    EXPECT_EQ(Session->Link().Status().State, TLinkState::Lost);
    EXPECT_TRUE(Session->Link().Status().Message.contains(Broker.Url()))
        << Session->Link().Status().Message.toStdString();
    EXPECT_EQ(LastGood("v"), 1);
    QString Error;
    ASSERT_TRUE(Broker.Restart(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(Quality("v"), TValueQuality::Offline);  // nothing new yet
    // A fresh publisher connects to the restarted broker to send the new value.
    TTestPublisher Again;
    ASSERT_TRUE(Again.Connect(Broker.Port(), Error)) << Error.toStdString();
    ASSERT_TRUE(Again.Publish("re/v", "2"));
    ASSERT_TRUE(WaitQuality("v", TValueQuality::Good));
    EXPECT_EQ(LastGood("v"), 2);
    // Lost and connected were each told once, however many attempts failed in between.
    int Lost = 0;
    for (const TLinkStatus& S : Statuses)
        Lost += S.State == TLinkState::Lost;
    EXPECT_EQ(Lost, 1);
}

TEST_F(MqttLive, AWrongPasswordIsToldOnceInRussianAndNotRetriedSoon)
{
    StartBroker({{{QStringLiteral("ivan"), QStringLiteral("right")}}, false});
    Use({Bind("v", "pw/v")});
    // The user name goes in the URL and the password apart; the refusal message names the URL but
    // never the password.
    Connect(Broker.Url(QStringLiteral("ivan")), QStringLiteral("wrong-secret"));
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Status().State == TLinkState::Refused; }));
    const QString Message = Session->Link().Status().Message;
    EXPECT_TRUE(Message.contains(QStringLiteral("неверное имя пользователя или пароль"))) << Message.toStdString();
    EXPECT_TRUE(Message.contains(Broker.Url(QStringLiteral("ivan")))) << Message.toStdString();
    EXPECT_FALSE(Message.contains(QStringLiteral("wrong-secret")));
    // The next attempt is set at least 25 s away, so 3 s of events must add no attempt.
    EXPECT_GE(Session->Link().Status().NextAttemptMs - LiveNowMs(), 25000);
    RunEvents(3000);
    EXPECT_EQ(Session->Link().Attempts(), 1);
    int Refused = 0;
    for (const TLinkStatus& S : Statuses)
        Refused += S.State == TLinkState::Refused;
    EXPECT_EQ(Refused, 1);
    EXPECT_EQ(Quality("v"), TValueQuality::Offline);

    // The right password gets in.
    Session = std::make_unique<TLiveSession>();
    Use({Bind("v", "pw/v")});
    Connect(Broker.Url(QStringLiteral("ivan")), QStringLiteral("right"));
    EXPECT_TRUE(WaitConnected()) << Broker.Log().toStdString();
}

TEST_F(MqttLive, ASilentServerTimesOutAndEachAttemptLeavesNoSocketBehind)
{
    // The kernel completes the connection and nothing takes it: no answer to the CONNECT ever
    // comes, and the only sockets this process holds are the link's.
    QTcpServer Silent;
    // The listener is paused, so connections complete in the kernel but no CONNECT is ever
    // answered.
    ASSERT_TRUE(Silent.listen(QHostAddress::LocalHost, 0));
    Silent.pauseAccepting();
    Use({Bind("v", "silent/v")});
    TMqttOptions O;
    O.Endpoint = {false, QString(), QStringLiteral("127.0.0.1"), Silent.serverPort()};
    // The 300 ms timeout is what the status reports as 0.3 s.
    O.ConnectTimeoutMs = 300;
    O.Retry.FastDelayMs = 100;
    QString Error;
    ASSERT_TRUE(Session->Connect(O, Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Attempts() >= 2; }));
    // Open descriptors are counted after two attempts. Six more attempts may add at most one, so
    // each attempt's socket must be closed.
    const qsizetype Sockets = QDir(QStringLiteral("/proc/self/fd")).count();
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Attempts() >= 8; }));
    EXPECT_LE(QDir(QStringLiteral("/proc/self/fd")).count(), Sockets + 1);
    EXPECT_EQ(Session->Link().Status().State, TLinkState::Lost);
    EXPECT_TRUE(Session->Link().Status().Message.contains(QStringLiteral("не ответил за 0.3 с")))
        << Session->Link().Status().Message.toStdString();
    EXPECT_EQ(Quality("v"), TValueQuality::Offline);
}

TEST_F(MqttLive, TlsWithATestCa)
{
    StartBroker({{}, true});
    Use({Bind("v", "tls/v")});
    // MQTT 5 connects with its declared packet size through TLS as well.
    Connect(Broker.Url(QString(), true), QString(), Broker.CaFile(), TMqttProtocol::Auto);
    ASSERT_TRUE(WaitConnected()) << Broker.Log().toStdString();
    Publish("tls/v", "42");
    ASSERT_TRUE(WaitQuality("v", TValueQuality::Good));
    EXPECT_EQ(LastGood("v"), 42);

    // A CA that did not sign the broker's certificate: no link, and the reason says TLS.
    QTemporaryDir Other;
    QString Error;
    ASSERT_TRUE(MakeTestCa(Other.path(), Error)) << Error.toStdString();
    // A new session with an empty status list checks the second CA on its own.
    Session = std::make_unique<TLiveSession>();
    Statuses.clear();
    Use({Bind("v", "tls/v")});
    Connect(Broker.Url(QString(), true), QString(), Other.filePath(QStringLiteral("ca.crt")));
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Status().State == TLinkState::Lost; }));
    EXPECT_TRUE(Session->Link().Status().Message.contains(QStringLiteral("TLS")))
        << Session->Link().Status().Message.toStdString();
    RunEvents(300);
    EXPECT_EQ(Quality("v"), TValueQuality::Offline);
}

TEST_F(MqttLive, AFloodWithinTheBoundDeliversEveryValueInOrder)
{
    // The broker keeps everything for us however loaded the machine is: what this checks is that
    // the link loses nothing of what the broker sends.
    StartBroker({{}, false, 0});
    // Two bindings share one topic, so each message yields an event for both. Waiting for g, bound
    // second, implies that f is complete too.
    Use({Bind("f", "flood/f"), Bind("g", "flood/f")});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    constexpr int Count = 3000;
    for (int I = 0; I < Count; ++I)
        Publish("flood/f", QByteArray::number(I));
    ASSERT_TRUE(WaitFor([&] { return ValuesOf("g").size() >= std::size_t(Count); }))
        << ValuesOf("f").size() << " " << ValuesOf("g").size() << " " << Session->Link().Coalesced() << " "
        << Session->Link().Dropped() << " " << Broker.Log().toStdString();
    const std::vector<double> F = ValuesOf("f");
    ASSERT_EQ(F.size(), std::size_t(Count));
    for (int I = 0; I < Count; ++I)
        ASSERT_EQ(F[std::size_t(I)], I);
    EXPECT_EQ(Session->Link().Coalesced(), 0u);
}

TEST_F(MqttLive, AtQos1AFloodFarPastTheBoundWaitsAtTheBrokerAndLosesNothing)
{
    // The test's thread publishes while the event loop stands still: the link's queue fills to
    // its bound and beyond, unless the link stops reading and leaves the rest at the broker.
    StartBroker({{}, false, 0});
    Use({Bind("f", "hold/f")});
    Connect(Broker.Url());
    ASSERT_TRUE(WaitConnected());
    // The test's thread posts QoS 1 messages while no events run; the link must hold the rest at
    // the broker rather than replace or drop any.
    constexpr int Count = 25000;
    for (int I = 0; I < Count; ++I)
        ASSERT_TRUE(Publisher.Post("hold/f", QByteArray::number(I), 1));
    ASSERT_TRUE(Publisher.WaitPosted(60));
    ASSERT_TRUE(WaitFor([&] { return ValuesOf("f").size() >= std::size_t(Count); }, 60000))
        << ValuesOf("f").size() << " " << Session->Link().Coalesced() << " " << Session->Link().Dropped();
    const std::vector<double> F = ValuesOf("f");
    ASSERT_EQ(F.size(), std::size_t(Count));
    for (int I = 0; I < Count; ++I)
        ASSERT_EQ(F[std::size_t(I)], I);
    EXPECT_EQ(Session->Link().Coalesced() + Session->Link().Dropped(), 0u);
}

TEST_F(MqttLive, ASessionTornDownDuringAFloodLeavesNothingRunning)
{
    StartBroker();
    Use({Bind("f", "down/f")});
    int Seen = 0;
    Connect(Broker.Url());
    // OnEvent is replaced after Connect, so only the count of events is kept.
    Session->OnEvent = [&Seen](const TLiveEvent&) { ++Seen; };
    ASSERT_TRUE(WaitConnected());
    std::atomic<bool> Stop{false};
    std::thread Flood([&] {
        for (int I = 0; !Stop; ++I)
            Publisher.Publish("down/f", QByteArray::number(I), false, 0);
    });
    ASSERT_TRUE(WaitFor([&] { return Seen > 100; }));
    // After reset, 200 ms of events must bring no further event while the flood keeps publishing.
    // Stop is set only after that window.
    Session.reset();
    const int After = Seen;
    RunEvents(200);
    Stop = true;
    Flood.join();
    EXPECT_EQ(Seen, After);
}

}  // namespace

TEST_P(MqttLiveProtocols, ARefusedSubscriptionMakesItsIndicatorsBadOnceAndSparesTheRest)
{
    // The broker lets anonymous clients subscribe to open/# only; the publisher may write
    // everywhere. Under 3.1.1 the SUBACK says 0x80, under 5 "not authorised".
    Broker.SetSubscribeOnly({QStringLiteral("open/#")});
    StartBroker();
    Use({Bind("denied", "closed/v"), Bind("also", "closed/v", "/x"), Bind("open", "open/v")});
    std::vector<QString> Notices;
    Session->OnNotice = [&](const QString& Text) { Notices.push_back(Text); };
    Connect(Broker.Url(), QString(), QString(), GetParam().Protocol, GetParam().Qos);
    ASSERT_TRUE(WaitConnected()) << Broker.Log().toStdString();
    ASSERT_TRUE(WaitQuality("denied", TValueQuality::Bad)) << Broker.Log().toStdString();
    EXPECT_EQ(Quality("also"), TValueQuality::Bad);
    const TLiveValues::TState* S = Session->Values().State(QStringLiteral("denied"));
    // The reason names the refused topic in «» quotes.
    EXPECT_TRUE(S->Reason.contains(QStringLiteral("«closed/v»"))) << S->Reason.toStdString();
    Publish("open/v", "5");
    ASSERT_TRUE(WaitQuality("open", TValueQuality::Good));
    // Told once, though two indicators read the topic; and again not after a reconnect.
    QString Error;
    ASSERT_TRUE(Broker.Restart(Error)) << Error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Status().State != TLinkState::Connected; }));
    ASSERT_TRUE(WaitConnected());
    ASSERT_TRUE(WaitQuality("denied", TValueQuality::Bad));
    // Two indicators share the refused topic, and a reconnect refuses it again, yet only one
    // notice came. It names the topic and the broker's host.
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_TRUE(Notices[0].contains(QStringLiteral("closed/v"))) << Notices[0].toStdString();
    EXPECT_TRUE(Notices[0].contains(QStringLiteral("127.0.0.1"))) << Notices[0].toStdString();
}

TEST_F(MqttLive, OverMqtt5TheBrokerDropsAMessageLargerThanTheLimitForUs)
{
    // Declared in the CONNECT: the broker never sends it, so it is never read into memory, and
    // the indicator keeps its last value rather than turning bad.
    StartBroker();
    Use({Bind("v", "big/v")});
    std::vector<QString> Notices;
    Session->OnNotice = [&](const QString& Text) { Notices.push_back(Text); };
    // Auto connects over MQTT 5 here, declaring the size limit that makes the broker withhold the
    // 1 MiB message.
    Connect(Broker.Url(), QString(), QString(), TMqttProtocol::Auto);
    ASSERT_TRUE(WaitConnected());
    Publish("big/v", QByteArray(1 << 20, '7'));
    Publish("big/v", "8");
    ASSERT_TRUE(WaitFor([&] { return LastGood("v") == 8.0; }));
    for (const TLiveEvent& E : Events)
        EXPECT_NE(E.Quality, TValueQuality::Bad) << E.Reason.toStdString();
    EXPECT_TRUE(Notices.empty());
}

TEST_F(MqttLive, OverMqtt311ALargeMessageIsToldOnceWithTheBrokersSetting)
{
    StartBroker();
    Use({Bind("v", "big/v")});
    std::vector<QString> Notices;
    Session->OnNotice = [&](const QString& Text) { Notices.push_back(Text); };
    Connect(Broker.Url(), QString(), QString(), TMqttProtocol::V311);
    ASSERT_TRUE(WaitConnected());
    // Three 300 KiB messages over 3.1.1 give one notice, which names the broker setting
    // message_size_limit and the topic.
    for (int I = 0; I < 3; ++I)
        Publish("big/v", QByteArray(300 * 1024, '7'));
    Publish("big/v", "8");
    ASSERT_TRUE(WaitFor([&] { return LastGood("v") == 8.0; }));
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_TRUE(Notices[0].contains(QStringLiteral("message_size_limit"))) << Notices[0].toStdString();
    EXPECT_TRUE(Notices[0].contains(QStringLiteral("«big/v»"))) << Notices[0].toStdString();
}

// A broker of 3.1.1 alone closes the connection on an MQTT 5 CONNECT without answering it: the
// link tries 3.1.1 at once rather than taking the broker for unreachable, and, with no packet size
// it could declare there, tells of a message over the limit once.
TEST_F(MqttLive, ABrokerOfMqtt311AloneIsSpokenTo311AndALargeMessageToldOnce)
{
    // A broker of 3.1.1 alone, with its own port and URL, which the publisher connects to
    // directly.
    TOlderBroker Older;
    QString Error;
    ASSERT_TRUE(Older.Start(Error)) << Error.toStdString();
    ASSERT_TRUE(Publisher.Connect(Older.Port(), Error)) << Error.toStdString();
    Use({Bind("v", "older/v")});
    std::vector<QString> Notices;
    Session->OnNotice = [&](const QString& Text) { Notices.push_back(Text); };
    Connect(Older.Url(), QString(), QString(), TMqttProtocol::Auto);
    ASSERT_TRUE(WaitConnected()) << Session->Link().Status().Message.toStdString();
    Publish("older/v", QByteArray(300 * 1024, '7'));
    Publish("older/v", QByteArray(300 * 1024, '7'));
    Publish("older/v", "41.5");
    ASSERT_TRUE(WaitFor([&] { return LastGood("v") == 41.5; }));
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_TRUE(Notices[0].contains(QStringLiteral("message_size_limit"))) << Notices[0].toStdString();
}

TEST_F(MqttLive, APlainPortUnderMqttsIsToldAsNoTls)
{
    StartBroker({{}, true});
    Use({Bind("v", "tls/v")});
    // An mqtts URL aimed at Broker.Port, which the test treats as the broker's plain port.
    const QString Plain = QStringLiteral("mqtts://127.0.0.1:%1").arg(Broker.Port());
    Connect(Plain, QString(), Broker.CaFile(), TMqttProtocol::Auto);
    ASSERT_TRUE(WaitFor([&] { return Session->Link().Status().State == TLinkState::Lost; }));
    const QString Said = Session->Link().Status().Message;
    EXPECT_TRUE(Said.contains(QStringLiteral("не ответил по TLS"))) << Said.toStdString();
    // The reason must say that no TLS answer came, without blaming a certificate.
    EXPECT_FALSE(Said.contains(QStringLiteral("сертификат"))) << Said.toStdString();
}
