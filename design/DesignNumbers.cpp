#include "design/DesignNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

std::string ExtendedToJson(long double Value)
{
    // to_chars gives the shortest digits that read back exactly; only the layout is ours.
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific);
    const std::string_view Text(Buffer, std::size_t(Result.ptr - Buffer));

    const bool Negative = Text.front() == '-';
    const std::size_t E = Text.find('e');
    std::string Digits;
    for (const char C : Text.substr(Negative ? 1 : 0, E - (Negative ? 1 : 0)))
        if (C != '.')
            Digits += C;
    int Exponent = 0;
    const std::string_view ExponentText = Text.substr(E + 1);
    std::from_chars(ExponentText.data() + (ExponentText.front() == '+' ? 1 : 0),
                    ExponentText.data() + ExponentText.size(), Exponent);

    // Value = 0.Digits x 10^Point.
    const int Count = int(Digits.size());
    const int Point = Exponent + 1;
    std::string Out = Negative ? "-" : "";
    if (Point >= Count && Point <= 21) {
        Out += Digits;
        Out.append(std::size_t(Point - Count), '0');
    } else if (Point > 0 && Point <= 21) {
        Out += Digits.substr(0, std::size_t(Point));
        Out += '.';
        Out += Digits.substr(std::size_t(Point));
    } else if (Point > -6 && Point <= 0) {
        Out += "0.";
        Out.append(std::size_t(-Point), '0');
        Out += Digits;
    } else {
        Out += Digits.front();
        if (Count > 1) {
            Out += '.';
            Out += Digits.substr(1);
        }
        Out += Exponent < 0 ? "e-" : "e+";
        Out += std::to_string(std::abs(Exponent));
    }
    return Out;
}

bool JsonToExtended(std::string_view Token, long double& Value)
{
    // strtold is correctly rounded and reads subnormals, unlike from_chars, which refuses them;
    // the "C" locale keeps the point a point under any user locale.
    static const locale_t CLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const std::string Text(Token);
    char* End = nullptr;
    const long double Result = strtold_l(Text.c_str(), &End, CLocale);
    if (End != Text.c_str() + Text.size() || std::isinf(Result) || std::isnan(Result))
        return false;
    Value = Result;
    return true;
}
