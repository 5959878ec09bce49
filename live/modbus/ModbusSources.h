#pragma once

#include "live/FeedOptions.h"
#include "live/ValueSource.h"

#include <memory>
#include <vector>

// The source kind: one source per device that an indicator reads, at the device's address or the
// run's (--device id=URL). False with a Russian reason naming the device or the option.
bool MakeModbusSources(const std::vector<TIndicatorDesign>& Designs, const TFeedOptions& Options,
                       std::vector<std::unique_ptr<TValueSource>>& Sources, QString& Error);

// "id=URL" as --device gives it, into Urls; false with a Russian reason.
bool ParseDeviceOption(const QString& Text, QHash<QString, QString>& Urls, QString& Error);
