#pragma once

#include "design/DesignFile.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace designtest {

// The ten bytes of an x86-64 extended value; the padding after them is not part of it.
inline std::string Bits(long double Value)
{
    unsigned char Bytes[10];
    std::memcpy(Bytes, &Value, sizeof Bytes);
    char Hex[24];
    for (int I = 0; I < 10; ++I)
        std::snprintf(Hex + 2 * I, 3, "%02x", Bytes[9 - I]);
    return Hex;
}

inline long double FromBits(std::uint64_t Mantissa, std::uint16_t SignExponent)
{
    long double Value = 0;
    std::memcpy(&Value, &Mantissa, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&Value) + 8, &SignExponent, 2);
    return Value;
}

// Field by field, reals by their bits, so a lost digit or a lost sign of zero shows.
inline void ExpectSameBits(const TIndicatorDesign& A, const TIndicatorDesign& B)
{
    EXPECT_EQ(A.Id, B.Id);
    EXPECT_EQ(A.Kind, B.Kind);
    EXPECT_EQ(A.Left, B.Left);
    EXPECT_EQ(A.Top, B.Top);
    EXPECT_EQ(A.Name, B.Name);
    EXPECT_EQ(A.Units, B.Units);
    EXPECT_EQ(A.Style, B.Style);
    EXPECT_EQ(A.Compact, B.Compact);
    EXPECT_EQ(A.Transparent, B.Transparent);
    EXPECT_EQ(A.Visible, B.Visible);
    EXPECT_EQ(Bits(A.Range.Min), Bits(B.Range.Min)) << "min";
    EXPECT_EQ(Bits(A.Range.Max), Bits(B.Range.Max)) << "max";
    EXPECT_EQ(Bits(A.Range.BegNeg), Bits(B.Range.BegNeg)) << "begNeg";
    EXPECT_EQ(Bits(A.Range.EndNeg), Bits(B.Range.EndNeg)) << "endNeg";
    EXPECT_EQ(Bits(A.Range.BegPos), Bits(B.Range.BegPos)) << "begPos";
    EXPECT_EQ(Bits(A.Range.EndPos), Bits(B.Range.EndPos)) << "endPos";
    EXPECT_EQ(A.Mode, B.Mode);
    EXPECT_EQ(A.Filter, B.Filter);
    ASSERT_EQ(A.Source.has_value(), B.Source.has_value());
    if (A.Source) {
        EXPECT_EQ(A.Source->Topic, B.Source->Topic);
        EXPECT_EQ(A.Source->Field, B.Source->Field);
        EXPECT_EQ(Bits(A.Source->StaleAfter), Bits(B.Source->StaleAfter)) << "staleAfter";
    }
}

// A random string from characters a JSON writer must treat each in its own way: quotes,
// backslashes, controls, Cyrillic, characters outside the basic plane, lone surrogates.
inline QString RandomText(std::mt19937_64& Gen, int MaxLength)
{
    static const char16_t Singles[] = {u'a',  u'Z',  u'0',  u' ',   u'"',   u'\\',  u'/',   u'\n',
                                       u'\t', u'\r', u'\b', u'\f',  0x01,   0x1F,   0x00,   0x7F,
                                       u'И',  u'№',  u'ё',  0x2028, 0xFEFF, 0xFFFF, 0xD800, 0xDFFF};
    QString Text;
    const int Length = int(Gen() % unsigned(MaxLength + 1));
    while (Text.size() < Length) {
        if (Gen() % 6 == 0) {
            const char32_t Code = 0x10000 + char32_t(Gen() % 0xFFFFF);
            Text += QString::fromUcs4(&Code, 1);
        } else {
            Text += QChar(Singles[Gen() % std::size(Singles)]);
        }
    }
    return Text;
}

}  // namespace designtest
