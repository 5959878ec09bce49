#include "soak/BrokerClient.h"

#include "live/LiveClock.h"

#include <mosquitto.h>

namespace {

constexpr int RetryMs = 100;

}  // namespace

TBrokerClient::TBrokerClient(int Port) : FPort(Port)
{
    mosquitto_lib_init();
    FClient = mosquitto_new(nullptr, true, nullptr);
}

TBrokerClient::~TBrokerClient()
{
    if (FConnected)
        mosquitto_disconnect(FClient);
    mosquitto_destroy(FClient);
    mosquitto_lib_cleanup();
}

void TBrokerClient::Reconnect()
{
    const qint64 Now = LiveNowMs();
    if (Now < FNextAttemptMs)
        return;
    FNextAttemptMs = Now + RetryMs;
    // Connects counts only successes, so until one succeeds each try uses mosquitto_connect with a
    // 30 s keepalive; later tries reuse those settings through mosquitto_reconnect.
    const int Rc = Connects == 0 ? mosquitto_connect(FClient, "127.0.0.1", FPort, 30) : mosquitto_reconnect(FClient);
    FConnected = Rc == MOSQ_ERR_SUCCESS;
    if (FConnected)
        ++Connects;
}

void TBrokerClient::Pump()
{
    if (!FConnected) {
        Reconnect();
        return;
    }
    if (mosquitto_loop(FClient, 0, 1) != MOSQ_ERR_SUCCESS)
        FConnected = false;
}

bool TBrokerClient::Publish(const char* Topic, const QByteArray& Payload)
{
    if (FConnected
        && mosquitto_publish(FClient, nullptr, Topic, int(Payload.size()), Payload.constData(), 0, false)
               == MOSQ_ERR_SUCCESS) {
        ++Sent;
        return true;
    }
    // A refused publish counts as a lost connection, so the next Pump reconnects.
    FConnected = false;
    ++Dropped;
    return false;
}

bool TBrokerClient::Busy() const
{
    return FConnected && mosquitto_want_write(FClient);
}
