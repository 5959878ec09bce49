/*
 * Turns a UTF-8 byte buffer into a TJsonValue tree by recursive descent and refuses anything
 * outside strict JSON. ParseJson resets the value and hands the bytes to one TParser, whose
 * Document skips an optional byte order mark, reads a single value and requires that only blanks
 * follow it. ParseValue picks a reader from the first byte, and all readers advance one shared
 * position, FPos. FPath holds the key path of the value being read, so the first failure records
 * its path, line, column and Russian message in the caller's TJsonSyntaxError, and every reader
 * then returns false without further work.
 */
#include "design/JsonReader.h"

#include <QStringList>

#include <cstdint>

// A linear search in file order that returns the first match, or null when the key is absent. The
// parser refuses repeated keys, so a parsed object has at most one match.
const TJsonValue* TJsonValue::Member(const QString& Key) const
{
    for (const TJsonMember& M : Members)
        if (M.Key == Key)
            return &M.Value;
    return nullptr;
}

QString JsonKindName(TJsonValue::TKind Kind)
{
    // Without a default branch, a value outside the enum falls through to the empty string below.
    switch (Kind) {
    case TJsonValue::jkNull: return QStringLiteral("null");
    case TJsonValue::jkBool: return QStringLiteral("логическое значение");
    case TJsonValue::jkNumber: return QStringLiteral("число");
    case TJsonValue::jkString: return QStringLiteral("строка");
    case TJsonValue::jkArray: return QStringLiteral("массив");
    case TJsonValue::jkObject: return QStringLiteral("объект");
    }
    return {};
}

namespace {

class TParser {
public:
    TParser(const char* Data, std::size_t Size, TJsonSyntaxError& Error)
        : FData(reinterpret_cast<const unsigned char*>(Data)),
          FSize(Size),
          FError(Error)
    {}

    bool Document(TJsonValue& Value)
    {
        // The byte order mark is skipped only at the very start of the text.
        if (FSize >= 3 && FData[0] == 0xEF && FData[1] == 0xBB && FData[2] == 0xBF)
            FPos = 3;
        SkipBlanks();
        if (!ParseValue(Value, 0))
            return false;
        SkipBlanks();
        // A second value or any stray byte after the first, as in "1 2", is refused here at the
        // stray byte.
        if (FPos != FSize)
            return Fail(QStringLiteral("лишний текст после конца JSON"));
        return true;
    }

private:
    bool AtEnd() const { return FPos >= FSize; }
    unsigned char Peek() const { return FData[FPos]; }

    // Every reader returns this false straight up, so the first failure is the one recorded.
    bool Fail(const QString& Problem)
    {
        // Line and column of the current byte; columns count characters, not bytes.
        int Line = 1;
        int Column = 1;
        for (std::size_t I = 0; I < FPos && I < FSize; ++I) {
            if (FData[I] == '\n') {
                ++Line;
                Column = 1;
            } else if ((FData[I] & 0xC0) != 0x80) {
                ++Column;
            }
        }
        // The segments ["indicators[2]", "id"] give "indicators[2].id". The path is empty for a
        // failure outside any object or array.
        FError.Key = FPath.join(u'.');
        FError.Line = Line;
        FError.Column = Column;
        FError.Problem = Problem;
        return false;
    }

    bool FailExpected(const QString& What)
    {
        // Running out of text gets its own wording, "the text broke off", instead of "expected".
        if (AtEnd())
            return Fail(QStringLiteral("текст оборвался, ожидается ") + What);
        return Fail(QStringLiteral("ожидается ") + What);
    }

    void SkipBlanks()
    {
        // Only the four JSON blanks are skipped; a form feed or any other whitespace is left and
        // then refused as unexpected text.
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++FPos;
    }

    // Advances only on a full match, so a failed try leaves FPos for the next word. "nul" matches
    // nothing; "trueX" matches "true", and the caller then refuses the X.
    bool Literal(const char* Word)
    {
        std::size_t I = 0;
        for (; Word[I]; ++I)
            if (FPos + I >= FSize || FData[FPos + I] != static_cast<unsigned char>(Word[I]))
                return false;
        FPos += I;
        return true;
    }

    // Depth counts enclosing containers: the top-level one gets 1, so JsonMaxDepth nested
    // containers are accepted and one more is refused. Scalars never raise it.
    bool ParseValue(TJsonValue& Value, int Depth)
    {
        if (AtEnd())
            return FailExpected(QStringLiteral("значение"));
        switch (Peek()) {
        case '{': return ParseObject(Value, Depth + 1);
        case '[': return ParseArray(Value, Depth + 1);
        case '"': Value.Kind = TJsonValue::jkString; return ParseString(Value.String);
        case 't':
        case 'f':
        case 'n':
            if (Literal("true")) {
                Value.Kind = TJsonValue::jkBool;
                Value.Bool = true;
                return true;
            }
            if (Literal("false")) {
                Value.Kind = TJsonValue::jkBool;
                Value.Bool = false;
                return true;
            }
            if (Literal("null")) {
                Value.Kind = TJsonValue::jkNull;
                return true;
            }
            return FailExpected(QStringLiteral("значение"));
        default:
            // Only '-' or a digit starts a number, so "+1" and ".5" are refused here. ParseNumber
            // relies on this check for its first Peek.
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                Value.Kind = TJsonValue::jkNumber;
                return ParseNumber(Value.Number);
            }
            return FailExpected(QStringLiteral("значение"));
        }
    }

    bool ParseObject(TJsonValue& Value, int Depth)
    {
        if (Depth > JsonMaxDepth)
            return Fail(QStringLiteral("вложенность глубже %1 уровней").arg(JsonMaxDepth));
        Value.Kind = TJsonValue::jkObject;
        ++FPos;  // '{'
        SkipBlanks();
        // Only an immediate '}' closes an empty object. After a comma the loop demands a quoted
        // key, so "{"a":1,}" is refused.
        if (!AtEnd() && Peek() == '}') {
            ++FPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (AtEnd() || Peek() != '"')
                return FailExpected(QStringLiteral("ключ в кавычках"));
            QString Key;
            if (!ParseString(Key))
                return false;
            // The key goes on the path before the duplicate check, so that error names the
            // repeated key.
            FPath.append(Key);
            if (Value.Member(Key))
                return Fail(QStringLiteral("ключ повторяется"));
            SkipBlanks();
            if (AtEnd() || Peek() != ':')
                return FailExpected(QStringLiteral("«:»"));
            ++FPos;
            SkipBlanks();
            // The value is parsed in place in the vector. back() is taken after push_back, so a
            // reallocation cannot leave a stale reference.
            Value.Members.push_back({Key, TJsonValue()});
            if (!ParseValue(Value.Members.back().Value, Depth))
                return false;
            // The key is popped only on success; after a failure the path stays at the key Fail
            // already recorded.
            FPath.removeLast();
            SkipBlanks();
            if (AtEnd())
                return FailExpected(QStringLiteral("«,» или «}»"));
            if (Peek() == '}') {
                ++FPos;
                return true;
            }
            if (Peek() != ',')
                return FailExpected(QStringLiteral("«,» или «}»"));
            ++FPos;
        }
    }

    bool ParseArray(TJsonValue& Value, int Depth)
    {
        if (Depth > JsonMaxDepth)
            return Fail(QStringLiteral("вложенность глубже %1 уровней").arg(JsonMaxDepth));
        Value.Kind = TJsonValue::jkArray;
        ++FPos;  // '['
        SkipBlanks();
        if (!AtEnd() && Peek() == ']') {
            ++FPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            // The item is added first so that its index is known for the path. The third item of
            // "indicators" gives "indicators[2]", and a nested array gives "m[1][0]".
            Value.Items.emplace_back();
            // An item's path is its array's with the index: "indicators[2].id".
            const QString Index = QStringLiteral("[%1]").arg(Value.Items.size() - 1);
            // A top-level array has no segment to extend, so its index becomes a segment of its
            // own, and its members read "[2].id".
            const bool Top = FPath.isEmpty();
            if (Top)
                FPath.append(Index);
            else
                FPath.last() += Index;
            if (!ParseValue(Value.Items.back(), Depth))
                return false;
            if (Top)
                FPath.removeLast();
            else
                FPath.last().chop(Index.size());
            SkipBlanks();
            if (AtEnd())
                return FailExpected(QStringLiteral("«,» или «]»"));
            if (Peek() == ']') {
                ++FPos;
                return true;
            }
            if (Peek() != ',')
                return FailExpected(QStringLiteral("«,» или «]»"));
            ++FPos;
        }
    }

    bool Digits()
    {
        const std::size_t Start = FPos;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
            ++FPos;
        return FPos > Start;
    }

    // Checks the JSON number grammar and keeps the exact token without converting it. "-0.5e+3"
    // passes; "01" is refused at its second digit, and "1." and "1e" are refused for missing
    // digits.
    bool ParseNumber(std::string& Text)
    {
        const std::size_t Start = FPos;
        if (Peek() == '-')
            ++FPos;
        if (AtEnd() || Peek() < '0' || Peek() > '9')
            return FailExpected(QStringLiteral("цифра"));
        if (Peek() == '0') {
            ++FPos;
            if (!AtEnd() && Peek() >= '0' && Peek() <= '9')
                return Fail(QStringLiteral("число не может начинаться с нуля"));
        } else {
            Digits();
        }
        if (!AtEnd() && Peek() == '.') {
            ++FPos;
            if (!Digits())
                return FailExpected(QStringLiteral("цифра после точки"));
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++FPos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-'))
                ++FPos;
            if (!Digits())
                return FailExpected(QStringLiteral("цифра порядка"));
        }
        // The length is checked after the whole token has been scanned, so an overlong number is
        // refused with the position placed just past it.
        if (FPos - Start > JsonMaxNumberLength)
            return Fail(QStringLiteral("число длиннее %1 знаков").arg(JsonMaxNumberLength));
        Text.assign(reinterpret_cast<const char*>(FData) + Start, FPos - Start);
        return true;
    }

    // Reads four hex digits of either case, most significant first: "00e9" gives 0xE9. On failure
    // FPos stays on the bad digit.
    bool Hex4(char16_t& Unit)
    {
        Unit = 0;
        for (int I = 0; I < 4; ++I, ++FPos) {
            if (AtEnd())
                return FailExpected(QStringLiteral("четыре шестнадцатеричные цифры"));
            const unsigned char C = Peek();
            int Digit;
            if (C >= '0' && C <= '9')
                Digit = C - '0';
            else if (C >= 'a' && C <= 'f')
                Digit = C - 'a' + 10;
            else if (C >= 'A' && C <= 'F')
                Digit = C - 'A' + 10;
            else
                return FailExpected(QStringLiteral("четыре шестнадцатеричные цифры"));
            Unit = char16_t(Unit * 16 + Digit);
        }
        return true;
    }

    // One UTF-8 sequence at FPos; shortest forms only, no surrogates, nothing above U+10FFFF.
    bool Utf8(QString& Out)
    {
        const unsigned char Lead = Peek();
        int Extra;
        char32_t Code;
        // These bounds apply to the first continuation byte only, and the lead byte narrows them.
        // After E0 the byte must be at least A0, and after F0 at least 90, which refuses overlong
        // forms. After ED it may be at most 9F, which refuses surrogates. After F4 it may be at
        // most 8F, which refuses code points above U+10FFFF. Leads C0, C1 and F5 and up, and stray
        // continuation bytes, fall to the else branch.
        unsigned char Low = 0x80, High = 0xBF;
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Extra = 1;
            Code = Lead & 0x1F;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Extra = 2;
            Code = Lead & 0x0F;
            if (Lead == 0xE0)
                Low = 0xA0;
            if (Lead == 0xED)
                High = 0x9F;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Extra = 3;
            Code = Lead & 0x07;
            if (Lead == 0xF0)
                Low = 0x90;
            if (Lead == 0xF4)
                High = 0x8F;
        } else {
            return Fail(QStringLiteral("текст не в кодировке UTF-8"));
        }
        ++FPos;
        for (int I = 0; I < Extra; ++I, ++FPos) {
            if (AtEnd() || Peek() < Low || Peek() > High)
                return Fail(QStringLiteral("текст не в кодировке UTF-8"));
            // Each continuation byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
            Code = (Code << 6) | (Peek() & 0x3F);
            Low = 0x80;
            High = 0xBF;
        }
        // Above the BMP the code point becomes a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (Code >= 0x10000) {
            Out.append(QChar(char16_t(0xD800 + ((Code - 0x10000) >> 10))));
            Out.append(QChar(char16_t(0xDC00 + ((Code - 0x10000) & 0x3FF))));
        } else {
            Out.append(QChar(char16_t(Code)));
        }
        return true;
    }

    bool ParseString(QString& Out)
    {
        ++FPos;  // '"'
        Out.clear();
        for (;;) {
            if (AtEnd())
                return FailExpected(QStringLiteral("закрывающая кавычка"));
            const unsigned char C = Peek();
            if (C == '"') {
                ++FPos;
                return true;
            }
            // Raw bytes below 0x20, including tab and newline, must be written as escapes.
            if (C < 0x20)
                return Fail(QStringLiteral("управляющий символ в строке (нужна запись \\n, \\t, \\u...)"));
            if (C >= 0x80) {
                if (!Utf8(Out))
                    return false;
                continue;
            }
            ++FPos;
            if (C != '\\') {
                Out.append(QLatin1Char(char(C)));
                continue;
            }
            if (AtEnd())
                return FailExpected(QStringLiteral("знак после «\\»"));
            const unsigned char E = Peek();
            ++FPos;
            switch (E) {
            case '"': Out.append(u'"'); break;
            case '\\': Out.append(u'\\'); break;
            case '/': Out.append(u'/'); break;
            case 'b': Out.append(u'\b'); break;
            case 'f': Out.append(u'\f'); break;
            case 'n': Out.append(u'\n'); break;
            case 'r': Out.append(u'\r'); break;
            case 't': Out.append(u'\t'); break;
            case 'u': {
                // Surrogate pairs come as two escapes and join in the UTF-16 string as they are.
                char16_t Unit;
                if (!Hex4(Unit))
                    return false;
                Out.append(QChar(Unit));
                break;
            }
            default:
                // Steps back so the error's column points at the unknown letter. Printable ASCII
                // is quoted in the message.
                --FPos;
                if (E > 0x20 && E < 0x7F)
                    return Fail(QStringLiteral("неизвестная запись «\\%1»").arg(QChar(E)));
                return Fail(QStringLiteral("неизвестная запись после «\\»"));
            }
        }
    }

    const unsigned char* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    TJsonSyntaxError& FError;
    // One segment per object key, with array indices attached to the segment before them.
    QStringList FPath;
};

}  // namespace

bool ParseJson(const char* Data, std::size_t Size, TJsonValue& Value, TJsonSyntaxError& Error)
{
    // The value is reset first, so a reused TJsonValue starts clean. On failure it keeps whatever
    // was read before the error.
    Value = TJsonValue();
    return TParser(Data, Size, Error).Document(Value);
}
