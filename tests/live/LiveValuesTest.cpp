/*
 * Tests TLiveValues, which turns MQTT messages into per-indicator values through bindings of an
 * id, a topic, an optional JSON pointer field and a stale time in seconds. The tests check the
 * qualities an indicator passes through (Offline, Good, Bad, Stale) and the events sent to OnEvent
 * when a value comes or a quality changes. They also check how link changes take all indicators
 * offline and which bindings are refused. The fixture binds three indicators and reports the link
 * up before any message.
 */
#include "LiveWait.h"
#include "live/LiveClock.h"
#include "live/LiveValues.h"
#include "live/payload/PayloadValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// TimeMs defaults to the live clock's current time, read at each call.
TMqttMessage Message(const char* Topic, const QByteArray& Payload, qint64 TimeMs = LiveNowMs())
{
    TMqttMessage M;
    M.Topic = Topic;
    M.Payload = Payload;
    M.Size = Payload.size();
    M.TimeMs = TimeMs;
    return M;
}

const TLinkStatus Up{TLinkState::Connected, QStringLiteral("Подключено."), 0};
const TLinkStatus Down{TLinkState::Lost, QStringLiteral("Нет связи с брокером «mqtt://x:1883»: обрыв."), 0};

// Indicators on two topics, two of them on one topic with different fields.
class LiveValuesTest : public testing::Test {
protected:
    // t and h read fields of one topic, while p takes the whole payload. A stale time of 0 never
    // goes stale, as the stale test shows for "never".
    void SetUp() override
    {
        QString Error;
        ASSERT_TRUE(Values.SetBindings({{QStringLiteral("t"), QStringLiteral("room/climate"), QStringLiteral("/t"), 0},
                                        {QStringLiteral("h"), QStringLiteral("room/climate"), QStringLiteral("/h"), 0},
                                        {QStringLiteral("p"), QStringLiteral("plant/power"), QString(), 0}},
                                       Error))
            << Error.toStdString();
        Values.OnEvent = [this](const TLiveEvent& E) { Events.push_back(E); };
        Values.SetLink(Up);
    }
    TValueQuality Quality(const char* Id) const { return Values.State(QString::fromLatin1(Id))->Quality; }

    TLiveValues Values;
    std::vector<TLiveEvent> Events;
};

// One message gives one event per indicator on its topic, in binding order. Only the first value
// moves Offline to Good, so later events have no QualityChanged.
TEST_F(LiveValuesTest, OfflineUntilTheFirstValueThenGoodWithEveryValueInOrder)
{
    EXPECT_EQ(Quality("t"), TValueQuality::Offline);
    EXPECT_TRUE(Events.empty());
    Values.Apply(Message("room/climate", R"({"t":21.5,"h":40})"));
    Values.Apply(Message("room/climate", R"({"t":22,"h":41})"));
    ASSERT_EQ(Events.size(), 4u);
    EXPECT_EQ(Events[0].Id, QStringLiteral("t"));
    EXPECT_EQ(Events[0].Value, 21.5);
    EXPECT_TRUE(Events[0].QualityChanged);
    EXPECT_EQ(Events[1].Id, QStringLiteral("h"));
    EXPECT_EQ(Events[1].Value, 40);
    EXPECT_EQ(Events[2].Value, 22);
    EXPECT_FALSE(Events[2].QualityChanged);
    EXPECT_EQ(Events[3].Value, 41);
    EXPECT_EQ(Quality("p"), TValueQuality::Offline);  // another topic: nothing yet
}

// "NaN" is refused like text. A second bad payload sends nothing while the quality is already Bad.
// The bad event has no value but a reason, the state keeps 12.5 as its last good value, and the
// next number makes it good again with a change.
TEST_F(LiveValuesTest, ABadPayloadMakesItBadButKeepsTheLastGoodValue)
{
    Values.Apply(Message("plant/power", "12.5"));
    Events.clear();
    Values.Apply(Message("plant/power", "NaN"));
    Values.Apply(Message("plant/power", "oops"));  // still bad: no second change
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Quality, TValueQuality::Bad);
    EXPECT_FALSE(Events[0].Value);
    EXPECT_FALSE(Events[0].Reason.isEmpty());
    const TLiveValues::TState* P = Values.State(QStringLiteral("p"));
    EXPECT_EQ(P->LastGood, 12.5);
    EXPECT_EQ(P->Reason, PayloadFaultText(TPayloadFault::NotNumber, QString()));
    Values.Apply(Message("plant/power", "13"));
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[1].Value, 13);
    EXPECT_TRUE(Events[1].QualityChanged);
}

// A message lacking h's field makes only h bad, with a reason naming its pointer.
TEST_F(LiveValuesTest, IndicatorsOnOneTopicKeepQualitiesOfTheirOwn)
{
    Values.Apply(Message("room/climate", R"({"t":21.5})"));
    EXPECT_EQ(Quality("t"), TValueQuality::Good);
    EXPECT_EQ(Quality("h"), TValueQuality::Bad);
    EXPECT_TRUE(Values.State(QStringLiteral("h"))->Reason.contains(QStringLiteral("/h")));
}

// The lost link sends one event per indicator, p included though it was bad. The refused link
// sends no more, since all are offline already, but its text becomes the reason. Values survive,
// and a link back up waits for a value before Good.
TEST_F(LiveValuesTest, ALostLinkTakesEveryIndicatorOfflineOnceAndKeepsTheirValues)
{
    Values.Apply(Message("room/climate", R"({"t":1,"h":2})"));
    Values.Apply(Message("plant/power", "bad"));
    Events.clear();
    Values.SetLink(Down);
    Values.SetLink({TLinkState::Refused, QStringLiteral("Брокер отклонил вход."), 0});
    ASSERT_EQ(Events.size(), 3u);
    for (const TLiveEvent& E : Events) {
        EXPECT_EQ(E.Quality, TValueQuality::Offline);
        EXPECT_TRUE(E.QualityChanged);
    }
    EXPECT_EQ(Values.State(QStringLiteral("t"))->LastGood, 1);
    EXPECT_EQ(Values.State(QStringLiteral("t"))->Reason, QStringLiteral("Брокер отклонил вход."));
    // Back up: still offline until a value comes.
    Values.SetLink(Up);
    EXPECT_EQ(Quality("t"), TValueQuality::Offline);
    Values.Apply(Message("room/climate", R"({"t":3,"h":4})"));
    EXPECT_EQ(Quality("t"), TValueQuality::Good);
}

// SetBindings replaces the fixture's bindings. A stale time of 0.3 s gives the event at least 300
// ms after the message's time; waiting 400 ms more shows that a stale time of 0 never fires.
TEST_F(LiveValuesTest, AValueGoesStaleAfterItsTimeAndNotBefore)
{
    QString Error;
    ASSERT_TRUE(Values.SetBindings({{QStringLiteral("t"), QStringLiteral("a"), QString(), 0.3},
                                    {QStringLiteral("never"), QStringLiteral("b"), QString(), 0}},
                                   Error));
    const qint64 Sent = LiveNowMs();
    Values.Apply(Message("a", "1", Sent));
    Values.Apply(Message("b", "1", Sent));
    Events.clear();
    ASSERT_TRUE(WaitFor([&] { return Quality("t") == TValueQuality::Stale; }));
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_GE(Events[0].TimeMs - Sent, 300);
    EXPECT_EQ(Values.State(QStringLiteral("t"))->LastGood, 1);
    RunEvents(400);
    EXPECT_EQ(Quality("never"), TValueQuality::Good);
    // A fresh value makes it good, and it goes stale again later.
    Values.Apply(Message("a", "2"));
    EXPECT_EQ(Quality("t"), TValueQuality::Good);
    EXPECT_TRUE(WaitFor([&] { return Quality("t") == TValueQuality::Stale; }));
}

// Values come every 20 ms or so for 2.5 s against a stale time of 1 s, so staleness must count
// from the latest value.
TEST_F(LiveValuesTest, ValuesKeepComingKeepsItGood)
{
    QString Error;
    ASSERT_TRUE(Values.SetBindings({{QStringLiteral("t"), QStringLiteral("a"), QString(), 1}}, Error));
    Events.clear();
    // Each value arrives well within the time of the one before: never stale, though the first
    // value's time has long passed.
    const qint64 Until = LiveNowMs() + 2500;
    while (LiveNowMs() < Until) {
        Values.Apply(Message("a", "1"));
        RunEvents(20);
    }
    for (const TLiveEvent& E : Events)
        EXPECT_NE(E.Quality, TValueQuality::Stale);
}

// t keeps its good state because its topic and field are unchanged, while h reads another field
// and starts over offline. p is no longer bound, so it has no state and its topic leaves the list.
TEST_F(LiveValuesTest, NewBindingsKeepTheStateOfUnchangedIndicators)
{
    Values.Apply(Message("room/climate", R"({"t":1,"h":2})"));
    QString Error;
    ASSERT_TRUE(Values.SetBindings({{QStringLiteral("t"), QStringLiteral("room/climate"), QStringLiteral("/t"), 0},
                                    {QStringLiteral("h"), QStringLiteral("room/climate"), QStringLiteral("/x"), 0}},
                                   Error));
    EXPECT_EQ(Quality("t"), TValueQuality::Good);
    EXPECT_EQ(Quality("h"), TValueQuality::Offline);  // reads another field now
    EXPECT_EQ(Values.State(QStringLiteral("p")), nullptr);
    EXPECT_EQ(Values.Topics(), QStringList{QStringLiteral("room/climate")});
}

// Each bad binding's error carries the expected text and, when the binding has an id, that id in
// «» quotes. Topics may not hold MQTT wildcards. A field must start with "/", and a "~" in it may
// be followed only by 0 or 1. A stale time must be neither negative nor NaN.
TEST_F(LiveValuesTest, BadBindingsAreRefusedAndChangeNothing)
{
    struct TCase {
        TLiveBinding B;
        const char* Says;
    };
    const TCase Cases[] = {
        {{QString(), QStringLiteral("a"), QString(), 0}, "нет идентификатора"},
        {{QStringLiteral("x"), QString(), QString(), 0}, "source.topic"},
        {{QStringLiteral("x"), QStringLiteral("a/+/b"), QString(), 0}, "«+» или «#»"},
        {{QStringLiteral("x"), QStringLiteral("a/#"), QString(), 0}, "«+» или «#»"},
        {{QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("t"), 0}, "source.field"},
        {{QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("/a~2"), 0}, "не указатель JSON"},
        {{QStringLiteral("x"), QStringLiteral("a"), QString(), -1}, "source.staleAfter"},
        {{QStringLiteral("x"), QStringLiteral("a"), QString(), qQNaN()}, "source.staleAfter"},
    };
    for (const TCase& C : Cases) {
        QString Error;
        EXPECT_FALSE(Values.SetBindings({C.B}, Error)) << C.Says;
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Says))) << Error.toStdString();
        if (!C.B.Id.isEmpty()) {
            EXPECT_TRUE(Error.contains(QStringLiteral("«x»"))) << Error.toStdString();
        }
    }
    // Two bindings with one id are refused as well. After all the refusals, the fixture's three
    // bindings are still in place.
    QString Error;
    EXPECT_FALSE(Values.SetBindings({{QStringLiteral("x"), QStringLiteral("a"), QString(), 0},
                                     {QStringLiteral("x"), QStringLiteral("b"), QString(), 0}},
                                    Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("«x»")));
    EXPECT_EQ(Values.Bindings().size(), 3u);
}

}  // namespace
