/*
 * Wraps a mosquitto client for tests. The library is initialised once per process, and after
 * Connect the client's network loop runs on the library's thread, where OnPublish reports each id
 * the broker acknowledged. Publish waits for its own id in FAcknowledged, while Post records ids
 * in FPosted and WaitPosted waits for that set to empty. FMutex guards both sets and FDone wakes
 * the waiters.
 */
#include "support/TestPublisher.h"

#include <mosquitto.h>

#include <chrono>

TTestPublisher::TTestPublisher()
{
    static std::once_flag Once;
    std::call_once(Once, [] { mosquitto_lib_init(); });
    // Passing this as user data lets the static OnPublish find the object; true asks for a clean
    // session.
    FClient = mosquitto_new(nullptr, true, this);
    mosquitto_publish_callback_set(FClient, &TTestPublisher::OnPublish);
}

TTestPublisher::~TTestPublisher()
{
    // The loop thread runs only after a successful Connect; disconnecting first lets the
    // non-forced loop_stop return.
    if (FLooping) {
        mosquitto_disconnect(FClient);
        mosquitto_loop_stop(FClient, false);
    }
    mosquitto_destroy(FClient);
}

bool TTestPublisher::Connect(int Port, QString& Error, const QString& User, const QString& Password)
{
    if (!User.isEmpty())
        mosquitto_username_pw_set(FClient, User.toUtf8().constData(), Password.toUtf8().constData());
    // Keepalive of 30 seconds; the loop is started only once the connect succeeds.
    int Rc = mosquitto_connect(FClient, "127.0.0.1", Port, 30);
    if (Rc == MOSQ_ERR_SUCCESS)
        Rc = mosquitto_loop_start(FClient);
    if (Rc != MOSQ_ERR_SUCCESS) {
        Error = QStringLiteral("publisher: %1").arg(QString::fromLocal8Bit(mosquitto_strerror(Rc)));
        return false;
    }
    FLooping = true;
    return true;
}

bool TTestPublisher::Publish(const QByteArray& Topic, const QByteArray& Payload, bool Retain, int Qos)
{
    int Mid = 0;
    // The acknowledgement may come before the wait begins: it is kept in the set until then.
    if (mosquitto_publish(FClient, &Mid, Topic.constData(), int(Payload.size()), Payload.constData(), Qos, Retain)
        != MOSQ_ERR_SUCCESS)
        return false;
    // QoS 0 gets no acknowledgement to wait for.
    if (Qos == 0)
        return true;
    std::unique_lock Lock(FMutex);
    const bool Acknowledged = FDone.wait_for(Lock, std::chrono::seconds(10), [&] { return FAcknowledged.count(Mid); });
    // Erased whether or not it came, so a late acknowledgement is the only thing left in the set.
    FAcknowledged.erase(Mid);
    return Acknowledged;
}

bool TTestPublisher::Post(const QByteArray& Topic, const QByteArray& Payload, int Qos)
{
    // Held across the call: the acknowledgement cannot be handled before the id is known.
    const std::lock_guard Lock(FMutex);
    int Mid = 0;
    if (mosquitto_publish(FClient, &Mid, Topic.constData(), int(Payload.size()), Payload.constData(), Qos, false)
        != MOSQ_ERR_SUCCESS)
        return false;
    if (Qos > 0)
        FPosted.insert(Mid);
    return true;
}

bool TTestPublisher::WaitPosted(int Seconds)
{
    std::unique_lock Lock(FMutex);
    return FDone.wait_for(Lock, std::chrono::seconds(Seconds), [&] { return FPosted.empty(); });
}

void TTestPublisher::OnPublish(mosquitto*, void* Self, int Mid)
{
    auto* P = static_cast<TTestPublisher*>(Self);
    {
        const std::lock_guard Lock(P->FMutex);
        // An id that Post is tracking is dropped; any other is kept for a Publish that is waiting
        // or about to wait.
        if (P->FPosted.erase(Mid) == 0)
            P->FAcknowledged.insert(Mid);
    }
    P->FDone.notify_all();
}
