#pragma once

#include "design/ModbusDesign.h"

#include <cstdint>

// Where a value sits on a device and how its registers become a number.
struct TModbusPoint {
    TModbusTable Table = TModbusTable::Holding;
    int Address = 0;  // 0-65535
    TModbusType Type = TModbusType::Uint16;
    TModbusOrder Order = TModbusOrder::ABCD;
    int Bit = -1;  // 0-15: one bit of a register as a bool; -1: the whole register(s)
    double Scale = 1;
    double Offset = 0;

    bool operator==(const TModbusPoint&) const = default;
};

// Coils and discrete inputs are read as bits, holding and input registers as 16-bit words.
inline bool IsBitTable(TModbusTable Table)
{
    return Table == TModbusTable::Coil || Table == TModbusTable::Discrete;
}

inline bool IsBoolPoint(const TModbusPoint& Point)
{
    return IsBitTable(Point.Table) || Point.Bit >= 0 || Point.Type == TModbusType::Bool;
}

// How many registers (or bits) the point takes: 1, 2 or 4.
int PointWidth(const TModbusPoint& Point);

// The point a design's source describes.
TModbusPoint PointFromDesign(const TModbusSourceDesign& Source);
