/*
 * Tests the run core directly, with no program around it. RunSignal drives a scope through a
 * signal and hands each tick's record to a callback. The tests collect those records, feed them to
 * TCheckSummary, or write them through TTimelineWriter and read the file back. The cases cover the
 * zone at and around each bound for every control mode and kind, warning and alarm counts per
 * tick, filter settling, the noise formula and its seed, exact timeline round trips and file
 * replacement, and the summary's counts and text.
 */
#include "CheckTestSupport.h"

#include "check/CheckNumbers.h"
#include "check/CheckProgram.h"
#include "check/CheckRun.h"
#include "check/TimelineWriter.h"
#include "graphics/TImage.h"
#include "design/ScopeFromDesign.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

using namespace checktest;

namespace {

// A blank 320 by 200 image whose picture is sized to match, so scopes can draw without a picture
// file.
struct Picture {
    TImage Image{320, 200};
    Picture() { Image.Picture().SetSize(320, 200); }
};

// Collects every tick record; the default TNoise leaves noise off.
std::vector<TTickRecord> Drive(TCustomScope& Scope, const TSignal& S, TNoise Noise = {})
{
    std::vector<TTickRecord> Out;
    RunSignal(Scope, S, Noise, [&](const TTickRecord& R) { Out.push_back(R); });
    return Out;
}

TSignal Sweep(const TCustomScope& Scope)
{
    QString Error;
    // A sweep held one tick per point over the scope's own zone bounds; the table below lists the
    // points it yields. The signal is expected to build.
    return *MakeSignal({QStringLiteral("sweep"), 1, std::nullopt, Scope.ZoneBounds()}, Error);
}

// Each point of the sweep over the line design (range ±100, warning from ±50, alarm at ±80) and
// its zone under each control mode; every bound is hit exactly and a millionth of the range
// either side of it.
struct ZoneRow {
    long double Value;
    const char* Off;
    const char* Threshold;
    const char* Tolerance;
};
// One millionth of the line design's span of 200.
constexpr long double E = 200 * 1e-6L;
// Under threshold control a bound belongs to the outer zone: ±50 is warning and ±80 is alarm.
// Under tolerance control the inside of ±50 is alarm, from ±50 to just inside ±80 is negative or
// positive, and ±80 outward is alarm. Under off only the sign counts. Anything past ±100 is off in
// every mode.
const ZoneRow ZoneTable[] = {
    {-100 - E, "off", "off", "off"},
    {-100, "negative", "alarm", "alarm"},
    {-100 + E, "negative", "alarm", "alarm"},
    {-80 - E, "negative", "alarm", "alarm"},
    {-80, "negative", "alarm", "alarm"},
    {-80 + E, "negative", "warning", "negative"},
    {-50 - E, "negative", "warning", "negative"},
    {-50, "negative", "warning", "negative"},
    {-50 + E, "negative", "negative", "alarm"},
    {50 - E, "positive", "positive", "alarm"},
    {50, "positive", "warning", "positive"},
    {50 + E, "positive", "warning", "positive"},
    {80 - E, "positive", "warning", "positive"},
    {80, "positive", "alarm", "alarm"},
    {80 + E, "positive", "alarm", "alarm"},
    {100 - E, "positive", "alarm", "alarm"},
    {100, "positive", "alarm", "alarm"},
    {100 + E, "off", "off", "off"},
};

TEST(CheckRun, SweepZonesFollowTheBoundsInEveryMode)
{
    // Every kind must decide zones the same way, so each mode is run against line, ring and
    // switch.
    for (const TValueControl Mode : {vcOff, vcThreshold, vcTolerance}) {
        for (const TScopeKind Kind : {skLine, skRing, skSwitch}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(Mode) << " kind " << int(Kind));
            Picture P;
            TIndicatorDesign D = LineDesign(Mode);
            D.Kind = Kind;
            const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &P.Image);
            const std::vector<TTickRecord> Ticks = Drive(*Scope, Sweep(*Scope));
            // One record per table row.
            ASSERT_EQ(Ticks.size(), std::size(ZoneTable));
            for (std::size_t I = 0; I < Ticks.size(); ++I) {
                const ZoneRow& Row = ZoneTable[I];
                EXPECT_EQ(Ticks[I].Input, Row.Value) << I;
                // This design has no filter, so the shown value equals the input exactly.
                EXPECT_EQ(Ticks[I].Shown, Row.Value) << I;
                const char* Want = Mode == vcOff ? Row.Off : Mode == vcThreshold ? Row.Threshold : Row.Tolerance;
                EXPECT_STREQ(ZoneToken(Ticks[I].Zone), Want) << "value " << double(Row.Value);
            }
        }
    }
}

// The compact line asks its value control once per drawing, for the lamp: one event on each tick
// that redraws in a warning or alarm zone, none when the value stays or is off the scale.
TEST(CheckRun, EventsAreTheLampsOwnPerTick)
{
    Picture P;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(LineDesign(vcThreshold), &P.Image);
    int Mine = 0;
    // Counts the indicator's own warnings, which the run must not trigger.
    Scope->SetOnWarning([&](TCustomScope*, long double) { ++Mine; });
    QString Error;
    // Each value is held one tick. 60 after 10 redraws into warning, the repeated 60 does not
    // redraw, 90 is an alarm, 120 is off the scale, and -60 is a warning again.
    const TSignal S = *MakeSignal({QStringLiteral("steps:10,60,60,90,90,120,-60"), 1, std::nullopt, {}}, Error);
    const std::vector<TTickRecord> T = Drive(*Scope, S);
    const int Warnings[] = {0, 1, 0, 0, 0, 0, 1};
    const int Alarms[] = {0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(T.size(), 7u);
    for (std::size_t I = 0; I < T.size(); ++I) {
        EXPECT_EQ(T[I].Warnings, Warnings[I]) << I;
        EXPECT_EQ(T[I].Alarms, Alarms[I]) << I;
    }
    // The indicator's own handler is back after the run.
    Scope->SetValue(55);
    EXPECT_EQ(Mine, 1);
}

// The full line paints its scale marks in their zone colours too: each of those asks the value
// control and fires. The counts equal what a handler of the indicator's own sees per tick.
TEST(CheckRun, EventsCountEveryAskOfAFullLine)
{
    Picture P, Q;
    const TIndicatorDesign D = LineDesign(vcThreshold, false);
    const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &P.Image);
    // A twin on its own picture, with handlers that count each ask.
    const std::unique_ptr<TCustomScope> Twin = CreateScope(D, &Q.Image);
    int W = 0, A = 0;
    Twin->SetOnWarning([&](TCustomScope*, long double) { ++W; });
    Twin->SetOnAlarm([&](TCustomScope*, long double) { ++A; });
    const std::vector<TTickRecord> T = Drive(*Scope, Sweep(*Scope));
    int Total = 0;
    for (const TTickRecord& R : T) {
        // The counters reset every tick. The twin goes through the same sequence of values, so it
        // redraws exactly when the scope did.
        W = A = 0;
        Twin->SetValue(R.Input);
        EXPECT_EQ(R.Warnings, W) << R.Tick;
        EXPECT_EQ(R.Alarms, A) << R.Tick;
        Total += R.Warnings;
    }
    EXPECT_GT(Total, int(T.size()));  // the scale's marks, not the lamp alone
}

TEST(CheckRun, FilterSettlesInItsLength)
{
    struct Row {
        int Filter;
        std::vector<std::uint64_t> Settle;  // per step of 0, 100, 20
    };
    // Settle counts per step of 0, 100, 20, each held 25 ticks: with no filter or length 1 a step
    // settles in one tick, and with length N in N ticks.
    const Row Rows[] = {{0, {1, 1, 1}}, {1, {1, 1, 1}}, {5, {1, 5, 5}}, {20, {1, 20, 20}}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Filter);
        Picture P;
        TIndicatorDesign D = LineDesign(vcOff);
        D.Range.Min = 0;
        D.Filter = R.Filter;
        const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &P.Image);
        QString Error;
        const TSignal S = *MakeSignal({QStringLiteral("steps:0,100,20"), 25, std::nullopt, {}}, Error);
        // The summary takes the signal and the scale's span, and its settle tolerance follows from
        // that span.
        TCheckSummary Sum(S, Scope->MaxValue() - Scope->MinValue());
        std::vector<long double> Shown;
        RunSignal(*Scope, S, {}, [&](const TTickRecord& T) {
            Sum.Add(T);
            Shown.push_back(T.Shown);
        });
        ASSERT_EQ(Sum.Steps.size(), 3u);
        for (std::size_t I = 0; I < 3; ++I) {
            EXPECT_EQ(Sum.Steps[I].StartTick, 25 * I);
            ASSERT_TRUE(Sum.Steps[I].Ticks) << I;
            EXPECT_EQ(*Sum.Steps[I].Ticks, R.Settle[I]) << I;
        }
        // The moving average climbs a fifth of the step per tick.
        if (R.Filter == 5) {
            for (int J = 0; J < 5; ++J)
                EXPECT_EQ(Shown[std::size_t(25 + J)], 20.0L * (J + 1)) << J;
        }
    }
    // A step held shorter than the filter never settles.
    Picture P;
    TIndicatorDesign D = LineDesign(vcOff);
    D.Filter = 20;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(D, &P.Image);
    QString Error;
    // Each step lasts 10 ticks, half the filter's length, so the second step never gets within
    // tolerance.
    const TSignal S = *MakeSignal({QStringLiteral("steps:-90,90"), 10, std::nullopt, {}}, Error);
    TCheckSummary Sum(S, 200);
    RunSignal(*Scope, S, {}, [&](const TTickRecord& T) { Sum.Add(T); });
    ASSERT_EQ(Sum.Steps.size(), 2u);
    EXPECT_FALSE(Sum.Steps[1].Ticks);
    EXPECT_NE(FormatSummary(Sum, true).indexOf(QStringLiteral("не успокоился")), -1);
}

TEST(CheckRun, TheSettleBoundIsAHundredthOfTheRangeWrittenPlainly)
{
    Picture P;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(LineDesign(vcOff), &P.Image);
    QString Error;
    const TSignal S = *MakeSignal({QStringLiteral("steps:100000"), 2, std::nullopt, {}}, Error);
    TCheckSummary Sum(S, 120);
    // The tolerance is a hundredth of the span passed in, here 120 giving 1.2, whatever the
    // scope's own range.
    EXPECT_EQ(Sum.Tolerance, 120.0L / 100);
    RunSignal(*Scope, S, {}, [&](const TTickRecord& R) { Sum.Add(R); });
    const QString Text = FormatSummary(Sum, true);
    // Both numbers print in plain notation, 100000 without an exponent.
    for (const char* Part : {"в пределах 1.2 от входа", "вход 100000)"})
        EXPECT_NE(Text.indexOf(QString::fromUtf8(Part)), -1) << Part << "\n" << Text.toStdString();
}

TEST(CheckRun, NoiseIsTheWorkbenchsScaledAndRepeatable)
{
    Picture P;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(LineDesign(vcOff), &P.Image);
    QString Error;
    const TSignal S = *MakeSignal({QStringLiteral("steps:20"), 50, std::nullopt, {}}, Error);
    for (const long double Percent : {10.0L, 30.0L}) {
        // Noise is on, at the given percent, with seed 7.
        const TNoise N{true, Percent, 7};
        const std::vector<TTickRecord> A = Drive(*Scope, S, N);
        // The workbench's formula with its generator, the box's 10 % scaled.
        std::mt19937 Gen(7);
        std::uniform_real_distribution<long double> U{0.0L, 1.0L};
        const long double Pc = Percent / 100;
        for (const TTickRecord& R : A) {
            // For 10 % and u = 0.75: (0.075 - 0.05 + 1) * 20 = 20.5; every input stays in [19,
            // 21).
            const long double Want = (U(Gen) * Pc - Pc / 2 + 1.0L) * 20;
            EXPECT_EQ(R.Input, Want) << R.Tick;
            EXPECT_GE(R.Input, 20 * (1 - Pc / 2));
            EXPECT_LT(R.Input, 20 * (1 + Pc / 2));
        }
        // A second run with the same seed starts the generator over and repeats every input.
        const std::vector<TTickRecord> B = Drive(*Scope, S, N);
        for (std::size_t I = 0; I < A.size(); ++I)
            EXPECT_EQ(A[I].Input, B[I].Input);
    }
}

TEST(CheckRun, TimelineRowsReadBackExactly)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("t.csv"));
    Picture P;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(LineDesign(vcThreshold), &P.Image);
    QString Error;
    // The ramp starts at -100.5, below the scale, and runs for more than 2000 ticks.
    const TSignal S = *MakeSignal({QStringLiteral("ramp:-100,5:100:0,1"), 1, std::nullopt, {}}, Error);
    TTimelineWriter W;
    ASSERT_TRUE(W.Open(File, Error));
    std::vector<TTickRecord> Ticks;
    RunSignal(*Scope, S, {}, [&](const TTickRecord& R) {
        Ticks.push_back(R);
        W.Add(R);
    });
    ASSERT_TRUE(W.Close(Error)) << Error.toStdString();
    ASSERT_GT(Ticks.size(), 2000u);  // more than one write block

    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), qsizetype(Ticks.size() + 1));
    EXPECT_EQ(Lines[0], QStringLiteral("tick,time_ms,input,shown,zone,warning,alarm"));
    for (std::size_t I = 0; I < Ticks.size(); ++I) {
        const QStringList C = Lines[qsizetype(I + 1)].split(QLatin1Char(','));
        ASSERT_EQ(C.size(), 7);
        EXPECT_EQ(C[0].toULongLong(), I);
        EXPECT_EQ(C[1].toULongLong(), 200 * I);
        // Printed reals read back equal, so FormatReal loses nothing.
        EXPECT_EQ(ParseReal(C[2]), Ticks[I].Input);
        EXPECT_EQ(ParseReal(C[3]), Ticks[I].Shown);
        EXPECT_EQ(C[4], QString::fromLatin1(ZoneToken(Ticks[I].Zone)));
        EXPECT_EQ(C[5].toInt(), Ticks[I].Warnings);
        EXPECT_EQ(C[6].toInt(), Ticks[I].Alarms);
    }
    EXPECT_EQ(Lines[1].section(QLatin1Char(','), 4, 4), QStringLiteral("off"));  // -100.5
}

TEST(CheckRun, TimelineReplacesTheOldFileOnlyWhenClosed)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("t.csv"));
    auto Contents = [&] {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
    };
    auto Entries = [&] { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); };
    TTickRecord R;
    R.Input = R.Shown = 5;
    QString Error;
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("old timeline\n");
    }
    {
        // A run that fails after the timeline was opened never closes it.
        TTimelineWriter W;
        ASSERT_TRUE(W.Open(File, Error));
        W.Add(R);
    }
    // Dropped without Close, the writer left the old file as it was and no other file, hidden ones
    // included, in the folder.
    EXPECT_EQ(Contents(), QByteArray("old timeline\n"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.csv")});
    {
        TTimelineWriter W;
        ASSERT_TRUE(W.Open(File, Error));
        W.Add(R);
        ASSERT_TRUE(W.Close(Error)) << Error.toStdString();
    }
    // Close replaces the file's content with the new timeline.
    EXPECT_TRUE(Contents().startsWith(TTimelineWriter::Header));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("t.csv")});

    TTimelineWriter Nowhere;
    // A missing folder fails at Open, with the path in the error.
    EXPECT_FALSE(Nowhere.Open(Dir.filePath(QStringLiteral("no/such/t.csv")), Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("no/such/t.csv"))) << Error.toStdString();
}

// A row repeats the one before only when its reals are the same bits: zero and minus zero are
// equal to == but print differently.
TEST(CheckRun, TimelineRowsRepeatOnlyForTheSameBits)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("t.csv"));
    QString Error;
    TTimelineWriter W;
    ASSERT_TRUE(W.Open(File, Error));
    // 0 and -0 compare equal but must print differently, and the value just above 1 must print
    // apart from 1.
    const long double Inputs[] = {0.0L, -0.0L, -0.0L, 1.0L, std::nextafter(1.0L, 2.0L)};
    for (std::size_t I = 0; I < std::size(Inputs); ++I) {
        TTickRecord R;
        R.Tick = I;
        R.Input = R.Shown = Inputs[I];
        W.Add(R);
    }
    ASSERT_TRUE(W.Close(Error)) << Error.toStdString();
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), qsizetype(std::size(Inputs) + 1));
    for (std::size_t I = 0; I < std::size(Inputs); ++I) {
        const QString Input = Lines[qsizetype(I + 1)].section(QLatin1Char(','), 2, 2);
        EXPECT_EQ(Input, QString::fromStdString(FormatReal(Inputs[I]))) << I;
    }
    // The second row, the first -0, keeps its minus.
    EXPECT_TRUE(Lines[2].section(QLatin1Char(','), 2, 2).startsWith(QLatin1Char('-')));
}

TEST(CheckRun, SummaryCountsZonesAndFirstTicks)
{
    Picture P;
    const std::unique_ptr<TCustomScope> Scope = CreateScope(LineDesign(vcThreshold), &P.Image);
    QString Error;
    // Each value is held two ticks, so 10, 60, 90, 10 gives pairs of positive, warning, alarm and
    // positive.
    const TSignal S = *MakeSignal({QStringLiteral("steps:10,60,90,10"), 2, std::nullopt, {}}, Error);
    TCheckSummary Sum(S, 200);
    RunSignal(*Scope, S, {}, [&](const TTickRecord& R) { Sum.Add(R); });
    EXPECT_EQ(Sum.Ticks, 8u);
    EXPECT_EQ(Sum.ZoneTicks[vzPositive], 4u);
    EXPECT_EQ(Sum.ZoneTicks[vzWarning], 2u);
    EXPECT_EQ(Sum.ZoneTicks[vzAlarm], 2u);
    EXPECT_EQ(Sum.FirstTick[vzWarning], 2u);
    EXPECT_EQ(Sum.FirstTick[vzAlarm], 4u);
    EXPECT_FALSE(Sum.FirstTick[vzNegative]);
    // One event each, because the repeat tick of a held value does not redraw.
    EXPECT_EQ(Sum.Warnings, 1u);
    EXPECT_EQ(Sum.Alarms, 1u);
    // Zones change at ticks 0, 2, 4 and 6; tick 0 counts because it is the first zone.
    EXPECT_EQ(Sum.ZoneChanges, (std::vector<std::uint64_t>{0, 2, 4, 6}));
    const QString Text = FormatSummary(Sum, true);
    // Negative never happened, so its first tick prints as a dash.
    for (const char* Part : {"Тактов: 8", "positive 4, negative 0, warning 2, alarm 2", "События: warning 1, alarm 1",
                             "positive 0, negative —, warning 2, alarm 4", "ступень 4 (такт 6, вход 10): 1 такт."})
        EXPECT_NE(Text.indexOf(QString::fromUtf8(Part)), -1) << Part << "\n" << Text.toStdString();
    EXPECT_EQ(Text.indexOf(QStringLiteral("off")), -1);  // named only when it happened
}

}  // namespace
