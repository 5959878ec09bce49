/*
 * Turns a Modbus point's registers into a number. PointWidth gives the words a point takes,
 * JoinWords merges multi-word values by byte and word order, DecodeRaw reads them by type, and
 * DecodePoint applies scale and offset.
 */
#include "live/modbus/ModbusDecode.h"

#include <bit>
#include <cmath>

int PointWidth(const TModbusPoint& Point)
{
    // A bit table entry or one bit of a register is a single word, whatever its Type says.
    if (IsBitTable(Point.Table) || Point.Bit >= 0)
        return 1;
    switch (Point.Type) {
    case TModbusType::Int32:
    case TModbusType::Uint32:
    case TModbusType::Float32: return 2;
    case TModbusType::Float64: return 4;
    default: return 1;
    }
}

namespace {

std::uint16_t SwapBytes(std::uint16_t W)
{
    return std::uint16_t((W >> 8) | (W << 8));
}

// The words of a 32- or 64-bit value joined most significant first, after the order's swaps.
std::uint64_t JoinWords(const std::uint16_t* Words, int Width, TModbusOrder Order)
{
    // A CD-first order reverses the words and a BA order swaps each word's bytes. For words
    // 0x1234, 0x5678: ABCD gives 0x12345678, CDAB 0x56781234, BADC 0x34127856 and DCBA 0x78563412.
    const bool Reverse = Order == TModbusOrder::CDAB || Order == TModbusOrder::DCBA;
    const bool Swap = Order == TModbusOrder::BADC || Order == TModbusOrder::DCBA;
    std::uint64_t Bits = 0;
    for (int I = 0; I < Width; ++I) {
        std::uint16_t W = Words[Reverse ? Width - 1 - I : I];
        Bits = (Bits << 16) | (Swap ? SwapBytes(W) : W);
    }
    return Bits;
}

}  // namespace

std::optional<double> DecodeRaw(const TModbusPoint& Point, const std::uint16_t* Words, std::size_t Count)
{
    const int Width = PointWidth(Point);
    if (Words == nullptr || Count < std::size_t(Width))
        return std::nullopt;
    if (IsBitTable(Point.Table))
        return Words[0] != 0 ? 1.0 : 0.0;
    if (Point.Bit >= 0)
        return ((Words[0] >> (Point.Bit & 15)) & 1) != 0 ? 1.0 : 0.0;
    double Raw = 0;
    switch (Point.Type) {
    case TModbusType::Bool: Raw = Words[0] != 0 ? 1 : 0; break;
    case TModbusType::Int16: Raw = std::int16_t(Words[0]); break;
    case TModbusType::Uint16: Raw = Words[0]; break;
    // The joined bits go through uint32 first, so they are read as a signed two's complement
    // 32-bit number.
    case TModbusType::Int32: Raw = std::int32_t(std::uint32_t(JoinWords(Words, 2, Point.Order))); break;
    case TModbusType::Uint32: Raw = double(std::uint32_t(JoinWords(Words, 2, Point.Order))); break;
    case TModbusType::Float32: Raw = std::bit_cast<float>(std::uint32_t(JoinWords(Words, 2, Point.Order))); break;
    case TModbusType::Float64: Raw = std::bit_cast<double>(JoinWords(Words, 4, Point.Order)); break;
    }
    if (!std::isfinite(Raw))
        return std::nullopt;
    return Raw;
}

std::optional<double> DecodePoint(const TModbusPoint& Point, const std::uint16_t* Words, std::size_t Count)
{
    const std::optional<double> Raw = DecodeRaw(Point, Words, Count);
    if (!Raw)
        return std::nullopt;
    // A bool stays 1 or 0 wherever it goes: recordings, published values, history.
    if (IsBoolPoint(Point))
        return Raw;
    const double Value = *Raw * Point.Scale + Point.Offset;
    // The scaled value is checked again, since a large scale can overflow a finite raw value to
    // infinity.
    if (!std::isfinite(Value))
        return std::nullopt;
    return Value;
}

TModbusPoint PointFromDesign(const TModbusSourceDesign& Source)
{
    return {Source.Table, Source.Address,       Source.Type,          Source.Order,
            Source.Bit,   double(Source.Scale), double(Source.Offset)};
}
