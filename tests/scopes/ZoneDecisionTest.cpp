#include "ScopeTestSupport.h"

#include "scopes/ZoneDecision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using namespace scopetest;

// Readable failures: a zone by its name rather than as a byte.
void PrintTo(TValueZone Zone, std::ostream* Os)
{
    static const char* const Names[] = {"positive", "negative", "warning", "alarm"};
    if (Zone <= vzAlarm)
        *Os << Names[Zone];
    else
        *Os << "zone " << int(Zone);
}

namespace {

constexpr std::optional<TValueZone> Off = std::nullopt;  // off the scale
constexpr TValueZone Pos = vzPositive, Neg = vzNegative, Warn = vzWarning, Alarm = vzAlarm;

// Bounds as the rows write them: the range, then E+ B+ B- E-.
constexpr TZoneBounds ZoneBoundsOf(long double Min, long double Max, long double EndPos, long double BegPos,
                                   long double BegNeg, long double EndNeg)
{
    return {.Min = Min, .Max = Max, .BegNeg = BegNeg, .EndNeg = EndNeg, .BegPos = BegPos, .EndPos = EndPos};
}

// Range -50..50 with every bound set: E+ 45, B+ 35, B- -35, E- -45.
constexpr TZoneBounds AllSet = ZoneBoundsOf(-50, 50, 45, 35, -35, -45);

long double Below(long double X)
{
    return std::nextafter(X, -INFINITY);
}
long double Above(long double X)
{
    return std::nextafter(X, INFINITY);
}

struct ZoneRow {
    long double X;
    std::optional<TValueZone> NoControl, Threshold, Tolerance;
};

// Each bound exactly and a step either side of it, in every mode.
TEST(ZoneDecisionTest, EveryModeOnAndAroundEachBound)
{
    const std::vector<ZoneRow> Rows = {
        {Below(-50), Off, Off, Off},
        {-50, Neg, Alarm, Alarm},  // MinValue belongs to the scale
        {Below(-45), Neg, Alarm, Alarm},
        {-45, Neg, Alarm, Alarm},  // E- is the alarm's edge
        {Above(-45), Neg, Warn, Neg},
        {-40, Neg, Warn, Neg},
        {Below(-35), Neg, Warn, Neg},
        {-35, Neg, Warn, Neg},  // B- closes the band
        {Above(-35), Neg, Neg, Alarm},
        {Below(0), Neg, Neg, Alarm},
        {-0.0L, Pos, Pos, Alarm},  // zero, either sign, is positive
        {0, Pos, Pos, Alarm},
        {Below(35), Pos, Pos, Alarm},
        {35, Pos, Warn, Pos},  // B+ opens the band
        {40, Pos, Warn, Pos},
        {Below(45), Pos, Warn, Pos},
        {45, Pos, Alarm, Alarm},  // E+ is past the band
        {Above(45), Pos, Alarm, Alarm},
        {50, Pos, Alarm, Alarm},  // MaxValue belongs to the scale
        {Above(50), Off, Off, Off},
        {INFINITY, Off, Off, Off},
        {-INFINITY, Off, Off, Off},
    };
    for (const ZoneRow& R : Rows) {
        SCOPED_TRACE(::testing::Message() << "value " << double(R.X));
        EXPECT_EQ(DecideZone(vcOff, AllSet, R.X), R.NoControl);
        EXPECT_EQ(DecideZone(TValueControl(3), AllSet, R.X), R.NoControl) << "an unknown mode controls nothing";
        EXPECT_EQ(DecideZone(vcThreshold, AllSet, R.X), R.Threshold);
        EXPECT_EQ(DecideZone(vcTolerance, AllSet, R.X), R.Tolerance);
    }
}

struct PartialRow {
    const char* Name;
    TZoneBounds Bounds;
    long double X;
    std::optional<TValueZone> Threshold, Tolerance;
};

// Bounds left unset or made inconsistent by later calls.
TEST(ZoneDecisionTest, UnsetAndInvertedBounds)
{
    const PartialRow Rows[] = {
        {"no bounds", ZoneBoundsOf(-50, 50, 0, 0, 0, 0), 49, Pos, Pos},
        {"no bounds, negative", ZoneBoundsOf(-50, 50, 0, 0, 0, 0), -49, Neg, Neg},
        {"no positive end", ZoneBoundsOf(-50, 50, 0, 0, -35, -45), 49, Pos, Pos},
        {"no negative end", ZoneBoundsOf(-50, 50, 45, 35, 0, 0), -49, Neg, Neg},
        {"end without start", ZoneBoundsOf(-50, 50, 45, 0, 0, 0), 40, Pos, Alarm},
        {"end without start, at end", ZoneBoundsOf(-50, 50, 45, 0, 0, 0), 45, Alarm, Alarm},
        {"negative end without start", ZoneBoundsOf(-50, 50, 0, 0, 0, -45), -40, Neg, Alarm},
        {"negative start below zero", ZoneBoundsOf(-50, 50, 45, -10, 0, 0), 5, Pos, Alarm},
        {"start above end, under end", ZoneBoundsOf(-50, 50, 30, 35, 0, 0), 29, Pos, Alarm},
        {"start above end, at end", ZoneBoundsOf(-50, 50, 30, 35, 0, 0), 30, Alarm, Alarm},
        {"start above end, at start", ZoneBoundsOf(-50, 50, 30, 35, 0, 0), 36, Alarm, Alarm},
        {"end beyond a lowered maximum", ZoneBoundsOf(-50, 40, 45, 35, 0, 0), 42, Off, Off},
        {"warning under a lowered maximum", ZoneBoundsOf(-50, 40, 45, 35, 0, 0), 38, Warn, Pos},
        {"empty range", ZoneBoundsOf(0, 0, 0, 0, 0, 0), 0, Pos, Pos},
    };
    for (const PartialRow& R : Rows) {
        SCOPED_TRACE(R.Name);
        EXPECT_EQ(DecideZone(vcThreshold, R.Bounds, R.X), R.Threshold);
        EXPECT_EQ(DecideZone(vcTolerance, R.Bounds, R.X), R.Tolerance);
    }
}

// The indicator's colour and events follow the decision: the zone's colour in the palette asked
// for, pure red off the scale, and exactly the zone's own event, once.
TEST(ZoneDecisionTest, ValueColorFollowsTheDecision)
{
    TImage Img{60, 40};
    Img.Picture().SetSize(60, 40);
    TProbeScope Scope(&Img, 5, 5, 20, 10);
    Scope.SetMaxValue(50);
    Scope.SetMinValue(-50);
    Scope.SetEndPosBound(45);
    Scope.SetBegPosBound(35);
    Scope.SetEndNegBound(-45);
    Scope.SetBegNegBound(-35);
    ASSERT_EQ(Scope.ZoneBounds().EndNeg, -45);
    ASSERT_EQ(Scope.ZoneBounds().BegNeg, -35);

    int Warnings = 0, Alarms = 0;
    Scope.SetOnWarning([&](TCustomScope*, long double) { ++Warnings; });
    Scope.SetOnAlarm([&](TCustomScope*, long double) { ++Alarms; });

    for (TValueControl Mode : {vcOff, vcThreshold, vcTolerance}) {
        Scope.SetControlMode(Mode);
        for (TZonePalette Palette : {zpStandard, zpPale, zpMedium}) {
            for (long double X = -52; X <= 52; X += 0.5L) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << int(Mode) << ", palette " << int(Palette) << ", value " << double(X));
                const std::optional<TValueZone> Zone = DecideZone(Mode, Scope.ZoneBounds(), X);
                Warnings = Alarms = 0;
                EXPECT_EQ(Scope.ValueColor(Palette, X), Zone ? ZoneColor(Palette, *Zone) : RGBColor(255, 0, 0));
                EXPECT_EQ(Warnings, Zone == vzWarning ? 1 : 0);
                EXPECT_EQ(Alarms, Zone == vzAlarm ? 1 : 0);
            }
        }
    }
}

}  // namespace
