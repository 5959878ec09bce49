#pragma once

#include "live/modbus/ModbusPoint.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// The value a point's registers hold, raw × scale + offset; a bit or a bool is 1 or 0. Words are
// the registers as the device sent them (first register first, each word's high byte first); for a
// bit table each word is one bit (0 or not). None when fewer words than the point needs were given
// or the result is not finite (a NaN or infinite float, or a scale that overflows): the value is bad.
std::optional<double> DecodePoint(const TModbusPoint& Point, const std::uint16_t* Words, std::size_t Count);

// The raw number before scale and offset, under the same rules.
std::optional<double> DecodeRaw(const TModbusPoint& Point, const std::uint16_t* Words, std::size_t Count);
