/*
 * Checks reading and writing of real numbers, and building of test signals from their text.
 * ParseReal, FormatReal and FormatSummaryReal are checked against tables of exact expected values.
 * The helpers Make and Values are used together: Make builds a TSignal through MakeSignal and
 * requires success, and Values reads that signal back one tick at a time through At. The signal
 * tests cover each kind (steps, ramp, sine, sweep and csv) and the exact error text that
 * MakeSignal gives for each bad signal text.
 */
#include "check/CheckNumbers.h"
#include "check/CheckSignal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A decimal point and a decimal comma are both accepted, and so are surrounding spaces, a sign and
// an exponent. Infinities, NaN, hex, an empty exponent, an exponent that overflows, inner spaces,
// a doubled sign and a non-ASCII digit are refused.
TEST(CheckNumbers, RealsReadWithPointOrCommaAndNothingElse)
{
    struct Row {
        const char* Text;
        bool Ok;
        long double Value;
    };
    const Row Rows[] = {
        {"12.5", true, 12.5L}, {"12,5", true, 12.5L}, {" -0,25 ", true, -0.25L},
        {"+3", true, 3},       {"1e3", true, 1000},   {"1,5E-3", true, 1.5e-3L},
        {".5", true, 0.5L},    {"5.", true, 5},       {"0.1", true, 0.1L},
        {"", false, 0},        {"-", false, 0},       {"1.2.3", false, 0},
        {"1,2,3", false, 0},   {"inf", false, 0},     {"nan", false, 0},
        {"0x10", false, 0},    {"1e", false, 0},      {"1e99999", false, 0},
        {"12 5", false, 0},    {"--1", false, 0},     {"１", false, 0},
    };
    for (const Row& R : Rows) {
        const std::optional<long double> V = ParseReal(QString::fromUtf8(R.Text));
        EXPECT_EQ(V.has_value(), R.Ok) << R.Text;
        // The value is only compared when both sides agree that it parsed, so a wrong refusal is
        // reported once, by the check above.
        if (V && R.Ok) {
            EXPECT_EQ(*V, R.Value) << R.Text;  // extended precision: 0.1 is 0.1L, not 0.1
        }
    }
}

TEST(CheckNumbers, WrittenRealsReadBackBitForBit)
{
    // The values include a repeating fraction, a small and a large magnitude, zero, and the
    // product of two 1e300 values. Each must survive the trip through FormatReal and ParseReal
    // with no change at all.
    for (const long double V : {0.1L, -1.0L / 3, 1e-6L, 123456789.123456789L, 0.0L, 1e300L * 1e300L})
        EXPECT_EQ(ParseReal(QString::fromStdString(FormatReal(V))), V) << FormatReal(V);
}

TEST(CheckNumbers, SummaryRealsHaveFifteenDigitsAndNoExponent)
{
    // Values are rounded to 15 significant digits and written out in full. For example, the
    // 18-digit 123456789012345678 becomes 123456789012346000 rather than exponent notation, and
    // 1/3 gives fifteen threes.
    const struct {
        long double Value;
        const char* Text;
    } Cases[] = {{100000.0L, "100000"},
                 {120 * 0.01L, "1.2"},  // 1.1999999999999999999 as a long double
                 {1e-6L, "0.000001"},
                 {-2.5L, "-2.5"},
                 {1.0L / 3, "0.333333333333333"},
                 {123456789012345678.0L, "123456789012346000"},
                 {0.0L, "0"}};
    for (const auto& C : Cases)
        EXPECT_EQ(FormatSummaryReal(C.Value), C.Text) << FormatReal(C.Value);
}

// The signal is read through At for each tick from 0 up to Count, so the result has exactly Count
// entries.
std::vector<long double> Values(const TSignal& S)
{
    std::vector<long double> Out;
    for (std::uint64_t T = 0; T < S.Count; ++T)
        Out.push_back(S.At(T));
    return Out;
}

// By default each value is held for one tick, the tick count is uncapped and the bounds are empty.
// If MakeSignal fails, the failure is recorded with its error and a default TSignal is returned,
// so the test can carry on.
TSignal Make(const QString& SignalText, std::uint64_t Hold = 1, std::optional<std::uint64_t> Ticks = std::nullopt,
             TZoneBounds Bounds = {})
{
    QString Error;
    const std::optional<TSignal> S = MakeSignal({SignalText, Hold, Ticks, Bounds}, Error);
    EXPECT_TRUE(S.has_value()) << SignalText.toStdString() << ": " << Error.toStdString();
    return S.value_or(TSignal());
}

TEST(CheckSignal, EachKindGivesItsValuesTickByTick)
{
    using V = std::vector<long double>;
    EXPECT_EQ(Values(Make("steps:1,2.5,-3")), (V{1, 2.5L, -3}));
    // The semicolon separates values here because the commas are decimal commas. With a hold of 2,
    // 1.5 and 2.5 each fill two ticks.
    EXPECT_EQ(Values(Make("steps:1,5;2,5", 2)), (V{1.5L, 1.5L, 2.5L, 2.5L}));
    // Three values held three ticks each would give 9 ticks, but the cap of 7 cuts the last value
    // short.
    EXPECT_EQ(Values(Make("steps:1,2,3", 3, 7)), (V{1, 1, 1, 2, 2, 2, 3}));
    // Both ends are included: 0, 0.25, 0.5, 0.75 and 1 give five values.
    EXPECT_EQ(Values(Make("ramp:0:1:0.25")), (V{0, 0.25L, 0.5L, 0.75L, 1}));
    // A negative step counts down from 10 to 4.
    EXPECT_EQ(Values(Make("ramp:10:4:-3")), (V{10, 7, 4}));
    // The next step, 1.2, would pass TO, so the ramp stops at the third step.
    EXPECT_EQ(Values(Make("ramp:0:1:0.3")), (V{0, 0.3L, 0.6L, 0.3L * 3}));  // TO not on a step
    // Without the cap this ramp is refused as too long (see the error table below). With a cap of
    // 3 only the first three values are made.
    EXPECT_EQ(Values(Make("ramp:0:1e9:1", 1, 3)), (V{0, 1, 2}));

    // A tenth steps ten times: the last value is TO itself, not a rounding short of it.
    const std::vector<long double> Tenths = Values(Make("ramp:0:1:0,1"));
    ASSERT_EQ(Tenths.size(), 11u);
    EXPECT_EQ(Tenths.back(), 1.0L);
    // The fourth value must equal the index times the step, 3 × 0.1.
    EXPECT_EQ(Tenths[3], 3 * 0.1L);

    // Amplitude 10, period 4, offset 1: the offset plus 10·sin(2πt/4) gives 1, 11, 1 and -9 for
    // ticks 0 to 3.
    const std::vector<long double> Sine = Values(Make("sine:10:4:1"));
    ASSERT_EQ(Sine.size(), 4u);  // one period without --ticks
    EXPECT_NEAR(double(Sine[0]), 1, 1e-12);
    EXPECT_NEAR(double(Sine[1]), 11, 1e-12);
    EXPECT_NEAR(double(Sine[2]), 1, 1e-12);
    EXPECT_NEAR(double(Sine[3]), -9, 1e-12);
    // A tick cap replaces the default length of one period.
    EXPECT_EQ(Make("sine:1:8", 1, 100).Count, 100u);
}

TEST(CheckSignal, SweepHitsEveryEdgeFromBothSides)
{
    TZoneBounds B;
    B.Min = -100;
    B.Max = 100;
    B.EndPos = 80;
    B.BegPos = 50;
    B.EndNeg = -80;
    // E is 200 × 1e-6 = 0.0002.
    const long double E = 200 * 1e-6L;
    // BegNeg unset (0): not a point of its own.
    const std::vector<long double> Want{-100 - E, -100,   -100 + E, -80 - E, -80,     -80 + E, 50 - E, 50,
                                        50 + E,   80 - E, 80,       80 + E,  100 - E, 100,     100 + E};
    // Each set bound gives three levels: itself, and itself less and plus E. They are listed in
    // ascending order.
    EXPECT_EQ(SweepLevels(B), Want);
    // A hold of 2 gives each level two ticks, so ticks 0 and 1 carry the first level and tick 2
    // carries the second.
    const TSignal S = Make("sweep", 2, std::nullopt, B);
    EXPECT_EQ(S.Count, 2 * Want.size());
    EXPECT_EQ(S.At(0), Want[0]);
    EXPECT_EQ(S.At(1), Want[0]);
    EXPECT_EQ(S.At(2), Want[1]);
}

TEST(CheckSignal, CsvTakesTheLastColumnAndAHeader)
{
    struct Row {
        const char* Text;
        std::vector<long double> Want;
    };
    // The rows cover comma, semicolon and tab separators, a header line, CRLF endings, a blank
    // line (the tab row gives 8 and 10) and quoted fields.
    const Row Rows[] = {
        {"1\n2.5\n-3\n", {1, 2.5L, -3}},
        {"value\n1,5\n2,25\r\n", {1.5L, 2.25L}},  // decimal commas, one column
        {"tick,value\n0,10\n1,20\n", {10, 20}},
        {"t;v\n0;1,5\n1;2,5\n", {1.5L, 2.5L}},
        {"a\tb\n7\t8\n\n9\t10\n", {8, 10}},
        {"1,10\n2,20\n", {1.1L, 2.2L}},  // no header, every line one number: decimal commas
        {"1,10,5\n2,20,6\n", {5, 6}},
        {"x,\"y\"\n1,\"4.5\"\n", {4.5L}},
    };
    for (const Row& R : Rows) {
        QString Error;
        const auto V = ParseCsvValues(QString::fromUtf8(R.Text), QStringLiteral("s.csv"), Error);
        ASSERT_TRUE(V) << R.Text << Error.toStdString();
        EXPECT_EQ(*V, R.Want) << R.Text;
    }
    QString Error;
    // The third line is not a number, so the error must name the file and that line.
    EXPECT_FALSE(ParseCsvValues(QStringLiteral("v\n1\nдва\n"), QStringLiteral("s.csv"), Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("s.csv")) && Error.contains(QStringLiteral("строка 3")))
        << Error.toStdString();
}

TEST(CheckSignal, CsvFileIsReadAndAMissingOneNamed)
{
    QTemporaryDir Dir;
    QFile F(Dir.filePath("s.csv"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("value\n3\n4\n");
    F.close();
    // The csv: prefix reads the file from disk, and its header line "value" is skipped.
    EXPECT_EQ(Values(Make("csv:" + F.fileName())), (std::vector<long double>{3, 4}));

    QString Error;
    EXPECT_FALSE(MakeSignal({"csv:" + Dir.filePath("none.csv"), 1, std::nullopt, {}}, Error));
    // A missing file is refused, and the error must name it.
    EXPECT_TRUE(Error.contains(QStringLiteral("none.csv"))) << Error.toStdString();
}

TEST(CheckSignal, BadSignalTextsAreRefusedWithTheTextNamed)
{
    const char* Bad[] = {"",           "noise",        "steps",
                         "steps:",     "steps:1,x",    "ramp:0:1",
                         "ramp:0:1:0", "ramp:0:1:-1",  "ramp:0:1e30:1e-30",
                         "sine:1",     "sine:1:0",     "sine:1:-4",
                         "sine:a:4",   "sine:1:4:2:3", "sweep:1",
                         "csv:"};
    // Each text must be refused with a non-empty error.
    for (const char* SignalText : Bad) {
        QString Error;
        EXPECT_FALSE(MakeSignal({QString::fromUtf8(SignalText), 1, std::nullopt, {}}, Error)) << SignalText;
        EXPECT_FALSE(Error.isEmpty()) << SignalText;
    }
    // Too long without a cap; the cap makes it fine.
    QString Error;
    // A hold of MaxSignalTicks for each of two values passes the limit. A cap of 10 ticks brings
    // it back within bounds.
    EXPECT_FALSE(MakeSignal({"steps:1,2", MaxSignalTicks, std::nullopt, {}}, Error));
    EXPECT_TRUE(MakeSignal({"steps:1,2", MaxSignalTicks, 10, {}}, Error));
}

// Each fault in its own words, the part of the signal's text at fault named.
TEST(CheckSignal, EachBadSignalTextSaysWhatIsWrong)
{
    struct Row {
        const char* Signal;
        const char* Why;
    };
    // Each expected reason is set into the full message, "Сигнал «…»: reason.", and compared
    // whole, so a change in wording breaks the test.
    const Row Rows[] = {
        {"square:1", "неизвестный вид; нужен steps, ramp, sine, csv или sweep"},
        {"steps", "нужны значения: steps:V1,V2,…"},
        {"steps: ", "нужны значения: steps:V1,V2,…"},
        {"steps:1;x", "«x» — не число"},
        {"sweep:", "у sweep нет параметров"},
        {"csv", "нужен файл: csv:FILE"},
        {"ramp", "нужно ramp:FROM:TO:STEP"},
        {"ramp:0:1:1:1", "нужно ramp:FROM:TO:STEP"},
        {"ramp:a:b:c", "начало «a» — не число"},
        {"ramp:0:b:c", "конец «b» — не число"},
        {"ramp:0:1:c", "шаг «c» — не число"},
        {"ramp:1:0:1", "шаг должен быть ненулевым и вести от начала к концу"},
        {"ramp:0:1e9:1", "больше 100000000 тактов; ограничьте их параметром --ticks"},
        {"sine", "нужно sine:AMPLITUDE:PERIOD[:OFFSET]"},
        {"sine:x:0", "амплитуда «x» — не число"},
        {"sine:1:x", "период «x» — не число"},
        {"sine:1:0:x", "смещение «x» — не число"},
        {"sine:1:0:2", "период должен быть больше нуля"},
        {"sine:1:1e9", "период длиннее 100000000 тактов; задайте --ticks"},
    };
    for (const Row& R : Rows) {
        QString Error;
        const QString Signal = QString::fromUtf8(R.Signal);
        EXPECT_FALSE(MakeSignal({Signal, 1, std::nullopt, {}}, Error)) << R.Signal;
        EXPECT_EQ(Error, QStringLiteral("Сигнал «%1»: %2.").arg(Signal, QString::fromUtf8(R.Why)));
    }
}

}  // namespace
