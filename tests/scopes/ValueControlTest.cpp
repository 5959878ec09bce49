/*
 * Tests the base indicator's value handling through TProbeScope, which counts the scale, layout
 * and paint calls the base makes. Covered are the range setters that correct or refuse a maximum
 * below zero or a minimum above it, and the four zone bounds with the rules each setter uses to
 * accept or clear them. Also covered are zone colours with warning and alarm events in the
 * threshold, tolerance and off modes, and the moving-average filter behind SetValue. Most cases
 * are table rows named by their Name field, on a 120 x 80 white picture with the probe at (10,
 * 10), sized 20 x 10.
 */
#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace scopetest;

namespace {

// A quiet NaN is given to the setters to show that they ignore it.
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// The four zone bounds: end and start of the positive side, start and end of the negative side.
// Zero in a field means the bound is unset.
struct Bounds {
    long double EndPos = 0, BegPos = 0, BegNeg = 0, EndNeg = 0;
};

struct ValueFixture : ::testing::Test {
    TImage Img{120, 80};
    std::unique_ptr<TProbeScope> Scope;

    void SetUp() override
    {
        // The white fill gives the probe a known background to restore when it hides.
        Img.Picture().SetSize(120, 80);
        FillSolid(Img, clWhite);
        Scope = std::make_unique<TProbeScope>(&Img, 10, 10, 20, 10);
    }

    // An ASSERT inside a void helper ends only the helper; the failure is still reported and the
    // caller goes on.
    void SetRange(long double Max, long double Min)
    {
        Scope->SetMaxValue(Max);
        Scope->SetMinValue(Min);
        ASSERT_EQ(Scope->MaxValue(), Max);
        ASSERT_EQ(Scope->MinValue(), Min);
    }

    // In the order E+, B+, E-, B-, so that each start bound finds its end bound set.
    void SetBounds(const Bounds& B)
    {
        Scope->SetEndPosBound(B.EndPos);
        Scope->SetBegPosBound(B.BegPos);
        Scope->SetEndNegBound(B.EndNeg);
        Scope->SetBegNegBound(B.BegNeg);
    }
};

}  // namespace

// ---- Range ---------------------------------------------------------------------------------

enum class RangeSetter { Max, Min };

// Max0 and Min0 are applied only when nonzero, because the fixture's range starts at 0..0, as the
// ASSERTs below confirm.
struct RangeCase {
    const char* Name;
    long double Max0, Min0;  // range before the call (Max set first)
    RangeSetter Setter;
    long double Arg;
    long double ExpectedMax, ExpectedMin;
    int ExpectedScaleCalls;  // 0 when the setter did nothing at all
};

class RangeSetterTest : public ValueFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeSetterTest, CorrectsRefusesOrStores)
{
    const RangeCase& P = GetParam();
    if (P.Max0 != 0)
        Scope->SetMaxValue(P.Max0);
    if (P.Min0 != 0)
        Scope->SetMinValue(P.Min0);
    ASSERT_EQ(Scope->MaxValue(), P.Max0);
    ASSERT_EQ(Scope->MinValue(), P.Min0);
    // The counter is cleared after the setup calls, so it counts only the call under test: one
    // UpdateScale means a change was stored, zero means the setter returned early.
    Scope->Scales = 0;

    if (P.Setter == RangeSetter::Max)
        Scope->SetMaxValue(P.Arg);
    else
        Scope->SetMinValue(P.Arg);

    EXPECT_EQ(Scope->MaxValue(), P.ExpectedMax);
    EXPECT_EQ(Scope->MinValue(), P.ExpectedMin);
    EXPECT_EQ(Scope->Scales, P.ExpectedScaleCalls);
}

// A maximum below zero is corrected to 0, and a minimum above zero likewise, unless that would
// leave the range 0..0, in which case the call is refused. With 0..-50, SetMaxValue(-5) becomes 0,
// the current maximum, yet it still rescales.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeSetterTest,
    ::testing::Values(RangeCase{"NewMaxAccepted", 0, 0, RangeSetter::Max, 50, 50, 0, 1},
                      RangeCase{"NewMinAccepted", 50, 0, RangeSetter::Min, -50, 50, -50, 1},
                      RangeCase{"NegativeMaxBecomesZero", 50, -50, RangeSetter::Max, -5, 0, -50, 1},
                      RangeCase{"NegativeMaxRefusedWhenRangeWouldBeEmpty", 0, 0, RangeSetter::Max, -5, 0, 0, 0},
                      RangeCase{"PositiveMinBecomesZero", 50, -50, RangeSetter::Min, 5, 50, 0, 1},
                      RangeCase{"PositiveMinRefusedWhenRangeWouldBeEmpty", 0, 0, RangeSetter::Min, 5, 0, 0, 0},
                      RangeCase{"SameMaxDoesNothing", 50, -50, RangeSetter::Max, 50, 50, -50, 0},
                      RangeCase{"SameMinDoesNothing", 50, -50, RangeSetter::Min, -50, 50, -50, 0},
                      // The equality test looks at the argument before it is corrected.
                      RangeCase{"CorrectedToCurrentMaxStillRuns", 0, -50, RangeSetter::Max, -5, 0, -50, 1},
                      RangeCase{"CorrectedToCurrentMinStillRuns", 50, 0, RangeSetter::Min, 5, 50, 0, 1},
                      RangeCase{"NaNMaxIgnored", 50, -50, RangeSetter::Max, NaN, 50, -50, 0},
                      RangeCase{"NaNMinIgnored", 50, -50, RangeSetter::Min, NaN, 50, -50, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Bounds --------------------------------------------------------------------------------

enum class Bound { EndPos, BegPos, BegNeg, EndNeg };

// Before is applied on -50..50 by SetBounds. After lists the four bounds expected afterwards, and
// ExpectedScaleCalls is 1 for any change or clearing and 0 when the setter does nothing.
struct BoundCase {
    const char* Name;
    Bounds Before;  // set on the range -50..50 in the order E+, B+, E-, B-
    Bound Setter;
    long double Arg;
    Bounds After;
    int ExpectedScaleCalls;
};

class BoundSetterTest : public ValueFixture, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(BoundSetterTest, AcceptsOrClears)
{
    const BoundCase& P = GetParam();
    SetRange(50, -50);
    SetBounds(P.Before);
    ASSERT_EQ(Scope->EndPosBound(), P.Before.EndPos);
    ASSERT_EQ(Scope->BegPosBound(), P.Before.BegPos);
    ASSERT_EQ(Scope->EndNegBound(), P.Before.EndNeg);
    ASSERT_EQ(Scope->BegNegBound(), P.Before.BegNeg);
    // Shown, so the hide and redraw around a change can be counted as a paint; both counters are
    // reset after the setup.
    Scope->SetVisible(true);
    Scope->Scales = 0;
    Scope->Paints = 0;

    switch (P.Setter) {
    case Bound::EndPos: Scope->SetEndPosBound(P.Arg); break;
    case Bound::BegPos: Scope->SetBegPosBound(P.Arg); break;
    case Bound::BegNeg: Scope->SetBegNegBound(P.Arg); break;
    case Bound::EndNeg: Scope->SetEndNegBound(P.Arg); break;
    }

    EXPECT_EQ(Scope->EndPosBound(), P.After.EndPos);
    EXPECT_EQ(Scope->BegPosBound(), P.After.BegPos);
    EXPECT_EQ(Scope->BegNegBound(), P.After.BegNeg);
    EXPECT_EQ(Scope->EndNegBound(), P.After.EndNeg);
    EXPECT_EQ(Scope->Scales, P.ExpectedScaleCalls);
    // A change, even a rejected one, hides and shows the indicator again.
    EXPECT_EQ(Scope->Paints, P.ExpectedScaleCalls);
    // Both hooks must find the probe hidden: the base hides it before rescaling and shows it again
    // only afterwards.
    EXPECT_FALSE(Scope->HookSawShown);
}

// The rules the rows show: E+ must lie in (0, Max], otherwise the whole positive side is cleared.
// B+ is kept only while E+ is set and B+ is below it, negatives included. E- must lie in [Min, 0),
// otherwise the negative side clears. B- must be above E- and not positive. Lowering E+ to 30
// under B+ 35 keeps B+.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundSetterTest,
    ::testing::Values(BoundCase{"EndPosAtMaxAccepted", {}, Bound::EndPos, 50, {50, 0, 0, 0}, 1},
                      BoundCase{"EndPosAboveMaxClearsSide", {45, 35, 0, 0}, Bound::EndPos, 50.1L, {0, 0, 0, 0}, 1},
                      BoundCase{"EndPosZeroClearsSide", {45, 35, -35, -45}, Bound::EndPos, 0, {0, 0, -35, -45}, 1},
                      BoundCase{"EndPosNegativeClearsSide", {45, 35, 0, 0}, Bound::EndPos, -3, {0, 0, 0, 0}, 1},
                      BoundCase{"EndPosUnchangedDoesNothing", {45, 35, 0, 0}, Bound::EndPos, 45, {45, 35, 0, 0}, 0},
                      BoundCase{"EndPosBelowStartKeepsStart", {45, 35, 0, 0}, Bound::EndPos, 30, {30, 35, 0, 0}, 1},
                      BoundCase{"BegPosNegativeStored", {45, 0, 0, 0}, Bound::BegPos, -10, {45, -10, 0, 0}, 1},
                      BoundCase{"BegPosWithoutEndClearedToZero", {}, Bound::BegPos, 10, {0, 0, 0, 0}, 1},
                      BoundCase{"BegPosAtEndCleared", {45, 35, 0, 0}, Bound::BegPos, 45, {45, 0, 0, 0}, 1},
                      BoundCase{"EndNegAtMinAccepted", {}, Bound::EndNeg, -50, {0, 0, 0, -50}, 1},
                      BoundCase{"EndNegZeroClearsSide", {45, 35, -35, -45}, Bound::EndNeg, 0, {45, 35, 0, 0}, 1},
                      BoundCase{"EndNegPositiveClearsSide", {0, 0, -35, -45}, Bound::EndNeg, 5, {0, 0, 0, 0}, 1},
                      BoundCase{"EndNegBelowMinClearsSide", {0, 0, -35, -45}, Bound::EndNeg, -50.1L, {0, 0, 0, 0}, 1},
                      BoundCase{"BegNegAboveEndAccepted", {0, 0, 0, -45}, Bound::BegNeg, -35, {0, 0, -35, -45}, 1},
                      BoundCase{"BegNegBelowEndCleared", {0, 0, -35, -45}, Bound::BegNeg, -50, {0, 0, 0, -45}, 1},
                      BoundCase{"BegNegAtEndCleared", {0, 0, -35, -45}, Bound::BegNeg, -45, {0, 0, 0, -45}, 1},
                      BoundCase{"BegNegZeroAccepted", {0, 0, -35, -45}, Bound::BegNeg, 0, {0, 0, 0, -45}, 1},
                      BoundCase{"BegNegPositiveCleared", {0, 0, -35, -45}, Bound::BegNeg, 1, {0, 0, 0, -45}, 1},
                      BoundCase{"NaNIgnored", {45, 35, -35, -45}, Bound::EndPos, NaN, {45, 35, -35, -45}, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Range setters leave the bounds alone: E+ 45 and E- -45 stay after the range shrinks to -40..40,
// outside it.
TEST_F(ValueFixture, LaterRangeChangesDoNotRecheckBounds)
{
    SetRange(50, -50);
    Scope->SetEndPosBound(45);
    Scope->SetEndNegBound(-45);
    Scope->SetMaxValue(40);
    Scope->SetMinValue(-40);
    EXPECT_EQ(Scope->EndPosBound(), 45);
    EXPECT_EQ(Scope->EndNegBound(), -45);
}

// Setting vcOff on a fresh probe draws nothing; switching to vcTolerance then repaints once
// without a rescale.
TEST_F(ValueFixture, ControlModeRunsTheProtocolOnlyOnChange)
{
    Scope->SetVisible(true);
    Scope->Paints = 0;
    Scope->SetControlMode(vcOff);
    EXPECT_EQ(Scope->Paints, 0);
    Scope->SetControlMode(vcTolerance);
    EXPECT_EQ(Scope->ControlMode(), vcTolerance);
    EXPECT_EQ(Scope->Paints, 1);
    EXPECT_EQ(Scope->Scales, 0);
}

// ---- Zone colours and classification -------------------------------------------------------

TEST(ZoneColorTest, PalettesAndUnknownNumbers)
{
    // Each palette has its own positive, negative, warning and alarm colours; a zone or palette
    // number outside the enums gives clBlack.
    struct Row {
        TZonePalette P;
        TColor Pos, Neg, Warn, Alarm;
    };
    const Row Rows[] = {
        {zpStandard, RGBColor(0, 128, 0), RGBColor(0, 0, 255), RGBColor(255, 255, 0), RGBColor(255, 0, 0)},
        {zpPale, RGBColor(180, 255, 200), RGBColor(180, 200, 255), RGBColor(255, 255, 180), RGBColor(255, 180, 180)},
        {zpMedium, RGBColor(100, 255, 100), RGBColor(100, 100, 255), RGBColor(255, 255, 0), RGBColor(255, 100, 100)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(int(R.P));
        EXPECT_EQ(ZoneColor(R.P, vzPositive), R.Pos);
        EXPECT_EQ(ZoneColor(R.P, vzNegative), R.Neg);
        EXPECT_EQ(ZoneColor(R.P, vzWarning), R.Warn);
        EXPECT_EQ(ZoneColor(R.P, vzAlarm), R.Alarm);
        EXPECT_EQ(ZoneColor(R.P, TValueZone(4)), clBlack);
    }
    EXPECT_EQ(ZoneColor(TZonePalette(3), vzPositive), clBlack);
}

// Warnings and Alarms count the events one ValueColor call must raise.
struct ColorCase {
    TValueControl Mode;
    long double X;
    TColor Expected;
    int Warnings;
    int Alarms;
};

constexpr TColor Green = RGBColor(0, 128, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor Yellow = RGBColor(255, 255, 0);
constexpr TColor Red = RGBColor(255, 0, 0);

class ValueColorTest : public ValueFixture, public ::testing::WithParamInterface<ColorCase> {};

// Range -50..50 with E+ 45, B+ 35, B- -35, E- -45.
TEST_P(ValueColorTest, ZonesAndEvents)
{
    const ColorCase& P = GetParam();
    SetRange(50, -50);
    SetBounds({45, 35, -35, -45});
    Scope->SetControlMode(P.Mode);

    std::vector<long double> Warned, Alarmed;
    std::vector<TCustomScope*> Senders;
    // The handlers record the sender and the value, so the test can check that each event carries
    // the probe and the exact input.
    Scope->SetOnWarning([&](TCustomScope* S, long double V) {
        Senders.push_back(S);
        Warned.push_back(V);
    });
    Scope->SetOnAlarm([&](TCustomScope* S, long double V) {
        Senders.push_back(S);
        Alarmed.push_back(V);
    });

    EXPECT_EQ(Scope->ValueColor(zpStandard, P.X), P.Expected);
    ASSERT_EQ(int(Warned.size()), P.Warnings);
    ASSERT_EQ(int(Alarmed.size()), P.Alarms);
    for (long double V : Warned)
        EXPECT_EQ(V, P.X);
    for (long double V : Alarmed)
        EXPECT_EQ(V, P.X);
    for (TCustomScope* S : Senders)
        EXPECT_EQ(S, Scope.get());
}

// Threshold mode: below B+ is the plain side colour. From B+ 35 up to, but not including, E+ 45 is
// warning yellow with one warning. From E+ to the maximum 50 is alarm red with one alarm. Past the
// range is red with no event. The negative side mirrors this, with blue as its plain colour.
INSTANTIATE_TEST_SUITE_P(
    Threshold, ValueColorTest,
    ::testing::Values(ColorCase{vcThreshold, 0, Green, 0, 0}, ColorCase{vcThreshold, 34.9L, Green, 0, 0},
                      ColorCase{vcThreshold, 35, Yellow, 1, 0}, ColorCase{vcThreshold, 44.9L, Yellow, 1, 0},
                      ColorCase{vcThreshold, 45, Red, 0, 1}, ColorCase{vcThreshold, 50, Red, 0, 1},
                      ColorCase{vcThreshold, 50.1L, Red, 0, 0}, ColorCase{vcThreshold, -34.9L, Blue, 0, 0},
                      ColorCase{vcThreshold, -35, Yellow, 1, 0}, ColorCase{vcThreshold, -44.9L, Yellow, 1, 0},
                      ColorCase{vcThreshold, -45, Red, 0, 1}, ColorCase{vcThreshold, -50, Red, 0, 1},
                      ColorCase{vcThreshold, -50.1L, Red, 0, 0}));

// Tolerance mode turns this around: the band from B+ up to, but not including, E+ is normal. Below
// B+ (0 and 34.9 included) and from E+ to the maximum are alarms. 50.1 is out of range: red with
// no event.
INSTANTIATE_TEST_SUITE_P(
    Tolerance, ValueColorTest,
    ::testing::Values(ColorCase{vcTolerance, 35, Green, 0, 0}, ColorCase{vcTolerance, 44.9L, Green, 0, 0},
                      ColorCase{vcTolerance, 0, Red, 0, 1}, ColorCase{vcTolerance, 34.9L, Red, 0, 1},
                      ColorCase{vcTolerance, 45, Red, 0, 1}, ColorCase{vcTolerance, 50, Red, 0, 1},
                      ColorCase{vcTolerance, 50.1L, Red, 0, 0}, ColorCase{vcTolerance, -35, Blue, 0, 0},
                      ColorCase{vcTolerance, -44.9L, Blue, 0, 0}, ColorCase{vcTolerance, -34.9L, Red, 0, 1},
                      ColorCase{vcTolerance, -45, Red, 0, 1}, ColorCase{vcTolerance, -50.1L, Red, 0, 0}));

// With no control, and with the unknown mode 3, only the range matters: 50 is green, 60 is red
// with no event, and -0.0 counts as positive.
INSTANTIATE_TEST_SUITE_P(Off, ValueColorTest,
                         ::testing::Values(ColorCase{vcOff, 40, Green, 0, 0}, ColorCase{vcOff, 50, Green, 0, 0},
                                           ColorCase{vcOff, -40, Blue, 0, 0}, ColorCase{vcOff, -0.0L, Green, 0, 0},
                                           ColorCase{vcOff, 60, Red, 0, 0},
                                           ColorCase{TValueControl(3), 48, Green, 0, 0},
                                           ColorCase{TValueControl(3), -48, Blue, 0, 0}));

// ThenEndPos and LowerMaxTo act after SetBounds, reaching states that the ordered bound setters do
// not produce by themselves.
struct OddBoundsCase {
    const char* Name;
    TValueControl Mode;
    Bounds B;                // set E+, B+, E-, B- in that order on -50..50
    long double ThenEndPos;  // 0: none; else a later SetEndPosBound
    long double LowerMaxTo;  // 0: keep the range
    long double X;
    TColor Expected;
    int Events;  // warnings and alarms together
};

class OddBoundsTest : public ValueFixture, public ::testing::WithParamInterface<OddBoundsCase> {};

TEST_P(OddBoundsTest, Classification)
{
    const OddBoundsCase& P = GetParam();
    SetRange(50, -50);
    SetBounds(P.B);
    if (P.ThenEndPos != 0)
        Scope->SetEndPosBound(P.ThenEndPos);
    if (P.LowerMaxTo != 0)
        Scope->SetMaxValue(P.LowerMaxTo);
    Scope->SetControlMode(P.Mode);
    int Events = 0;
    Scope->SetOnWarning([&](TCustomScope*, long double) { ++Events; });
    Scope->SetOnAlarm([&](TCustomScope*, long double) { ++Events; });
    EXPECT_EQ(Scope->ValueColor(zpStandard, P.X), P.Expected);
    EXPECT_EQ(Events, P.Events);
}

// With E+ moved to 30 under B+ 35, threshold mode has no yellow band: green below 30 and red from
// 30 on. Tolerance mode is red throughout. With the maximum lowered to 40, 42 is out of range
// (red, no event), while 38 is still in the 35..45 warning band.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddBoundsTest,
    ::testing::Values(
        // A side without its end bound is not controlled.
        OddBoundsCase{"ThresholdNoPositiveEnd", vcThreshold, {0, 0, -35, -45}, 0, 0, 49, Green, 0},
        OddBoundsCase{"ToleranceNoNegativeEnd", vcTolerance, {45, 35, 0, 0}, 0, 0, -49, Blue, 0},
        // Tolerance with an end but no start bound: the whole side is an alarm.
        OddBoundsCase{"ToleranceNoStartIsAlarm", vcTolerance, {45, 0, 0, 0}, 0, 0, 40, Red, 1},
        OddBoundsCase{"ToleranceNoNegStartIsAlarm", vcTolerance, {0, 0, 0, -45}, 0, 0, -40, Red, 1},
        // End set below the start later: no warning zone, straight to alarm at the end bound.
        OddBoundsCase{"InvertedThresholdBelowEnd", vcThreshold, {45, 35, 0, 0}, 30, 0, 29, Green, 0},
        OddBoundsCase{"InvertedThresholdAtEnd", vcThreshold, {45, 35, 0, 0}, 30, 0, 30, Red, 1},
        OddBoundsCase{"InvertedThresholdAtStart", vcThreshold, {45, 35, 0, 0}, 30, 0, 36, Red, 1},
        OddBoundsCase{"InvertedToleranceEverywhere", vcTolerance, {45, 35, 0, 0}, 30, 0, 32, Red, 1},
        // A maximum lowered under the end bound leaves values between them out of range.
        OddBoundsCase{"MaxLoweredUnderBound", vcThreshold, {45, 35, 0, 0}, 0, 40, 42, Red, 0},
        OddBoundsCase{"MaxLoweredWarningStays", vcThreshold, {45, 35, 0, 0}, 0, 40, 38, Yellow, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Bounds are set only on the positive side: 40 falls in the warning band, 47 is an alarm and -1 is
// plain negative.
TEST_F(ValueFixture, PaletteChoosesTheZoneColours)
{
    SetRange(50, -50);
    Scope->SetEndPosBound(45);
    Scope->SetBegPosBound(35);
    Scope->SetControlMode(vcThreshold);
    EXPECT_EQ(Scope->ValueColor(zpPale, 40), RGBColor(255, 255, 180));
    EXPECT_EQ(Scope->ValueColor(zpMedium, 47), RGBColor(255, 100, 100));
    EXPECT_EQ(Scope->ValueColor(zpPale, -1), RGBColor(180, 200, 255));
    // Out of range is pure red in every palette.
    EXPECT_EQ(Scope->ValueColor(zpPale, 51), RGBColor(255, 0, 0));
    EXPECT_EQ(Scope->ValueColor(zpMedium, -51), RGBColor(255, 0, 0));
}

// One handler throws a std::exception and the other a plain int. ValueColor, DoWarning and DoAlarm
// all stop both kinds, the colour is still returned, and each handler runs once per call, four
// times in total.
TEST_F(ValueFixture, ThrowingHandlersAreSwallowedAndTheColourStands)
{
    SetRange(50, -50);
    Scope->SetEndPosBound(45);
    Scope->SetBegPosBound(35);
    Scope->SetControlMode(vcThreshold);
    int Calls = 0;
    Scope->SetOnWarning([&](TCustomScope*, long double) {
        ++Calls;
        throw std::runtime_error("handler");
    });
    Scope->SetOnAlarm([&](TCustomScope*, long double) {
        ++Calls;
        throw 42;
    });
    TColor C = 0;
    EXPECT_NO_THROW(C = Scope->ValueColor(zpStandard, 40));
    EXPECT_EQ(C, Yellow);
    EXPECT_NO_THROW(C = Scope->ValueColor(zpStandard, 46));
    EXPECT_EQ(C, Red);
    EXPECT_NO_THROW(Scope->DoWarning(1));
    EXPECT_NO_THROW(Scope->DoAlarm(1));
    EXPECT_EQ(Calls, 4);
}

// Without handlers, OnWarning and OnAlarm test false, and DoWarning and DoAlarm return without
// throwing.
TEST_F(ValueFixture, UnassignedEventsAreSkipped)
{
    EXPECT_FALSE(Scope->OnWarning());
    EXPECT_FALSE(Scope->OnAlarm());
    EXPECT_NO_THROW(Scope->DoWarning(1));
    EXPECT_NO_THROW(Scope->DoAlarm(1));
}

// ---- Filter and SetValue -------------------------------------------------------------------

struct FilterCase {
    // Warmup inputs run just before the last SetFilterLength call, so that call finds samples left
    // in the previous window.
    const char* Name;
    std::vector<int> Lengths;         // SetFilterLength calls before the inputs
    std::vector<long double> Warmup;  // inputs before the last length call, if two lengths
    std::vector<long double> Inputs;
    std::vector<long double> Shown;  // Value after each input
};

class FilterTest : public ValueFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, MovingAverage)
{
    const FilterCase& P = GetParam();
    for (std::size_t I = 0; I < P.Lengths.size(); ++I) {
        if (I + 1 == P.Lengths.size())
            for (long double W : P.Warmup)
                Scope->SetValue(W);
        Scope->SetFilterLength(P.Lengths[I]);
    }
    ASSERT_EQ(P.Inputs.size(), P.Shown.size());
    for (std::size_t I = 0; I < P.Inputs.size(); ++I) {
        Scope->SetValue(P.Inputs[I]);
        EXPECT_EQ(Scope->Value(), P.Shown[I]) << "input " << I;
    }
}

// The window starts filled with zeros and the average divides by the filter length, so length 3
// fed 3s shows 1, 2, 3. With length 2: 4 gives 2, 8 gives (4 + 8) / 2 = 6, 0 gives 4 and -6 gives
// -3. Lengths 0 and 1 show the input, and -1 leaves the filter as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(FilterCase{"LengthThree", {3}, {}, {3, 3, 3, 3}, {1, 2, 3, 3}},
                      FilterCase{"LengthTwoFollows", {2}, {}, {4, 8, 0, -6}, {2, 6, 4, -3}},
                      FilterCase{"LengthOneShowsInput", {1}, {}, {5, 7, -2}, {5, 7, -2}},
                      FilterCase{"LengthZeroShowsInput", {0}, {}, {5, 7, -2}, {5, 7, -2}},
                      FilterCase{"NegativeLengthIgnored", {3, -1}, {}, {3, 3, 3, 3}, {1, 2, 3, 3}},
                      // A write position left by a longer filter does not change the output.
                      FilterCase{
                          "ShorterAfterLonger", {5, 3}, {10, 10, 10, 10, 10, 10, 10}, {3, 3, 3, 3}, {1, 2, 3, 3}},
                      FilterCase{"LongerAfterShorter", {2, 4}, {10, 10, 10}, {4, 4, 4, 4, 4}, {1, 2, 3, 4, 4}},
                      // Setting a length again empties the samples.
                      FilterCase{"SameLengthAgainClears", {3, 3}, {3, 3, 3}, {3}, {1}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Length 20 allocates 20 zeros. A length of -1 is refused and keeps the samples, with 7 in the
// first slot. A length of 0 empties the buffer.
TEST_F(ValueFixture, FilterLengthAndBuffer)
{
    EXPECT_EQ(Scope->GetFilterLength(), 0);
    Scope->SetFilterLength(20);
    EXPECT_EQ(Scope->GetFilterLength(), 20);
    EXPECT_EQ(Scope->FilterBuffer(), std::vector<long double>(20, 0.0L));
    Scope->SetValue(7);
    Scope->SetFilterLength(-1);
    EXPECT_EQ(Scope->GetFilterLength(), 20);
    EXPECT_EQ(Scope->FilterBuffer()[0], 7);
    Scope->SetFilterLength(0);
    EXPECT_TRUE(Scope->FilterBuffer().empty());
}

// A hidden probe stores values without painting. Once shown, only a value that differs from the
// one shown paints, and Layouts stays 0 because a new value repaints without a new layout.
TEST_F(ValueFixture, SetValueRedrawsOnlyAChangeWhileShown)
{
    Scope->SetValue(5);  // hidden: stored, nothing drawn
    EXPECT_EQ(Scope->Value(), 5);
    EXPECT_EQ(Scope->Paints, 0);

    Scope->SetVisible(true);
    Scope->Paints = 0;
    Scope->SetValue(5);
    EXPECT_EQ(Scope->Paints, 0);
    Scope->SetValue(6);
    EXPECT_EQ(Scope->Paints, 1);
    EXPECT_EQ(Scope->Layouts, 0);
    // Out of range is stored and drawn, not refused.
    Scope->SetValue(1e6L);
    EXPECT_EQ(Scope->Value(), 1e6L);
    EXPECT_EQ(Scope->Paints, 2);

    // With a filter, an input that averages to the value shown does not redraw.
    Scope->SetFilterLength(2);
    Scope->SetValue(0);  // (0 + 0) / 2
    EXPECT_EQ(Scope->Value(), 0);
    EXPECT_EQ(Scope->Paints, 3);
    Scope->SetValue(0);
    EXPECT_EQ(Scope->Paints, 3);
}

// A NaN input is dropped before the value changes, so nothing paints.
TEST_F(ValueFixture, NaNNeverReachesTheValue)
{
    Scope->SetVisible(true);
    Scope->SetValue(3);
    Scope->Paints = 0;
    Scope->SetValue(NaN);
    EXPECT_EQ(Scope->Value(), 3);
    EXPECT_EQ(Scope->Paints, 0);

    // Opposite infinities in the window average to NaN: the value shown stays.
    const long double Inf = std::numeric_limits<long double>::infinity();
    // With length 2, +Inf averages as (Inf + 0) / 2 = Inf. Adding -Inf makes the average NaN,
    // which is dropped, so Inf stays.
    Scope->SetFilterLength(2);
    Scope->SetValue(Inf);
    EXPECT_EQ(Scope->Value(), Inf);
    Scope->SetValue(-Inf);
    EXPECT_EQ(Scope->Value(), Inf);
}

// Without a filter, FilterAverage returns its argument and keeps no samples.
TEST_F(ValueFixture, FilterAverageWithoutSamplesPassesTheInputThrough)
{
    EXPECT_EQ(Scope->FilterAverage(4), 4);
    EXPECT_EQ(Scope->FilterCount(), 0);
}
