/*
 * Checks JudgeSoak against a synthetic two-minute run. TRun holds the inputs, the rules and the
 * delays and notice times that shape the run, and Build turns them into recording rows and marker
 * logs, so a test changes those fields first and calls Build after. Each case in
 * EachBrokenRuleIsNamed breaks one thing and expects exactly one failure naming it. Row times
 * count from RecordingStart, 4321 ms after Base, so the judge has to work out where the recording
 * began. The last two tests cover the nearest-rank percentile and the reading of recording lines.
 */
#include "soak/SoakJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr qint64 Base = 1'000'000;            // the values count from here on the panel's clock
constexpr qint64 RecordingStart = 1'004'321;  // the recording began later; the judge must find when
// Fault times on the same clock as Base: the kill at 30 s (the "убит на 30.0 с" in the failure
// text), the restart 1 s later, the stall at 60 s.
constexpr qint64 Kill = Base + 30'000;
constexpr qint64 Restart = Kill + 1'000;
constexpr qint64 Stall = Base + 60'000;

// A healthy two-minute run: values every 10 ms shown 1 ms after publication, a kill noticed at
// once and a restart followed by values, a stall noticed by the keep-alive after 10 s, garbage
// from 40 s to 50 s, flat memory, and the marker on the steady page 80 ms after each change.
struct TRun {
    TSoakInput In;
    TSoakRules Rules;
    // The offline row is written 150 ms after the kill, so the healthy figure reads 149 once the 1
    // ms fastest delay is taken off.
    qint64 KillNoticed = Kill + 150;
    // Values stay away from the kill until 300 ms after the restart; the ValuesLateAfterRestart
    // case stretches this to 2.5 s.
    qint64 ValuesBack = Restart + 300;
    // 10 s after the stall. StallNoticedLate moves it to 11.5 s and the judge names it; in the
    // healthy run the figure reads 9999 ms.
    qint64 StallNoticed = Stall + 10'000;
    qint64 Delay = 1;
    qint64 GarbageDelay = 1;
    qint64 MarkerDelay = 80;
    qint64 GarbageMarkerDelay = 80;

    TRun()
    {
        // Memory is judged only after 20 s of warmup and may grow by at most 5 %.
        Rules.WarmupMs = 20'000;
        Rules.RssGrowthPercent = 5;
        In.ValueBaseMs = Base;
        In.Garbage = {{Base + 40'000, Base + 50'000}};
        In.Pages = {{Base, Base + 120'000}};
        In.Events = {{TSoakFault::Kill, Kill}, {TSoakFault::Restart, Restart}, {TSoakFault::Stall, Stall}};
        // 121 samples, one a second from Base to Base + 120 s, with flat memory of 50 000 KB, 13
        // descriptors and 2 threads, as the leak cases' messages show.
        for (qint64 T = Base; T <= Base + 120'000; T += 1000)
            In.Samples.push_back({T, 50'000, 13, 2, ""});
        // The tagged samples are what descriptor and thread counts are compared at; clearing the
        // "end" tag leaves the judge no settled count.
        In.Samples[10].Tag = "base";
        In.Samples.back().Tag = "end";
    }

    // No values arrive from the kill until ValuesBack, nor from the stall until 1 s after it is
    // noticed. With the defaults the gaps are 30 000–31 300 ms and 60 000–71 000 ms after Base.
    bool Flowing(qint64 P) const { return !(P >= Kill && P < ValuesBack) && !(P >= Stall && P < StallNoticed + 1000); }

    void Row(qint64 At, const char* Id, std::optional<double> Value, const char* Quality)
    {
        // Times are stored relative to RecordingStart, so the first step at P = RecordingStart is
        // written as 0.
        In.Rows.push_back({At - RecordingStart, Id, Value, Quality});
    }

    // The recording and the marker's log as the faults above leave them.
    TSoakInput Build()
    {
        // Rows and marker logs are rebuilt from scratch. Samples are not rebuilt, so cases that
        // break memory or leaks edit In.Samples directly.
        In.Rows.clear();
        for (qint64 P = RecordingStart; P <= Base + 120'000; P += 10) {
            // Each notice time falls into exactly one 10 ms step. For example, KillNoticed = 1 030
            // 150 lands in the step starting at P = 1 030 141.
            for (const qint64 Noticed : {KillNoticed, StallNoticed})
                if (Noticed >= P && Noticed < P + 10)
                    Row(Noticed, "plain", std::nullopt, "offline");
            // Values use this fixed 40–50 s window, not In.Garbage, so widening In.Garbage changes
            // only the marker delays.
            const bool Flooded = P >= Base + 40'000 && P <= Base + 50'000;
            if (Flowing(P))
                Row(P + (Flooded ? GarbageDelay : Delay), P % 20 ? "json" : "plain", double(P - Base), "good");
        }
        In.MarkerPublished.clear();
        In.MarkerShown.clear();
        // 239 marker changes, every 500 ms from Base + 0.5 s up to but not including 120 s. A
        // change is shown only while values flow.
        for (qint64 P = Base + 500; P < Base + 120'000; P += 500) {
            In.MarkerPublished.push_back(P);
            // Garbage windows include both ends, matching the value flood test above.
            const bool Flooded = std::any_of(In.Garbage.begin(), In.Garbage.end(),
                                             [&](const auto& W) { return P >= W.first && P <= W.second; });
            if (Flowing(P))
                In.MarkerShown.push_back(P + (Flooded ? GarbageMarkerDelay : MarkerDelay));
        }
        return In;
    }
};

QString Failures(const TSoakVerdict& V)
{
    // One failure per line, for the assertion messages.
    return V.Failures.join(QLatin1String("\n"));
}

TEST(SoakJudge, AHealthyRunBreaksNoRuleAndReportsItsFigures)
{
    TRun Run;
    // Build runs after every field is set, because the rows are fixed at that point.
    const TSoakVerdict V = JudgeSoak(Run.Build(), Run.Rules);
    EXPECT_TRUE(V.Failures.isEmpty()) << Failures(V).toStdString();
    const QString Figures = V.Figures.join(QLatin1String("\n"));
    // The recording's own start was found, not 4 s off: the kill is seen 150 ms after it, less
    // the fastest value's delay of 1 ms, which the recording cannot tell.
    EXPECT_TRUE(Figures.contains(QStringLiteral("Убийство брокера → «offline»: 1 раз, наибольшая задержка 149 мс")))
        << Figures.toStdString();
    // 10 s less the 1 ms fastest value delay.
    EXPECT_TRUE(Figures.contains(QStringLiteral("Молчание брокера → «offline»: 1 раз, наибольшая задержка 9999 мс")))
        << Figures.toStdString();
}

TEST(SoakJudge, EachBrokenRuleIsNamed)
{
    const struct {
        const char* Name;
        std::function<void(TRun&)> Break;
        const char* Says;
    } Rows[] = {
        {"OfflineLateAfterKill", [](TRun& R) { R.KillNoticed = Kill + 1'200; }, "брокер убит на 30.0 с"},
        {"ValuesLateAfterRestart", [](TRun& R) { R.ValuesBack = Restart + 2'500; }, "запущен снова"},
        {"StallNoticedLate", [](TRun& R) { R.StallNoticed = Stall + 11'500; }, "замолчал"},
        {"SlowValues", [](TRun& R) { R.Delay = 25; }, "Значения без мусора"},
        {"SlowValuesUnderGarbage", [](TRun& R) { R.GarbageDelay = 60; }, "Значения с мусором"},
        {"SlowPageUnderGarbage",
         [](TRun& R) {
             // MarkerDelay keeps its default. Only the widened garbage window makes markers from
             // 40 s on count as flooded, and each of those is shown 200 ms late, so p95 is 200.
             R.MarkerDelay = 80;
             R.In.Garbage = {{Base + 40'000, Base + 120'000}};
             R.GarbageMarkerDelay = 200;
         },
         "Метка на постоянной странице с мусором: задержка p95 200 мс"},
        {"MemoryGrows",
         [](TRun& R) {
             // Only samples past 100 s, well after the warmup, gain 3000 KB: 3000 of 50 000 is 6
             // %, above the 5 % allowed.
             for (TSoakSample& S : R.In.Samples)
                 S.RssKb += S.AtMs > Base + 100'000 ? 3'000 : 0;
         },
         "память выросла на 6.0 %"},
        {"DescriptorLeak", [](TRun& R) { R.In.Samples.back().Fds = 14; }, "утечка дескрипторов: 13 до сбоев, 14"},
        {"ThreadLeak", [](TRun& R) { R.In.Samples.back().Threads = 3; }, "утечка потоков: 2 до сбоев, 3"},
        {"NoSettledSamples", [](TRun& R) { R.In.Samples.back().Tag.clear(); }, "нет замера дескрипторов"},
    };
    // A fresh TRun per row, so exactly one rule is broken at a time.
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TRun Run;
        Row.Break(Run);
        const TSoakVerdict V = JudgeSoak(Run.Build(), Run.Rules);
        // ASSERT rather than EXPECT, so that Failures[0] below exists.
        ASSERT_EQ(V.Failures.size(), 1) << Failures(V).toStdString();
        EXPECT_TRUE(V.Failures[0].contains(QString::fromUtf8(Row.Says))) << V.Failures[0].toStdString();
    }
}

// A short run only prints the steady page's delays under garbage (too few markers for a
// percentile), but still judges the values' delays there, of which it has thousands.
TEST(SoakJudge, AShortRunPrintsThePageUnderGarbageAndJudgesTheValuesThere)
{
    TRun Run;
    Run.In.Garbage = {{Base + 40'000, Base + 120'000}};
    Run.GarbageMarkerDelay = 200;
    Run.GarbageDelay = 60;
    // The same switch as --flooded-page-printed: the page's delays under garbage go to Figures,
    // not Failures.
    Run.Rules.JudgeFloodedPage = false;
    const TSoakVerdict V = JudgeSoak(Run.Build(), Run.Rules);
    ASSERT_EQ(V.Failures.size(), 1) << Failures(V).toStdString();
    // 59 is the 60 ms flood delay less the 1 ms fastest delay; 10 of the 80 flooded seconds carry
    // it, which is more than 5 %.
    EXPECT_TRUE(V.Failures[0].contains(QStringLiteral("Значения с мусором: задержка p95 59 мс, p99 59 мс")))
        << V.Failures[0].toStdString();
    const QString Printed = V.Figures.join('\n');
    EXPECT_TRUE(Printed.contains(QStringLiteral("Метка на постоянной странице с мусором: задержка p95 200 мс")))
        << Printed.toStdString();
}

TEST(SoakJudge, AKillNeverNoticedOrAMarkerNeverShownFails)
{
    TRun Run;
    // The built input is edited afterwards: every offline row is dropped, and the second half of
    // the shown markers is cut off, so the later markers are never shown.
    TSoakInput In = Run.Build();
    std::erase_if(In.Rows, [](const TSoakRow& R) { return R.Quality == "offline"; });
    In.MarkerShown.resize(In.MarkerShown.size() / 2);
    const QString F = Failures(JudgeSoak(In, Run.Rules));
    EXPECT_TRUE(F.contains(QStringLiteral("брокер убит на 30.0 с, а «offline» записано не было"))) << F.toStdString();
    EXPECT_TRUE(F.contains(QStringLiteral("Метка на постоянной странице"))) << F.toStdString();
}

// The input is in descending order, so the percentile must not rely on sorted data. Nearest rank
// gives 95 for p95 of 1..100, and an empty list gives 0.
TEST(SoakJudge, NearestRankPercentiles)
{
    std::vector<double> Hundred;
    for (int I = 100; I >= 1; --I)
        Hundred.push_back(I);
    EXPECT_EQ(SoakPercentile(Hundred, 95), 95);
    EXPECT_EQ(SoakPercentile(Hundred, 100), 100);
    EXPECT_EQ(SoakPercentile({7}, 50), 7);
    EXPECT_EQ(SoakPercentile({}, 95), 0);
}

TEST(SoakJudge, RecordingRowsAreReadOrTheBadLineIsNamed)
{
    QString Error;
    const auto Rows =
        ParseSoakRecording("time_ms,indicator,value,quality\n5,plain,12.5,good\n9,plain,,offline\n", Error);
    ASSERT_TRUE(Rows) << Error.toStdString();
    ASSERT_EQ(Rows->size(), 2u);
    EXPECT_EQ((*Rows)[0].Value, 12.5);
    EXPECT_FALSE((*Rows)[1].Value);
    EXPECT_EQ((*Rows)[1].Quality, "offline");
    EXPECT_FALSE(ParseSoakRecording("time_ms,indicator,value,quality\n5,plain,12.5,good\nx,plain,,offline\n", Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("строка 3"))) << Error.toStdString();
}

}  // namespace
