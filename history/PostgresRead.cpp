/*
 * Answers the store's read calls from a PostgreSQL server. Each public read hands Reading a body
 * that runs its queries on FConnection and returns false when a result is not Ok. Rows and trends
 * use statements prepared on the connection, with binary results read through Int8, Int2 and
 * Float8. The journal, the panels and the counts use plain Run, with text results parsed through
 * Int, Text and Real. An empty panel matches every panel, and an empty id list is sent as '{}' to
 * match every indicator.
 */
#include "history/PostgresStore.h"
#include "history/PostgresResult.h"
#include "history/PostgresRows.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

using history_pg::Run;
using history_pg::TParam;
using history_pg::TResult;

// Maps a stored quality number onto TValueQuality, clamping it to [0, Offline] so that a number
// outside the enum's range still gives a valid quality.
TValueQuality QualityOf(qint64 Q)
{
    return TValueQuality(std::clamp<qint64>(Q, 0, qint64(TValueQuality::Offline)));
}

// The ids as a text[] literal: each in quotes, quotes and backslashes escaped.
QByteArray IdArray(const QStringList& Ids)
{
    // Ids a"b and c give {"a\"b","c"}. An empty list gives {}, which the queries read as every
    // indicator.
    QByteArray Out = "{";
    for (const QString& Id : Ids) {
        if (Out.size() > 1)
            Out += ',';
        Out += '"';
        for (const char C : Id.toUtf8()) {
            if (C == '"' || C == '\\')
                Out += '\\';
            Out += C;
        }
        Out += '"';
    }
    return Out + '}';
}

}  // namespace

bool TPostgresStore::ReadRows(const THistoryQuery& Query, const std::function<bool(const THistoryRow&)>& Visit,
                              QString& Error)
{
    return Reading(
        [&](bool& Told) {
            // On a new connection, all three statements prepared in one round trip.
            const history_pg::TStatement Indicators{"history_indicators",
                                                    "SELECT n, id FROM scopebench_indicator WHERE ($1 = '' OR "
                                                    "panel = $1) AND ($2::text[] = '{}' OR id = ANY($2::text[])) "
                                                    "ORDER BY n",
                                                    {Query.Panel.toUtf8(), IdArray(Query.Ids)}};
            // Prepared only when missing, so on a connection that already has all three statements
            // this costs no round trip.
            if (!FPrepared.PrepareAll(FConnection,
                                      {Indicators, history_pg::ValuesStatement, history_pg::ChangesStatement}))
                return false;
            const TResult Found{FPrepared.Run(FConnection, Indicators.Name, Indicators.Sql, Indicators.Params)};
            if (!Found.Ok())
                return false;
            // Found is ordered by n, so the sources reach MergeRows in that order, each as its n
            // and its id.
            std::vector<history_pg::TRowSource> Sources;
            for (int I = 0; I < Found.Rows(); ++I)
                Sources.push_back({Found.Int8(I, 0), Found.Text(I, 1)});
            return history_pg::MergeRows(FConnection, FPrepared, Sources, Query.FromMs, Query.ToMs, Visit, Told);
        },
        Error);
}

namespace {

// A trend's columns grouped by hashing the rows of a subquery: a sort of every minute or value by its
// column would cost more than reading them. Binary: b bigint, min, max double precision, count bigint.
constexpr const char* TrendOfMinutes =
    "SELECT b, min(lo), max(hi), sum(c)::bigint FROM (SELECT (m * 60000 - $3) / $5 AS b, lo, hi, c "
    "FROM scopebench_minute WHERE n = (SELECT n FROM scopebench_indicator WHERE panel = $1 AND id = $2) "
    "AND m >= $3::bigint / 60000 AND m < $4::bigint / 60000 OFFSET 0) r GROUP BY b ORDER BY b";
constexpr const char* TrendOfValues =
    "SELECT b, min(v), max(v), count(*) FROM (SELECT (t - $3) / $5 AS b, v FROM scopebench_sample "
    "WHERE n = (SELECT n FROM scopebench_indicator WHERE panel = $1 AND id = $2) AND t >= $3 AND t < $4 "
    "OFFSET 0) r GROUP BY b ORDER BY b";
// Each change of quality of [from, to) and the one before from: its time, its quality, the next value's time
// and the next change's time.
constexpr const char* TrendChanges =
    "WITH ind AS (SELECT n FROM scopebench_indicator WHERE panel = $1 AND id = $2), ch AS ("
    "(SELECT t, q FROM scopebench_quality WHERE n = (SELECT n FROM ind) AND t < $3 ORDER BY t DESC LIMIT 1) "
    "UNION ALL SELECT t, q FROM scopebench_quality WHERE n = (SELECT n FROM ind) AND t >= $3 AND t < $4) "
    "SELECT ch.t, ch.q, (SELECT min(t) FROM scopebench_sample WHERE n = (SELECT n FROM ind) AND t > ch.t), "
    "lead(ch.t) OVER (ORDER BY ch.t) FROM ch ORDER BY ch.t LIMIT 100000";

}  // namespace

bool TPostgresStore::ReadTrend(const QString& Id, qint64 FromMs, qint64 ToMs, int Points, TTrend& Trend, QString& Error)
{
    Trend = TTrend();
    Trend.FromMs = FromMs;
    Trend.ToMs = std::max(FromMs, ToMs);
    const qint64 Span = Trend.ToMs - Trend.FromMs;
    const qint64 P = std::max(1, Points);
    // The step is the span divided by the points, rounded up and at least 1, so there are never
    // more columns than Points. For example, a span of 1000 with 300 points gives 1000/300 = 3
    // with a remainder, so the step is 4 and there are 250 columns.
    Trend.StepMs = std::max<qint64>(1, Span / P + (Span % P != 0));
    // As in the SQLite store: a column of whole minutes reads the minutes.
    const bool Minutes = Trend.StepMs >= 60000;
    // For minute columns, the start is rounded down to a whole minute and the end and step are
    // rounded up. Every stored minute then falls wholly within one column. For example, From
    // 90000, To 3690000 and Points 60 become From 60000, To 3720000 and Step 60000.
    if (Minutes) {
        // Floors T to a minute even when T is negative. -1 gives -60000, where plain division
        // would give 0.
        const auto Down = [](qint64 T) { return T / 60000 * 60000 - (T % 60000 < 0 ? 60000 : 0); };
        Trend.FromMs = Down(Trend.FromMs);
        Trend.ToMs = Down(Trend.ToMs + 59999);
        Trend.StepMs = (Trend.StepMs + 59999) / 60000 * 60000;
    }
    const std::vector<TParam> Params = {FPanel.toUtf8(), Id.toUtf8(), QByteArray::number(Trend.FromMs),
                                        QByteArray::number(Trend.ToMs), QByteArray::number(Trend.StepMs)};
    return Reading(
        [&](bool&) {
            // Each run of the body starts from empty columns and gaps, so nothing is appended
            // twice.
            Trend.Columns.clear();
            Trend.Gaps.clear();
            // Both in one round trip.
            const std::vector<PGresult*> Both = FPrepared.RunTogether(
                FConnection, {Minutes ? history_pg::TStatement{"history_trend_minutes", TrendOfMinutes, Params}
                                      : history_pg::TStatement{"history_trend_values", TrendOfValues, Params},
                              {"history_trend_changes", TrendChanges, {Params[0], Params[1], Params[2], Params[3]}}});
            // RunTogether leaves a null where a result did not come. A null result fails Ok, so a
            // broken pipeline makes the body return false.
            const TResult Columns{Both[0]}, Changes{Both[1]};
            if (!Columns.Ok() || !Changes.Ok())
                return false;
            // Column 0 is the column's index b, counted from the rounded start, so a column begins
            // at From + b * Step.
            for (int R = 0; R < Columns.Rows(); ++R)
                Trend.Columns.push_back({Trend.FromMs + Columns.Int8(R, 0) * Trend.StepMs, Columns.Float8(R, 1),
                                         Columns.Float8(R, 2), Columns.Int8(R, 3)});
            for (int R = 0; R < Changes.Rows(); ++R) {
                const TValueQuality Q = QualityOf(Changes.Int2(R, 1));
                qint64 End = Trend.ToMs;
                // A gap ends at the earliest of the next value, the next change of quality and the
                // trend's end. Either of the first two may be NULL, meaning no later value or no
                // later change.
                for (const int Column : {2, 3})
                    if (!Changes.Null(R, Column))
                        End = std::min(End, Changes.Int8(R, Column));
                // The change before From is clamped to From. For example, Offline at 500 with From
                // 1000, the next value at 1800 and the next change at 2500 gives the gap [1000,
                // 1800).
                const qint64 Start = std::max(Changes.Int8(R, 0), Trend.FromMs);
                if (Q != TValueQuality::Good && End > Start)
                    Trend.Gaps.push_back({Start, End, Q});
            }
            return true;
        },
        Error);
}

// Journal appends to Rows and does not clear it.
bool TPostgresStore::ReadJournal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows, QString& Error)
{
    return Reading([&](bool&) { return Journal(Query, Rows); }, Error);
}

bool TPostgresStore::Journal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows)
{
    // This is plain Run with text results, unlike the trend, so each value below is parsed from
    // text. Rows at the same t keep their order by ctid.
    const TResult R{Run(
        FConnection,
        "SELECT t, indicator, event, zone, value, \"user\", note FROM scopebench_journal "
        "WHERE ($1 = '' OR panel = $1) AND ($2::text[] = '{}' OR indicator = ANY($2::text[])) "
        "AND t >= $3 AND t < $4 ORDER BY t, ctid",
        {Query.Panel.toUtf8(), IdArray(Query.Ids), QByteArray::number(Query.FromMs), QByteArray::number(Query.ToMs)})};
    if (!R.Ok())
        return false;
    for (int I = 0; I < R.Rows(); ++I) {
        THistoryJournalRow J{R.Int(I, 0),  R.Text(I, 1), R.Text(I, 2), R.Text(I, 3),
                             std::nullopt, R.Text(I, 5), R.Text(I, 6)};
        // A NULL value stays nullopt instead of becoming 0.
        if (!R.Null(I, 4))
            J.Value = R.Real(I, 4);
        Rows.push_back(std::move(J));
    }
    return true;
}

bool TPostgresStore::Panels(QStringList& Names, QString& Error)
{
    return Reading(
        [&](bool&) {
            // The UNION removes duplicates, so a panel with both indicators and journal rows is
            // named once. A panel with only journal rows is listed too.
            const TResult R{Run(FConnection,
                                "SELECT panel FROM scopebench_indicator UNION SELECT panel FROM scopebench_journal "
                                "ORDER BY 1",
                                {})};
            if (!R.Ok())
                return false;
            for (int I = 0; I < R.Rows(); ++I)
                Names << R.Text(I, 0);
            return true;
        },
        Error);
}

// Problems is left as the caller passed it: this store adds no findings of a full check.
bool TPostgresStore::Check(std::vector<THistoryCounts>& Counts, QStringList&, QString& Error)
{
    return Reading([&](bool&) { return CountRows(Counts); }, Error);
}

bool TPostgresStore::CountRows(std::vector<THistoryCounts>& Counts)
{
    const TResult R{
        Run(FConnection,
            "SELECT p.panel, (SELECT count(*) FROM scopebench_indicator WHERE panel = p.panel), "
            "(SELECT count(*) FROM scopebench_sample JOIN scopebench_indicator USING (n) WHERE panel = p.panel), "
            "(SELECT count(*) FROM scopebench_quality JOIN scopebench_indicator USING (n) WHERE panel = p.panel), "
            "(SELECT count(*) FROM scopebench_journal WHERE panel = p.panel), "
            "(SELECT min(t) FROM scopebench_sample JOIN scopebench_indicator USING (n) WHERE panel = p.panel), "
            "(SELECT max(t) FROM scopebench_sample JOIN scopebench_indicator USING (n) WHERE panel = p.panel) "
            "FROM (SELECT panel FROM scopebench_indicator UNION SELECT panel FROM scopebench_journal) p ORDER BY 1",
            {})};
    if (!R.Ok())
        return false;
    for (int I = 0; I < R.Rows(); ++I) {
        // FirstMs and LastMs come from the samples alone. For a panel without samples, for example
        // one with only journal rows, they stay empty.
        THistoryCounts C{R.Text(I, 0), R.Int(I, 1), R.Int(I, 2), R.Int(I, 3), R.Int(I, 4), std::nullopt, std::nullopt};
        if (!R.Null(I, 5))
            C.FirstMs = R.Int(I, 5);
        if (!R.Null(I, 6))
            C.LastMs = R.Int(I, 6);
        Counts.push_back(C);
    }
    return true;
}
