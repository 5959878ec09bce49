/*
 * Writes batches of history rows and prunes old ones on the PostgreSQL store. Write runs WriteRows
 * inside one transaction and, on any failure, rolls back and restores the indicator cache saved
 * beforehand, so the cache keeps no times of rows that were not committed. WriteRows numbers each
 * row's indicator through Number, moves the row's time past the indicator's last kept one, inserts
 * quality changes one at a time and collects values into TSampleArrays for one array insert, then
 * merges their minute ranges and adds the journal rows. Prune deletes within one row budget shared
 * by four tables in turn.
 */
#include "history/PostgresStore.h"
#include "history/PostgresResult.h"

#include <libpq-fe.h>

#include <charconv>
#include <map>
#include <tuple>
#include <optional>

namespace {

using history_pg::TParam;

// With Changed, the affected-row count is read from the command tag: a delete of 42 rows gives 42.
bool Ran(pg_conn* C, const char* Sql, const std::vector<TParam>& Params, ExecStatusType Want = PGRES_COMMAND_OK,
         qint64* Changed = nullptr)
{
    const history_pg::TResult R(history_pg::Run(C, Sql, Params));
    const bool Ok = R.Is(Want);
    if (Ok && Changed)
        *Changed = QByteArray(PQcmdTuples(R.R)).toLongLong();
    return Ok;
}

void AppendNumber(QByteArray& Out, qint64 V)
{
    char Buffer[32];
    // to_chars needs no locale, and its output (at most 20 characters for a qint64, fewer than 32
    // for a double) fits the buffer.
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, V).ptr - Buffer);
}

void AppendNumber(QByteArray& Out, double V)
{
    char Buffer[32];
    Out.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, V).ptr - Buffer);
}

// Values go as three arrays in one statement: a batch of thousands is one round trip.
struct TSampleArrays {
    // PostgreSQL array literals; the closing brace is added where each is sent.
    QByteArray N = "{";
    QByteArray T = "{";
    QByteArray V = "{";
    bool Empty = true;
    // Each minute's least and greatest value and count, by (indicator, minute).
    std::map<std::pair<qint64, qint64>, std::tuple<double, double, qint64>> Minutes;
    void Add(qint64 Number, qint64 Time, double Value)
    {
        // Floor division: -1 ms gives 0 - 1 = minute -1, while 125000 ms gives minute 2; a new
        // minute starts with Lo and Hi at the value and Count 0.
        auto [It, Made] = Minutes.try_emplace({Number, Time / 60000 - (Time % 60000 < 0)}, Value, Value, 0);
        auto& [Lo, Hi, Count] = It->second;
        Lo = std::min(Lo, Value);
        Hi = std::max(Hi, Value);
        ++Count;
        if (!Empty) {
            N += ',';
            T += ',';
            V += ',';
        }
        Empty = false;
        AppendNumber(N, Number);
        AppendNumber(T, Time);
        AppendNumber(V, Value);
    }
};

}  // namespace

bool TPostgresStore::WriteMinutes(
    const std::map<std::pair<qint64, qint64>, std::tuple<double, double, qint64>>& Minutes, QString& Error)
{
    if (Minutes.empty())
        return true;
    QByteArray Arrays[5] = {"{", "{", "{", "{", "{"};
    for (const auto& [Key, M] : Minutes) {
        if (Arrays[0].size() > 1)
            for (QByteArray& A : Arrays)
                A += ',';
        AppendNumber(Arrays[0], Key.first);
        AppendNumber(Arrays[1], Key.second);
        AppendNumber(Arrays[2], std::get<0>(M));
        AppendNumber(Arrays[3], std::get<1>(M));
        AppendNumber(Arrays[4], std::get<2>(M));
    }
    // A minute already stored is merged: least and greatest bounds and summed counts, so one
    // minute split over two batches adds up.
    if (Ran(FConnection,
            "INSERT INTO scopebench_minute AS o(n, m, lo, hi, c) SELECT * FROM unnest($1::bigint[], $2::bigint[], "
            "$3::float8[], $4::float8[], $5::bigint[]) ON CONFLICT (n, m) DO UPDATE SET lo = least(o.lo, excluded.lo), "
            "hi = greatest(o.hi, excluded.hi), c = o.c + excluded.c",
            {Arrays[0] + '}', Arrays[1] + '}', Arrays[2] + '}', Arrays[3] + '}', Arrays[4] + '}'}))
        return true;
    Error = Failure(QStringLiteral("не записывается"));
    return false;
}

bool TPostgresStore::WriteRows(const THistoryBatch& Batch, QString& Error)
{
    TSampleArrays Samples;
    for (const THistoryRow& Row : Batch.Rows) {
        qint64 N = 0;
        qint64 Last = 0;
        if (!Number(Row.Id, N, Last, Error))
            return false;
        // As in the SQLite store: each row of an indicator a millisecond after the one before at least.
        const qint64 Time = std::max(Row.TimeMs, Last == std::numeric_limits<qint64>::min() ? Row.TimeMs : Last + 1);
        FIndicators.insert(Row.Id, {N, Time});
        if (Row.Value) {
            Samples.Add(N, Time, *Row.Value);
            continue;
        }
        if (!Ran(FConnection, "INSERT INTO scopebench_quality(n, t, q, reason) VALUES($1, $2, $3, $4)",
                 {QByteArray::number(N), QByteArray::number(Time), QByteArray::number(int(Row.Quality)),
                  Row.Reason.toUtf8()}))
            return Error = Failure(QStringLiteral("не записывается")), false;
    }
    if (!Samples.Empty
        && !Ran(FConnection,
                "INSERT INTO scopebench_sample(n, t, v) SELECT * FROM unnest($1::bigint[], $2::bigint[], $3::float8[])",
                {Samples.N + '}', Samples.T + '}', Samples.V + '}'}))
        return Error = Failure(QStringLiteral("не записывается")), false;
    if (!WriteMinutes(Samples.Minutes, Error))
        return false;
    for (const THistoryJournalRow& J : Batch.Journal) {
        // 17 significant digits give back the same double.
        const TParam Value = J.Value ? TParam(QByteArray::number(*J.Value, 'g', 17)) : std::nullopt;
        if (!Ran(FConnection,
                 "INSERT INTO scopebench_journal(t, panel, indicator, event, zone, value, \"user\", note) "
                 "VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
                 {QByteArray::number(J.TimeMs), FPanel.toUtf8(), J.Indicator.toUtf8(), J.Event.toUtf8(),
                  J.Zone.toUtf8(), Value, J.User.toUtf8(), J.Note.toUtf8()}))
            return Error = Failure(QStringLiteral("не записывается")), false;
    }
    return true;
}

bool TPostgresStore::Write(const THistoryBatch& Batch, THistoryFault& Fault)
{
    if (!Connected(Fault.Message, QStringLiteral("не записывается")))
        return Fault.Fatal = FRefused, false;
    const auto Before = FIndicators;
    if (Ran(FConnection, "BEGIN", {}) && WriteRows(Batch, Fault.Message) && Ran(FConnection, "COMMIT", {}))
        return true;
    // Empty when BEGIN or COMMIT failed, since WriteRows sets its own message.
    if (Fault.Message.isEmpty())
        Fault.Message = Failure(QStringLiteral("не записывается"));
    // Ends the failed transaction so the connection takes the next statements; its own result is
    // not checked.
    Ran(FConnection, "ROLLBACK", {});
    FIndicators = Before;
    return false;
}

bool TPostgresStore::Prune(qint64 BeforeMs, int MaxRows, qint64& Removed, THistoryFault& Fault)
{
    Removed = 0;
    if (!Connected(Fault.Message, QStringLiteral("не записывается")))
        return false;
    const QByteArray Panel = FPanel.toUtf8();
    const QByteArray Before = QByteArray::number(BeforeMs);
    // The journal has no key, so its rows are picked by ctid.
    const char* Steps[] = {
        "DELETE FROM scopebench_sample WHERE (n, t) IN (SELECT s.n, s.t FROM scopebench_sample s JOIN "
        "scopebench_indicator i USING (n) WHERE i.panel = $1 AND s.t < $2 LIMIT $3)",
        "DELETE FROM scopebench_quality WHERE (n, t) IN (SELECT s.n, s.t FROM scopebench_quality s JOIN "
        "scopebench_indicator i USING (n) WHERE i.panel = $1 AND s.t < $2 LIMIT $3)",
        "DELETE FROM scopebench_minute WHERE (n, m) IN (SELECT s.n, s.m FROM scopebench_minute s JOIN "
        "scopebench_indicator i USING (n) WHERE i.panel = $1 AND s.m < $2::bigint / 60000 LIMIT $3)",
        "DELETE FROM scopebench_journal WHERE ctid IN (SELECT ctid FROM scopebench_journal WHERE panel = $1 AND t < $2 "
        "LIMIT $3)"};
    for (const char* Sql : Steps) {
        qint64 Changed = 0;
        // Each step gets what is left of the budget: with MaxRows 1000 and 700 samples deleted,
        // quality gets LIMIT 300, and the remaining steps are skipped once the budget is used.
        if (Removed >= MaxRows)
            break;
        if (!Ran(FConnection, Sql, {Panel, Before, QByteArray::number(MaxRows - Removed)}, PGRES_COMMAND_OK,
                 &Changed)) {
            Fault.Message = Failure(QStringLiteral("не очищается"));
            return false;
        }
        Removed += Changed;
    }
    return true;
}
