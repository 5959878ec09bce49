#pragma once

#include "live/mqtt/MqttUrl.h"

#include <QString>

#include <optional>

// Broker passwords kept in the desktop's secret store (the Secret Service), never anywhere else:
// when no store answers, nothing is written in its place. Each call waits for the store's answer,
// running a local event loop for at most TimeoutMs; call it on the UI thread, with an application.
inline constexpr char PasswordStoreService[] = "ScopeBench MQTT";
inline constexpr int PasswordStoreTimeoutMs = 10000;

// The key a broker's password is kept under: its address without a password,
// scheme://user@host:port, so that one user on two brokers has two entries.
QString PasswordKey(const TMqttEndpoint& Endpoint);

// The password kept under Key. nullopt with Error empty when none is kept; nullopt with a Russian
// reason when the store could not be asked (no secret service, locked, refused, no answer).
std::optional<QString> ReadStoredPassword(const QString& Key, QString& Error, int TimeoutMs = PasswordStoreTimeoutMs);
// Keeps Password under Key, replacing what was there. False with a Russian reason.
bool StorePassword(const QString& Key, const QString& Password, QString& Error, int TimeoutMs = PasswordStoreTimeoutMs);
// Removes what is kept under Key; true also when nothing was. False with a Russian reason.
bool ForgetPassword(const QString& Key, QString& Error, int TimeoutMs = PasswordStoreTimeoutMs);
