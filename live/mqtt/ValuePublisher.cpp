/*
 * Sends each chosen indicator's latest state to an MQTT broker through libmosquitto. Start creates
 * the client, begins an asynchronous connect and starts libmosquitto's network thread. Taken runs
 * for each fed event: it rebuilds that indicator's payload into FLast under FMutex and publishes
 * it. OnConnect runs on the network thread after each accepted connect and replays every stored
 * payload through PublishAll.
 */
#include "live/mqtt/ValuePublisher.h"

#include <QFileInfo>

#include <mosquitto.h>

#include <cmath>
#include <mutex>

TValuePublisher::TValuePublisher() = default;

TValuePublisher::~TValuePublisher()
{
    Stop();
}

bool TValuePublisher::Start(const TMqttEndpoint& Endpoint, const QString& Password, const QString& Prefix,
                            QString& Error)
{
    // The library is set up once per process, however many publishers start.
    static std::once_flag Once;
    std::call_once(Once, [] { mosquitto_lib_init(); });
    // A second Start replaces the running client instead of leaving it behind.
    Stop();
    FPrefix = Prefix;
    // This is passed as userdata, which OnConnect receives as Self.
    FClient = mosquitto_new(nullptr, true, this);
    if (!FClient) {
        Error = QStringLiteral("Публикация на «%1»: клиент MQTT не создан.").arg(Endpoint.Text());
        return false;
    }
    mosquitto_connect_callback_set(FClient, &TValuePublisher::OnConnect);
    // Retries wait between one and five seconds, without exponential backoff.
    mosquitto_reconnect_delay_set(FClient, 1, 5, false);
    if (!Endpoint.User.isEmpty())
        mosquitto_username_pw_set(FClient, Endpoint.User.toUtf8().constData(), Password.toUtf8().constData());
    int Rc = mosquitto_connect_async(FClient, Endpoint.Host.toUtf8().constData(), Endpoint.Port, 30);
    // A broker not there yet is no fault: the loop keeps trying.
    if (Rc == MOSQ_ERR_SUCCESS || Rc == MOSQ_ERR_ERRNO)
        Rc = mosquitto_loop_start(FClient);
    if (Rc != MOSQ_ERR_SUCCESS) {
        Error = QStringLiteral("Публикация на «%1» не начата: %2.")
                    .arg(Endpoint.Text(), QString::fromLocal8Bit(mosquitto_strerror(Rc)));
        mosquitto_destroy(FClient);
        FClient = nullptr;
        return false;
    }
    return true;
}

void TValuePublisher::Stop()
{
    if (!FClient)
        return;
    // The network thread is stopped before destroy, so no callback runs on a freed client.
    mosquitto_disconnect(FClient);
    mosquitto_loop_stop(FClient, true);
    mosquitto_destroy(FClient);
    FClient = nullptr;
}

QByteArray TValuePublisher::Payload(std::optional<double> Value, TValueQuality Quality, qint64 WallMs)
{
    // 17 significant digits read back as the same double. NaN and infinity become null, since JSON
    // has no token for them.
    const QByteArray Shown = Value && std::isfinite(*Value) ? QByteArray::number(*Value, 'g', 17) : "null";
    return "{\"value\": " + Shown + ", \"quality\": \"" + QualityToken(Quality)
         + "\", \"time_ms\": " + QByteArray::number(WallMs) + "}";
}

void TValuePublisher::Taken(const TFedEvent& E)
{
    const TLiveEvent& Ev = E.Event;
    if (!FClient || !FIds.contains(Ev.Id))
        return;
    const QByteArray Topic = (FPrefix + u'/' + Ev.Id).toUtf8();
    QByteArray Bytes;
    {
        const std::lock_guard Lock(FMutex);
        TLast& Last = FLast[Ev.Id];
        // An event without a value keeps the last good one, so a non-good state still carries its
        // number.
        if (Ev.Value)
            Last.Value = Ev.Value;
        // The payload is kept so a reconnect republishes exactly what was last sent.
        Last.Payload = Payload(Last.Value, Ev.Quality, Ev.WallMs);
        Bytes = Last.Payload;
    }
    Publish(Topic, Bytes);
}

void TValuePublisher::Publish(const QByteArray& Topic, const QByteArray& Bytes)
{
    // Not connected: the state is kept and published again on the next connect.
    mosquitto_publish(FClient, nullptr, Topic.constData(), int(Bytes.size()), Bytes.constData(), 1, true);
}

void TValuePublisher::OnConnect(mosquitto*, void* Self, int Rc)
{
    // Rc 0 is an accepted connect; a refused one publishes nothing.
    if (Rc == 0)
        static_cast<TValuePublisher*>(Self)->PublishAll();
}

void TValuePublisher::PublishAll()
{
    const std::lock_guard Lock(FMutex);
    for (auto It = FLast.cbegin(); It != FLast.cend(); ++It)
        Publish((FPrefix + u'/' + It.key()).toUtf8(), It.value().Payload);
}

QString DefaultPublishPrefix(const QString& DesignFile)
{
    // For /x/rig.v2.json this gives scopebench/rig.v2, since only the last suffix is dropped.
    return QStringLiteral("scopebench/") + QFileInfo(DesignFile).completeBaseName();
}
