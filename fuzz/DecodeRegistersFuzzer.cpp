// Feeds libFuzzer's inputs to the Modbus register decoding and the reads' plan. The first two
// bytes choose the point (table, type, order, bit), the next eight its scale, the rest are the
// registers. A value must be finite, a bool 1 or 0, and every order must read as ABCD does once its
// words are put back in ABCD order. The same bytes, read as points, must plan reads within the
// limits that cover each point exactly once. Anything else aborts.
#include "live/modbus/ModbusDecode.h"
#include "live/modbus/ModbusPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* What)
{
    std::fprintf(stderr, "modbus decoding fault: %s\n", What);
    std::abort();
}

// The words of a 2- or 4-word value as ABCD would hold them.
std::vector<std::uint16_t> ToAbcd(const std::vector<std::uint16_t>& Words, int Width, TModbusOrder Order)
{
    std::vector<std::uint16_t> Out(Words.begin(), Words.begin() + Width);
    if (Order == TModbusOrder::CDAB || Order == TModbusOrder::DCBA)
        std::reverse(Out.begin(), Out.end());
    if (Order == TModbusOrder::BADC || Order == TModbusOrder::DCBA)
        for (std::uint16_t& W : Out)
            W = std::uint16_t((W >> 8) | (W << 8));
    return Out;
}

void CheckDecode(const TModbusPoint& P, const std::vector<std::uint16_t>& Words)
{
    const std::optional<double> V = DecodePoint(P, Words.data(), Words.size());
    const int Width = PointWidth(P);
    if (Words.size() < std::size_t(Width) && V)
        Fault("a value from too few registers");
    if (!V)
        return;
    if (!std::isfinite(*V))
        Fault("a value that is not finite");
    if (IsBoolPoint(P) && *V != 0 && *V != 1)
        Fault("a bool that is not 1 or 0");
    if (Width < 2 || IsBoolPoint(P))
        return;
    TModbusPoint Abcd = P;
    Abcd.Order = TModbusOrder::ABCD;
    const std::vector<std::uint16_t> Back = ToAbcd(Words, Width, P.Order);
    const std::optional<double> Same = DecodePoint(Abcd, Back.data(), Back.size());
    if (!Same || std::memcmp(&*Same, &*V, sizeof(double)) != 0)
        Fault("an order that reads otherwise than ABCD");
}

void CheckPlan(const std::uint8_t* Data, std::size_t Size)
{
    std::vector<TModbusPoint> Points;
    for (std::size_t I = 0; I + 3 <= Size && Points.size() < 512; I += 3) {
        TModbusPoint P;
        P.Table = TModbusTable(Data[I] & 3);
        P.Type = TModbusType((Data[I] >> 2) % 7);
        P.Address = std::min(((Data[I + 1] << 8) | Data[I + 2]), 65536 - PointWidth(P));
        Points.push_back(P);
    }
    const int Gap = Size > 0 ? Data[0] % 17 : 0;
    std::vector<int> Seen(Points.size());
    for (const TModbusRead& R : PlanReads(Points, Gap)) {
        if (R.Count < 1 || R.Count > (IsBitTable(R.Table) ? ModbusMaxBits : ModbusMaxRegisters))
            Fault("a read past the limit");
        if (R.Start < 0 || R.Start + R.Count > 65536)
            Fault("a read past the last register");
        for (int Index : R.Points) {
            const TModbusPoint& P = Points[std::size_t(Index)];
            if (P.Table != R.Table || P.Address < R.Start || P.Address + PointWidth(P) > R.Start + R.Count)
                Fault("a point outside its read");
            ++Seen[std::size_t(Index)];
        }
    }
    for (int Count : Seen)
        if (Count != 1)
            Fault("a point read other than once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 10)
        return 0;
    TModbusPoint P;
    P.Table = TModbusTable(Data[0] & 3);
    P.Type = TModbusType((Data[0] >> 2) % 7);
    P.Order = TModbusOrder((Data[0] >> 5) & 3);
    P.Bit = Data[1] < 16 ? Data[1] : -1;
    double Scale = 0;
    std::memcpy(&Scale, Data + 2, sizeof Scale);
    P.Scale = std::isfinite(Scale) ? Scale : 1;
    std::vector<std::uint16_t> Words;
    for (std::size_t I = 10; I + 1 < Size && Words.size() < 8; I += 2)
        Words.push_back(std::uint16_t((Data[I] << 8) | Data[I + 1]));
    CheckDecode(P, Words);
    CheckPlan(Data + 10, Size - 10);
    return 0;
}
