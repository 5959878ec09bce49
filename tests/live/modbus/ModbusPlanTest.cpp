// Reads gathered from the points' registers: joins within the gap, limits, tables and splits.
#include "live/modbus/ModbusPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a point from a table, an address and a type. The type defaults to Uint16, which the cases
// count as one register: three adjacent Uint16 points make a read of 3.
TModbusPoint Point(TModbusTable Table, int Address, TModbusType Type = TModbusType::Uint16)
{
    TModbusPoint P;
    P.Table = Table;
    P.Address = Address;
    P.Type = Type;
    return P;
}

// These short table names keep each case on one row.
constexpr auto H = TModbusTable::Holding;
constexpr auto I = TModbusTable::Input;
constexpr auto C = TModbusTable::Coil;

// Each expected read gives its table, its start, its count of registers or bits, and then the
// indices into Points it carries, listed in address order.
struct TPlanCase {
    const char* Name;
    std::vector<TModbusPoint> Points;
    int Gap;
    std::vector<TModbusRead> Expected;
};

// Worked rows. With gap 1, H0 and H2 take the unused register 1 along, giving one read of 3. A
// Float64 at 0 fills 0..3, so H4 is adjacent and the count is 5. A Uint16 and an Int32 both at 5
// give a count of 2. H0..H124 is exactly 125 registers, so H125 starts a second read even at gap
// 500. A Float32 at 124 would end at 126, so it starts its own read. Coils cap at 2,000 the same
// way. H65535 still fits, ending the read at 65536.
const TPlanCase PlanCases[] = {
    {"adjacent joined", {Point(H, 0), Point(H, 1), Point(H, 2)}, 0, {{H, 0, 3, {0, 1, 2}}}},
    {"a hole of one kept apart with no gap", {Point(H, 0), Point(H, 2)}, 0, {{H, 0, 1, {0}}, {H, 2, 1, {1}}}},
    {"a hole of one joined with gap 1", {Point(H, 0), Point(H, 2)}, 1, {{H, 0, 3, {0, 1}}}},
    {"wide types count their words", {Point(H, 0, TModbusType::Float64), Point(H, 4)}, 0, {{H, 0, 5, {0, 1}}}},
    {"unsorted in, address order out", {Point(H, 10), Point(H, 9)}, 0, {{H, 9, 2, {1, 0}}}},
    {"same register shared", {Point(H, 5), Point(H, 5, TModbusType::Int32)}, 0, {{H, 5, 2, {0, 1}}}},
    {"tables never mixed",
     {Point(H, 0), Point(I, 1), Point(C, 2)},
     16,
     {{H, 0, 1, {0}}, {I, 1, 1, {1}}, {C, 2, 1, {2}}}},
    {"125 registers, then a new read",
     {Point(H, 0), Point(H, 124), Point(H, 125)},
     500,
     {{H, 0, 125, {0, 1}}, {H, 125, 1, {2}}}},
    {"a float32 that would pass 125 starts a read",
     {Point(H, 0), Point(H, 124, TModbusType::Float32)},
     500,
     {{H, 0, 1, {0}}, {H, 124, 2, {1}}}},
    {"2,000 bits", {Point(C, 0), Point(C, 1999), Point(C, 2000)}, 5000, {{C, 0, 2000, {0, 1}}, {C, 2000, 1, {2}}}},
    {"the last register", {Point(H, 65534), Point(H, 65535)}, 0, {{H, 65534, 2, {0, 1}}}},
    {"nothing", {}, 0, {}},
};

// Case.Name is streamed so that a failing comparison names its row.
TEST(ModbusPlan, JoinsWithinGapAndLimits)
{
    for (const TPlanCase& Case : PlanCases)
        EXPECT_EQ(PlanReads(Case.Points, Case.Gap), Case.Expected) << Case.Name;
}

// Many points in a row at the widest gap: every read within the limit, every point in exactly one.
TEST(ModbusPlan, LongRunsStayWithinLimits)
{
    // This builds 429 Float32 points, one every 7 addresses from 0 to 2996. Odd addresses go to
    // holding and even ones to coils, so within one table the points are 14 apart: a hole of 12,
    // inside gap 16. Runs therefore join until a read reaches its limit.
    std::vector<TModbusPoint> Points;
    for (int A = 0; A < 3000; A += 7)
        Points.push_back(Point(A % 2 ? H : C, A, TModbusType::Float32));
    // Seen counts, for each point, how many reads carry it.
    std::vector<int> Seen(Points.size());
    for (const TModbusRead& R : PlanReads(Points, 16)) {
        EXPECT_LE(R.Count, IsBitTable(R.Table) ? ModbusMaxBits : ModbusMaxRegisters);
        for (int Index : R.Points) {
            ++Seen[std::size_t(Index)];
            EXPECT_GE(Points[std::size_t(Index)].Address, R.Start);
            // A point's whole width, not just its start, must end inside its read.
            EXPECT_LE(Points[std::size_t(Index)].Address + PointWidth(Points[std::size_t(Index)]), R.Start + R.Count);
        }
    }
    for (int Count : Seen)
        EXPECT_EQ(Count, 1);
}

TEST(ModbusPlan, SplitAsksEachPointAlone)
{
    // A Float64 at 0 covers 0..3, so H3 lies inside it and H4 follows it. All three join into one
    // read of 5. Split apart, each point gets its own width, sorted by address, and keeps its
    // original index.
    const std::vector<TModbusPoint> Points{Point(H, 3), Point(H, 0, TModbusType::Float64), Point(H, 4)};
    const std::vector<TModbusRead> Reads = PlanReads(Points, 0);
    ASSERT_EQ(Reads.size(), 1u);
    const std::vector<TModbusRead> Expected{{H, 0, 4, {1}}, {H, 3, 1, {0}}, {H, 4, 1, {2}}};
    EXPECT_EQ(SplitRead(Reads[0], Points), Expected);
}

}  // namespace
