/*
 * Tests the conversion of panel designs between in-memory TScopeDesign values and JSON text, and
 * the loading and saving of such files on disk. The JSON text carries a format tag, a version and
 * a picture path. The Read and Write helpers wrap DesignFromBytes and DesignToBytes with a fixed
 * file name, and seeded generators build random designs for round-trip checks that compare
 * extended-precision values bit for bit. Table-driven suites edit one spot of a known-good example
 * and expect a refusal whose TDesignError carries a dotted key path and a message naming the file.
 * The file tests run inside a QTemporaryDir created per test, so each one starts with an empty
 * folder.
 */
#include "DesignTestSupport.h"
#include "design/DesignNumbers.h"
#include "design/JsonReader.h"
#include "design/DesignFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace designtest;

namespace {

// A version 1 file: one indicator, no ids or sources. Still read.
const char IssueExample[] = R"json({
  "format": "scopebench-design",
  "version": 1,
  "picture": "panel.jpg",
  "indicator": {
    "kind": "ring",
    "left": 170,
    "top": 100,
    "name": "Инд. №0",
    "units": "(mV)",
    "style": 2,
    "compact": false,
    "transparent": true,
    "visible": true,
    "min": -50,
    "max": 50,
    "begNeg": -35,
    "endNeg": -45,
    "begPos": 35,
    "endPos": 45,
    "mode": "threshold",
    "filter": 5
  }
}
)json";

// The same design as every file is written now.
const char IssueExampleV2[] = R"json({
  "format": "scopebench-design",
  "version": 2,
  "picture": "panel.jpg",
  "indicators": [
    {
      "id": "scope1",
      "kind": "ring",
      "left": 170,
      "top": 100,
      "name": "Инд. №0",
      "units": "(mV)",
      "style": 2,
      "compact": false,
      "transparent": true,
      "visible": true,
      "min": -50,
      "max": 50,
      "begNeg": -35,
      "endNeg": -45,
      "begPos": 35,
      "endPos": 45,
      "mode": "threshold",
      "filter": 5,
      "source": null
    }
  ]
}
)json";

// Two indicators, one with a source, in painting order.
const char PanelExample[] = R"json({
  "format": "scopebench-design",
  "version": 2,
  "picture": "panel.jpg",
  "indicators": [
    {
      "id": "pressure",
      "kind": "line",
      "left": 40,
      "top": 40,
      "name": "Давление",
      "units": "кПа",
      "style": 0,
      "compact": false,
      "transparent": false,
      "visible": true,
      "min": -100,
      "max": 100,
      "begNeg": -50,
      "endNeg": -80,
      "begPos": 50,
      "endPos": 80,
      "mode": "threshold",
      "filter": 5,
      "source": {
        "topic": "plant/boiler/pressure",
        "field": "/value",
        "staleAfter": 10
      }
    },
    {
      "id": "pump.2",
      "kind": "switch",
      "left": 60,
      "top": 50,
      "name": "Насос",
      "units": "",
      "style": 0,
      "compact": true,
      "transparent": false,
      "visible": false,
      "min": 0,
      "max": 1,
      "begNeg": 0,
      "endNeg": 0,
      "begPos": 0,
      "endPos": 0,
      "mode": "off",
      "filter": 0,
      "source": null
    }
  ]
}
)json";

// Parses with a fixed Cyrillic file name, so refusal messages always carry a non-ASCII path. The
// result is empty on refusal, with Error filled in.
std::optional<TScopeDesign> Read(const QByteArray& Bytes, TDesignError& Error)
{
    return DesignFromBytes(Bytes, QStringLiteral("проба.scope"), Error);
}

// Expects the write to succeed. When it fails, it reports the message and returns empty bytes, so
// the calling test fails on its own comparison instead of stopping.
QByteArray Write(const TScopeDesign& Design)
{
    TDesignError Error;
    const std::optional<QByteArray> Bytes = DesignToBytes(Design, QStringLiteral("проба.scope"), Error);
    EXPECT_TRUE(Bytes) << Error.Message.toStdString();
    return Bytes.value_or(QByteArray());
}

// A finite extended value of any magnitude: normal, subnormal, zero of either sign, or one a
// person would type.
long double RandomReal(std::mt19937_64& Gen)
{
    // The sign is chosen separately and passed in the top bit of the 16-bit word that FromBits
    // takes with the exponent, so every case below yields both signs.
    const std::uint16_t Sign = Gen() % 2 ? 0x8000 : 0;
    // Of the eight branches, one gives a subnormal, one a zero and one a typed decimal; the other
    // five give normal values. Ordinary magnitudes dominate, but the edge cases still turn up
    // often.
    switch (Gen() % 8) {
    case 0: return FromBits(Gen() >> 1, Sign);  // subnormal
    case 1: return FromBits(0, Sign);           // zero
    // Builds text such as "4213.57e-3" from an integer part below 100000, a fraction part below
    // 1000 and an exponent from -10 to 10. strtold then gives the extended value nearest that
    // decimal.
    case 2: {
        // A short decimal, like a typed bound.
        const long double Typed = std::strtold((std::to_string(Gen() % 100000) + "." + std::to_string(Gen() % 1000)
                                                + "e" + std::to_string(int(Gen() % 21) - 10))
                                                   .c_str(),
                                               nullptr);
        // The strtold result is never negative here, so the sign is applied by negation; a typed
        // zero becomes -0 when the sign bit was drawn.
        return Sign ? -Typed : Typed;
    }
    // Bit 63 of the mantissa is set and the exponent field runs from 1 to 0x7FFE, excluding both 0
    // and 0x7FFF. The result is therefore a normal finite number, never an infinity or NaN.
    default: return FromBits(Gen() | (std::uint64_t(1) << 63), std::uint16_t(Sign | (1 + Gen() % 0x7FFE)));
    }
}

// A good id of any allowed length.
QString RandomId(std::mt19937_64& Gen)
{
    // sizeof Allowed counts the terminating NUL, hence the minus one in the index below. The set
    // holds letters, digits, underscore, hyphen and dot, the characters these tests treat as valid
    // in an id.
    static const char Allowed[] = "ABCXYZabcxyz0189_-.";
    QString Id;
    // Length ranges from 1 to IndicatorIdMaxLength - 1. After the round-trip test appends one
    // digit, the id is still at most IndicatorIdMaxLength characters.
    const int Length = 1 + int(Gen() % (IndicatorIdMaxLength - 1));  // room for a digit
    while (Id.size() < Length)
        Id += QLatin1Char(Allowed[Gen() % (sizeof Allowed - 1)]);
    return Id;
}

// Returns no source one time in three. Otherwise it builds a topic with a Cyrillic level and picks
// a field from four spellings.
std::optional<TSourceDesign> RandomSource(std::mt19937_64& Gen)
{
    if (Gen() % 3 == 0)
        return std::nullopt;
    TSourceDesign S;
    S.Topic = QStringLiteral("plant/") + QString::number(Gen() % 1000) + QStringLiteral("/давление");
    // The empty string and "/" are both kept as fields. The third uses the JSON Pointer escapes ~1
    // and ~0 for a slash and a tilde, which the reader must accept and the writer must reproduce
    // unchanged.
    const QString Fields[] = {QString(), QStringLiteral("/value"), QStringLiteral("/a~1b/~0c/0"), QStringLiteral("/")};
    S.Field = Fields[Gen() % 4];
    // fabs keeps the staleness non-negative, since a negative value is refused on read; a -0 from
    // RandomReal becomes +0.
    S.StaleAfter = std::fabs(RandomReal(Gen));
    return S;
}

// Fills every field with random values for the given kind, with bounds in no particular order, so
// the round trip is checked with values an editor would never produce.
TIndicatorDesign RandomIndicator(std::mt19937_64& Gen, TScopeKind Kind)
{
    TIndicatorDesign D;
    D.Id = RandomId(Gen);
    D.Kind = Kind;
    // One time in four a coordinate comes from the int limits and the values around zero;
    // otherwise it is the low bits of a full random value.
    const int Edges[] = {INT_MIN, -1, 0, 1, INT_MAX};
    D.Left = Gen() % 4 ? int(Gen()) : Edges[Gen() % 5];
    D.Top = Gen() % 4 ? int(Gen()) : Edges[Gen() % 5];
    D.Name = RandomText(Gen, 20);
    D.Units = RandomText(Gen, 10);
    // The cast keeps the low 8 bits, so the style covers the whole 0 to 255 range.
    D.Style = std::uint8_t(Gen());
    D.Compact = Gen() % 2;
    D.Transparent = Gen() % 2;
    D.Visible = Gen() % 2;
    D.Range.Min = RandomReal(Gen);
    D.Range.Max = RandomReal(Gen);
    D.Range.BegNeg = RandomReal(Gen);
    D.Range.EndNeg = RandomReal(Gen);
    D.Range.BegPos = RandomReal(Gen);
    D.Range.EndPos = RandomReal(Gen);
    // Mode is one of the enum values 0 to 2. The filter below spans 0 to DesignMaxFilter
    // inclusive, the same range the reader allows.
    D.Mode = TValueControl(Gen() % 3);
    D.Filter = int(Gen() % (DesignMaxFilter + 1));
    D.Source = RandomSource(Gen);
    return D;
}

}  // namespace

// ---- The format ---------------------------------------------------------------------------

TEST(DesignFormat, AVersionOneFileReadsAsOneIndicatorAndIsWrittenAsVersionTwo)
{
    TDesignError Error;
    // IssueExample is a version 1 file with a single indicator object and no id or source, so the
    // reader has to supply both.
    const std::optional<TScopeDesign> Design = Read(IssueExample, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    EXPECT_EQ(Design->Picture, QStringLiteral("panel.jpg"));
    ASSERT_EQ(Design->Indicators.size(), 1u);
    const TIndicatorDesign& D = Design->Indicators[0];
    // The reader gives a version 1 indicator the id scope1 and leaves its source empty.
    EXPECT_EQ(D.Id, QStringLiteral("scope1"));
    EXPECT_FALSE(D.Source);
    EXPECT_EQ(D.Kind, skRing);
    EXPECT_EQ(D.Left, 170);
    EXPECT_EQ(D.Top, 100);
    EXPECT_EQ(D.Name, QStringLiteral("Инд. №0"));
    EXPECT_EQ(D.Units, QStringLiteral("(mV)"));
    EXPECT_EQ(D.Style, 2);
    EXPECT_FALSE(D.Compact);
    EXPECT_TRUE(D.Transparent);
    EXPECT_TRUE(D.Visible);
    EXPECT_EQ(D.Range.Min, -50);
    EXPECT_EQ(D.Range.Max, 50);
    EXPECT_EQ(D.Range.BegNeg, -35);
    EXPECT_EQ(D.Range.EndNeg, -45);
    EXPECT_EQ(D.Range.BegPos, 35);
    EXPECT_EQ(D.Range.EndPos, 45);
    EXPECT_EQ(D.Mode, vcThreshold);
    EXPECT_EQ(D.Filter, 5);

    // Writing the version 1 design must give the version 2 text exactly, and reading that text
    // back must give an equal design, so the upgrade loses nothing.
    EXPECT_EQ(Write(*Design), QByteArray(IssueExampleV2));
    const auto Again = Read(IssueExampleV2, Error);
    ASSERT_TRUE(Again) << Error.Message.toStdString();
    EXPECT_EQ(*Again, *Design);
}

TEST(DesignFormat, APanelReadsInPaintingOrderAndIsWrittenByteForByte)
{
    TDesignError Error;
    // Indicators come back in array order: the first has a source, the second has a null source
    // and is hidden.
    const std::optional<TScopeDesign> Design = Read(PanelExample, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    ASSERT_EQ(Design->Indicators.size(), 2u);
    const TIndicatorDesign& P = Design->Indicators[0];
    EXPECT_EQ(P.Id, QStringLiteral("pressure"));
    EXPECT_EQ(P.Kind, skLine);
    EXPECT_EQ(P.Name, QStringLiteral("Давление"));
    ASSERT_TRUE(P.Source);
    EXPECT_EQ(P.Source->Topic, QStringLiteral("plant/boiler/pressure"));
    EXPECT_EQ(P.Source->Field, QStringLiteral("/value"));
    EXPECT_EQ(P.Source->StaleAfter, 10);
    EXPECT_EQ(Design->Indicators[1].Id, QStringLiteral("pump.2"));
    EXPECT_FALSE(Design->Indicators[1].Source);
    EXPECT_FALSE(Design->Indicators[1].Visible);
    // Byte equality with the example fixes the writer's layout: two-space indent, key order,
    // number spelling, Cyrillic written as raw UTF-8, and the final newline.
    EXPECT_EQ(Write(*Design), QByteArray(PanelExample));
}

TEST(DesignFormat, WithoutIndicatorsTheListIsEmpty)
{
    // A default design has no indicators, yet the writer still puts out an empty indicators array
    // instead of leaving the key out.
    TScopeDesign Design;
    Design.Picture = QStringLiteral("PICTUREs/Default.jpg");
    const QByteArray Bytes = Write(Design);
    // Six newlines: the opening brace, the format, version, picture and indicators lines, and the
    // closing brace.
    EXPECT_EQ(Bytes, QByteArray("{\n  \"format\": \"scopebench-design\",\n  \"version\": 2,\n"
                                "  \"picture\": \"PICTUREs/Default.jpg\",\n  \"indicators\": []\n}\n"));
    TDesignError Error;
    const auto Back = Read(Bytes, Error);
    ASSERT_TRUE(Back) << Error.Message.toStdString();
    EXPECT_TRUE(Back->Indicators.empty());
    // A version 1 file without its indicator is an empty panel too.
    const auto Old = Read("{\"format\": \"scopebench-design\", \"version\": 1, \"picture\": \"\"}", Error);
    // A version 1 file lacking the indicator object reads as a panel with no indicators, not as an
    // error.
    ASSERT_TRUE(Old) << Error.Message.toStdString();
    EXPECT_TRUE(Old->Indicators.empty());
}

TEST(DesignFormat, RandomDesignsOfEveryKindSurviveWriteAndReadBitForBit)
{
    // A fixed seed makes the 300 rounds the same on every run, so a failure can be reproduced.
    std::mt19937_64 Gen(16);
    for (int Round = 0; Round < 300; ++Round) {
        TScopeDesign Design;
        Design.Picture = RandomText(Gen, 30);
        // Seven lines frame a non-empty panel: the brace, format, version, picture, the line
        // opening the indicators array, its closing bracket and the final brace.
        int Lines = 7;
        for (int I = int(Gen() % 4); I > 0; --I) {
            TIndicatorDesign D = RandomIndicator(Gen, TScopeKind(Gen() % 3));
            // The ids differ in their last character, so no two collide even when the random bases
            // are equal.
            D.Id += QString::number(I);  // unique in the design
            // An indicator whose source is null takes 21 lines, its two braces plus 19 keys. A
            // source object turns its one line into five (opening, topic, field, staleAfter,
            // closing brace), adding four.
            Lines += D.Source ? 25 : 21;
            Design.Indicators.push_back(D);
        }
        const QByteArray Bytes = Write(Design);
        // The written text is attached to every failure in this round, so the random design that
        // failed can be seen.
        SCOPED_TRACE(Bytes.toStdString());
        TDesignError Error;
        const std::optional<TScopeDesign> Back = Read(Bytes, Error);
        ASSERT_TRUE(Back) << Error.Message.toStdString();
        EXPECT_EQ(Back->Picture, Design.Picture);
        ASSERT_EQ(Back->Indicators.size(), Design.Indicators.size());
        for (std::size_t I = 0; I < Design.Indicators.size(); ++I)
            ExpectSameBits(Back->Indicators[I], Design.Indicators[I]);
        // Stable: the same design, the same bytes.
        EXPECT_EQ(Write(*Back), Bytes);
        // Valid UTF-8 throughout, one key a line.
        EXPECT_EQ(QString::fromUtf8(Bytes).toUtf8(), Bytes);
        // An empty design is written in the six-line form checked above, so the Lines count
        // applies only when there is at least one indicator.
        EXPECT_EQ(Bytes.count('\n'), Design.Indicators.empty() ? 6 : Lines);
    }
}

// ---- Numbers --------------------------------------------------------------------------------

struct NumberRow {
    const char* Name;
    long double Value;
    // The exact text the writer must produce for Value, which must also read back to the same
    // bits.
    const char* Text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberRow> {};

// Each row checks both directions. The value must print as the given text, and that text must
// parse to the identical bit pattern, including the sign of zero.
TEST_P(NumberTextTest, WrittenInTheShortestReadableFormAndReadBackExactly)
{
    const NumberRow& Row = GetParam();
    EXPECT_EQ(ExtendedToJson(Row.Value), Row.Text);
    long double Back = 0;
    ASSERT_TRUE(JsonToExtended(Row.Text, Back));
    EXPECT_EQ(Bits(Back), Bits(Row.Value));
}

// The rows mark where the positional form gives way to the exponential one. 0.000001 and 1e20 are
// still written in full, while 1e-7 and 1e21 take an exponent. A third needs 20 significant digits
// to round-trip; the smallest subnormal needs only one.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextTest,
                         ::testing::Values(NumberRow{"Integral", -50.0L, "-50"}, NumberRow{"TypedTenth", 0.1L, "0.1"},
                                           NumberRow{"Fraction", 123.25L, "123.25"},
                                           NumberRow{"NegativeZero", -0.0L, "-0"}, NumberRow{"Zero", 0.0L, "0"},
                                           NumberRow{"SmallPositional", 0.000001L, "0.000001"},
                                           NumberRow{"SmallExponential", 1e-7L, "1e-7"},
                                           NumberRow{"LargestPositional", 1e20L, "100000000000000000000"},
                                           NumberRow{"LargeExponential", 1e21L, "1e+21"},
                                           NumberRow{"Third", 1.0L / 3, "0.33333333333333333334"},
                                           NumberRow{"Largest", LDBL_MAX, "1.189731495357231765e+4932"},
                                           NumberRow{"SmallestSubnormal", FromBits(1, 0), "4e-4951"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Checks that the written text is the shortest. After a bit-exact round trip, the value is rounded
// to one significant digit fewer, and that shorter text must read back as a different number.
TEST(DesignNumbers, EveryWrittenNumberHasTheFewestDigitsThatReadBack)
{
    std::mt19937_64 Gen(1616);
    for (int Round = 0; Round < 3000; ++Round) {
        const long double Value = RandomReal(Gen);
        const std::string Text = ExtendedToJson(Value);
        long double Back = 0;
        ASSERT_TRUE(JsonToExtended(Text, Back)) << Text;
        ASSERT_EQ(Bits(Back), Bits(Value)) << Text;
        // Significant digits: the mantissa's, without the point and the zeros at either end.
        std::string Significant;
        // Only the part before an exponent counts. Without an 'e', find returns npos and substr
        // keeps the whole string; the sign and the point are skipped as non-digits.
        for (const char C : Text.substr(0, Text.find('e')))
            if (C >= '0' && C <= '9')
                Significant += C;
        // Leading zeros, as in 0.000001, are not significant. For "0" or "-0" the string becomes
        // empty, and the next erase, at npos + 1 which is 0, leaves it empty.
        Significant.erase(0, Significant.find_first_not_of('0'));
        // Trailing zeros are dropped as well, so 100000000000000000000 counts as a single digit.
        Significant.erase(Significant.find_last_not_of('0') + 1);
        const int Digits = int(Significant.size());
        // A single digit cannot be shortened, so there is nothing to compare.
        if (Digits <= 1)
            continue;
        // The nearest number of one digit fewer, which printf rounds to exactly, must not read back.
        char Shorter[64];
        // %e prints one digit before the point plus the precision, so a precision of Digits - 2
        // gives Digits - 1 significant digits. For 123.25 (five digits) the precision is 3, giving
        // a four-digit text such as 1.232e+02, which must not read back as 123.25.
        std::snprintf(Shorter, sizeof Shorter, "%.*Le", Digits - 2, Value);
        long double Near = 0;
        ASSERT_TRUE(JsonToExtended(Shorter, Near));
        // EXPECT rather than ASSERT, so every needlessly long spelling among the 3000 rounds is
        // reported.
        EXPECT_NE(Bits(Near), Bits(Value)) << Text << " could be " << Shorter;
    }
}

// A 0.1 typed in the file must read as the long double nearest a tenth, not as the double nearest
// a tenth widened to long double.
TEST(DesignNumbers, ATypedTenthComesBackAsTheExtendedTenth)
{
    QByteArray Bytes(IssueExample);
    // The pattern occurs once in the version 1 example, so only begPos changes and every other
    // field stays valid.
    Bytes.replace("\"begPos\": 35", "\"begPos\": 0.1");
    TDesignError Error;
    const auto Design = Read(Bytes, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    EXPECT_EQ(Bits(Design->Indicators.at(0).Range.BegPos), Bits(0.1L));
    // (long double)0.1 widens the double literal, whose value lacks the extra mantissa bits of
    // 0.1L, so the two bit patterns differ.
    EXPECT_NE(Bits(Design->Indicators.at(0).Range.BegPos), Bits((long double)0.1));
    // Writing gives back the short spelling, so a typed tenth survives a save unchanged.
    EXPECT_TRUE(Write(*Design).contains("\"begPos\": 0.1,\n"));
    // The double nearest to a tenth is another number and is written as one.
    EXPECT_NE(ExtendedToJson((long double)0.1), "0.1");
}

// Any valid JSON spelling of a bound is accepted: exponents of either case and sign, a long
// fraction, and an integer beyond 64 bits. An exponent so small that the value underflows reads as
// 0 instead of being refused, unlike the too-large exponent among the refusals.
TEST(DesignNumbers, AnyJsonSpellingOfANumberIsRead)
{
    const std::pair<const char*, long double> Rows[] = {{"-0.5E+2", -50.0L},
                                                        {"5e1", 50.0L},
                                                        {"0.0000000000000000000000001", 1e-25L},
                                                        {"1e-6000", 0.0L},
                                                        {"12345678901234567890123", 12345678901234567890123.0L}};
    for (const auto& [Text, Value] : Rows) {
        QByteArray Bytes(IssueExample);
        // The pattern occurs once in the example, so only max is replaced.
        Bytes.replace("\"max\": 50", QByteArray("\"max\": ") + Text);
        TDesignError Error;
        const auto Design = Read(Bytes, Error);
        ASSERT_TRUE(Design) << Text << ": " << Error.Message.toStdString();
        EXPECT_EQ(Bits(Design->Indicators.at(0).Range.Max), Bits(Value)) << Text;
    }
}

// Writing refuses an infinite bound. The key names the indicator by its array index and the field
// by its file key.
TEST(DesignNumbers, ANonFiniteValueIsRefusedAndNamed)
{
    TScopeDesign Design;
    // Only the second of two indicators gets a bad bound, so the expected key shows that the
    // writer names the indicator that actually failed.
    Design.Indicators.resize(2);
    Design.Indicators[1].Id = QStringLiteral("second");
    Design.Indicators[1].Range.EndNeg = -std::numeric_limits<long double>::infinity();
    TDesignError Error;
    EXPECT_FALSE(DesignToBytes(Design, QStringLiteral("x.scope"), Error));
    EXPECT_EQ(Error.Key, QStringLiteral("indicators[1].endNeg"));
    // The message carries the file name given to DesignToBytes, even though nothing touches the
    // disk.
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("x.scope")));
}

// ---- Strings ---------------------------------------------------------------------------------

TEST(DesignStrings, EscapesSurrogatePairsAndAByteOrderMarkAreRead)
{
    // A UTF-8 byte order mark before the text is skipped by the reader.
    QByteArray Bytes = QByteArray("\xEF\xBB\xBF") + IssueExample;
    // The name becomes a run of escapes: Cyrillic letters, a surrogate pair for one emoji, every
    // single-character escape, and a lone high surrogate followed by x.
    Bytes.replace("\"Инд. №0\"", R"("\u0418\u043d\u0434 \ud83d\ude00 \"\\\/\b\f\n\r\t \uD800x")");
    TDesignError Error;
    const auto Design = Read(Bytes, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    QString Expected = QStringLiteral("Инд ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" \"\\/\b\f\n\r\t ");
    // The lone surrogate is kept as a single UTF-16 unit instead of being refused. In a source
    // topic the same escape is refused, because a topic must be valid UTF-8.
    Expected += QChar(char16_t(0xD800));
    Expected += u'x';
    EXPECT_EQ(Design->Indicators.at(0).Name, Expected);
}

TEST(DesignStrings, KeysInAnotherOrderAndOtherBlanksReadTheSame)
{
    // The version 1 example with its keys reversed, no spaces, and a CRLF and a tab between
    // members.
    const QByteArray Bytes =
        "{\"indicator\":{\"filter\":5,\"mode\":\"threshold\",\"endPos\":45,\"begPos\":35,\"endNeg\":-45,"
        "\"begNeg\":-35,\"max\":50,\"min\":-50,\"visible\":true,\"transparent\":true,\"compact\":false,"
        "\"style\":2,\"units\":\"(mV)\",\"name\":\"Инд. №0\",\"top\":100,\"left\":170,\"kind\":\"ring\"},\r\n"
        "\t\"picture\":\"panel.jpg\",\"version\":1,\"format\":\"scopebench-design\"}";
    TDesignError Error;
    const auto Design = Read(Bytes, Error);
    ASSERT_TRUE(Design) << Error.Message.toStdString();
    // The writer uses its own fixed key order and layout, so any input spelling of the same design
    // yields the canonical version 2 bytes.
    EXPECT_EQ(Write(*Design), QByteArray(IssueExampleV2));
}

// ---- Refusals ---------------------------------------------------------------------------------

struct BadRow {
    // Also used as the generated test case name.
    const char* Name;
    const char* From;  // replaced in the example; empty: the whole text is To
    const char* To;
    const char* Key;   // expected TDesignError::Key
    const char* Says;  // a part of the message
};

// One hundred opening brackets in place of the filter value. The text is never closed, yet the
// expected refusal is the nesting one, because the reader stops at the depth limit first.
const std::string DeepFilter = "\"filter\": " + std::string(100, '[');
// Each array on the way down is named by its item's index, up to the depth the reader refuses.
std::string DeepFilterKey()
{
    // The refusal happens inside the filter, two objects below the top, so JsonMaxDepth - 2 arrays
    // precede it in the key. With a limit of 5, the key would be indicator.filter[0][0][0].
    std::string Key = "indicator.filter";
    for (int I = 0; I < JsonMaxDepth - 2; ++I)
        Key += "[0]";
    return Key;
}
// These strings are defined at namespace scope above the instantiation, so they are initialised
// before the rows are built and their c_str pointers stay valid for all runs.
const std::string DeepKey = DeepFilterKey();

class BadDesignTest : public ::testing::TestWithParam<BadRow> {};

// Each row edits the version 1 example or replaces the whole text, then requires a refusal with
// the exact key path. The message must name the file, quote the key in guillemets when there is
// one, and contain the row's fragment.
TEST_P(BadDesignTest, IsRefusedNamingTheFileAndTheKey)
{
    const BadRow& Row = GetParam();
    QByteArray Bytes(IssueExample);
    // An empty From means To is the whole file. Otherwise the pattern must be present, so a row
    // whose edit would do nothing fails here.
    if (*Row.From) {
        ASSERT_TRUE(Bytes.contains(Row.From));
        Bytes.replace(Row.From, Row.To);
    } else {
        Bytes = Row.To;
    }
    TDesignError Error;
    EXPECT_FALSE(DesignFromBytes(Bytes, QStringLiteral("/папка/пульт.scope"), Error));
    EXPECT_EQ(Error.Key.toStdString(), Row.Key);
    const std::string Message = Error.Message.toStdString();
    EXPECT_NE(Message.find("/папка/пульт.scope"), std::string::npos) << Message;
    // Rows about the text as a whole, such as an empty file or trailing text, have an empty key,
    // and their message is not searched for one.
    if (*Row.Key) {
        EXPECT_NE(Message.find(std::string("«") + Row.Key + "»"), std::string::npos) << Message;
    }
    EXPECT_NE(Message.find(Row.Says), std::string::npos) << Message;
}

// Version 1 refuses the version 2 keys indicators and id as unknown. Syntax errors are keyed at
// the object being read, so a cut text names indicator. Numbers must keep to JSON spelling, so
// +45, 045, 45. and NaN are refused, and an integer field refuses 17e1 although its value is
// whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDesignTest,
    ::testing::Values(
        BadRow{"Empty", "", "", "", "текст оборвался"},
        BadRow{"NotJson", "", "PK\x03\x04 zip", "", "ошибка JSON в строке 1, столбце 1"},
        BadRow{"Cut", "\"filter\": 5\n  }\n}\n", "\"filter\": 5", "indicator", "текст оборвался"},
        BadRow{"TrailingText", "  }\n}\n", "  }\n}\n}", "", "лишний текст"},
        BadRow{"TopLevelArray", "", "[1, 2]", "", "ожидается объект JSON"},
        BadRow{"FormatMissing", "\"format\": \"scopebench-design\",", "", "format", "не проект ScopeBench"},
        BadRow{"FormatForeign", "scopebench-design", "other-design", "format", "неизвестный формат"},
        BadRow{"FormatNotAString", "\"scopebench-design\"", "1", "format", "неизвестный формат"},
        BadRow{"VersionNewer", "\"version\": 1", "\"version\": 4", "version", "новее"},
        BadRow{"ListInVersionOne", "\"indicator\": {", "\"indicators\": [], \"indicator\": {", "indicators",
               "неизвестный ключ"},
        BadRow{"IdInVersionOne", "\"filter\": 5", "\"filter\": 5, \"id\": \"a\"", "indicator.id", "неизвестный ключ"},
        BadRow{"VersionZero", "\"version\": 1", "\"version\": 0", "version", "неизвестная версия"},
        BadRow{"VersionAString", "\"version\": 1", "\"version\": \"1\"", "version", "ожидается целое число"},
        BadRow{"VersionMissing", "\"version\": 1,", "", "version", "отсутствует"},
        BadRow{"PictureMissing", "\"picture\": \"panel.jpg\",", "", "picture", "отсутствует"},
        BadRow{"PictureNull", "\"panel.jpg\"", "null", "picture", "ожидается строка, а записано: null"},
        BadRow{"IndicatorArray", "", R"({"format": "scopebench-design", "version": 1, "picture": "", "indicator": []})",
               "indicator", "ожидается объект, а записано: массив"},
        BadRow{"UnknownTopKey", "\"version\": 1,", "\"version\": 1, \"author\": \"я\",", "author", "неизвестный ключ"},
        BadRow{"UnknownIndicatorKey", "\"filter\": 5", "\"filter\": 5, \"colour\": 1", "indicator.colour",
               "неизвестный ключ"},
        BadRow{"RepeatedKey", "\"top\": 100,", "\"top\": 100, \"top\": 100,", "indicator.top", "повторяется"},
        BadRow{"KindUnknown", "\"ring\"", "\"dial\"", "indicator.kind", "\"dial\" не существует"},
        BadRow{"KindNumber", "\"ring\"", "1", "indicator.kind", "ожидается строка"},
        BadRow{"LeftMissing", "\"left\": 170,", "", "indicator.left", "отсутствует"},
        BadRow{"LeftFraction", "\"left\": 170", "\"left\": 170.5", "indicator.left", "ожидается целое число"},
        BadRow{"LeftExponent", "\"left\": 170", "\"left\": 17e1", "indicator.left", "ожидается целое число"},
        BadRow{"LeftAboveInt", "\"left\": 170", "\"left\": 2147483648", "indicator.left", "вне допустимого диапазона"},
        BadRow{"TopBelowInt", "\"top\": 100", "\"top\": -2147483649", "indicator.top", "вне допустимого диапазона"},
        BadRow{"TopHuge", "\"top\": 100", "\"top\": 99999999999999999999999", "indicator.top", "вне допустимого"},
        BadRow{"NameNull", "\"Инд. №0\"", "null", "indicator.name", "ожидается строка"},
        BadRow{"UnitsNumber", "\"(mV)\"", "5", "indicator.units", "ожидается строка"},
        BadRow{"StyleAboveByte", "\"style\": 2", "\"style\": 256", "indicator.style", "от 0 до 255"},
        BadRow{"StyleNegative", "\"style\": 2", "\"style\": -1", "indicator.style", "от 0 до 255"},
        BadRow{"CompactString", "\"compact\": false", "\"compact\": \"false\"", "indicator.compact", "true или false"},
        BadRow{"VisibleNumber", "\"visible\": true", "\"visible\": 1", "indicator.visible", "true или false"},
        BadRow{"MinString", "\"min\": -50", "\"min\": \"-50\"", "indicator.min", "ожидается число"},
        BadRow{"MaxTooLarge", "\"max\": 50", "\"max\": 1e5000", "indicator.max", "слишком велико"},
        BadRow{"BoundMissing", "\"begNeg\": -35,", "", "indicator.begNeg", "отсутствует"},
        BadRow{"NumberWithPlus", "\"endPos\": 45", "\"endPos\": +45", "indicator.endPos", "ожидается значение"},
        BadRow{"NumberLeadingZero", "\"endPos\": 45", "\"endPos\": 045", "indicator.endPos", "с нуля"},
        BadRow{"NumberBarePoint", "\"endPos\": 45", "\"endPos\": 45.", "indicator.endPos", "цифра после точки"},
        BadRow{"NumberNaN", "\"endPos\": 45", "\"endPos\": NaN", "indicator.endPos", "ожидается значение"},
        BadRow{"ModeUnknown", "\"threshold\"", "\"alarm\"", "indicator.mode", "\"alarm\" не существует"},
        BadRow{"FilterAboveTrackBar", "\"filter\": 5", "\"filter\": 21", "indicator.filter", "от 0 до 20"},
        BadRow{"FilterNegative", "\"filter\": 5", "\"filter\": -1", "indicator.filter", "от 0 до 20"},
        BadRow{"BrokenUtf8", "Инд", "\xD0\x98\xD0", "indicator.name", "UTF-8"},
        BadRow{"Utf8Surrogate", "Инд", "\xED\xA0\x80", "indicator.name", "UTF-8"},
        BadRow{"OverlongUtf8", "Инд", "\xC0\xAF", "indicator.name", "UTF-8"},
        BadRow{"RawControl", "Инд", "a\tb", "indicator.name", "управляющий символ"},
        BadRow{"UnknownEscape", "Инд", "\\x41", "indicator.name", "неизвестная запись «\\x»"},
        BadRow{"ShortUnicodeEscape", "Инд", "\\u12", "indicator.name", "шестнадцатеричные"},
        BadRow{"SingleQuotes", "\"(mV)\"", "'(mV)'", "indicator.units", "ожидается значение"},
        BadRow{"MissingColon", "\"style\": 2", "\"style\" 2", "indicator.style", "ожидается «:»"},
        BadRow{"TrailingComma", "\"filter\": 5", "\"filter\": 5,", "indicator", "ключ в кавычках"},
        BadRow{"DeepNesting", "\"filter\": 5", DeepFilter.c_str(), DeepKey.c_str(), "вложенность"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The string of DesignMaxFileSize letters pushes the file over the limit, so it is refused by size
// alone, with an empty key and before any parsing.
TEST(BadDesign, AFileOverTheSizeLimitIsRefusedUnread)
{
    QByteArray Bytes(IssueExample);
    Bytes.replace("\"(mV)\"", "\"" + QByteArray(int(DesignMaxFileSize), 'a') + "\"");
    TDesignError Error;
    EXPECT_FALSE(Read(Bytes, Error));
    EXPECT_TRUE(Error.Key.isEmpty());
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("больше 1 МБ"))) << Error.Message.toStdString();
}

class BadPanelTest : public ::testing::TestWithParam<BadRow> {};

// Same shape as the version 1 table but on the two-indicator panel. Every row here has a key, so
// the quoted key is always required in the message.
TEST_P(BadPanelTest, IsRefusedNamingTheFileAndTheKeyPath)
{
    const BadRow& Row = GetParam();
    QByteArray Bytes(PanelExample);
    if (*Row.From) {
        ASSERT_TRUE(Bytes.contains(Row.From)) << Row.From;
        Bytes.replace(Row.From, Row.To);
    } else {
        Bytes = Row.To;
    }
    TDesignError Error;
    EXPECT_FALSE(DesignFromBytes(Bytes, QStringLiteral("/папка/пульт.scope"), Error));
    EXPECT_EQ(Error.Key.toStdString(), Row.Key);
    const std::string Message = Error.Message.toStdString();
    EXPECT_NE(Message.find("/папка/пульт.scope"), std::string::npos) << Message;
    EXPECT_NE(Message.find(std::string("«") + Row.Key + "»"), std::string::npos) << Message;
    EXPECT_NE(Message.find(Row.Says), std::string::npos) << Message;
}

// Keys name array items by index and nest into the source object. An id must be of allowed
// characters and length, with no space or Cyrillic, and unique; a repeat is reported with the
// earlier index. A topic must be non-empty, valid UTF-8 and free of + and #. A field must start
// with a slash and follow a tilde only with 0 or 1. SourceMissing also removes the preceding comma
// so the JSON stays valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPanelTest,
    ::testing::Values(
        BadRow{"ListMissing", "\"indicators\": [", "\"other\": [", "other", "неизвестный ключ"},
        BadRow{"ListAnObject", "", R"({"format": "scopebench-design", "version": 2, "picture": "", "indicators": {}})",
               "indicators", "ожидается массив, а записано: объект"},
        BadRow{"SingleInVersionTwo", "\"indicators\": [", "\"indicator\": {}, \"indicators\": [", "indicator",
               "неизвестный ключ"},
        BadRow{"ItemNotAnObject", "\"indicators\": [", "\"indicators\": [1, ", "indicators[0]", "ожидается объект"},
        BadRow{"IdMissing", "\"id\": \"pump.2\",", "", "indicators[1].id", "отсутствует"},
        BadRow{"IdEmpty", "\"pump.2\"", "\"\"", "indicators[1].id", "от 1 до 64"},
        BadRow{"IdBlank", "\"pump.2\"", "\"pump 2\"", "indicators[1].id", "от 1 до 64"},
        BadRow{"IdCyrillic", "\"pump.2\"", "\"насос\"", "indicators[1].id", "от 1 до 64"},
        BadRow{"IdTooLong", "\"pump.2\"", "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"",
               "indicators[1].id", "от 1 до 64"},
        BadRow{"IdRepeated", "\"pump.2\"", "\"pressure\"", "indicators[1].id", "уже есть у indicators[0]"},
        BadRow{"IdNumber", "\"pump.2\"", "2", "indicators[1].id", "ожидается строка"},
        BadRow{"SourceMissing", ",\n      \"source\": null", "", "indicators[1].source", "отсутствует"},
        BadRow{"SourceString", "\"source\": null", "\"source\": \"plant\"", "indicators[1].source",
               "ожидается null или объект"},
        BadRow{"SourceUnknownKey", "\"staleAfter\": 10", "\"staleAfter\": 10, \"qos\": 1", "indicators[0].source.qos",
               "неизвестный ключ"},
        BadRow{"SourceRepeatedKey", "\"staleAfter\": 10", "\"staleAfter\": 10, \"field\": \"\"",
               "indicators[0].source.field", "повторяется"},
        BadRow{"TopicMissing", "\"topic\": \"plant/boiler/pressure\",", "", "indicators[0].source.topic",
               "отсутствует"},
        BadRow{"TopicEmpty", "\"plant/boiler/pressure\"", "\"\"", "indicators[0].source.topic", "тема пуста"},
        BadRow{"TopicPlus", "\"plant/boiler/pressure\"", "\"plant/+/pressure\"", "indicators[0].source.topic", "«+»"},
        BadRow{"TopicHash", "\"plant/boiler/pressure\"", "\"plant/#\"", "indicators[0].source.topic", "«#»"},
        BadRow{"TopicLoneSurrogate", "\"plant/boiler/pressure\"", "\"plant\\ud800\"", "indicators[0].source.topic",
               "UTF-8"},
        BadRow{"TopicNull", "\"plant/boiler/pressure\"", "null", "indicators[0].source.topic", "ожидается строка"},
        BadRow{"FieldNoSlash", "\"/value\"", "\"value\"", "indicators[0].source.field", "указатель JSON"},
        BadRow{"FieldBadTilde", "\"/value\"", "\"/va~2lue\"", "indicators[0].source.field", "«~»"},
        BadRow{"FieldEndsInTilde", "\"/value\"", "\"/value~\"", "indicators[0].source.field", "«~»"},
        BadRow{"StaleNegative", "\"staleAfter\": 10", "\"staleAfter\": -1", "indicators[0].source.staleAfter",
               "не меньше 0"},
        BadRow{"StaleAString", "\"staleAfter\": 10", "\"staleAfter\": \"10\"", "indicators[0].source.staleAfter",
               "ожидается число"},
        BadRow{"StaleTooLarge", "\"staleAfter\": 10", "\"staleAfter\": 1e9999", "indicators[0].source.staleAfter",
               "слишком велико"},
        BadRow{"RepeatedKeyInSecond", "\"top\": 50,", "\"top\": 50, \"top\": 50,", "indicators[1].top", "повторяется"},
        BadRow{"KindInSecond", "\"switch\"", "\"lamp\"", "indicators[1].kind", "не существует"},
        BadRow{"BrokenTextInSource", "plant/boiler", "plant\xD0", "indicators[0].source.topic", "UTF-8"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The writer applies the same checks as the reader, so a design spoiled in memory is refused with
// the key that a read of the same content would report.
TEST(BadPanel, AWriteIsRefusedWhereAReadWouldBe)
{
    struct Row {
        const char* Name;
        std::function<void(TScopeDesign&)> Spoil;
        const char* Key;
    };
    const Row Rows[] = {
        {"RepeatedId", [](TScopeDesign& D) { D.Indicators[1].Id = QStringLiteral("pressure"); }, "indicators[1].id"},
        {"BadId", [](TScopeDesign& D) { D.Indicators[0].Id = QStringLiteral("a/b"); }, "indicators[0].id"},
        {"WildTopic", [](TScopeDesign& D) { D.Indicators[0].Source->Topic = QStringLiteral("a/#"); },
         "indicators[0].source.topic"},
        {"BadField", [](TScopeDesign& D) { D.Indicators[0].Source->Field = QStringLiteral("~"); },
         "indicators[0].source.field"},
        {"NanStale",
         [](TScopeDesign& D) { D.Indicators[0].Source->StaleAfter = std::numeric_limits<long double>::quiet_NaN(); },
         "indicators[0].source.staleAfter"},
    };
    // Each row starts from a fresh read of the panel, so spoils do not accumulate and only one
    // fault is present at a time.
    for (const Row& R : Rows) {
        TDesignError Error;
        std::optional<TScopeDesign> Design = Read(PanelExample, Error);
        ASSERT_TRUE(Design);
        // The panel's first indicator has a source, so the lambdas that dereference Source act on
        // a real object.
        R.Spoil(*Design);
        EXPECT_FALSE(DesignToBytes(*Design, QStringLiteral("x.scope"), Error)) << R.Name;
        EXPECT_EQ(Error.Key.toStdString(), R.Key) << R.Name;
        EXPECT_TRUE(Error.Message.contains(QStringLiteral("x.scope"))) << R.Name;
    }
}

// ---- Files ---------------------------------------------------------------------------------------

struct DesignFiles : ::testing::Test {
    // A fresh temporary folder for each test, removed together with the fixture.
    QTemporaryDir Dir;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    // A design read from the version 1 example with its picture replaced. The file name is left
    // empty because no error is expected from that example.
    static TScopeDesign Sample(const QString& Picture)
    {
        TDesignError Error;
        TScopeDesign Design = *DesignFromBytes(IssueExample, {}, Error);
        Design.Picture = Picture;
        return Design;
    }
    QByteArray Contents(const QString& Name) const
    {
        QFile File(Path(Name));
        // A file that cannot be opened yields empty bytes, which never equal a saved design.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
};

// Saving stores the picture path relative to the folder of the design file, and loading turns it
// back into a clean absolute path.
TEST_F(DesignFiles, PictureIsStoredRelativeToTheDesignAndResolvedOnLoad)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("designs/one")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("pictures")));
    struct Row {
        const char* Design;
        const char* Picture;
        const char* Stored;
    };
    // The rows cover a picture two folders up from the design, one in a subfolder of the design's
    // folder, and one beside the design, where only the file name is stored.
    for (const Row& R : {Row{"designs/one/a.scope", "pictures/panel.jpg", "../../pictures/panel.jpg"},
                         Row{"a.scope", "pictures/panel.jpg", "pictures/panel.jpg"},
                         Row{"designs/b.scope", "designs/p.jpg", "p.jpg"}}) {
        const QString DesignFile = Path(QString::fromUtf8(R.Design));
        const QString Picture = Path(QString::fromUtf8(R.Picture));
        TDesignError Error;
        ASSERT_TRUE(SaveDesign(Sample(Picture), DesignFile, Error)) << Error.Message.toStdString();
        // Only the picture line is checked, since what matters is that the stored string is the
        // relative form for each row.
        EXPECT_TRUE(Contents(QString::fromUtf8(R.Design)).contains(QByteArray("\"picture\": \"") + R.Stored + "\""))
            << R.Design;
        const auto Loaded = LoadDesign(DesignFile, Error);
        ASSERT_TRUE(Loaded) << Error.Message.toStdString();
        // The loaded path is compared in cleaned form, and the whole design must equal the sample
        // with that path, so nothing else changes on the way.
        EXPECT_EQ(Loaded->Picture, QDir::cleanPath(Picture));
        EXPECT_EQ(*Loaded, Sample(QDir::cleanPath(Picture)));
    }
}

// An empty picture stays empty in both directions. An absolute picture is only cleaned and keeps
// its root, while a relative one is joined to the design's folder with the ./ removed.
TEST_F(DesignFiles, PathHelpersKeepEmptyAndAbsolutePaths)
{
    EXPECT_EQ(RelativePicturePath(Path("a.scope"), {}), QString());
    EXPECT_EQ(ResolvePicturePath(Path("a.scope"), {}), QString());
    EXPECT_EQ(ResolvePicturePath(Path("a.scope"), QStringLiteral("/x/../y/p.jpg")), QStringLiteral("/y/p.jpg"));
    EXPECT_EQ(ResolvePicturePath(Path("a.scope"), QStringLiteral("./p.jpg")), Path("p.jpg"));
}

// A save that fails validation, or that cannot be written, must leave an existing file untouched.
TEST_F(DesignFiles, ARefusedSaveLeavesTheOldFileAsItWas)
{
    TDesignError Error;
    ASSERT_TRUE(SaveDesign(Sample(Path("p.jpg")), Path("a.scope"), Error));
    const QByteArray Before = Contents("a.scope");

    TScopeDesign Bad = Sample(Path("other.jpg"));
    Bad.Indicators.at(0).Range.Max = std::numeric_limits<long double>::quiet_NaN();
    // The NaN max is refused before the disk is touched, keyed by the indicator's index.
    EXPECT_FALSE(SaveDesign(Bad, Path("a.scope"), Error));
    EXPECT_EQ(Error.Key, QStringLiteral("indicators[0].max"));
    EXPECT_EQ(Contents("a.scope"), Before);

    // A folder in the way cannot be written over; nothing is left behind.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("taken.scope")));
    // A folder named like the target makes the write fail at the file system, and the message says
    // the design was not saved.
    EXPECT_FALSE(SaveDesign(Sample(Path("p.jpg")), Path("taken.scope"), Error));
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("не сохранён"))) << Error.Message.toStdString();
    // Only files are listed, so the folder itself is skipped. Finding just a.scope shows that no
    // temporary or partial file was left.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.scope")});
}

// Loading refuses a missing file, a folder and an oversized file, each with a message naming the
// file or the reason.
TEST_F(DesignFiles, UnreadableFilesAreRefusedNamingThem)
{
    TDesignError Error;
    EXPECT_FALSE(LoadDesign(Path("none.scope"), Error));
    EXPECT_TRUE(Error.Message.contains(Path("none.scope"))) << Error.Message.toStdString();
    // Passing the temporary folder itself gives a message that mentions a folder.
    EXPECT_FALSE(LoadDesign(Dir.path(), Error));
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("папка"))) << Error.Message.toStdString();

    QFile Big(Path("big.scope"));
    ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough. The content is all spaces, so the refusal comes from the
    // size, not from parsing.
    Big.write(QByteArray(int(DesignMaxFileSize) + 1, ' '));
    Big.close();
    EXPECT_FALSE(LoadDesign(Path("big.scope"), Error));
    EXPECT_TRUE(Error.Message.contains(QStringLiteral("больше 1 МБ"))) << Error.Message.toStdString();
}
