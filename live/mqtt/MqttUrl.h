#pragma once

#include <QString>

#include <optional>

// Where the broker is: mqtt://[user@]host[:port] or mqtts://... (TLS). The password never appears
// in an address: it comes from the environment or the connection dialog.
struct TMqttEndpoint {
    bool Tls = false;
    QString User;  // empty: no login
    QString Host;  // a name or an address; an IPv6 address without its brackets
    int Port = 1883;

    // The address again, for messages: never with a password, since it holds none.
    QString Text() const;
    bool operator==(const TMqttEndpoint&) const = default;
};

inline constexpr int MqttDefaultPort = 1883;
inline constexpr int MqttsDefaultPort = 8883;

// The address as typed (blanks around it are ignored). nullopt with a Russian message naming the
// address and what is wrong with it; an address that holds a password is refused without being
// repeated.
std::optional<TMqttEndpoint> ParseMqttUrl(const QString& Url, QString& Error);
