/*
 * Turns a message into an indicator's number. ParsePayload checks the size, then UTF-8, trims
 * blanks, and passes the text either to PlainValue, when the field is empty, or to
 * JsonPointerValue. PayloadFaultText puts each fault into words, and IsJsonPointer checks a field
 * before it is used.
 */
#include "live/payload/PayloadValue.h"

#include "graphics/Excerpt.h"
#include "live/payload/PayloadJson.h"
#include "live/payload/PayloadText.h"

#include <cmath>

namespace {

std::string_view Trimmed(std::string_view Text)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t First = Text.find_first_not_of(Blanks);
    if (First == std::string_view::npos)
        return {};
    // For "  42\n" this gives "42"; a text of blanks only gives an empty view.
    return Text.substr(First, Text.find_last_not_of(Blanks) - First + 1);
}

bool SameLetters(std::string_view Text, std::string_view LowerWord)
{
    if (Text.size() != LowerWord.size())
        return false;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Only ASCII letters are folded, so LowerWord must be in lower case.
        const char C = Text[I] >= 'A' && Text[I] <= 'Z' ? char(Text[I] - 'A' + 'a') : Text[I];
        if (C != LowerWord[I])
            return false;
    }
    return true;
}

// The words a sender writes for values that are not finite, in any case and with a sign.
bool NamesNonFinite(std::string_view Text)
{
    if (!Text.empty() && (Text[0] == '+' || Text[0] == '-'))
        Text.remove_prefix(1);
    return SameLetters(Text, "nan") || SameLetters(Text, "inf") || SameLetters(Text, "infinity");
}

TPayloadValue PlainValue(std::string_view Text)
{
    // Only the lower-case words count here; "True" goes on to become NotNumber.
    if (Text == "true" || Text == "false")
        return {Text == "true" ? 1.0 : 0.0, TPayloadFault::None};
    // Checked before the number shape, which these words lack and which would otherwise make them
    // NotNumber: "-Infinity" and "NaN" give NotFinite.
    if (NamesNonFinite(Text))
        return {0, TPayloadFault::NotFinite};
    const std::optional<std::string_view> Token = PlainNumberToken(Text);
    if (!Token)
        return {0, TPayloadFault::NotNumber};
    const double Value = TokenToDouble(*Token);
    // A token too large for a double, such as 1e400, reads as infinity.
    if (!std::isfinite(Value))
        return {0, TPayloadFault::NotFinite};
    return {Value, TPayloadFault::None};
}

}  // namespace

TPayloadValue ParsePayload(std::string_view Bytes, std::string_view Field)
{
    // The size check comes first, so a longer text is never scanned.
    if (Bytes.size() > PayloadMaxBytes)
        return {0, TPayloadFault::TooLarge};
    // Validity is checked on the untrimmed bytes, and JsonPointerValue relies on it.
    if (!IsUtf8(Bytes))
        return {0, TPayloadFault::NotUtf8};
    const std::string_view Text = Trimmed(Bytes);
    if (Text.empty())
        return {0, TPayloadFault::Empty};
    if (Field.empty())
        return PlainValue(Text);
    return JsonPointerValue(Text, Field);
}

bool IsJsonPointer(std::string_view Field)
{
    if (!Field.empty() && Field[0] != '/')
        return false;
    for (std::size_t I = 0; I < Field.size(); ++I) {
        // "/a~2" and "/a~" are rejected, while "/a~0b" is accepted.
        if (Field[I] == '~' && (I + 1 == Field.size() || (Field[I + 1] != '0' && Field[I + 1] != '1')))
            return false;
    }
    return true;
}

QString PayloadFaultText(TPayloadFault Fault, const QString& Field)
{
    switch (Fault) {
    case TPayloadFault::None: return QString();
    // 256 * 1024 / 1024 is shown as 256.
    case TPayloadFault::TooLarge: return QStringLiteral("сообщение длиннее %1 КБ").arg(PayloadMaxBytes / 1024);
    case TPayloadFault::Empty: return QStringLiteral("пустое сообщение");
    case TPayloadFault::NotUtf8: return QStringLiteral("сообщение — не текст в UTF-8");
    case TPayloadFault::NotNumber: return QStringLiteral("в сообщении не число");
    case TPayloadFault::NotFinite:
        return QStringLiteral("число в сообщении не конечно (NaN, бесконечность или слишком большое)");
    case TPayloadFault::NotJson: return QStringLiteral("сообщение — не JSON");
    case TPayloadFault::TooDeep:
        return QStringLiteral("JSON в сообщении вложен глубже %1 уровней").arg(PayloadMaxDepth);
    case TPayloadFault::NoField: return QStringLiteral("в JSON сообщения нет поля «%1»").arg(Excerpt(Field));
    case TPayloadFault::NotNumberAtField: return QStringLiteral("в поле «%1» сообщения не число").arg(Excerpt(Field));
    }
    // Reached only for a value outside the enumerators.
    return QString();
}
