#include "live/payload/PayloadValue.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <clocale>
#include <cctype>
#include <cmath>
#include <string>

namespace {

struct TCase {
    const char* Name;
    std::string Payload;
    std::string Field;
    TPayloadFault Fault;
    double Value;
};

std::string Nested(int Depth, const std::string& Inner)
{
    std::string Text;
    for (int I = 0; I < Depth; ++I)
        Text += "{\"a\":";
    Text += Inner;
    Text.append(std::size_t(Depth), '}');
    return Text;
}

std::string Path(int Depth)
{
    std::string Field;
    for (int I = 0; I < Depth; ++I)
        Field += "/a";
    return Field;
}

std::string Deep(int Depth, const std::string& Open)
{
    std::string Text;
    for (int I = 0; I < Depth; ++I)
        Text += Open;
    return Text;
}

using F = TPayloadFault;

const TCase Cases[] = {
    // Plain payloads.
    {"plain integer", "42", "", F::None, 42},
    {"plain with blanks", " \t-21.5\r\n", "", F::None, -21.5},
    {"plain exponent", "1.5e3", "", F::None, 1500},
    {"plain plus sign", "+7", "", F::None, 7},
    {"plain point first", ".5", "", F::None, 0.5},
    {"plain point last", "5.", "", F::None, 5},
    {"plain true", "true", "", F::None, 1},
    {"plain false", "false", "", F::None, 0},
    {"plain underflow reads as zero", "1e-400", "", F::None, 0},
    {"plain subnormal", "5e-324", "", F::None, 5e-324},
    {"plain text", "hello", "", F::NotNumber, 0},
    {"plain decimal comma", "21,5", "", F::NotNumber, 0},
    {"plain trailing text", "21.5 C", "", F::NotNumber, 0},
    {"plain hex", "0x10", "", F::NotNumber, 0},
    {"plain lone sign", "-", "", F::NotNumber, 0},
    {"plain lone exponent", "1e", "", F::NotNumber, 0},
    {"plain JSON object", "{\"v\":1}", "", F::NotNumber, 0},
    {"plain empty", "", "", F::Empty, 0},
    {"plain blanks only", "  \n", "", F::Empty, 0},
    {"plain NaN", "NaN", "", F::NotFinite, 0},
    {"plain minus infinity", "-Infinity", "", F::NotFinite, 0},
    {"plain inf", "inf", "", F::NotFinite, 0},
    {"plain too large", "1e999", "", F::NotFinite, 0},
    {"plain bad UTF-8", "4\xff", "", F::NotUtf8, 0},
    {"plain overlong UTF-8", "\xc0\xb1", "", F::NotUtf8, 0},
    {"plain surrogate in UTF-8", "\xed\xa0\x80", "", F::NotUtf8, 0},
    // JSON payloads.
    {"top-level member", R"({"t":21.5,"h":40})", "/t", F::None, 21.5},
    {"nested member", R"({"a":{"b":{"c":-3}}})", "/a/b/c", F::None, -3},
    {"array element", R"({"v":[10,20,30]})", "/v/2", F::None, 30},
    {"member after a skipped subtree", R"({"x":{"t":1,"y":[{"t":2}]},"t":3})", "/t", F::None, 3},
    {"same key deeper is not the field", R"({"x":{"t":1}})", "/t", F::NoField, 0},
    {"escaped slash in key", R"({"a/b":5})", "/a~1b", F::None, 5},
    {"escaped tilde in key", R"({"a~b":6})", "/a~0b", F::None, 6},
    {"key written with escapes", R"({"\u0074emp":7})", "/temp", F::None, 7},
    {"key with a surrogate pair", "{\"\\ud83d\\ude00\":8}", "/\xf0\x9f\x98\x80", F::None, 8},
    {"Cyrillic key", "{\"\xd1\x82\":9}", "/\xd1\x82", F::None, 9},
    {"empty key", R"({"":11})", "/", F::None, 11},
    {"repeated key: the last counts", R"({"t":1,"t":2})", "/t", F::None, 2},
    {"JSON true", R"({"on":true})", "/on", F::None, 1},
    {"JSON false", R"({"on":false})", "/on", F::None, 0},
    {"top-level array", "[1,2]", "/1", F::None, 2},
    {"leading zero index never matches", "[1,2]", "/01", F::NoField, 0},
    {"index past the end", "[1,2]", "/2", F::NoField, 0},
    {"a number at the wrong field", R"({"t":21.5})", "/h", F::NoField, 0},
    {"a field below a number", R"({"t":21.5})", "/t/x", F::NoField, 0},
    {"string number", R"({"t":"21.5"})", "/t", F::NotNumberAtField, 0},
    {"null", R"({"t":null})", "/t", F::NotNumberAtField, 0},
    {"object at the field", R"({"t":{"v":1}})", "/t", F::NotNumberAtField, 0},
    {"JSON too large number", R"({"t":1e999})", "/t", F::NotFinite, 0},
    {"JSON NaN is not JSON", R"({"t":NaN})", "/t", F::NotJson, 0},
    {"plain number with a field", "42", "/t", F::NoField, 0},
    {"text with a field", "hello", "/t", F::NotJson, 0},
    {"truncated JSON", R"({"t":1)", "/t", F::NotJson, 0},
    {"garbage after JSON", R"({"t":1} x)", "/t", F::NotJson, 0},
    {"trailing comma", R"({"t":1,})", "/t", F::NotJson, 0},
    {"JSON leading zero", R"({"t":01})", "/t", F::NotJson, 0},
    {"control character in a string", "{\"s\":\"a\nb\",\"t\":1}", "/t", F::NotJson, 0},
    {"bad escape", R"({"s":"\x","t":1})", "/t", F::NotJson, 0},
    {"single quotes", "{'t':1}", "/t", F::NotJson, 0},
    {"mismatched brackets", R"({"t":[1}})", "/t", F::NotJson, 0},
    {"JSON bad UTF-8", "{\"t\":1,\"s\":\"\xff\"}", "/t", F::NotUtf8, 0},
    {"nested at the limit", Nested(PayloadMaxDepth, "1"), Path(PayloadMaxDepth), F::None, 1},
    {"nested past the limit", Nested(PayloadMaxDepth + 1, "1"), "/a", F::TooDeep, 0},
    {"deep brackets", Deep(100000, "["), "/0", F::TooDeep, 0},
    {"deep members", Deep(20000, "{\"a\":"), "/a", F::TooDeep, 0},
    {"braces without keys", Deep(100000, "{"), "/a", F::NotJson, 0},
    {"too large", "[" + std::string(PayloadMaxBytes, ' ') + "1]", "/0", F::TooLarge, 0},
};

class PayloadValueTable : public testing::TestWithParam<TCase> {};

TEST_P(PayloadValueTable, ReadsTheNumberOrTellsWhyNot)
{
    const TCase& C = GetParam();
    const TPayloadValue R = ParsePayload(C.Payload, C.Field);
    EXPECT_EQ(int(R.Fault), int(C.Fault)) << C.Name;
    if (C.Fault == F::None) {
        EXPECT_EQ(R.Value, C.Value) << C.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Payloads, PayloadValueTable, testing::ValuesIn(Cases), [](const auto& Info) {
    std::string Name = Info.param.Name;
    for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C)))
            C = '_';
    return Name;
});

TEST(PayloadValue, ReadsAPointUnderALocaleWithADecimalComma)
{
    const std::string Before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const TPayloadValue Plain = ParsePayload("21.5", "");
    const TPayloadValue Json = ParsePayload(R"({"t":21.5})", "/t");
    std::setlocale(LC_NUMERIC, Before.c_str());
    EXPECT_EQ(Plain.Value, 21.5);
    EXPECT_EQ(Json.Value, 21.5);
}

TEST(PayloadValue, PointersAreCheckedBeforeUse)
{
    for (const char* Good : {"", "/", "/a", "/a/0", "/a~0b~1c", "//"})
        EXPECT_TRUE(IsJsonPointer(Good)) << Good;
    for (const char* Bad : {"a", "a/b", "/a~", "/a~2", "~0"})
        EXPECT_FALSE(IsJsonPointer(Bad)) << Bad;
}

TEST(PayloadValue, FaultTextsAreRussianAndNameTheField)
{
    const QString Field = QStringLiteral("/a/b");
    for (const TPayloadFault Fault : {F::NoField, F::NotNumberAtField})
        EXPECT_TRUE(PayloadFaultText(Fault, Field).contains(Field));
    for (int Fault = int(F::TooLarge); Fault <= int(F::NotNumberAtField); ++Fault) {
        const QString Text = PayloadFaultText(TPayloadFault(Fault), Field);
        EXPECT_FALSE(Text.isEmpty());
        EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("[а-я]")))) << Text.toStdString();
    }
}

}  // namespace
