/*
 * Groups Modbus points into as few read requests as the table limits and the allowed gap permit,
 * and splits a refused joined read back into one read per point.
 */
#include "live/modbus/ModbusPlan.h"

#include <algorithm>
#include <numeric>

namespace {

int TableLimit(TModbusTable Table)
{
    return IsBitTable(Table) ? ModbusMaxBits : ModbusMaxRegisters;
}

}  // namespace

std::vector<TModbusRead> PlanReads(const std::vector<TModbusPoint>& Points, int Gap)
{
    std::vector<int> Order(Points.size());
    std::iota(Order.begin(), Order.end(), 0);
    // Indices are sorted rather than points, so each read lists its points by their place in
    // Points; the stable sort keeps equal addresses in input order.
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
        if (Points[A].Table != Points[B].Table)
            return Points[A].Table < Points[B].Table;
        return Points[A].Address < Points[B].Address;
    });
    std::vector<TModbusRead> Reads;
    for (int Index : Order) {
        const TModbusPoint& P = Points[Index];
        const int End = P.Address + PointWidth(P);  // one past the point's last register
        if (!Reads.empty()) {
            TModbusRead& Last = Reads.back();
            const int LastEnd = Last.Start + Last.Count;
            const int NewEnd = std::max(LastEnd, End);
            // With Gap 2, a Uint16 at 10 makes a read with Start 10 and Count 1. A Float32 at 13
            // lies 13 − 11 = 2 past it, so the read grows to Count 5. An overlapping point gives a
            // negative distance and joins as well; max keeps the end from shrinking.
            if (Last.Table == P.Table && P.Address - LastEnd <= Gap && NewEnd - Last.Start <= TableLimit(P.Table)) {
                Last.Count = NewEnd - Last.Start;
                Last.Points.push_back(Index);
                continue;
            }
        }
        Reads.push_back({P.Table, P.Address, End - P.Address, {Index}});
    }
    return Reads;
}

std::vector<TModbusRead> SplitRead(const TModbusRead& Read, const std::vector<TModbusPoint>& Points)
{
    std::vector<TModbusRead> Reads;
    for (int Index : Read.Points) {
        const TModbusPoint& P = Points[Index];
        Reads.push_back({P.Table, P.Address, PointWidth(P), {Index}});
    }
    return Reads;
}
