#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What a POST to /ack or /shelve asks: {"id": ID} or {"all": true} to acknowledge, {"id", "minutes":
// 15|60|480, "reason"} to shelve, each with an optional "user" (1 to 64 printable characters, a
// claim only). Pure, so that hostile bodies can be fuzzed.
struct TAlarmAction {
    bool Shelve = false;
    QString Id;
    bool All = false;
    QString User;
    int Minutes = 0;
    QString Reason;
};

// None with a Russian reason for a body that is not such an object: not JSON, nested, wrong
// types, unknown keys, a bad user. The id's and the reason's own rules are the alarms'.
std::optional<TAlarmAction> ParseAlarmAction(bool Shelve, QByteArrayView Body, QString& Reason);
