#pragma once

#include "live/mqtt/MqttUrl.h"
#include "live/mqtt/RetryPolicy.h"

#include <QString>

// Auto: MQTT 5 where the broker speaks it (so that it knows the largest packet taken and drops
// larger messages itself), else 3.1.1.
enum class TMqttProtocol { V311, V5, Auto };

// How to reach the broker. Nothing here is ever written to a design, a settings file or a log:
// the password lives only in memory.
struct TMqttOptions {
    TMqttEndpoint Endpoint;
    QString Password;  // with Endpoint.User only; MQTT carries no password without a user
    QString CaFile;    // mqtts: the certificates to trust (PEM); empty: the system's
    TMqttProtocol Protocol = TMqttProtocol::Auto;
    int Qos = 0;  // of the subscriptions: 0 or 1
    int KeepAliveSeconds = 30;
    QString ClientId;  // empty: a random one
    TRetryPolicy Retry;
    int ConnectTimeoutMs = 10000;  // an attempt with no answer by then counts as failed
};

// The password from SCOPEBENCH_MQTT_PASSWORD; empty when it is not set.
QString PasswordFromEnvironment();

// False with a Russian message naming the field or the file: a CA file that cannot be read, a
// QoS other than 0 or 1, and so on.
bool CheckMqttOptions(const TMqttOptions& Options, QString& Error);
