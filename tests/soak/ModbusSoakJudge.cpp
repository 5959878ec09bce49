/*
 * Places the recording's rows on the panel's clock using the clock device's register. Then, for
 * each kind of fault event, it measures the delay to the first row with the expected quality and
 * checks it against a bound taken from the rules. Failures and figures go into one verdict. A run
 * whose clock was never read as good ends with that single failure. Resource samples tagged base
 * and end are compared last.
 */
#include "soak/ModbusSoakJudge.h"

#include <algorithm>
#include <climits>

namespace {

// A row on the panel's clock.
struct TAt {
    qint64 AtMs;
    const TSoakRow* Row;
};

// The recording's start on the panel's clock: a clock value is read after it was written, so each
// row bounds the start from below and the highest bound is the nearest.
std::optional<qint64> RecordingStart(const TModbusSoakInput& In, const TModbusSoakRules& Rules)
{
    std::optional<qint64> Start;
    for (const TSoakRow& R : In.Rows)
        if (R.Id == Rules.Clock && R.Value && R.Quality == "good")
            Start = std::max(Start.value_or(LLONG_MIN), In.ClockBaseMs + qint64(*R.Value) - R.TimeMs);
    return Start;
}

const TAt* First(const std::vector<TAt>& Rows, const std::string& Id, const char* Quality, qint64 FromMs)
{
    // Scans the rows in their stored order and returns the first match at or after FromMs. Quality
    // is compared as text.
    for (const TAt& A : Rows)
        if (A.AtMs >= FromMs && A.Row->Id == Id && A.Row->Quality == Quality)
            return &A;
    return nullptr;
}

// Judges one kind of fault: the delay from each event to the first row that answers it, against
// Bound(event). Returns the longest delay seen.
template <class TFind, class TBound>
qint64 Delays(const std::vector<qint64>& Events, TFind Find, TBound Bound, const QString& What, TSoakVerdict& V)
{
    qint64 Longest = 0;
    for (qint64 E : Events) {
        const std::optional<qint64> At = Find(E);
        const qint64 Limit = Bound(E);
        // An event with no answering row is a failure of its own and adds nothing to the longest
        // delay.
        if (!At) {
            V.Failures << QStringLiteral("%1: не дождались после события в %2 мс").arg(What).arg(E);
            continue;
        }
        Longest = std::max(Longest, *At - E);
        if (*At - E > Limit)
            V.Failures << QStringLiteral("%1: %2 мс (предел %3 мс)").arg(What).arg(*At - E).arg(Limit);
    }
    return Longest;
}

void JudgeResources(const std::vector<TSoakSample>& Samples, double GrowthPercent, TSoakVerdict& V)
{
    const auto Tagged = [&](const char* Tag) -> const TSoakSample* {
        for (const TSoakSample& S : Samples)
            if (S.Tag == Tag)
                return &S;
        return nullptr;
    };
    const TSoakSample* Base = Tagged("base");
    const TSoakSample* End = Tagged("end");
    if (!Base || !End || Base->RssKb <= 0) {
        V.Failures << QStringLiteral("нет замеров памяти до и после сбоев");
        return;
    }
    // Growth is measured against the base: 100 MB rising to 108 MB is 8 %, under the default 10 %
    // limit.
    const double Growth = 100.0 * double(End->RssKb - Base->RssKb) / double(Base->RssKb);
    V.Figures << QStringLiteral("память %1 → %2 МБ (%3 %), дескрипторы %4 → %5, потоки %6 → %7")
                     .arg(double(Base->RssKb) / 1024, 0, 'f', 1)
                     .arg(double(End->RssKb) / 1024, 0, 'f', 1)
                     .arg(Growth, 0, 'f', 1)
                     .arg(Base->Fds)
                     .arg(End->Fds)
                     .arg(Base->Threads)
                     .arg(End->Threads);
    if (Growth > GrowthPercent)
        V.Failures << QStringLiteral("память выросла на %1 % (предел %2 %)").arg(Growth, 0, 'f', 1).arg(GrowthPercent);
    // Descriptors and threads must not rise at all; a drop is accepted.
    if (End->Fds > Base->Fds)
        V.Failures << QStringLiteral("утечка дескрипторов: %1 до сбоев, %2 после").arg(Base->Fds).arg(End->Fds);
    if (End->Threads > Base->Threads)
        V.Failures << QStringLiteral("утечка потоков: %1 до сбоев, %2 после").arg(Base->Threads).arg(End->Threads);
}

std::vector<qint64> Times(const std::vector<TSoakEvent>& Events, TSoakFault Kind)
{
    std::vector<qint64> T;
    for (const TSoakEvent& E : Events)
        if (E.Kind == Kind)
            T.push_back(E.AtMs);
    return T;
}

}  // namespace

TSoakVerdict JudgeModbusSoak(const TModbusSoakInput& In, const TModbusSoakRules& Rules)
{
    TSoakVerdict V;
    const std::optional<qint64> Start = RecordingStart(In, Rules);
    if (!Start) {
        V.Failures << QStringLiteral("часы прогона ни разу не прочитаны: строки записи не на что положить");
        return V;
    }
    std::vector<TAt> Rows;
    // Each row's recording time plus the start gives its time on the panel's clock.
    for (const TSoakRow& R : In.Rows)
        Rows.push_back({R.TimeMs + *Start, &R});
    // At builds a finder for one device and quality. It holds Rows and Id by reference, so it is
    // used only inside this function.
    const auto At = [&](const std::string& Id, const char* Quality) {
        return [&Rows, &Id, Quality](qint64 From) -> std::optional<qint64> {
            const TAt* A = First(Rows, Id, Quality, From);
            return A ? std::optional<qint64>(A->AtMs) : std::nullopt;
        };
    };
    const std::vector<qint64> Kills = Times(In.Events, TSoakFault::Kill);
    const std::vector<qint64> Restarts = Times(In.Events, TSoakFault::Restart);
    const std::vector<qint64> Stalls = Times(In.Events, TSoakFault::Stall);
    // A missing kind of fault is a failure, but judging still goes on with whatever events there
    // are.
    if (Kills.empty() || Restarts.empty() || Stalls.empty())
        V.Failures << QStringLiteral("сбоев не было: нечего судить");
    // The retry interval in force at a restart: fast while the loss is younger than the window.
    const auto Retry = [&](qint64 Restart) {
        qint64 Loss = LLONG_MIN;
        for (qint64 K : Kills)
            if (K <= Restart)
                Loss = K;
        // The latest kill at or before the restart decides. Killed at 20000 and restarted at 27000
        // is 7000 ms, inside the 10000 ms window, so the fast 1000 ms retry applies.
        return Restart - Loss < Rules.FastWindowMs ? Rules.FastRetryMs : Rules.SlowRetryMs;
    };
    const qint64 Offline = Delays(
        Kills, At(Rules.Killed, "offline"), [&](qint64) { return Rules.TimeoutMs + Rules.SlackMs; },
        QStringLiteral("убитое устройство: «нет связи» через"), V);
    const qint64 Back = Delays(
        Restarts, At(Rules.Killed, "good"), [&](qint64 R) { return Rules.PeriodMs + Retry(R); },
        QStringLiteral("убитое устройство: значения после перезапуска через"), V);
    const qint64 StallOffline = Delays(
        Stalls, At(Rules.Stalled, "offline"), [&](qint64) { return Rules.PeriodMs + Rules.TimeoutMs + Rules.SlackMs; },
        QStringLiteral("устройство за посредником: «нет связи» через"), V);
    // A stall's recovery is timed from the offline row it caused, not from the stall itself. A
    // stall never seen offline adds nothing here, since it already failed above.
    std::vector<qint64> StallLosses;
    for (qint64 S : Stalls)
        if (const TAt* A = First(Rows, Rules.Stalled, "offline", S))
            StallLosses.push_back(A->AtMs);
    const qint64 StallBack = Delays(
        StallLosses, At(Rules.Stalled, "good"), [&](qint64) { return Rules.PeriodMs + Rules.FastRetryMs; },
        QStringLiteral("устройство за посредником: значения после потери через"), V);
    V.Figures << QStringLiteral("убийств %1, перезапусков %2, молчаний %3; «нет связи» не позже %4 мс после убийства, "
                                "значения не позже %5 мс после перезапуска; за посредником: %6 мс и %7 мс")
                     .arg(Kills.size())
                     .arg(Restarts.size())
                     .arg(Stalls.size())
                     .arg(Offline)
                     .arg(Back)
                     .arg(StallOffline)
                     .arg(StallBack);
    // Once the clock device has first been good, each later row of it with another quality is a
    // failure of its own.
    const TAt* ClockFirst = First(Rows, Rules.Clock, "good", LLONG_MIN);
    for (const TAt& A : Rows)
        if (ClockFirst && A.AtMs > ClockFirst->AtMs && A.Row->Id == Rules.Clock && A.Row->Quality != "good")
            V.Failures << QStringLiteral("устройство без сбоев потеряно (%1) в %2 мс")
                              .arg(QString::fromStdString(A.Row->Quality))
                              .arg(A.AtMs);
    JudgeResources(In.Samples, Rules.RssGrowthPercent, V);
    return V;
}
