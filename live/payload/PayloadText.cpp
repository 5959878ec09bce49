#include "live/payload/PayloadText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

std::size_t Digits(std::string_view Text, std::size_t At)
{
    std::size_t N = 0;
    while (At + N < Text.size() && IsDigit(Text[At + N]))
        ++N;
    return N;
}

// The length of an exponent ("e", sign, digits) at At, 0 when there is none; npos when an "e"
// stands without digits.
std::size_t ExponentLength(std::string_view Text, std::size_t At)
{
    if (At >= Text.size() || (Text[At] != 'e' && Text[At] != 'E'))
        return 0;
    std::size_t N = 1;
    if (At + N < Text.size() && (Text[At + N] == '+' || Text[At + N] == '-'))
        ++N;
    const std::size_t D = Digits(Text, At + N);
    return D == 0 ? std::string_view::npos : N + D;
}

// Bytes after a lead byte, and the smallest code point that needs them; 0 for a byte that cannot lead.
int Continuations(unsigned char Lead, char32_t& Min)
{
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return Min = 0x80, 1;
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return Min = 0x800, 2;
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return Min = 0x10000, 3;
    return 0;
}

}  // namespace

bool IsUtf8(std::string_view Text)
{
    for (std::size_t I = 0; I < Text.size();) {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        if (Lead < 0x80) {
            ++I;
            continue;
        }
        char32_t Min = 0;
        const int More = Continuations(Lead, Min);
        if (More == 0 || Text.size() - I <= std::size_t(More))
            return false;
        char32_t Code = Lead & (0x3F >> More);
        for (int K = 1; K <= More; ++K) {
            const auto C = static_cast<unsigned char>(Text[I + std::size_t(K)]);
            if ((C & 0xC0) != 0x80)
                return false;
            Code = (Code << 6) | (C & 0x3F);
        }
        if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            return false;
        I += std::size_t(More) + 1;
    }
    return true;
}

double TokenToDouble(std::string_view Token)
{
    // strtod reads subnormals and rounds correctly; the "C" locale keeps the point a point under
    // any locale the process runs with.
    static const locale_t CLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const std::string Text(Token);
    return strtod_l(Text.c_str(), nullptr, CLocale);
}

std::size_t JsonNumberLength(std::string_view Text)
{
    std::size_t N = 0;
    if (N < Text.size() && Text[N] == '-')
        ++N;
    const std::size_t Whole = Digits(Text, N);
    if (Whole == 0 || (Whole > 1 && Text[N] == '0'))
        return 0;
    N += Whole;
    if (N < Text.size() && Text[N] == '.') {
        const std::size_t Fraction = Digits(Text, N + 1);
        if (Fraction == 0)
            return 0;
        N += 1 + Fraction;
    }
    const std::size_t Exponent = ExponentLength(Text, N);
    return Exponent == std::string_view::npos ? 0 : N + Exponent;
}

std::optional<std::string_view> PlainNumberToken(std::string_view Text)
{
    std::size_t N = 0;
    if (N < Text.size() && (Text[N] == '+' || Text[N] == '-'))
        ++N;
    const std::size_t Whole = Digits(Text, N);
    N += Whole;
    std::size_t Fraction = 0;
    if (N < Text.size() && Text[N] == '.') {
        Fraction = Digits(Text, N + 1);
        N += 1 + Fraction;
    }
    if (Whole == 0 && Fraction == 0)
        return std::nullopt;
    const std::size_t Exponent = ExponentLength(Text, N);
    if (Exponent == std::string_view::npos || N + Exponent != Text.size())
        return std::nullopt;
    // strtod takes no plus sign of its own.
    return Text[0] == '+' ? Text.substr(1) : Text;
}
