#pragma once

#include <QByteArray>
#include <QString>

enum class TLinkState {
    Idle,        // not started, or stopped
    Connecting,  // the first attempt is under way
    Connected,
    Lost,    // no link; retrying by the policy
    Refused  // the broker refused the login; retrying slowly
};

// What the link tells the UI. Each state and message is told once: retries that fail the same
// way stay silent.
struct TLinkStatus {
    TLinkState State = TLinkState::Idle;
    QString Message;           // Russian, naming the broker; never holds the password
    qint64 NextAttemptMs = 0;  // LiveNowMs() of the next attempt while Lost or Refused
    bool operator==(const TLinkStatus&) const = default;
};

// A message as it came from the broker, handed to the UI thread.
struct TMqttMessage {
    QByteArray Topic;
    QByteArray Payload;  // empty when the payload was too large to take (Size tells how large)
    qsizetype Size = 0;
    bool Retained = false;
    qint64 TimeMs = 0;  // LiveNowMs() at arrival
};
