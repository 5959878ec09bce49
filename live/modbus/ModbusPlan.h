#pragma once

#include "live/modbus/ModbusPoint.h"

#include <vector>

// The most a single read may ask for: registers, or coils and discrete inputs.
inline constexpr int ModbusMaxRegisters = 125;
inline constexpr int ModbusMaxBits = 2000;

// One read request and the points it answers (indices into the planned points).
struct TModbusRead {
    TModbusTable Table = TModbusTable::Holding;
    int Start = 0;
    int Count = 0;
    std::vector<int> Points;

    bool operator==(const TModbusRead&) const = default;
};

// The fewest reads that cover every point: points of one table whose registers lie at most Gap
// unused registers apart share a read, up to the table's limit; reads in table, then address
// order. Points at the same or overlapping registers share one read.
std::vector<TModbusRead> PlanReads(const std::vector<TModbusPoint>& Points, int Gap);

// The points of one read asked for one by one: what a joined read the device refused turns into,
// so that only the points whose own registers it refuses go bad.
std::vector<TModbusRead> SplitRead(const TModbusRead& Read, const std::vector<TModbusPoint>& Points);
