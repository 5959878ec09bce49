#pragma once

#include <cstdint>

// Where a value sits on a device and how its registers become a number. The names in a design file
// are in design/; this side knows only the meaning.
enum class TModbusTable { Holding, Input, Coil, Discrete };
enum class TModbusType { Int16, Uint16, Int32, Uint32, Float32, Float64, Bool };
// The words' and bytes' order of a 32- or 64-bit value: ABCD most significant word first, bytes as
// sent; CDAB words reversed; BADC bytes swapped in each word; DCBA both.
enum class TModbusOrder { ABCD, CDAB, BADC, DCBA };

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
