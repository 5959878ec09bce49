#pragma once

#include "live/FeedListener.h"
#include "live/mqtt/MqttUrl.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>

struct mosquitto;

// Publishes the values a feed takes from its devices to a broker, so that other screens follow
// them as MQTT sources instead of each polling the devices: on PREFIX/<indicator id>, retained, QoS
// 1, {"value": V, "quality": "good"|"stale"|"bad"|"offline", "time_ms": MS} (epoch ms; "value": null
// until the first good value, the last good value beside a quality that is not good). libmosquitto's
// own thread does the network; after every reconnect each indicator's last state is published again.
class TValuePublisher : public TFeedListener {
public:
    TValuePublisher();
    ~TValuePublisher() override;
    TValuePublisher(const TValuePublisher&) = delete;
    TValuePublisher& operator=(const TValuePublisher&) = delete;

    // Only these indicators' values are published.
    void SetIndicators(const QSet<QString>& Ids) { FIds = Ids; }
    // Connects in the background (and again after each loss); false with a Russian reason when the
    // client cannot even start.
    bool Start(const TMqttEndpoint& Endpoint, const QString& Password, const QString& Prefix, QString& Error);
    void Stop();

    void Taken(const TFedEvent& E) override;
    void LinkChanged(const QString&, const TLinkStatus&) override {}

    // The payload for a state, as published.
    static QByteArray Payload(std::optional<double> Value, TValueQuality Quality, qint64 WallMs);

private:
    static void OnConnect(mosquitto*, void* Self, int Rc);
    void PublishAll();
    void Publish(const QByteArray& Topic, const QByteArray& Payload);

    mosquitto* FClient = nullptr;
    QString FPrefix;
    QSet<QString> FIds;
    struct TLast {
        std::optional<double> Value;
        QByteArray Payload;
    };
    std::mutex FMutex;  // FLast: the UI thread writes, the network thread reads after a reconnect
    QHash<QString, TLast> FLast;
};

// The default prefix for a design file: scopebench/<the file's name without its extension>.
QString DefaultPublishPrefix(const QString& DesignFile);
