/*
 * Reads the store back: values and quality changes are merged across indicators into one
 * time-ordered stream, and trends are built as columns of least and greatest value with the
 * stretches of bad quality over them. It also reads the journal, a per-panel health check and the
 * list of panels. Each read prepares its own statements on FDb and turns a failing SQLite code
 * into the message of ReadError. ReadRows opens two cursors per indicator and merges them through
 * a heap. ReadTrend fixes the column width first, then ReadColumns and ReadGaps fill the trend, in
 * that order.
 */
#include "history/SqliteStore.h"

#include <algorithm>
#include <queue>

namespace {

// One indicator's values or quality changes in time order, read a row ahead.
struct TCursor {
    TSqliteStatement Statement;
    QString Id;
    qint64 Number = 0;
    bool Values = true;
    bool Have = false;
    qint64 TimeMs = 0;

    // Steps once and caches column 0 in TimeMs for the heap's comparisons. Have tells whether a
    // row came, while the return folds a row and the end alike into SQLITE_OK, so only a real
    // error stops the merge.
    int Next()
    {
        const int Code = Statement.Step();
        Have = Code == SQLITE_ROW;
        if (Have)
            TimeMs = Statement.Int(0);
        return Code == SQLITE_ROW || Code == SQLITE_DONE ? SQLITE_OK : Code;
    }
    THistoryRow Row() const
    {
        THistoryRow R;
        R.TimeMs = TimeMs;
        R.Id = Id;
        if (Values) {
            R.Value = Statement.Real(1);
            return R;
        }
        // A stored code above Offline's becomes Offline, and a negative one becomes 0.
        R.Quality = TValueQuality(std::clamp<qint64>(Statement.Int(1), 0, qint64(TValueQuality::Offline)));
        R.Reason = Statement.Text(2);
        return R;
    }
};

// Earlier first; at one time values before quality changes, then by indicator.
struct TLater {
    const std::vector<TCursor>* Cursors;
    // std::priority_queue keeps the greatest on top, so answering "A is later" puts the earliest
    // cursor there. Example: a value of indicator 5 at 1000 and a quality change of indicator 3 at
    // 1000 tie on time, and the value goes first; only two rows of the same kind are ordered by
    // the lower number.
    bool operator()(std::size_t A, std::size_t B) const
    {
        const TCursor& X = (*Cursors)[A];
        const TCursor& Y = (*Cursors)[B];
        if (X.TimeMs != Y.TimeMs)
            return X.TimeMs > Y.TimeMs;
        if (X.Values != Y.Values)
            return !X.Values;
        return X.Number > Y.Number;
    }
};

}  // namespace

bool TSqliteStore::ReadRows(const THistoryQuery& Query, const std::function<bool(const THistoryRow&)>& Visit,
                            QString& Error)
{
    int Code = SQLITE_OK;
    // Code comes back non-OK if listing the indicators failed; the loops below then do nothing,
    // and the error is reported at the end.
    const std::vector<std::pair<qint64, QString>> Numbers = this->Numbers(Query, Code);
    std::vector<TCursor> Cursors;
    // Two cursors per indicator, one over its values and one over its quality changes.
    Cursors.reserve(Numbers.size() * 2);
    for (const auto& [Number, Id] : Numbers) {
        for (const bool Values : {true, false}) {
            // Each statement reads one indicator's half-open range [FromMs, ToMs); quality rows
            // with q 0 are not read.
            TCursor C{TSqliteStatement(FDb, Values ? "SELECT t, v FROM sample WHERE n = ?1 AND t >= ?2 AND t < ?3"
                                                   : "SELECT t, q, reason FROM quality "
                                                     "WHERE n = ?1 AND t >= ?2 AND t < ?3 AND q <> 0"),
                      Id, Number, Values};
            C.Statement.Bind(1, Number).Bind(2, Query.FromMs).Bind(3, Query.ToMs);
            Cursors.push_back(std::move(C));
        }
    }
    // The heap holds indices rather than cursors, so the comparator reads their current times
    // through the vector pointer; a cursor is in the heap only while it has a row.
    std::priority_queue<std::size_t, std::vector<std::size_t>, TLater> Heap(TLater{&Cursors});
    // Priming fetches each cursor's first row; one failing step stops both the priming and the
    // merge.
    for (std::size_t I = 0; I < Cursors.size() && Code == SQLITE_OK; ++I) {
        Code = Cursors[I].Next();
        if (Cursors[I].Have)
            Heap.push(I);
    }
    while (Code == SQLITE_OK && !Heap.empty()) {
        const std::size_t I = Heap.top();
        Heap.pop();
        // Visit returning false ends the read early and counts as success; the open statements are
        // finalized along with Cursors.
        if (!Visit(Cursors[I].Row()))
            return true;
        // The visited cursor advances and goes back in only if it has another row, so the heap
        // never holds more than one entry per cursor.
        Code = Cursors[I].Next();
        if (Cursors[I].Have)
            Heap.push(I);
    }
    if (Code != SQLITE_OK)
        Error = ReadError(Code);
    return Code == SQLITE_OK;
}

// The stretches of a quality other than good within the trend: each from its change (or the trend's
// start) to the next value or the next change, at most MaxGaps of them.
bool TSqliteStore::ReadGaps(qint64 Number, TTrend& Trend, int& Code)
{
    constexpr std::size_t MaxGaps = 100000;
    // Reads the last change before the trend's start, which gives the quality the trend opens
    // with, then the changes inside [FromMs, ToMs).
    TSqliteStatement Changes(FDb, "SELECT t, q FROM (SELECT t, q FROM quality WHERE n = ?1 AND t < ?2 ORDER BY t DESC "
                                  "LIMIT 1) UNION ALL SELECT t, q FROM quality WHERE n = ?1 AND t >= ?2 AND t < ?3");
    // min(t) always yields one row, NULL when no value follows, so a missing value shows in
    // Null(0) and not in the step code.
    TSqliteStatement NextValue(FDb, "SELECT min(t) FROM sample WHERE n = ?1 AND t > ?2");
    Changes.Bind(1, Number).Bind(2, Trend.FromMs).Bind(3, Trend.ToMs);
    std::optional<TTrendGap> Open;
    // The size test runs after Step, so at the cap the loop leaves with SQLITE_ROW, which is
    // mapped to success below.
    while ((Code = Changes.Step()) == SQLITE_ROW && Trend.Gaps.size() < MaxGaps) {
        const qint64 Time = Changes.Int(0);
        if (Open) {
            // A change closes the open gap at its own time, unless the gap's next value came
            // first; a time before the start is clamped to FromMs.
            Open->ToMs = std::min(Open->ToMs, std::max(Time, Trend.FromMs));
            // Empty gaps are dropped, for example one from before the start whose next value also
            // came before the start.
            if (Open->ToMs > Open->FromMs)
                Trend.Gaps.push_back(*Open);
        }
        NextValue.Bind(1, Number).Bind(2, Time);
        if ((Code = NextValue.Step()) != SQLITE_ROW)
            return false;
        // Example: trend 0 to 10000, Offline at -500, next value at 3000, Bad at 5000 with no
        // later value: gaps [0, 3000) and [5000, 10000).
        const qint64 End = NextValue.Null(0) ? Trend.ToMs : std::min(NextValue.Int(0), Trend.ToMs);
        // The statement must be reset before it is rebound for the next change.
        NextValue.Reset();
        const auto Quality = TValueQuality(std::clamp<qint64>(Changes.Int(1), 0, qint64(TValueQuality::Offline)));
        // A return to good only ends the gap before it.
        Open.reset();
        if (Quality != TValueQuality::Good)
            Open = TTrendGap{std::max(Time, Trend.FromMs), End, Quality};
    }
    // The last gap has no later change to close it, so it ends at its next value or at the trend's
    // end.
    if (Open && Open->ToMs > Open->FromMs && Trend.Gaps.size() < MaxGaps)
        Trend.Gaps.push_back(*Open);
    Code = Code == SQLITE_DONE || Code == SQLITE_ROW ? SQLITE_OK : Code;
    return Code == SQLITE_OK;
}

// The columns from the minutes when a column spans whole minutes (the trend then starts and ends on
// a minute), from the values otherwise; read in key order and gathered here, so nothing is sorted.
bool TSqliteStore::ReadColumns(qint64 Number, TTrend& Trend, int& Code)
{
    // Minute mode matches ReadTrend, which widened such trends to whole minutes and gave them a
    // step of whole minutes.
    const bool Minutes = Trend.StepMs >= HistoryMinuteMs;
    // Both queries yield (start, least, greatest, count): a minute row as it is, a value as its
    // own least and greatest with count 1.
    TSqliteStatement S(FDb, Minutes ? "SELECT m * 60000, lo, hi, c FROM minute WHERE n = ?1 AND m >= ?2 / 60000 "
                                      "AND m < ?3 / 60000 ORDER BY m"
                                    : "SELECT t, v, v, 1 FROM sample WHERE n = ?1 AND t >= ?2 AND t < ?3 ORDER BY t");
    S.Bind(1, Number).Bind(2, Trend.FromMs).Bind(3, Trend.ToMs);
    while ((Code = S.Step()) == SQLITE_ROW) {
        // Rows start at or after FromMs, so the division floors. Example: with FromMs 0 and StepMs
        // 300000, minutes at 60000 and 240000 both land in the column at 0, and one at 300000
        // opens the next.
        const qint64 From = Trend.FromMs + (S.Int(0) - Trend.FromMs) / Trend.StepMs * Trend.StepMs;
        const double Lo = S.Real(1);
        const double Hi = S.Real(2);
        // Rows arrive in time order, so each row either joins the last column or opens a new one.
        if (Trend.Columns.empty() || Trend.Columns.back().FromMs != From) {
            Trend.Columns.push_back({From, Lo, Hi, S.Int(3)});
            continue;
        }
        TTrendColumn& C = Trend.Columns.back();
        C.Min = std::min(C.Min, Lo);
        C.Max = std::max(C.Max, Hi);
        C.Count += S.Int(3);
    }
    Code = Code == SQLITE_DONE ? SQLITE_OK : Code;
    return Code == SQLITE_OK;
}

bool TSqliteStore::ReadTrend(const QString& Id, qint64 FromMs, qint64 ToMs, int Points, TTrend& Trend, QString& Error)
{
    Trend = TTrend();
    Trend.FromMs = FromMs;
    // A reversed range collapses to an empty one at FromMs.
    Trend.ToMs = std::max(FromMs, ToMs);
    const qint64 P = std::max(1, Points);
    // The range over the points, rounded up, at least 1. Example: an hour (3600000 ms) over 100
    // points gives 36000 and is read from values; over 10 points it gives 360000 and is read from
    // minutes.
    Trend.StepMs = std::max<qint64>(1, (Trend.ToMs - Trend.FromMs + P - 1) / P);
    if (Trend.StepMs >= HistoryMinuteMs) {
        // Whole minutes: the range widened to them, the step a whole number of them.
        const auto Down = [](qint64 T) {
            // Floors to a minute below zero too, where / truncates toward zero: -1 gives -60000,
            // not 0.
            return T / HistoryMinuteMs * HistoryMinuteMs - (T % HistoryMinuteMs < 0 ? HistoryMinuteMs : 0);
        };
        Trend.FromMs = Down(Trend.FromMs);
        // The end is rounded up, so the widened range covers the one asked for.
        Trend.ToMs = Down(Trend.ToMs + HistoryMinuteMs - 1);
        // The step is rounded up to whole minutes: 90000 becomes 120000.
        Trend.StepMs = (Trend.StepMs + HistoryMinuteMs - 1) / HistoryMinuteMs * HistoryMinuteMs;
    }
    int Code = SQLITE_OK;
    // Only the first match is read. With no such indicator the trend stays without columns and
    // gaps, and the call still succeeds.
    const auto Numbers = this->Numbers({FPanel, {Id}, 0, 0}, Code);
    // Gaps are read only after the columns succeed; either failure leaves Code set for the
    // message.
    if (Code == SQLITE_OK && !Numbers.empty() && ReadColumns(Numbers.front().first, Trend, Code))
        ReadGaps(Numbers.front().first, Trend, Code);
    if (Code != SQLITE_OK)
        Error = ReadError(Code);
    return Code == SQLITE_OK;
}

bool TSqliteStore::ReadJournal(const THistoryQuery& Query, std::vector<THistoryJournalRow>& Rows, QString& Error)
{
    TSqliteStatement S(FDb, "SELECT t, indicator, event, zone, value, user, note FROM journal "
                            "WHERE (?1 = '' OR panel = ?1) AND t >= ?2 AND t < ?3 ORDER BY t, rowid");
    S.Bind(1, Query.Panel).Bind(2, Query.FromMs).Bind(3, Query.ToMs);
    int Code = SQLITE_OK;
    while ((Code = S.Step()) == SQLITE_ROW) {
        // Value stays nullopt when the column is NULL.
        THistoryJournalRow R{S.Int(0), S.Text(1), S.Text(2), S.Text(3), std::nullopt, S.Text(5), S.Text(6)};
        if (!S.Null(4))
            R.Value = S.Real(4);
        if (Query.Ids.isEmpty() || Query.Ids.contains(R.Indicator))
            Rows.push_back(std::move(R));
    }
    if (Code != SQLITE_DONE)
        Error = ReadError(Code);
    return Code == SQLITE_DONE;
}

bool TSqliteStore::Check(std::vector<THistoryCounts>& Counts, QStringList& Problems, QString& Error)
{
    // Lists at most 20 problems; a sound file answers with the single row "ok".
    TSqliteStatement Integrity(FDb, "PRAGMA integrity_check(20)");
    int Code = SQLITE_OK;
    while ((Code = Integrity.Step()) == SQLITE_ROW)
        if (Integrity.Text(0) != QLatin1String("ok"))
            Problems << Integrity.Text(0);
    // One row per panel known to the indicators or the journal, with its counts and its first and
    // last value times, which are NULL when it has no values.
    TSqliteStatement S(FDb, "SELECT p.panel, "
                            "(SELECT count(*) FROM indicator WHERE panel = p.panel), "
                            "(SELECT count(*) FROM sample JOIN indicator USING(n) WHERE panel = p.panel), "
                            "(SELECT count(*) FROM quality JOIN indicator USING(n) WHERE panel = p.panel), "
                            "(SELECT count(*) FROM journal WHERE panel = p.panel), "
                            "(SELECT min(t) FROM sample JOIN indicator USING(n) WHERE panel = p.panel), "
                            "(SELECT max(t) FROM sample JOIN indicator USING(n) WHERE panel = p.panel) "
                            "FROM (SELECT panel FROM indicator UNION SELECT panel FROM journal) AS p ORDER BY 1");
    // Code still holds the end of the integrity loop, so a failing integrity read stops here.
    if (Code != SQLITE_DONE) {
        Error = ReadError(Code);
        return false;
    }
    while ((Code = S.Step()) == SQLITE_ROW) {
        THistoryCounts C{S.Text(0), S.Int(1), S.Int(2), S.Int(3), S.Int(4), std::nullopt, std::nullopt};
        if (!S.Null(5))
            C.FirstMs = S.Int(5);
        if (!S.Null(6))
            C.LastMs = S.Int(6);
        Counts.push_back(C);
    }
    if (Code != SQLITE_DONE)
        Error = ReadError(Code);
    return Code == SQLITE_DONE;
}

bool TSqliteStore::Panels(QStringList& Names, QString& Error)
{
    // UNION drops duplicates, so a panel with both indicators and journal rows is named once.
    TSqliteStatement S(FDb, "SELECT panel FROM indicator UNION SELECT panel FROM journal ORDER BY 1");
    int Code = SQLITE_OK;
    while ((Code = S.Step()) == SQLITE_ROW)
        Names << S.Text(0);
    if (Code != SQLITE_DONE)
        Error = ReadError(Code);
    return Code == SQLITE_DONE;
}
