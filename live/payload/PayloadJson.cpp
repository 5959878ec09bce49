/*
 * Finds the number at a JSON Pointer while checking the whole text as JSON in one forward pass.
 * SplitPointer turns the pointer into tokens. TScanner::Run then alternates Begin, which reads a
 * value or opens a container, and Next, which moves past a comma or closes a container, and it
 * keeps the open containers in a fixed FStack. Each frame records whether it lies on the pointer's
 * path, and Key or ChildOnPath decides whether the next child does. Found records a value reached
 * at the pointer's full depth, and a later one replaces an earlier one.
 */
#include "live/payload/PayloadJson.h"

#include "graphics/HexDigit.h"
#include "live/payload/PayloadText.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The pointer's tokens with "~1" and "~0" undone; an array index is read from a token only when
// it is written as one ("0", "12", never "01" or "-").
struct TToken {
    std::string Key;
    long long Index = -1;
};

// Each token begins after a slash, so "/a/0" gives "a" and "0" (Index 0). "" gives no tokens,
// which means the root itself.
std::vector<TToken> SplitPointer(std::string_view Pointer)
{
    std::vector<TToken> Tokens;
    for (std::size_t I = 0; I < Pointer.size();) {
        TToken T;
        for (++I; I < Pointer.size() && Pointer[I] != '/'; ++I) {
            if (Pointer[I] == '~')
                T.Key += Pointer[++I] == '1' ? '/' : '~';
            else
                T.Key += Pointer[I];
        }
        // At most 18 digits fit a long long, so stoll cannot overflow. "01" keeps Index -1, so it
        // never matches an array element, whose index is never negative.
        const bool Digits =
            !T.Key.empty() && T.Key.size() <= 18 && T.Key.find_first_not_of("0123456789") == std::string::npos;
        if (Digits && (T.Key.size() == 1 || T.Key[0] != '0'))
            T.Index = std::stoll(T.Key);
        Tokens.push_back(std::move(T));
    }
    return Tokens;
}

// Encodes one code point in one to four bytes; for example, U+00E9 gives C3 A9.
void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

class TScanner {
public:
    TScanner(std::string_view Json, std::string_view Pointer) : FText(Json), FTokens(SplitPointer(Pointer)) {}
    TPayloadValue Run();

private:
    struct TFrame {
        bool Object = false;
        bool OnPath = false;  // the container sits at the pointer's own path so far
        // The position of the current child. It is compared only for arrays; in an object, keys
        // decide.
        long long Index = 0;
    };

    void SkipBlanks();
    TPayloadFault Begin(bool OnPath, bool& Expect, bool& NextOnPath);
    bool Scalar(bool Target);
    bool Key(bool& OnPath);
    bool Next(bool& Expect, bool& NextOnPath);
    bool String(std::string* Decoded, bool& Matchable);
    bool Escape(std::string* Decoded, bool& Matchable);
    bool Literal(std::string_view Word);
    void Found(TPayloadFault Fault, double Number = 0);
    bool ChildOnPath(const TFrame& F, const std::string* Key) const;

    std::string_view FText;
    std::size_t FAt = 0;
    std::vector<TToken> FTokens;
    // Holds one frame per open container; the TooDeep check in Begin keeps FDepth within it.
    std::array<TFrame, PayloadMaxDepth> FStack{};
    int FDepth = 0;
    // Set once a value at the pointer is seen; without it Run reports NoField.
    bool FFound = false;
    TPayloadValue FResult;
};

void TScanner::SkipBlanks()
{
    while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\n' || FText[FAt] == '\r'))
        ++FAt;
}

void TScanner::Found(TPayloadFault Fault, double Number)
{
    FFound = true;
    FResult.Fault = Fault;
    FResult.Value = Number;
}

bool TScanner::ChildOnPath(const TFrame& F, const std::string* Key) const
{
    // Level is the open container's own depth, so the token at that level names its child. For
    // "/a/1", inside the array under "a", Level is 1 and the element with Index 1 matches.
    const auto Level = std::size_t(FDepth - 1);
    if (!F.OnPath || Level >= FTokens.size())
        return false;
    return Key ? *Key == FTokens[Level].Key : F.Index == FTokens[Level].Index;
}

bool TScanner::Literal(std::string_view Word)
{
    if (FText.substr(FAt, Word.size()) != Word)
        return false;
    FAt += Word.size();
    return true;
}

bool TScanner::Escape(std::string* Decoded, bool& Matchable)
{
    static constexpr std::string_view Simple = "\"\\/bfnrt";
    static constexpr std::string_view Meaning = "\"\\/\b\f\n\r\t";
    const char C = FText[FAt++];
    // Simple and Meaning line up character by character, so an escaped n becomes a line feed.
    if (const std::size_t K = Simple.find(C); K != std::string_view::npos) {
        if (Decoded)
            *Decoded += Meaning[K];
        return true;
    }
    // FAt is past the backslash and the u, and four hex digits must follow.
    if (C != 'u' || FText.size() - FAt < 4)
        return false;
    char32_t Code = 0;
    for (int K = 0; K < 4; ++K) {
        const int D = HexDigit(FText[FAt++]);
        if (D < 0)
            return false;
        Code = (Code << 4) | char32_t(D);
    }
    // A surrogate pair joins into one code point; a lone surrogate names no key a pointer can hold.
    if (Code >= 0xD800 && Code <= 0xDBFF && FText.size() - FAt >= 6 && FText.substr(FAt, 2) == "\\u") {
        char32_t Low = 0;
        bool Hex = true;
        for (std::size_t K = 2; K < 6; ++K) {
            const int D = HexDigit(FText[FAt + K]);
            Hex = Hex && D >= 0;
            Low = (Low << 4) | char32_t(D < 0 ? 0 : D);
        }
        if (Hex && Low >= 0xDC00 && Low <= 0xDFFF) {
            FAt += 6;
            if (Decoded)
                AppendUtf8(*Decoded, 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00));
            return true;
        }
    }
    // A lone surrogate does not fail the string; it only marks it as unmatchable, so this key
    // never matches the pointer.
    if (Code >= 0xD800 && Code <= 0xDFFF)
        Matchable = false;
    else if (Decoded)
        AppendUtf8(*Decoded, Code);
    return true;
}

bool TScanner::String(std::string* Decoded, bool& Matchable)
{
    ++FAt;  // the opening quote
    while (FAt < FText.size()) {
        const auto C = static_cast<unsigned char>(FText[FAt]);
        if (C == '"') {
            ++FAt;
            return true;
        }
        // Raw control characters are not allowed inside a JSON string.
        if (C < 0x20)
            return false;
        if (C == '\\') {
            ++FAt;
            if (FAt >= FText.size() || !Escape(Decoded, Matchable))
                return false;
            continue;
        }
        if (Decoded)
            *Decoded += char(C);
        ++FAt;
    }
    return false;
}

bool TScanner::Scalar(bool Target)
{
    const char C = FText[FAt];
    if (C == '"') {
        bool Matchable = true;
        // Strings are only skipped; at the target they give NotNumberAtField.
        if (!String(nullptr, Matchable))
            return false;
        if (Target)
            Found(TPayloadFault::NotNumberAtField);
        return true;
    }
    if (C == 't' || C == 'f' || C == 'n') {
        const bool True = Literal("true");
        if (!True && !Literal("false") && !Literal("null"))
            return false;
        if (Target)
            Found(C == 'n' ? TPayloadFault::NotNumberAtField : TPayloadFault::None, True ? 1 : 0);
        return true;
    }
    const std::size_t Length = JsonNumberLength(FText.substr(FAt));
    if (Length == 0)
        return false;
    if (Target) {
        const double Number = TokenToDouble(FText.substr(FAt, Length));
        // A number too large for a double, such as 1e999, gives NotFinite.
        Found(std::isfinite(Number) ? TPayloadFault::None : TPayloadFault::NotFinite, Number);
    }
    FAt += Length;
    return true;
}

bool TScanner::Key(bool& OnPath)
{
    SkipBlanks();
    if (FAt >= FText.size() || FText[FAt] != '"')
        return false;
    const TFrame& F = FStack[std::size_t(FDepth - 1)];
    // Keys are decoded only where a match is possible: when this object lies on the path and the
    // pointer reaches deeper. Elsewhere they are only skipped.
    const bool Compare = F.OnPath && std::size_t(FDepth - 1) < FTokens.size();
    std::string Decoded;
    bool Matchable = true;
    if (!String(Compare ? &Decoded : nullptr, Matchable))
        return false;
    OnPath = Compare && Matchable && ChildOnPath(F, &Decoded);
    SkipBlanks();
    if (FAt >= FText.size() || FText[FAt] != ':')
        return false;
    ++FAt;
    return true;
}

// A value starts at the cursor: a scalar is read whole, a container is opened and the cursor left
// before its first value, or after it when it is empty.
TPayloadFault TScanner::Begin(bool OnPath, bool& Expect, bool& NextOnPath)
{
    // The value is the target when every token has been matched on the way down; with pointer ""
    // it is the root itself.
    const bool Target = OnPath && std::size_t(FDepth) == FTokens.size();
    const char C = FAt < FText.size() ? FText[FAt] : '\0';
    Expect = false;
    if (C != '{' && C != '[')
        return FAt < FText.size() && Scalar(Target) ? TPayloadFault::None : TPayloadFault::NotJson;
    // Checked before the push, so FStack is never indexed past its end.
    if (FDepth == PayloadMaxDepth)
        return TPayloadFault::TooDeep;
    // An object or array at the field is a fault, but the scan goes on so that the rest of the
    // text is still validated.
    if (Target)
        Found(TPayloadFault::NotNumberAtField);
    TFrame& F = FStack[std::size_t(FDepth++)];
    F = TFrame{C == '{', OnPath, 0};
    ++FAt;
    SkipBlanks();
    // An empty container is closed at once and Expect stays false, so Run moves on to Next for the
    // parent.
    if (FAt < FText.size() && FText[FAt] == (F.Object ? '}' : ']')) {
        ++FAt;
        --FDepth;
        return TPayloadFault::None;
    }
    Expect = true;
    if (F.Object)
        return Key(NextOnPath) ? TPayloadFault::None : TPayloadFault::NotJson;
    NextOnPath = ChildOnPath(F, nullptr);
    return TPayloadFault::None;
}

// After a value inside a container: a comma and the next member or element, or the container's end.
bool TScanner::Next(bool& Expect, bool& NextOnPath)
{
    if (FAt >= FText.size())
        return false;
    TFrame& F = FStack[std::size_t(FDepth - 1)];
    if (FText[FAt] == (F.Object ? '}' : ']')) {
        ++FAt;
        --FDepth;
        return true;
    }
    if (FText[FAt] != ',')
        return false;
    ++FAt;
    // Counting every child keeps array indexes right: in [5,7] the second element has Index 1.
    ++F.Index;
    Expect = true;
    if (F.Object)
        return Key(NextOnPath);
    NextOnPath = ChildOnPath(F, nullptr);
    return true;
}

TPayloadValue TScanner::Run()
{
    // Traced for {"a":[1,2.5]} and "/a/1": the object and "a" lie on the path, element 0 does not,
    // and element 1, at depth 2 with two tokens, is the target, so 2.5 is returned.
    bool Expect = true;
    bool OnPath = true;
    do {
        SkipBlanks();
        if (Expect) {
            bool NextOnPath = false;
            if (const TPayloadFault Fault = Begin(OnPath, Expect, NextOnPath); Fault != TPayloadFault::None)
                return {0, Fault};
            OnPath = NextOnPath;
        } else if (!Next(Expect, OnPath)) {
            return {0, TPayloadFault::NotJson};
        }
    } while (Expect || FDepth > 0);
    SkipBlanks();
    // Anything but blanks after the root makes the text invalid.
    if (FAt != FText.size())
        return {0, TPayloadFault::NotJson};
    // A valid text that never reaches the pointer gives NoField.
    return FFound ? FResult : TPayloadValue{0, TPayloadFault::NoField};
}

}  // namespace

TPayloadValue JsonPointerValue(std::string_view Json, std::string_view Pointer)
{
    return TScanner(Json, Pointer).Run();
}
