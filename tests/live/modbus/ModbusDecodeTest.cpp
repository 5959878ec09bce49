// Registers as a device holds them, decoded by every type and order.
#include "live/modbus/ModbusDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using T = TModbusType;
using O = TModbusOrder;

// One row: the type and word order a point declares, the registers as read, and the value they
// should decode to.
struct TDecodeCase {
    const char* Name;
    TModbusType Type;
    TModbusOrder Order;
    std::vector<std::uint16_t> Words;
    double Expected;
};

// -12345.6789 as a double is C0C8 1CD6 E631 F8A1, 123.456f is 42F6 E979, -123456789 is F8A4 32EB.
const TDecodeCase DecodeCases[] = {
    {"int16 negative", T::Int16, O::ABCD, {0xFF85}, -123},
    {"int16 ignores order", T::Int16, O::DCBA, {0x0102}, 258},
    {"uint16 top", T::Uint16, O::ABCD, {0xFFFF}, 65535},
    {"int32 ABCD", T::Int32, O::ABCD, {0xF8A4, 0x32EB}, -123456789},
    {"int32 CDAB", T::Int32, O::CDAB, {0x32EB, 0xF8A4}, -123456789},
    {"int32 BADC", T::Int32, O::BADC, {0xA4F8, 0xEB32}, -123456789},
    {"int32 DCBA", T::Int32, O::DCBA, {0xEB32, 0xA4F8}, -123456789},
    {"uint32 ABCD", T::Uint32, O::ABCD, {0xB2D0, 0x5E00}, 3000000000.0},
    {"uint32 CDAB", T::Uint32, O::CDAB, {0x5E00, 0xB2D0}, 3000000000.0},
    {"float32 ABCD", T::Float32, O::ABCD, {0x42F6, 0xE979}, double(123.456f)},
    {"float32 CDAB", T::Float32, O::CDAB, {0xE979, 0x42F6}, double(123.456f)},
    {"float32 BADC", T::Float32, O::BADC, {0xF642, 0x79E9}, double(123.456f)},
    {"float32 DCBA", T::Float32, O::DCBA, {0x79E9, 0xF642}, double(123.456f)},
    {"float64 ABCD", T::Float64, O::ABCD, {0xC0C8, 0x1CD6, 0xE631, 0xF8A1}, -12345.6789},
    {"float64 CDAB", T::Float64, O::CDAB, {0xF8A1, 0xE631, 0x1CD6, 0xC0C8}, -12345.6789},
    {"float64 BADC", T::Float64, O::BADC, {0xC8C0, 0xD61C, 0x31E6, 0xA1F8}, -12345.6789},
    {"float64 DCBA", T::Float64, O::DCBA, {0xA1F8, 0x31E6, 0xD61C, 0xC8C0}, -12345.6789},
    {"bool register", T::Bool, O::ABCD, {0x0100}, 1},
    {"bool zero", T::Bool, O::ABCD, {0}, 0},
};

// Scale and offset keep their defaults, so the decoded number comes back unchanged; the word count
// is checked against the type's width.
TEST(ModbusDecode, EveryTypeAndOrder)
{
    for (const TDecodeCase& C : DecodeCases) {
        TModbusPoint P;
        P.Type = C.Type;
        P.Order = C.Order;
        const std::optional<double> V = DecodePoint(P, C.Words.data(), C.Words.size());
        ASSERT_TRUE(V.has_value()) << C.Name;
        EXPECT_EQ(*V, C.Expected) << C.Name;
    }
}

TEST(ModbusDecode, BitsOfRegistersAndBitTables)
{
    // 0x8001 sets bits 0 and 15 only, so Bit counts from the least significant bit of the
    // register.
    const std::uint16_t Word = 0x8001;
    TModbusPoint P;
    P.Type = T::Bool;
    for (int Bit : {0, 1, 14, 15}) {
        P.Bit = Bit;
        EXPECT_EQ(DecodePoint(P, &Word, 1), (Bit == 0 || Bit == 15) ? 1.0 : 0.0) << Bit;
    }
    TModbusPoint Coil;
    Coil.Table = TModbusTable::Coil;
    Coil.Type = T::Bool;
    // A coil arrives as a register word holding 1 when on.
    const std::uint16_t On = 1;
    EXPECT_EQ(DecodePoint(Coil, &On, 1), 1.0);
    // A bool stays 1 or 0: scale and offset are for numbers.
    Coil.Scale = 10;
    Coil.Offset = 3;
    EXPECT_EQ(DecodePoint(Coil, &On, 1), 1.0);
}

TEST(ModbusDecode, ScaleAndOffset)
{
    TModbusPoint P;
    P.Type = T::Int16;
    P.Scale = 0.1;
    P.Offset = -40;
    const std::uint16_t Word = 650;
    // 650 × 0.1 − 40 = 25; DOUBLE_EQ because 0.1 is not exact in binary.
    EXPECT_DOUBLE_EQ(*DecodePoint(P, &Word, 1), 25.0);
    // DecodeRaw returns the register as read, before scale and offset.
    EXPECT_EQ(DecodeRaw(P, &Word, 1), 650.0);
}

TEST(ModbusDecode, NotFiniteOrShortIsBad)
{
    TModbusPoint F32;
    F32.Type = T::Float32;
    const std::uint16_t Nan32[] = {0x7FC0, 0x0000};
    const std::uint16_t Inf32[] = {0xFF80, 0x0000};
    EXPECT_FALSE(DecodePoint(F32, Nan32, 2));
    EXPECT_FALSE(DecodePoint(F32, Inf32, 2));
    // A count shorter than the type needs is refused rather than read past.
    EXPECT_FALSE(DecodePoint(F32, Nan32, 1)) << "one word of two";
    EXPECT_FALSE(DecodePoint(F32, nullptr, 0));

    TModbusPoint F64;
    F64.Type = T::Float64;
    const std::uint16_t Nan64[] = {0x7FF8, 0, 0, 0};
    EXPECT_FALSE(DecodePoint(F64, Nan64, 4));
    EXPECT_FALSE(DecodePoint(F64, Nan64, 3));

    // Finite registers, a scale that overflows.
    const std::uint16_t Max64[] = {0x7FEF, 0xFFFF, 0xFFFF, 0xFFFF};
    F64.Scale = 10;
    EXPECT_FALSE(DecodePoint(F64, Max64, 4));
}

}  // namespace
