#pragma once

#include "live/FeedOptions.h"
#include "live/mqtt/LiveSession.h"
#include "live/ValueSource.h"

#include <memory>
#include <vector>

// The values of the indicators that follow topics on one broker: a link and its values, as a
// value source. Run time counts from Start.
class TMqttSource : public TValueSource {
public:
    TMqttSource(const TMqttOptions& Options, std::vector<TLiveBinding> Bindings);
    ~TMqttSource() override;
    TMqttSource(const TMqttSource&) = delete;
    TMqttSource& operator=(const TMqttSource&) = delete;

    // "host:port" of the broker.
    QString Name() const override;
    // False with a Russian reason naming the indicator (a bad binding) or the option.
    bool Start(QString& Error) override;
    void Stop() override;
    bool Running() const override { return FSession.Link().Running(); }
    bool Reached() const override { return FReached; }
    std::optional<TSourceState> State(const QString& Id) const override;
    bool Rebind(const std::vector<TIndicatorDesign>& Designs, QString& Error) override;
    int Attempts() const override { return FSession.Link().Attempts(); }
    qint64 NextAttemptMs() const override { return FSession.Link().NextAttemptMs(); }
    QString Failure() const override;

    const TMqttLink& Link() const { return FSession.Link(); }

private:
    void Event(const TLiveEvent& E);
    void Status(const TLinkStatus& S);

    TMqttOptions FOptions;
    std::vector<TLiveBinding> FBindings;
    TLiveSession FSession;
    qint64 FStartMs = 0;
    bool FReached = false;
    bool FRefused = false;
};

// The designs' indicators that follow a topic, in painting order.
std::vector<TLiveBinding> MqttBindings(const std::vector<TIndicatorDesign>& Designs);

// The source kind: one source on the run's broker, when the run names one (even with no indicator
// on it, so that the link's state shows); none otherwise.
bool MakeMqttSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options,
                     std::vector<std::unique_ptr<TValueSource>>& Sources, QString& Error);
