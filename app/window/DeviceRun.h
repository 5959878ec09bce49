#pragma once

#include "app/window/LinkStatusText.h"
#include "design/DesignFile.h"

#include <QHash>
#include <QString>

#include <vector>

class TFeed;
class TValueSource;

// A run without a broker: the design must have a Modbus source and no MQTT one. False with a
// Russian reason naming the indicators that would be left without values.
bool CheckRunWithoutBroker(const std::vector<TIndicatorDesign>& Indicators, QString& Error);

// The run's addresses of the devices the design has: the connection dialog's list serves every
// design, so the others' are left out.
QHash<QString, QString> DesignDeviceUrls(const std::vector<TDeviceDesign>& Devices,
                                         const QHash<QString, QString>& Urls);

// Whether an indicator reads a Modbus device.
bool ReadsDevices(const std::vector<TIndicatorDesign>& Indicators);
// Whether the source reads a Modbus device.
bool IsDeviceSource(const TValueSource& Source);
// The feed's Modbus devices and those on line now, into Status.
void CountDevices(const TFeed& Feed, TDataStatus& Status);
