/*
 * Parses and formats the numbers and zone tokens that the check tool reads from options and writes
 * in its reports. ParseReal checks the text's shape by hand before handing the digits to
 * from_chars. The formatters use to_chars for text that reads back exactly, and zone tokens map to
 * and from report slots.
 */
#include "check/CheckNumbers.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

}  // namespace

std::optional<long double> ParseReal(QStringView Text)
{
    // The 400-character cap bounds the copy made below.
    const QStringView T = Text.trimmed();
    if (T.isEmpty() || T.size() > 400)
        return std::nullopt;
    std::string S;
    S.reserve(std::size_t(T.size()));
    for (const QChar C : T) {
        const char16_t U = C.unicode();
        if (U > 127)
            return std::nullopt;
        // Non-ASCII is refused and a comma becomes a point, so "1,5" and "1.5" read alike.
        S += U == u',' ? '.' : char(U);
    }
    // The shape is checked here: from_chars alone would take "inf", "nan" and hex digits.
    std::size_t I = 0;
    bool Negative = false;
    // The sign is taken off here and applied at the end, as from_chars does not accept a leading
    // '+'.
    if (S[I] == '+' || S[I] == '-')
        Negative = S[I++] == '-';
    const std::size_t MantissaStart = I;
    int Digits = 0;
    while (I < S.size() && IsDigit(S[I]))
        ++I, ++Digits;
    if (I < S.size() && S[I] == '.') {
        ++I;
        while (I < S.size() && IsDigit(S[I]))
            ++I, ++Digits;
    }
    // Digits count both sides of the point, so ".5" and "5." pass but "." does not.
    if (Digits == 0)
        return std::nullopt;
    if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
        ++I;
        if (I < S.size() && (S[I] == '+' || S[I] == '-'))
            ++I;
        int ExpDigits = 0;
        while (I < S.size() && IsDigit(S[I]))
            ++I, ++ExpDigits;
        // An exponent mark needs digits: "1e" and "1e+" are refused.
        if (ExpDigits == 0)
            return std::nullopt;
    }
    if (I != S.size())
        return std::nullopt;
    long double Value = 0;
    const char* First = S.data() + MantissaStart;
    const char* Last = S.data() + S.size();
    const auto [End, Code] = std::from_chars(First, Last, Value);
    if (End != Last)
        return std::nullopt;
    // Beyond the long double's range either way: refused, as a value no indicator can show.
    if (Code != std::errc() || !std::isfinite(Value))
        return std::nullopt;
    return Negative ? -Value : Value;
}

std::optional<unsigned long long> ParseCount(QStringView Text, unsigned long long Max)
{
    const QStringView T = Text.trimmed();
    // Twenty characters hold the largest unsigned long long's digits.
    if (T.isEmpty() || T.size() > 20)
        return std::nullopt;
    unsigned long long Value = 0;
    for (const QChar C : T) {
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return std::nullopt;
        const unsigned D = unsigned(C.unicode() - u'0');
        // Refuses before Value * 10 + D can pass Max: with Max 10000, Value 1000 takes D 0 (10000
        // / 10 = 1000) but not D 1 (9999 / 10 = 999). Signs are refused; leading zeros are read.
        if (Value > (Max - D) / 10)
            return std::nullopt;
        Value = Value * 10 + D;
    }
    return Value;
}

void AppendReal(std::string& Out, long double Value)
{
    char Buffer[64];
    const auto [End, Code] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    if (Code != std::errc()) {
        Out += "nan";
        return;
    }
    Out.append(Buffer, End);
}

std::string FormatSummaryReal(long double Value)
{
    if (!std::isfinite(Value))
        return "nan";
    // The long double nearest to the 15-digit text; its shortest exact text has no more digits.
    char Rounded[64];
    // One digit before the point and 14 after make 15 significant ones: 1.2000000000000000001
    // becomes "1.20000000000000e+00", which reads back as the long double nearest 1.2 and is
    // written "1.2".
    std::snprintf(Rounded, sizeof Rounded, "%.14Le", Value);
    const long double Near = std::strtold(Rounded, nullptr);
    // A long double's widest fixed text (about 4950 digits) fits.
    std::string Out(5000, '\0');
    const auto [End, Code] = std::to_chars(Out.data(), Out.data() + Out.size(), Near, std::chars_format::fixed);
    // If the fixed text fails, the shortest exact text stands in.
    if (Code != std::errc())
        return FormatReal(Value);
    Out.resize(std::size_t(End - Out.data()));
    return Out;
}

std::string FormatReal(long double Value)
{
    std::string Out;
    AppendReal(Out, Value);
    return Out;
}

const char* ZoneToken(std::optional<TValueZone> Zone)
{
    if (!Zone)
        return "off";
    switch (*Zone) {
    case vzPositive: return "positive";
    case vzNegative: return "negative";
    case vzWarning: return "warning";
    case vzAlarm: return "alarm";
    }
    // Reached only by a value outside the four named zones.
    return "off";
}

bool ParseZoneToken(QStringView Text, std::optional<TValueZone>& Zone)
{
    const QStringView T = Text.trimmed();
    // Walks the slots, so the tokens stay those of ZoneToken; "off" in slot 4 sets Zone to none.
    // The match is case-sensitive.
    for (int Slot = 0; Slot < ZoneSlots; ++Slot) {
        if (T == QLatin1String(ZoneToken(SlotZone(Slot)))) {
            Zone = SlotZone(Slot);
            return true;
        }
    }
    return false;
}
