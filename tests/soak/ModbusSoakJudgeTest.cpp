// The Modbus soak's judge on made-up runs: one kill, restart and stall each, and each rule broken
// once beside a run that keeps them all.
#include "soak/ModbusSoakJudge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A run on the panel's clock, the recording started at 1000 (clock base 0): the clock read back
// at once, a kill at 5000, a restart at 6000, a stall at 8000.
struct TRun {
    qint64 Offline = 5010, Back = 6800, StallOffline = 8350, StallBack = 9300;
    int EndFds = 17;
    bool ClockLost = false;
};

TModbusSoakInput Make(const TRun& R)
{
    TModbusSoakInput In;
    const auto Row = [&](qint64 At, const char* Id, const char* Quality, std::optional<double> Value = 1) {
        In.Rows.push_back({At - 1000, Id, Value, Quality});
    };
    Row(1100, "clock", "good", 1100);
    Row(1100, "killed", "good");
    Row(1100, "stalled", "good");
    Row(R.Offline, "killed", "offline", std::nullopt);
    Row(R.Back, "killed", "good");
    if (R.ClockLost)
        Row(7000, "clock", "offline", std::nullopt);
    Row(R.StallOffline, "stalled", "offline", std::nullopt);
    Row(R.StallBack, "stalled", "good");
    std::sort(In.Rows.begin(), In.Rows.end(), [](const TSoakRow& A, const TSoakRow& B) { return A.TimeMs < B.TimeMs; });
    In.Events = {{TSoakFault::Kill, 5000}, {TSoakFault::Restart, 6000}, {TSoakFault::Stall, 8000}};
    In.Samples = {{3000, 30000, 17, 2, "base"}, {12000, 30100, R.EndFds, 2, "end"}};
    return In;
}

struct TJudgeCase {
    const char* Name;
    TRun Run;
    const char* Broken;  // a word of the failure; empty: none
};

TEST(ModbusSoakJudge, EachRuleCatchesItsFault)
{
    const TJudgeCase Cases[] = {
        {"all kept", {}, ""},
        {"offline late", {.Offline = 5450}, "«нет связи» через"},
        {"back late", {.Back = 7200}, "после перезапуска"},
        {"stall noticed late", {.StallOffline = 8600}, "за посредником: «нет связи»"},
        {"stall healed late", {.StallBack = 9500}, "после потери"},
        {"descriptor leak", {.EndFds = 18}, "дескрипторов"},
        {"clock lost", {.ClockLost = true}, "без сбоев потеряно"},
    };
    for (const TJudgeCase& C : Cases) {
        const TSoakVerdict V = JudgeModbusSoak(Make(C.Run), TModbusSoakRules{});
        if (*C.Broken == '\0') {
            EXPECT_TRUE(V.Failures.isEmpty()) << C.Name << ": " << V.Failures.join(QStringLiteral("; ")).toStdString();
            continue;
        }
        ASSERT_EQ(V.Failures.size(), 1) << C.Name << ": " << V.Failures.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(V.Failures[0].contains(QString::fromUtf8(C.Broken)))
            << C.Name << ": " << V.Failures[0].toStdString();
    }
}

}  // namespace
