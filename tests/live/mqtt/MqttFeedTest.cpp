/*
 * Drives a panel from an MQTT broker through a feed and watches what the feed reports. The fixture
 * builds a panel with one line indicator on topic t/a and a feed over it, with a listener that
 * records every value and every link change. One test runs a local mosquitto broker and a
 * publisher, then checks that a published value carries run and wall times, reaches the
 * indicator's state and is reported under the broker's host:port. The other points the feed at a
 * port where nothing listens and expects a single failure naming the broker, which Stop clears.
 */
#include "LiveWait.h"
#include "graphics/TImage.h"
#include "live/Feed.h"
#include "live/LiveClock.h"
#include "panel/Panel.h"
#include "support/MosquittoBroker.h"
#include "support/TestPictures.h"
#include "support/TestPublisher.h"

#include <QDateTime>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Records only events that carry a value, and every link change together with the source name it
// came from.
class TLinks : public TFeedListener {
public:
    void Taken(const TFedEvent& E) override
    {
        if (E.Event.Value)
            Values.push_back(E.Event);
    }
    void LinkChanged(const QString& Source, const TLinkStatus& Status) override { Told.push_back({Source, Status}); }

    std::vector<TLiveEvent> Values;
    std::vector<std::pair<QString, TLinkStatus>> Told;
};

// A panel with one indicator on topic t/a, fed from the broker the run names.
class MqttFeed : public testing::Test {
protected:
    // The panel is made from the image only after the image is sized, and the feed is made over
    // the panel after the indicator is added to it.
    void SetUp() override
    {
        Image.Picture().AssignImage(SmoothPicture(200, 120));
        Image.SetWidth(200);
        Image.SetHeight(120);
        Panel = std::make_unique<TPanel>(Image);
        TIndicatorDesign D;
        D.Id = QStringLiteral("a");
        D.Kind = skLine;
        D.Left = 10;
        D.Top = 10;
        D.Range = {-100, 100, 0, 0, 0, 0};
        D.Source = TSourceDesign{QStringLiteral("t/a"), QString(), 0};
        ASSERT_TRUE(Panel->Add(D));
        Feed = std::make_unique<TFeed>(*Panel);
        Feed->AddListener(&Links);
    }
    // The feed is reset here because it holds a pointer to Links, and member destruction would
    // otherwise destroy Links before Feed.
    void TearDown() override { Feed.reset(); }
    bool Start(int Port, QString& Error)
    {
        TFeedOptions O;
        O.Mqtt = TMqttOptions{};
        O.Mqtt->Endpoint = *ParseMqttUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(Port), Error);
        O.Mqtt->Retry.FastDelayMs = 50;
        return Feed->Start(O, Error);
    }

    TImage Image;
    std::unique_ptr<TPanel> Panel;
    std::unique_ptr<TFeed> Feed;
    TLinks Links;
};

TEST_F(MqttFeed, ValuesCarryTheirRunAndWallTimesAndTheLinkIsToldByTheBrokersName)
{
    TMosquittoBroker Broker;
    TTestPublisher Publisher;
    QString Error;
    ASSERT_TRUE(Broker.Start({}, Error)) << Error.toStdString();
    ASSERT_TRUE(Publisher.Connect(Broker.Port(), Error)) << Error.toStdString();
    const qint64 Started = LiveNowMs();
    ASSERT_TRUE(Start(Broker.Port(), Error)) << Error.toStdString();
    const QString Name = QStringLiteral("127.0.0.1:%1").arg(Broker.Port());
    ASSERT_TRUE(WaitFor([&] { return Feed->Status(Name).State == TLinkState::Connected; }));
    ASSERT_FALSE(Links.Told.empty());
    EXPECT_EQ(Links.Told.back().first, Name);
    // Connected, yet the indicator stays Offline until a first value arrives.
    EXPECT_EQ(Panel->Quality(QStringLiteral("a")), TValueQuality::Offline);

    // Letting 30 ms of events pass before publishing makes RunMs at least 30. This shows the run
    // time is counted from the feed's start, not from the value's arrival.
    RunEvents(30);
    const qint64 WallBefore = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(Publisher.Publish("t/a", "42.5"));
    ASSERT_TRUE(WaitFor([&] { return !Links.Values.empty(); }));
    const TLiveEvent& E = Links.Values.front();
    EXPECT_EQ(E.Value, 42.5);
    EXPECT_GE(E.RunMs, 30);
    EXPECT_LE(E.RunMs, LiveNowMs() - Started);
    // A 5 ms tolerance is allowed below the wall time read just before publishing.
    EXPECT_GE(E.WallMs, WallBefore - 5);
    EXPECT_LE(E.WallMs, QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(Feed->State(QStringLiteral("a"))->Last, 42.5);
    EXPECT_TRUE(Feed->Failures().isEmpty());
}

TEST_F(MqttFeed, ABrokerNeverReachedIsTheRunsFailure)
{
    // A port nothing listens on: taken and let go again.
    QTcpServer Probe;
    ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
    // The port is taken from a listener that is then closed, so connection attempts to it find
    // nothing.
    const int Port = Probe.serverPort();
    Probe.close();
    QString Error;
    ASSERT_TRUE(Start(Port, Error)) << Error.toStdString();
    // At least two failed attempts are awaited before the single failure is expected, and that
    // failure names the broker's URL.
    ASSERT_TRUE(WaitFor([&] { return Feed->Sources().front()->Attempts() >= 2; }));
    const QStringList Failures = Feed->Failures();
    ASSERT_EQ(Failures.size(), 1);
    EXPECT_EQ(Failures[0],
              QStringLiteral("Брокер mqtt://127.0.0.1:%1 так и не стал доступен за время работы.").arg(Port));
    Feed->Stop();
    EXPECT_TRUE(Feed->Failures().isEmpty());
}

}  // namespace
