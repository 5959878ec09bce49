#pragma once

#include "live/ValueQuality.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The quality a JSON payload states at QualityField (a JSON Pointer): the text good, stale, bad or
// offline, as another program publishes it beside the value. None when the payload is no JSON,
// holds nothing there, or something else.
std::optional<TValueQuality> PayloadQuality(const QByteArray& Payload, const QString& QualityField);
