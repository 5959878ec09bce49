#pragma once

#include "design/ModbusDesign.h"
#include "live/mqtt/MqttOptions.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// What a run tells the feed beyond the design: each source kind reads the options it needs and
// ignores the rest.
struct TFeedOptions {
    // The broker of the design's MQTT sources; none: they are not followed this run.
    std::optional<TMqttOptions> Mqtt;
    // The design's Modbus devices: the feed takes them from its panel.
    std::vector<TDeviceDesign> Devices;
    // A device's address for this run, by the device's id (--device id=URL), over the design's.
    QHash<QString, QString> DeviceUrls;
    // A recording played instead of the design's sources, at Speed times real time (1 or more).
    QString Replay;
    double Speed = 1;
};
