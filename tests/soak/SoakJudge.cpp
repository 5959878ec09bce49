/*
 * Judges a soak run from its recording, fault log, resource samples and page timings, producing
 * printable figures and a list of broken rules. JudgeSoak first aligns the recording's relative
 * row times to the panel's clock; without any value row it stops with a single failure. The
 * timeline then feeds the fault, latency and page checks, while the memory and handle checks read
 * only the samples. Each check appends to one verdict, so figures and failures come out in call
 * order.
 */
#include "soak/SoakJudge.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool IsValueRow(const TSoakRow& R, const TSoakRules& Rules)
{
    // A value row is one of the configured indicators carrying a value; that value is the publish
    // time, not a measurement.
    return R.Value && Rules.ValueIds.count(R.Id);
}

bool IsOfflineRow(const TSoakRow& R, const TSoakRules& Rules)
{
    return R.Quality == "offline" && Rules.ValueIds.count(R.Id);
}

// The rows on the panel's clock. The recording does not say when it began; no value can arrive
// before it was published, so the start is the latest one that fits every row, and each delay is
// measured from the fastest value's.
struct TTimeline {
    std::vector<qint64> At;         // each row's time on the panel's clock
    std::vector<qint64> Published;  // -1 for a row without a value
};

std::optional<TTimeline> Align(const TSoakInput& In, const TSoakRules& Rules)
{
    std::optional<qint64> Start;
    // Each value row bounds the start from below by its publish time minus its recorded offset.
    // E.g. a row at 100 ms carrying 1100 gives 1000, one at 250 carrying 1200 gives 950; Start is
    // 1000, so the first shows with zero delay and the second lands at 1250, 50 ms after publish.
    for (const TSoakRow& R : In.Rows)
        if (IsValueRow(R, Rules))
            Start = std::max(Start.value_or(LLONG_MIN), qint64(*R.Value) + In.ValueBaseMs - R.TimeMs);
    if (!Start)
        return std::nullopt;
    TTimeline T;
    for (const TSoakRow& R : In.Rows) {
        T.At.push_back(R.TimeMs + *Start);
        // -1 keeps these rows out of FirstValueAfter and the latency split, which only take
        // Published at or above a given time or zero.
        T.Published.push_back(IsValueRow(R, Rules) ? qint64(*R.Value) + In.ValueBaseMs : -1);
    }
    return T;
}

QString Seconds(qint64 Ms, qint64 ZeroMs)
{
    // Milliseconds since ZeroMs as seconds with one decimal, e.g. 8000 from 0 gives "8.0".
    return QString::number(double(Ms - ZeroMs) / 1000, 'f', 1);
}

QString Figure(const char* Title, const std::vector<double>& Ms)
{
    return QStringLiteral("%1: %2 раз, наибольшая задержка %3 мс, p95 %4 мс")
        .arg(QString::fromUtf8(Title))
        .arg(Ms.size())
        .arg(Ms.empty() ? 0 : *std::max_element(Ms.begin(), Ms.end()), 0, 'f', 0)
        .arg(SoakPercentile(Ms, 95), 0, 'f', 0);
}

// The first offline row at or after From; its time, or -1.
qint64 FirstOffline(const TSoakInput& In, const TTimeline& T, const TSoakRules& Rules, qint64 From)
{
    qint64 Best = -1;
    // Scans every row instead of stopping at the first match, so the rows need not be in time
    // order.
    for (std::size_t I = 0; I < In.Rows.size(); ++I)
        if (T.At[I] >= From && IsOfflineRow(In.Rows[I], Rules) && (Best < 0 || T.At[I] < Best))
            Best = T.At[I];
    return Best;
}

// When a value published at or after From was first shown; -1 if none was.
qint64 FirstValueAfter(const TTimeline& T, qint64 From)
{
    qint64 Best = -1;
    for (std::size_t I = 0; I < T.At.size(); ++I)
        if (T.Published[I] >= From && (Best < 0 || T.At[I] < Best))
            Best = T.At[I];
    return Best;
}

void JudgeFaults(const TSoakInput& In, const TTimeline& T, const TSoakRules& Rules, TSoakVerdict& V)
{
    std::vector<double> Offline, Back, Stalled, Reconnected;
    // A stall is noticed only through missed keep-alives, so its limit is two intervals plus a
    // second: 11000 ms with the default 5 s.
    const qint64 KeepAliveMs = 2 * qint64(Rules.KeepAliveSeconds) * 1000 + 1000;
    for (const TSoakEvent& E : In.Events) {
        const QString When = Seconds(E.AtMs, In.ValueBaseMs);
        if (E.Kind == TSoakFault::Restart) {
            // Recovery is the first value published at or after the restart being shown; an older
            // value arriving late does not count.
            const qint64 Shown = FirstValueAfter(T, E.AtMs);
            if (Shown < 0 || Shown - E.AtMs > Rules.BackWithinMs)
                V.Failures << QStringLiteral("брокер запущен снова на %1 с, а новые значения показаны %2")
                                  .arg(When, Shown < 0 ? QStringLiteral("не были")
                                                       : QStringLiteral("через %1 мс").arg(Shown - E.AtMs));
            // A value never shown is clamped to 0 here, so the figure counts it without a delay;
            // the failure above carries it.
            Back.push_back(double(std::max<qint64>(0, Shown - E.AtMs)));
            continue;
        }
        const qint64 Limit = E.Kind == TSoakFault::Kill ? Rules.OfflineWithinMs : KeepAliveMs;
        const qint64 Noticed = FirstOffline(In, T, Rules, E.AtMs);
        if (Noticed < 0 || Noticed - E.AtMs > Limit)
            V.Failures << QStringLiteral("%1 на %2 с, а «offline» записано %3 (допустимо %4 мс)")
                              .arg(E.Kind == TSoakFault::Kill ? QStringLiteral("брокер убит")
                                                              : QStringLiteral("брокер замолчал"),
                                   When,
                                   Noticed < 0 ? QStringLiteral("не было")
                                               : QStringLiteral("через %1 мс").arg(Noticed - E.AtMs))
                              .arg(Limit);
        (E.Kind == TSoakFault::Kill ? Offline : Stalled).push_back(double(std::max<qint64>(0, Noticed - E.AtMs)));
        // After a noticed stall the panel must reconnect on its own: the first value published
        // after the offline row must show within ReconnectWithinMs.
        if (E.Kind == TSoakFault::Stall && Noticed >= 0) {
            const qint64 Shown = FirstValueAfter(T, Noticed);
            if (Shown < 0 || Shown - Noticed > Rules.ReconnectWithinMs)
                V.Failures << QStringLiteral("после молчания брокера на %1 с связь не восстановилась за %2 мс")
                                  .arg(When)
                                  .arg(Rules.ReconnectWithinMs);
            Reconnected.push_back(double(std::max<qint64>(0, Shown - Noticed)));
        }
    }
    V.Figures << Figure("Убийство брокера → «offline»", Offline) << Figure("Запуск брокера → новое значение", Back)
              << Figure("Молчание брокера → «offline»", Stalled)
              << Figure("«offline» после молчания → новое значение", Reconnected);
}

bool InGarbage(const TSoakInput& In, qint64 At)
{
    // A time on either end of a window counts as inside it.
    for (const auto& [From, To] : In.Garbage)
        if (At >= From && At <= To)
            return true;
    return false;
}

// Delays' percentiles with a rule; Phase names when they were taken.
void JudgeDelays(const std::vector<double>& Ms, const QString& What, const QString& Phase, double P95Goal,
                 double P99Goal, TSoakVerdict& V)
{
    const double P95 = SoakPercentile(Ms, 95);
    const double P99 = SoakPercentile(Ms, 99);
    V.Figures << QStringLiteral("%1 %2: %3, задержка p50 %4 мс, p95 %5 мс, p99 %6 мс, наибольшая %7 мс")
                     .arg(What, Phase)
                     .arg(Ms.size())
                     .arg(SoakPercentile(Ms, 50), 0, 'f', 0)
                     .arg(P95, 0, 'f', 0)
                     .arg(P99, 0, 'f', 0)
                     .arg(SoakPercentile(Ms, 100), 0, 'f', 0);
    // An empty set fails outright instead of passing with zero percentiles; a P99Goal of 0
    // disables the p99 check.
    if (Ms.empty())
        V.Failures << QStringLiteral("%1 %2: ни одного").arg(What, Phase);
    else if (P95 > P95Goal || (P99Goal > 0 && P99 > P99Goal))
        V.Failures << QStringLiteral("%1 %2: задержка p95 %3 мс, p99 %4 мс (допустимо p95 %5 мс%6)")
                          .arg(What, Phase)
                          .arg(P95, 0, 'f', 0)
                          .arg(P99, 0, 'f', 0)
                          .arg(P95Goal, 0, 'f', 0)
                          .arg(P99Goal > 0 ? QStringLiteral(", p99 %1 мс").arg(P99Goal, 0, 'f', 0) : QString());
}

// The page's delays while garbage flowed (a 95th percentile only), judged or (Judged false) only
// printed.
void JudgeFloodedPage(const std::vector<double>& Ms, const QString& What, double P95Goal, bool Judged, TSoakVerdict& V)
{
    if (Judged) {
        JudgeDelays(Ms, What, QStringLiteral("с мусором"), P95Goal, 0, V);
        return;
    }
    // A scratch verdict keeps missed goals out of Failures; they are reported as figures with a
    // note instead.
    TSoakVerdict Printed;
    JudgeDelays(Ms, What, QStringLiteral("с мусором"), P95Goal, 0, Printed);
    V.Figures << Printed.Figures;
    for (const QString& Missed : Printed.Failures)
        V.Figures << Missed + QStringLiteral(" — только для сведения в коротком прогоне");
}

void JudgeLatency(const TSoakInput& In, const TTimeline& T, const TSoakRules& Rules, TSoakVerdict& V)
{
    std::vector<double> Quiet, Flooded;
    // Each value row's delay is shown time minus publish time, filed by whether it was published
    // inside a garbage window.
    for (std::size_t I = 0; I < T.At.size(); ++I)
        if (T.Published[I] >= 0)
            (InGarbage(In, T.Published[I]) ? Flooded : Quiet).push_back(double(T.At[I] - T.Published[I]));
    const QString What = QStringLiteral("Значения");
    JudgeDelays(Quiet, What, QStringLiteral("без мусора"), Rules.LatencyP95Ms, Rules.LatencyP99Ms, V);
    // Flooded delays are judged only when the run had garbage windows, so a quiet run is not
    // failed for having none.
    if (!In.Garbage.empty())
        JudgeDelays(Flooded, What, QStringLiteral("с мусором"), Rules.LatencyP95Ms, Rules.LatencyP99Ms, V);
}

void JudgeMemory(const TSoakInput& In, const TSoakRules& Rules, TSoakVerdict& V)
{
    if (In.Samples.empty()) {
        V.Failures << QStringLiteral("нет ни одного замера памяти");
        return;
    }
    const qint64 First = In.Samples.front().AtMs;
    const qint64 Last = In.Samples.back().AtMs;
    const qint64 From = First + Rules.WarmupMs;
    qint64 Base = 0, End = 0, Peak = 0;
    // Base is the highest RSS in the 10 s after warm-up and End the highest in the last 10 s. E.g.
    // samples from 0 to 180000 with a 60000 warm-up take Base from 60000–69999 and End from
    // 170001–180000; 100000 KB to 104000 KB is 4 % growth.
    for (const TSoakSample& S : In.Samples) {
        if (S.AtMs >= From && S.AtMs < From + 10'000)
            Base = std::max(Base, S.RssKb);
        if (S.AtMs > Last - 10'000)
            End = std::max(End, S.RssKb);
        Peak = std::max(Peak, S.RssKb);
    }
    // Growth needs a base sample and at least 20 s past warm-up, so the two windows stay apart.
    if (Base == 0 || Last - From < 20'000) {
        V.Failures << QStringLiteral("замеров памяти после первых %1 с слишком мало").arg(Rules.WarmupMs / 1000);
        return;
    }
    const double Growth = 100.0 * double(End - Base) / double(Base);
    V.Figures << QStringLiteral("Память (RSS): %1 МБ после %2 с, %3 МБ в конце (рост %4 %), наибольшая %5 МБ")
                     .arg(double(Base) / 1024, 0, 'f', 1)
                     .arg(Rules.WarmupMs / 1000)
                     .arg(double(End) / 1024, 0, 'f', 1)
                     .arg(Growth, 0, 'f', 1)
                     .arg(double(Peak) / 1024, 0, 'f', 1);
    if (Growth > Rules.RssGrowthPercent)
        V.Failures << QStringLiteral("память выросла на %1 % после первых %2 с (допустимо %3 %)")
                          .arg(Growth, 0, 'f', 1)
                          .arg(Rules.WarmupMs / 1000)
                          .arg(Rules.RssGrowthPercent, 0, 'f', 0);
}

void JudgeHandles(const TSoakInput& In, TSoakVerdict& V)
{
    const auto Tagged = [&](const char* Tag) -> const TSoakSample* {
        for (const TSoakSample& S : In.Samples)
            if (S.Tag == Tag)
                return &S;
        return nullptr;
    };
    // The first sample carrying each tag is used; any rise in descriptors or threads from base to
    // end fails, a drop does not.
    const TSoakSample* Base = Tagged("base");
    const TSoakSample* End = Tagged("end");
    if (!Base || !End) {
        V.Failures << QStringLiteral("нет замера дескрипторов и потоков до или после сбоев");
        return;
    }
    V.Figures << QStringLiteral("Дескрипторы: %1 до сбоев, %2 после; потоки: %3 до, %4 после")
                     .arg(Base->Fds)
                     .arg(End->Fds)
                     .arg(Base->Threads)
                     .arg(End->Threads);
    if (End->Fds > Base->Fds)
        V.Failures << QStringLiteral("утечка дескрипторов: %1 до сбоев, %2 после").arg(Base->Fds).arg(End->Fds);
    if (End->Threads > Base->Threads)
        V.Failures << QStringLiteral("утечка потоков: %1 до сбоев, %2 после").arg(Base->Threads).arg(End->Threads);
}

// The spans in which values reached the panel: from a value after an offline row to the next one,
// or to a stall, after which nothing arrives though the panel cannot know it yet.
std::vector<std::pair<qint64, qint64>> UpSpans(const TSoakInput& In, const TTimeline& T, const TSoakRules& Rules)
{
    std::vector<std::pair<qint64, qint64>> Spans;
    qint64 Up = -1;  // when values began to arrive; -1 while they do not
    // Rows are walked in their stored order: a span opens at the first value row and closes at the
    // next offline row.
    for (std::size_t I = 0; I < In.Rows.size(); ++I) {
        if (T.Published[I] >= 0 && Up < 0)
            Up = T.At[I];
        if (IsOfflineRow(In.Rows[I], Rules) && Up >= 0) {
            Spans.emplace_back(Up, T.At[I]);
            Up = -1;
        }
    }
    // A span still open at the end closes at the last row's time.
    if (Up >= 0)
        Spans.emplace_back(Up, T.At.back());
    // Each span is cut at the earliest stall inside it, since values stop then even though no
    // offline row appears yet.
    for (auto& [From, To] : Spans)
        for (const TSoakEvent& E : In.Events)
            if (E.Kind == TSoakFault::Stall && E.AtMs > From && E.AtMs < To)
                To = E.AtMs;
    return Spans;
}

// Each marker published while values flowed, to the steady page's first rectangle of it after;
// one that never came counts as the rest of its span.
void JudgePage(const TSoakInput& In, const TTimeline& T, const TSoakRules& Rules, TSoakVerdict& V)
{
    std::vector<double> Quiet, Flooded;
    int Missed = 0;
    // A marker counts only while pages ran, past the settle time after they started and at least a
    // second before they stopped.
    const auto Pages = [&](qint64 At) {
        for (const auto& [From, To] : In.Pages)
            if (At >= From + Rules.PageSettleMs && At <= To - 1000)
                return true;
        return false;
    };
    for (const auto& [From, To] : UpSpans(In, T, Rules)) {
        for (const qint64 P : In.MarkerPublished) {
            // Around a loss the marker's look changes with its quality too.
            if (P < From + 1000 || P > To - 1000 || !Pages(P))
                continue;
            // MarkerShown must be sorted for lower_bound; the first stamp at or after publish is
            // taken as the arrival. E.g. span 10000–40000, marker at 20000: a stamp at 20080 gives
            // 80 ms; if the next stamp is 41000 it misses and counts 20000.
            const auto Shown = std::lower_bound(In.MarkerShown.begin(), In.MarkerShown.end(), P);
            const bool Came = Shown != In.MarkerShown.end() && *Shown <= To;
            Missed += Came ? 0 : 1;
            (InGarbage(In, P) ? Flooded : Quiet).push_back(double((Came ? *Shown : To) - P));
        }
    }
    const QString What = QStringLiteral("Метка на постоянной странице");
    JudgeDelays(Quiet, What, QStringLiteral("без мусора"), Rules.PageP95Ms, 0, V);
    if (!In.Garbage.empty())
        JudgeFloodedPage(Flooded, What, Rules.PageP95Ms, Rules.JudgeFloodedPage, V);
    if (Missed > 0)
        V.Figures << QStringLiteral("Метка не дошла до постоянной страницы %1 раз").arg(Missed);
}

}  // namespace

double SoakPercentile(std::vector<double> Values, double Percent)
{
    if (Values.empty())
        return 0;
    // Values is taken by value, so sorting leaves the caller's vector untouched.
    std::sort(Values.begin(), Values.end());
    // Nearest rank is ceil(p/100·n), clamped to 1..n. E.g. 20 values at p95 give rank 19, the 19th
    // smallest; p0 gives the smallest and p100 the largest.
    const auto Rank = std::size_t(std::ceil(Percent / 100 * double(Values.size())));
    return Values[std::clamp<std::size_t>(Rank, 1, Values.size()) - 1];
}

TSoakVerdict JudgeSoak(const TSoakInput& In, const TSoakRules& Rules)
{
    TSoakVerdict V;
    const std::optional<TTimeline> T = Align(In, Rules);
    // Without any value row no timeline can be built, so nothing else is judged and no figures are
    // produced.
    if (!T) {
        V.Failures << QStringLiteral("в записи нет ни одного значения");
        return V;
    }
    JudgeFaults(In, *T, Rules, V);
    JudgeLatency(In, *T, Rules, V);
    JudgeMemory(In, Rules, V);
    JudgeHandles(In, V);
    JudgePage(In, *T, Rules, V);
    return V;
}

std::optional<std::vector<TSoakRow>> ParseSoakRecording(const QByteArray& Text, QString& Error)
{
    std::vector<TSoakRow> Rows;
    const QList<QByteArray> Lines = Text.split('\n');
    for (qsizetype I = 1; I < Lines.size(); ++I) {
        if (Lines[I].isEmpty())
            continue;
        const QList<QByteArray> F = Lines[I].split(',');
        bool TimeOk = false, ValueOk = true;
        TSoakRow R;
        // A row needs exactly four comma fields: time, id, value and quality; an empty value field
        // leaves Value empty, while any other count fails through TimeOk.
        if (F.size() == 4) {
            R.TimeMs = F[0].toLongLong(&TimeOk);
            R.Id = F[1].toStdString();
            if (!F[2].isEmpty())
                R.Value = F[2].toDouble(&ValueOk);
            R.Quality = F[3].toStdString();
        }
        if (!TimeOk || !ValueOk) {
            Error = QStringLiteral("строка %1 записи не читается: «%2»").arg(I + 1).arg(QString::fromUtf8(Lines[I]));
            return std::nullopt;
        }
        Rows.push_back(std::move(R));
    }
    return Rows;
}
